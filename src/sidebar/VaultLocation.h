#pragma once

#include <QString>

#include <optional>

namespace morwick {

// The display form of a folder path: below the home folder it begins "~/",
// otherwise it is the full path.
class VaultLocation {
public:
    static QString display(const QString& path, const QString& home);

    // The folder a folder browser can start in: the path itself when it is
    // an existing folder, else the nearest existing folder above it (a file
    // gives its folder); at worst the root.
    static QString nearestExistingDirectory(const QString& path);
    // The folder that holds the shelf: the user's documents folder (the XDG
    // one for the user's own home, else the home's "Documents").
    static QString documentsFolder(const QString& home);
    // The shelf folder "Morwick" in the documents folder, where new vaults
    // go; none when there is no documents folder. The shelf need not exist.
    static std::optional<QString> iCloudShelf(const QString& home);
    // The shelf folder, made when missing; none when there is no documents
    // folder or the shelf cannot be made (a file stands there).
    static std::optional<QString> createShelf(const QString& home);
};

} // namespace morwick
