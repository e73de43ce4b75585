#pragma once

#include <QString>

namespace morwick {

// One edit of a line-wise command (indenting, commenting, converting
// indentation): at `location`, measured in the text before any edit of its
// list, `removeLength` UTF-16 units are replaced by `insert`. Lists of them
// ascend by location and never overlap.
struct IndentEdit {
    int location = 0;
    int removeLength = 0;
    QString insert;

    bool operator==(const IndentEdit&) const = default;
};

} // namespace morwick
