#pragma once

#include <QString>

namespace morwick {

// A pinned file: its standardized absolute path. Equal by path.
struct PinnedFile {
    QString path;
    bool operator==(const PinnedFile&) const = default;
};

} // namespace morwick
