/*
 * Decides on names, paths, drops and refusals from its arguments, without asking the disk itself.
 * Path tests compare strings by whole components, so they rely on paths without doubled or
 * trailing slashes. A caller fills a Placement with what the disk holds, and moveRefusal or
 * copyRefusal returns the first rule it breaks.
 */
#include "core/FileOperationRules.h"

namespace morwick::FileOperationRules {

namespace {

QString quoted(const QString& name) { return QStringLiteral("“") + name + QStringLiteral("”"); }

// The closing slash keeps prefix tests to whole components, so "/a/bc" does not count as inside
// "/a/b". The root already ends in one and gets no second.
QString folderPrefix(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString lastComponent(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

} // namespace

std::optional<QString> validName(const QString& typed)
{
    // The tests run on the trimmed text, so " .. " is refused, while " a b " gives "a b" with its
    // inner space kept.
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(QLatin1Char('/')) || trimmed == QLatin1String(".")
        || trimmed == QLatin1String(".."))
        return std::nullopt;
    return trimmed;
}

QString childPath(const QString& folder, const QString& name) { return folderPrefix(folder) + name; }

QString parentPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // A slash at 0, or none at all, gives the root, so the parent of "/a" is "/" and the root is
    // its own parent.
    if (slash <= 0)
        return QStringLiteral("/");
    return path.left(slash);
}

bool isInside(const QString& path, const QString& folder)
{
    // The inequality matters for the root, whose prefix is "/" itself: without it the root would
    // lie inside itself.
    return path != folder && path.startsWith(folderPrefix(folder));
}

bool isSameOrInside(const QString& path, const QString& folder) { return path == folder || isInside(path, folder); }

std::optional<QString> afterMove(const QString& path, const QString& from, const QString& to)
{
    if (path == from)
        return to;
    if (!isInside(path, from))
        return std::nullopt;
    // With "/a/b" moved to "/x", the path "/a/b/c" leaves "c" after the prefix and becomes "/x/c".
    return childPath(to, path.mid(folderPrefix(from).size()));
}

QString stem(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == name.size() - 1)
        return name;
    return name.left(dot);
}

QString unusedName(const QString& base, const std::function<bool(const QString& name)>& taken)
{
    if (!taken(base))
        return base;
    const QString front = stem(base);
    // The extension keeps its dot, and is empty when the stem is the whole name: "notes.txt"
    // splits into "notes" and ".txt", so the next name tried is "notes 2.txt".
    const QString extension = base.mid(front.size());
    // The loop has no upper limit and ends when the callback reports a free name.
    for (qint64 count = 2;; ++count) {
        QString name = front + QLatin1Char(' ') + QString::number(count) + extension;
        if (!taken(name))
            return name;
    }
}

QString invalidNameMessage(const QString& typed) { return quoted(typed) + QStringLiteral(" isn’t a valid name."); }

QString alreadyExistsMessage(const QString& name)
{
    return quoted(name) + QStringLiteral(" already exists in this folder.");
}

QString notAFolderMessage(const QString& name) { return quoted(name) + QStringLiteral(" isn’t a folder."); }

QString alreadyInFolderMessage(const QString& name)
{
    return quoted(name) + QStringLiteral(" is already in this folder.");
}

QString movedIntoItselfMessage() { return QStringLiteral("A folder can’t be moved into itself."); }

QString copiedIntoItselfMessage() { return QStringLiteral("A folder can’t be copied into itself."); }

QString trashQuestion(const QString& name, bool isDirectory)
{
    return isDirectory ? QStringLiteral("Move ") + quoted(name) + QStringLiteral(" and everything in it to the Trash?")
                       : QStringLiteral("Move ") + quoted(name) + QStringLiteral(" to the Trash?");
}

QString trashInformativeText()
{
    return QStringLiteral("It goes to the Trash, so the file manager can put it back. A tab holding it stays open "
                          "with its text unsaved.");
}

DropOperation dropOperation(bool fromThisTree, bool copyModifierHeld, bool allowsCopy, bool allowsMove)
{
    if (fromThisTree) {
        // When the source does not allow a copy, the modifier is passed over and the drop may
        // still move.
        if (copyModifierHeld && allowsCopy)
            return DropOperation::copy;
        if (allowsMove)
            return DropOperation::move;
        return allowsCopy ? DropOperation::copy : DropOperation::none;
    }
    if (allowsCopy)
        return DropOperation::copy;
    return allowsMove ? DropOperation::move : DropOperation::none;
}

bool isCopyModifier(Qt::KeyboardModifiers modifiers)
{
    // Other flags, such as the keypad's, are masked off so they do not spoil the exact comparison.
    // Shift and Meta stay in, so Ctrl with Shift is not a copy.
    const Qt::KeyboardModifiers held
        = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return held == Qt::AltModifier || held == (Qt::ControlModifier | Qt::AltModifier) || held == Qt::ControlModifier;
}

std::optional<FileOperationError> moveRefusal(const Placement& placement)
{
    const QString name = lastComponent(placement.source);
    if (!placement.destinationIsDirectory)
        return FileOperationError::refusal(FileOperationError::refusedMove, notAFolderMessage(lastComponent(placement.destination)));
    // An item already in the destination is told so before the existing target is looked at.
    if (childPath(placement.destination, name) == placement.source)
        return FileOperationError::refusal(FileOperationError::refusedMove, alreadyInFolderMessage(name));
    // Moving "/a" into "/a/b" is caught by the plain paths; a destination "/l" that links to
    // "/a/b" is caught only by the resolved ones. A source that is not a folder skips both tests.
    if (placement.sourceIsDirectory
        && (isSameOrInside(placement.destination, placement.source)
            || isSameOrInside(placement.resolvedDestination, placement.resolvedSource)))
        return FileOperationError::refusal(FileOperationError::refusedMove, movedIntoItselfMessage());
    // A target that is the source itself is no clash, which lets a move change just the letter
    // case of a name.
    if (placement.targetExists && !placement.targetIsSource)
        return FileOperationError::refusal(FileOperationError::alreadyExists, alreadyExistsMessage(name));
    return std::nullopt;
}

// Unlike a move, a copy ignores targetIsSource: an existing target refuses it even when that
// target is the source.
std::optional<FileOperationError> copyRefusal(const Placement& placement)
{
    const QString name = lastComponent(placement.source);
    if (!placement.destinationIsDirectory)
        return FileOperationError::refusal(FileOperationError::refusedMove, notAFolderMessage(lastComponent(placement.destination)));
    if (placement.sourceIsDirectory
        && (isSameOrInside(placement.destination, placement.source)
            || isSameOrInside(placement.resolvedDestination, placement.resolvedSource)))
        return FileOperationError::refusal(FileOperationError::refusedMove, copiedIntoItselfMessage());
    // A copy into the folder that holds the item lands on its own name.
    if (placement.targetExists || childPath(placement.destination, name) == placement.source)
        return FileOperationError::refusal(FileOperationError::alreadyExists, alreadyExistsMessage(name));
    return std::nullopt;
}

} // namespace morwick::FileOperationRules
