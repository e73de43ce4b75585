#pragma once

#include <QByteArrayView>
#include <QString>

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

} // namespace FileReplacement

} // namespace morwick
