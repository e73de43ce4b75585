#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace morwick {

// What the launch does with a save that a process left unfinished when it
// died, as the save journal recorded it (see SaveJournal). A save either
// writes a temporary file beside the document and renames it over the
// document, which leaves the document old or new but always whole, or, to
// keep the document's inode (hard links, a folder that forbids a new file),
// writes a complete copy of the new bytes first and then rewrites the
// document in place, which a crash can leave part new and part old.
//
// Only a file named as the saves name their temporary files and copies
// (".NAME.morwick-XXXXXX", beside the document or in the journal's own
// folder) is ever removed; a path in an entry that is anything else is left
// alone. Stateless.
namespace SaveRecovery {

enum class Kind { rename, inPlace };

// How far an entry's save had got.
enum class Stage {
    writingCopy,  // the temporary file or copy was being written
    copyComplete, // the copy is whole and synced; the document may be rewritten
};

// What the launch found for one entry whose process is gone.
struct Facts {
    Kind kind = Kind::rename;
    Stage stage = Stage::writingCopy;
    bool copyNamedAsOurs = false;       // isTemporaryOf() holds for the entry's paths
    bool copyUsedByLiveSave = false;    // a running save's entry names the same file
    bool copyExists = false;
    bool documentExists = false;
    bool documentMatchesCopy = false;   // same bytes (looked at only when it matters)
};

enum class Action {
    forgetEntry,    // remove the entry alone; every file stays as it is
    removeCopy,     // the document is whole: remove the copy, then the entry
    offerBothTexts, // the document may be mixed: show it and the copy's text
};

Action decide(const Facts& facts);

// Whether the document's bytes are worth comparing with the copy's.
bool needsComparison(const Facts& facts);

// The name of a temporary file or copy of the file named `documentName`,
// with `suffix` (six letters or digits) making it unique.
QByteArray temporaryName(QByteArrayView documentName, QByteArrayView suffix);

// Whether `copy` is a temporary file or copy of `document`: an absolute
// path whose folder is the document's or `ownFolder`, and whose name is
// temporaryName() of the document's name with a suffix of six letters or
// digits. Neither path may hold a "." or ".." component.
bool isTemporaryOf(QByteArrayView document, QByteArrayView copy, QByteArrayView ownFolder);

} // namespace SaveRecovery

} // namespace morwick
