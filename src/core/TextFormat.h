#pragma once

#include "core/TextEncoding.h"
#include "textmodel/ParagraphTable.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace morwick {

// The codec between a text file's bytes and the text the editor holds: the
// file's encoding, whether it began with a byte-order mark, and the line
// ending written for every line break. Text in memory always breaks lines
// with LF alone; the line ending exists only in files.
//
// Also owns the 64 MiB limit for opening, the encoding menus' tables, the
// display name of an encoding and the rule that a save through a symbolic
// link writes the link's target. Every function is pure (plus the file
// system where it takes a path) and safe on any thread.
class TextFormat {
public:
    enum class LineEnding { lf, crlf, cr };

    // One entry of an encoding menu.
    struct EncodingOption {
        QString name;
        TextEncoding encoding = TextEncoding::utf8;
        bool hasByteOrderMark = false;
        bool operator==(const EncodingOption&) const = default;
    };

    struct ByteOrderMark {
        QByteArray bytes;
        TextEncoding encoding;
    };

    // Decoded text (LF line breaks) and the format it was read in.
    struct Decoded;

    TextEncoding encoding = TextEncoding::utf8;
    bool hasByteOrderMark = false;
    LineEnding lineEnding = LineEnding::lf;

    bool operator==(const TextFormat&) const = default;

    // The format of a new untitled document: UTF-8, no mark, LF.
    static TextFormat defaultFormat() { return {}; }

    // A file of exactly this many bytes opens; one byte more is refused.
    static constexpr qint64 maximumFileSize = 67'108'864;
    // Files are read this many bytes at a time.
    static constexpr qsizetype readPieceSize = 65'536;

    // What read() makes besides the text: nothing more, or also the text's
    // paragraph table, made while the bytes are decoded.
    enum class Indexing { none, paragraphs };

    // The marks in the order they are tried: UTF-32 LE before UTF-16 LE,
    // whose mark begins the same way.
    static const std::vector<ByteOrderMark>& byteOrderMarks();
    static const std::vector<EncodingOption>& unicodeSaveOptions();
    static const std::vector<EncodingOption>& unicodeReopenOptions();
    static const std::vector<EncodingOption>& legacyOptions();

    // Reads a whole file: refuses one over the limit (TextFileError
    // tooLarge), passes a file-system failure on as FileError and refuses
    // bytes that are not text (TextFileError notText). Throws. A UTF-8
    // file is decoded, its line breaks made LF and (when asked) its
    // paragraphs found in one pass; in other encodings the table is left to
    // whoever needs it.
    static Decoded read(const QString& path, Indexing indexing = Indexing::none);
    // The bytes of a regular file, refused (TextFileError tooLarge) when they
    // grow past the limit during the read (the opening limit, unless a
    // caller reading its own files names another); pipes and devices are
    // refused with FileError, as is any file-system failure. Throws.
    static QByteArray readBytes(const QString& path, qint64 limit = maximumFileSize);

    // Guesses the format: a byte-order mark, then strict UTF-8, then (unless
    // a NUL byte shows in the first 8 KiB) windows-1252, then ISO-8859-1.
    // Nothing when the bytes are not text.
    static std::optional<Decoded> decode(QByteArrayView bytes);
    // Decodes in a chosen encoding, dropping that encoding's own mark when
    // the bytes begin with it. Nothing when the bytes do not decode.
    static std::optional<Decoded> decode(QByteArrayView bytes, const EncodingOption& option);

    // The dominant line break of a text: CR LF only when it outnumbers LF,
    // lone CR only when it outnumbers the winner of those two.
    static LineEnding detectedLineEnding(QStringView text);
    // The same rule on counts of each break.
    static LineEnding dominantLineEnding(qsizetype lf, qsizetype crlf, qsizetype cr);
    // Every CR LF pair and every lone CR becomes LF. A text without CR is
    // returned as it is, without a copy.
    static QString normalized(const QString& text);
    // UTF-8 bytes of the text with every line break written as `ending`.
    static QByteArray respelled(QStringView text, LineEnding ending);

    // The bytes of the text in this format, without byte-order mark. Throws
    // TextFileError unrepresentable when a character has no equivalent.
    QByteArray encodedBody(const QString& text) const;
    // The mark of this format's encoding (empty for legacy encodings).
    QByteArray byteOrderMark() const;
    // The encoding's name as the status bar shows it.
    QString encodingName() const;

    // Throws TextFileError tooLarge when the file is over the limit; a size
    // that cannot be asked for lets the read go ahead.
    static void refuseIfTooLarge(const QString& path);
};

struct TextFormat::Decoded {
    QString text;
    TextFormat format;
    // The paragraphs of `text`, when they were asked for and found while
    // reading.
    std::optional<ParagraphTable> paragraphs;
};

} // namespace morwick
