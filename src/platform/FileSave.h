#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/types.h>

namespace morwick {

// Saving a file of the user's (a document, the settings, the list of
// learned words) as a whole or not at all, so that it stays the file the
// user knows:
// - a path that is a link is followed, and the file it leads to is written
//   (made, when the link leads nowhere yet): the link stays a link;
// - the new bytes go to a temporary file beside it, flushed, then renamed
//   over it, and the folder is flushed; the file keeps its permissions, its
//   owner and group (as far as the process may set them) and its extended
//   attributes;
// - a file with other hard links, or in a folder that forbids the temporary
//   file, is rewritten in place instead (InPlaceSave), so that it keeps its
//   inode and every name of it sees the new bytes.
// The save journal names the temporary file or copy while the save runs,
// so that the next launch cleans up after a crash (SaveRecovery). Any
// failure (a full disk, an error only the flush reports) leaves the file
// as it was. Any thread.
namespace FileSave {

// Where a save to `path` (a path as NativePath holds it) writes: the file
// its links lead to when `path` is a symbolic link, else `path` itself.
QString destination(const QString& path);

// Writes `bytes` as the file at `path`. A new file gets `newFileMode`, or,
// without one, what the process's umask allows of rw-rw-rw-. 0, or the
// error number of what failed.
int write(const QString& path, const QByteArray& bytes, std::optional<mode_t> newFileMode = std::nullopt);

} // namespace FileSave

} // namespace morwick
