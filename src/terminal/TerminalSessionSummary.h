#pragma once

#include <QString>
#include <QUuid>

namespace morwick {

// One row of the sidebar's terminal list: a drawer tab's id and shown title.
struct TerminalSessionSummary {
    QUuid id;
    QString title;
    bool operator==(const TerminalSessionSummary&) const = default;
};

} // namespace morwick
