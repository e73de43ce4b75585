#pragma once

#include <QString>

#include <optional>

namespace morwick {

// The path a "Copy Relative Path" command puts on the clipboard: the file's
// path below the root folder. None without a root, for the root itself and
// for anything outside it (/ab/c is not under /a).
class PathReadout {
public:
    static std::optional<QString> relative(const QString& file, const std::optional<QString>& root);
};

} // namespace morwick
