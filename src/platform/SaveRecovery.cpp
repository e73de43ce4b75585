/*
 * Decides what becomes of an unfinished save from facts the caller gathers; nothing here touches
 * the disk. isTemporaryOf() answers whether the entry's paths fit the naming rule,
 * needsComparison() whether the two files have to be read, and decide() turns the filled-in facts
 * into one action.
 */
#include "platform/SaveRecovery.h"

#include <QList>

namespace morwick::SaveRecovery {

namespace {

constexpr QByteArrayView marker = ".morwick-";
constexpr qsizetype suffixLength = 6;

bool isPlainAbsolute(QByteArrayView path)
{
    if (!path.startsWith('/') || path.endsWith('/') || path.contains('\0'))
        return false;
    for (const QByteArray& part : path.toByteArray().split('/').mid(1)) {
        if (part.isEmpty() || part == "." || part == "..")
            return false;
    }
    return true;
}

QByteArrayView folderOf(QByteArrayView path)
{
    return path.first(path.lastIndexOf('/'));
}

QByteArrayView nameOf(QByteArrayView path)
{
    return path.sliced(path.lastIndexOf('/') + 1);
}

bool isSuffix(QByteArrayView suffix)
{
    if (suffix.size() != suffixLength)
        return false;
    for (char c : suffix) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

} // namespace

Action decide(const Facts& facts)
{
    // Tested first, since the branches below may have the copy deleted.
    if (!facts.copyNamedAsOurs || facts.copyUsedByLiveSave)
        return Action::forgetEntry;
    // A rename leaves the document old or new, never mixed: the temporary
    // file is all that is left of the save.
    if (facts.kind == Kind::rename)
        return Action::removeCopy;
    // The document is rewritten only once the copy is complete.
    if (facts.stage == Stage::writingCopy)
        return Action::removeCopy;
    if (!facts.copyExists)
        return Action::forgetEntry;
    if (facts.documentExists && facts.documentMatchesCopy)
        return Action::removeCopy;
    // A missing document ends here too, as the copy is then the text that is left.
    return Action::offerBothTexts;
}

// True exactly when decide() would get as far as documentMatchesCopy, so a change to its order of
// tests belongs here too.
bool needsComparison(const Facts& facts)
{
    return facts.copyNamedAsOurs && !facts.copyUsedByLiveSave && facts.kind == Kind::inPlace
        && facts.stage == Stage::copyComplete && facts.copyExists && facts.documentExists;
}

QByteArray temporaryName(QByteArrayView documentName, QByteArrayView suffix)
{
    return '.' + documentName.toByteArray() + marker.toByteArray() + suffix.toByteArray();
}

bool isTemporaryOf(QByteArrayView document, QByteArrayView copy, QByteArrayView ownFolder)
{
    if (!isPlainAbsolute(document) || !isPlainAbsolute(copy))
        return false;
    const QByteArrayView copyFolder = folderOf(copy);
    // The folder of "/a" comes out empty, so an empty `ownFolder` is ruled out, or it would match
    // a copy in the root folder.
    if (copyFolder != folderOf(document) && (ownFolder.isEmpty() || copyFolder != ownFolder))
        return false;
    const QByteArrayView name = nameOf(copy);
    // For "/d/a.txt" this is ".a.txt.morwick-", and what follows it in the copy's name must be the
    // six characters.
    const QByteArray expected = temporaryName(nameOf(document), {});
    return name.startsWith(expected) && isSuffix(name.sliced(expected.size()));
}

} // namespace morwick::SaveRecovery
