#pragma once

#include "core/FileOperationError.h"

#include <QString>
#include <Qt>

#include <functional>
#include <optional>

namespace morwick {

// The rules of the sidebar's file operations, on values only: which names
// are valid, the first free "untitled" name, how two paths relate, the
// messages, and whether a move or a copy may go ahead given what the disk
// holds. Paths are clean absolute paths.
namespace FileOperationRules {

// The name with white space and line breaks trimmed off both ends, or none
// when that is empty, holds a "/" or is "." or "..".
std::optional<QString> validName(const QString& typed);

// The path of `name` inside `folder` ("/" gives "/name", never "//name").
QString childPath(const QString& folder, const QString& name);
// The folder that holds `path`.
QString parentPath(const QString& path);
// Whether `path` is `folder` itself or lies below it.
bool isSameOrInside(const QString& path, const QString& folder);
// Whether `path` lies strictly below `folder`.
bool isInside(const QString& path, const QString& folder);
// `path` after `from` moved to `to`: `to` for `from` itself, the same place
// below `to` for a path below `from`, none for any other path.
std::optional<QString> afterMove(const QString& path, const QString& from, const QString& to);

// The name without its extension: what follows its last "." is the
// extension unless that "." leads the name or ends it ("archive.tar.gz"
// gives "archive.tar"; ".env", "README" and "notes." stay whole).
QString stem(const QString& name);

// The first of base, "stem 2", "stem 3"… (the extension kept after the
// number) for which `taken` is false.
QString unusedName(const QString& base, const std::function<bool(const QString& name)>& taken);

QString invalidNameMessage(const QString& typed);
QString alreadyExistsMessage(const QString& name);
QString notAFolderMessage(const QString& name);
QString alreadyInFolderMessage(const QString& name);
QString movedIntoItselfMessage();
QString copiedIntoItselfMessage();

// The confirmation before a move to the trash.
QString trashQuestion(const QString& name, bool isDirectory);
QString trashInformativeText();
inline constexpr const char* trashButton = "Move to Trash";
inline constexpr const char* cancelButton = "Cancel";

// What the disk says about a planned move or copy of `source` into the
// folder `destination`.
struct Placement {
    QString source;
    bool sourceIsDirectory = false;
    QString destination;
    bool destinationIsDirectory = false;
    // The two paths with every symbolic link resolved (the plain paths when
    // they cannot be resolved), so that a folder reached through a link is
    // still known as itself.
    QString resolvedSource;
    QString resolvedDestination;
    // Whether something exists at destination/name of source, and whether
    // that is the source itself under a name that differs only in letter
    // case (same device and inode: a volume that ignores case).
    bool targetExists = false;
    bool targetIsSource = false;
};

// What a drop onto the file tree does.
enum class DropOperation { none, copy, move };

// The operation of a drop: rows dragged within the tree move, or copy while
// the copy modifier is held; anything from elsewhere (another window's tree,
// another application) copies when it may, else moves.
DropOperation dropOperation(bool fromThisTree, bool copyModifierHeld, bool allowsCopy, bool allowsMove);
// Whether the keys held turn a drag of the tree's own rows into a copy: Alt
// alone or with Ctrl (window managers often take a plain Alt-drag), or Ctrl
// alone, the desktop's copy key.
bool isCopyModifier(Qt::KeyboardModifiers modifiers);

// The refusal of a move, or none when it may go ahead.
std::optional<FileOperationError> moveRefusal(const Placement& placement);
// The refusal of a copy, or none when it may go ahead.
std::optional<FileOperationError> copyRefusal(const Placement& placement);

} // namespace FileOperationRules

} // namespace morwick
