#pragma once

#include <QByteArray>

namespace morwick {

class SaveJournal;

// Writing over an existing file itself, for a file that must stay the same
// file (it has other hard links, or its folder forbids a new file beside
// it), so that no crash leaves only a file part new and part old: the new
// bytes first go whole to a copy beside the file (or, where the folder
// forbids it, in the journal's own folder), synced and named in the save
// journal; then the file is rewritten and synced; then the copy and the
// entry go. A launch after a crash finds the copy through the journal
// (see SaveRecovery).
namespace InPlaceSave {

// Rewrites `target` (an existing regular file of `existingSize` bytes) with
// `bytes`. The space the bytes need is reserved before the first byte of the
// file changes, so a full disk refuses the save and leaves the file as it
// was. 0, or the error number of what failed; a failure removes the copy.
int write(const QByteArray& target, qint64 existingSize, const QByteArray& bytes, SaveJournal& journal);

} // namespace InPlaceSave

} // namespace morwick
