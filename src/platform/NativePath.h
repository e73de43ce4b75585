#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QUrl>

namespace morwick {

// File names as the system holds them (bytes) and as the program holds them
// (text), without loss either way. Valid UTF-8 becomes the text it spells,
// exactly as Qt decodes it; each byte that is not part of valid UTF-8 becomes
// the lone low surrogate U+DC80..U+DCFF of its value, and that surrogate
// becomes the byte again. So every name the system can hold maps to a text
// that names that file and no other, while names that are text stay as they
// were. Such texts are for passing around and comparing: what the user reads
// goes through `displayed`, and what a file-system call receives goes through
// `encode` (Qt's own QFile::encodeName would turn the stand-ins into U+FFFD
// and name another file).
namespace NativePath {

// The text for a name's bytes.
QString decode(QByteArrayView bytes);
// The bytes of a name: the inverse of `decode` for every text it makes. A
// surrogate no byte stands for (a lone high one, or a low one below U+DC80)
// is written as U+FFFD, as Qt writes it.
QByteArray encode(QStringView path);
// The name for a person to read: every surrogate that is not half of a pair
// shows as U+FFFD.
QString displayed(QStringView path);
// Whether the name holds no stand-in for a byte: plain text, which any text
// format can carry as it is.
bool isText(QStringView path);
// The name a person meant by editing `displayed(original)` into `typed`:
// the text they left as it was at either end keeps the bytes of `original`
// (its U+FFFD still stands for the byte it showed), and the part between
// is what they typed. So changing only an extension keeps every byte of the
// stem. A name that is text is `typed` itself.
QString fromEdit(QStringView original, QStringView typed);
// Whether the name is a directory (following links); false when the system
// cannot say.
bool isDirectory(QStringView path);
// The file URL of a path: its bytes percent-encoded, so a drop target or a
// file manager finds the very file (QUrl::fromLocalFile would write U+FFFD).
QUrl fileUrl(QStringView path);
// The path of a local file URL, the inverse of `fileUrl` for every path; a
// URL with a host keeps Qt's reading.
QString localPath(const QUrl& url);

} // namespace NativePath

} // namespace morwick
