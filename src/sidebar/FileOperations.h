#pragma once

#include "core/FileOperationError.h"
#include "core/FileOperationRules.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace morwick {

// The disk side of the sidebar's file operations: create, rename, move, copy
// and move to the trash, each checked first and refused with a
// FileOperationError before anything changes. Nothing here ever replaces an
// existing item: new entries are made exclusively, and renames and moves use
// a rename that refuses an existing target (or a hard link and unlink where
// the file system lacks one). A copy that fails midway removes what it made.
// Symbolic links are copied and moved as links, never followed. A failed
// trash is reported; it never becomes a delete.
//
// The bookkeeping after a change (trees, stored lists, open documents) is
// the caller's. Paths in and out are clean absolute paths. Main thread only.
class FileOperations {
public:
    // Makes an empty file (or a folder) named `name` in `folder`; returns
    // its path. Refuses an invalid name (code 1) and a taken one (code 2).
    static QString createEntry(const QString& name, bool isDirectory, const QString& folder);
    // Renames the item at `path` to `name` in the same folder; returns the
    // new path (the old one when the name does not change).
    static QString rename(const QString& path, const QString& name);
    // Moves the item into the folder `destination`; returns its new path.
    static QString move(const QString& source, const QString& destination);
    // Copies the item into the folder `destination`; returns the copy's path.
    static QString copy(const QString& source, const QString& destination);
    // Moves the item to the user's trash; a failure throws (code 4).
    static void moveToTrash(const QString& path);

    static bool canMove(const QString& source, const QString& destination);
    // Whether every item of a drop may go into `destination`: a move for the
    // items `isInTree` owns when the operation is a move, a copy for the rest.
    // One item that may not refuses the whole drop.
    static bool canDrop(const QStringList& sources, const QString& destination, FileOperationRules::DropOperation operation,
        const std::function<bool(const QString& path)>& isInTree);
    // The refusal of the first item that may not go, or none when the whole
    // drop may (as canDrop decides).
    static std::optional<FileOperationError> dropRefusal(const QStringList& sources, const QString& destination,
        FileOperationRules::DropOperation operation, const std::function<bool(const QString& path)>& isInTree);
    static bool canCopy(const QString& source, const QString& destination);

    // The first free name of "untitled", "untitled 2"… in `folder`.
    static QString unusedName(const QString& base, const QString& folder);

    // Asks before a move to the trash, as a sheet on the window of `window`,
    // or application-modal without one; `confirmed` runs only on "Move to
    // Trash".
    static void confirmTrash(QWidget* window, const QString& path, bool isDirectory, std::function<void()> confirmed);

    // What the disk holds for a move or copy of `source` into `destination`.
    static FileOperationRules::Placement placement(const QString& source, const QString& destination);
    // Whether anything (also a dangling link) is at `path`.
    static bool exists(const QString& path);
};

} // namespace morwick
