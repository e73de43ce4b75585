#pragma once

#include "core/TextEncoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace morwick {

class ParagraphTable;

// Exact conversion between bytes and text in one TextEncoding. Decoding fails
// (gives nothing) on any byte sequence the encoding does not define; encoding
// fails on any character the encoding cannot hold. Nothing is ever replaced
// or dropped, and no byte-order mark is added or removed: a mark at the start
// of the bytes decodes as U+FEFF like any other character.
//
// The single-byte encodings decode through a 256-entry table taken once from
// ICU's converter, so a 50 MB file costs one table lookup per byte. Where
// ICU parts from the code pages' standard mappings the table follows the
// standard: the bytes a code page leaves undefined stay undefined (ICU maps
// most of them to C1 controls, which would make every byte string decodable
// as windows-1252), and the DOS code pages keep their control characters
// and MICRO SIGN. ISO-8859-16, which ICU lacks, comes from our own table.
// Thread-safe.
namespace TextCodec {

std::optional<QString> decode(QByteArrayView bytes, TextEncoding encoding);
std::optional<QByteArray> encode(QStringView text, TextEncoding encoding);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no
// truncated sequence at the end. NUL bytes are valid.
bool isValidUtf8(QByteArrayView bytes);

// Decodes strict UTF-8 from `bytes` into `out` from unit `written` on, as
// far as whole sequences go: a sequence cut by the end of the bytes is left
// for the caller to hand in again with the bytes after it. Gives the number
// of bytes decoded and advances `written`; nothing when the bytes are not
// UTF-8. `out` needs room for one unit per byte.
std::optional<qsizetype> decodeUtf8Prefix(QByteArrayView bytes, char16_t* out, qsizetype& written);

// What decoding UTF-8 with its line breaks made LF carries from one piece of
// bytes to the next, and what it finds on the way: the breaks of the bytes
// by kind, and (when `paragraphs` is set) every paragraph start of the text
// it makes, so that neither the line ending nor the paragraph table needs a
// pass of its own over the text.
struct Utf8Lines {
    qsizetype lf = 0;   // LF not after CR
    qsizetype crlf = 0;
    qsizetype cr = 0;   // CR not before LF
    bool afterCR = false;
    ParagraphTable* paragraphs = nullptr;
};

// decodeUtf8Prefix() that also turns every CR LF and every lone CR into LF,
// as TextFormat::normalized() does, in the same pass: `written` counts the
// units of the text made, which may be fewer than the bytes' characters.
std::optional<qsizetype> decodeUtf8Prefix(QByteArrayView bytes, char16_t* out, qsizetype& written, Utf8Lines& lines);

// How many UTF-16 units beyond a decoded text of `units` its string keeps
// free, so that typing into a large file does not move the whole text to a
// larger block at the first keystroke.
qsizetype editingRoom(qsizetype units);

// Whether the text holds a surrogate that is not half of a pair: it stands
// for no character, so no Unicode encoding can write it, and every encoder
// refuses such a text.
bool hasLoneSurrogate(QStringView text);

// The encoding's standard character-set name ("windows-1252", "UTF-16LE").
QString standardName(TextEncoding encoding);

} // namespace TextCodec

} // namespace morwick
