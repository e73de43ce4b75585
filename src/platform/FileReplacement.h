#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

namespace morwick {

// Replaces a file whole, so that a reader finds the old bytes or the new
// ones and never a mix: the new bytes go to a private file beside it, which
// takes the file's place only once every byte is written and flushed to the
// disk. Any failure on the way (a full disk, a folder that refuses the new
// file, an error the flush alone reports) removes the new file and leaves
// the old one as it was. For the editor's own files (the session, its
// texts): the new file is the user's alone (mode 0600), and neither owner,
// permissions nor links of the old file are carried over.
namespace FileReplacement {

// Writes `bytes` in place of the file at `path` (a path as NativePath holds
// it). None when it worked; else why not, as "<path>: <reason>".
std::optional<QString> replace(const QString& path, QByteArrayView bytes);
// The same, giving the error number of what failed; 0 when it worked.
int replaceFile(const QString& path, QByteArrayView bytes);

// The private files that replacements in `folder` left when the process
// writing them died before they took their file's place: hidden, named
// after the file they stood in for (".<name>.XXXXXX", six letters or
// digits), regular and the user's own. Only those whose <name> passes
// `isTarget` count, so a folder that also holds other hidden files of that
// shape loses none of them. Removed; the names removed, in byte order.
// Only while nothing else replaces files in `folder`.
QStringList sweepLeftovers(const QString& folder, bool (*isTarget)(QByteArrayView name));

} // namespace FileReplacement

} // namespace morwick
