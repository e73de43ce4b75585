#pragma once

#include <QString>

namespace morwick {

// The display form of a folder path: below the home folder it begins "~/",
// otherwise it is the full path.
class VaultLocation {
public:
    static QString display(const QString& path, const QString& home);
};

} // namespace morwick
