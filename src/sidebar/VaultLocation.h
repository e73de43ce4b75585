#pragma once

#include <QString>

#include <optional>

namespace morwick {

// Where folders are and how they are shown. The shelf folder "Morwick" in
// the user's documents folder is the default home of new vaults. A folder is
// shown as "~" for the home folder, "~/" and its relative path below it, and
// by its full path elsewhere; a trailing "/" and "." segments never change
// the display. Stateless; every function may run on any thread.
class VaultLocation {
public:
    // The folder to start a folder browser in: the path itself when it is
    // an existing folder, else the nearest existing folder above it (a file
    // gives its folder); the root "/" when nothing above exists.
    static QString nearestExistingDirectory(const QString& path);
    // The user's documents folder (the desktop's, else ~/Documents).
    static QString documentsFolder();
    // The shelf folder inside the documents folder, or none when there is
    // no documents folder. The shelf itself need not exist.
    static std::optional<QString> shelf(const QString& documents);
    // The shelf folder once it exists (made with any missing parents), or
    // none when there is no documents folder or it cannot be made.
    static std::optional<QString> createShelf(const QString& documents);
    // The text that shows a folder to the user.
    static QString display(const QString& path, const QString& home);
};

} // namespace morwick
