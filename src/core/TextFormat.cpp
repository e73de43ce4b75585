/*
 * Reads text files into text whose line breaks are all LF, and turns such text back into the bytes
 * of a chosen format. read() checks the size, then streams the file as UTF-8; if that yields
 * nothing, it reads the file whole and decode() guesses the encoding. Either way the encoding, the
 * presence of a mark and the commonest line ending are kept in a TextFormat, since the text itself
 * no longer shows them. For saving, encodedBody() puts the line ending back and encodes, while
 * byteOrderMark() gives the mark separately.
 */
#include "core/TextFormat.h"

#include "core/FileError.h"
#include "core/LargeBuffer.h"
#include "core/TextCodec.h"
#include "core/TextFileError.h"
#include "platform/NativePath.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morwick {

namespace {

// How many leading bytes decode() searches for a NUL before it guesses a single-byte encoding. A
// NUL further in does not count against the file.
constexpr qsizetype NulTestLength = 8192;

// Turns every CR and CR LF into LF where the text lies: the result is never
// longer, so no second copy of a large text is made.
void normalizeInPlace(QString& text)
{
    // Text without a CR leaves here before data() is called, which would copy a string that shares
    // its characters with another.
    const qsizetype first = text.indexOf(u'\r');
    if (first < 0)
        return;
    char16_t* data = reinterpret_cast<char16_t*>(text.data());
    const qsizetype n = text.size();
    // Everything before the first CR is already in place. The write index never passes the read
    // index, so no unread unit is overwritten: "a\r\nb\rc" becomes "a\nb\nc", 6 units to 5.
    qsizetype length = first;
    bool afterCR = false;
    for (qsizetype i = first; i < n; ++i) {
        const char16_t c = data[i];
        if (c == u'\r') {
            data[length++] = u'\n';
            afterCR = true;
        } else if (c == u'\n' && afterCR) {
            // The CR has already written this break. Clearing the flag lets a further LF count, so
            // "\r\n\n" stays two breaks.
            afterCR = false;
        } else {
            data[length++] = c;
            afterCR = false;
        }
    }
    text.truncate(length);
}

TextFormat::Decoded decodedText(QString&& raw, TextEncoding encoding, bool hasMark)
{
    TextFormat format;
    format.encoding = encoding;
    format.hasByteOrderMark = hasMark;
    // Has to come before normalizeInPlace(), after which there are only LFs left to count.
    format.lineEnding = TextFormat::detectedLineEnding(raw);
    normalizeInPlace(raw);
    return {std::move(raw), format, std::nullopt};
}

// Appends byte by byte so that zeros are kept; a QByteArray made from a C string would end at the
// first 0x00 of a UTF-32 mark.
QByteArray bytesOf(std::initializer_list<unsigned char> bytes)
{
    QByteArray result;
    for (unsigned char b : bytes)
        result.append(char(b));
    return result;
}

// A regular file open for reading; throws FileError with the system's
// reason. Anything else is refused: a pipe would block until some writer
// came, and a device such as /dev/zero would never end.
class RegularFile {
public:
    explicit RegularFile(const QString& path, qint64 limit = TextFormat::maximumFileSize)
        : m_path(path), m_limit(limit)
    {
        const QByteArray native = NativePath::encode(path);
        // O_NONBLOCK lets the open return at once on a pipe without a writer, so that the type
        // check below can refuse it. The flag is cleared again once the file proves regular.
        m_fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (m_fd < 0)
            throw FileError(path, errno);
        // Asks about the open descriptor, not the path, so the type and size belong to the very
        // file that is read, even if the path is replaced meanwhile.
        struct stat info {};
        if (::fstat(m_fd, &info) != 0)
            throw FileError(path, errno);
        if (!S_ISREG(info.st_mode))
            throw FileError(path, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
        m_size = qsizetype(std::max<off_t>(info.st_size, 0));
    }
    ~RegularFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // The size when it was opened.
    qsizetype size() const { return m_size; }

    // Up to `length` bytes; none at the end of the file. A file that grows
    // past the limit while it is read is refused.
    qsizetype read(char* into, qsizetype length)
    {
        // A read interrupted by a signal before it got any data is simply tried again.
        for (;;) {
            const ssize_t n = ::read(m_fd, into, size_t(length));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw FileError(m_path, errno);
            // The limit is held against the bytes actually read, not against size(), which may be
            // out of date. A total equal to the limit still passes.
            m_read += n;
            if (m_read > m_limit)
                throw TextFileError::tooLarge(m_path, m_read);
            return qsizetype(n);
        }
    }

private:
    QString m_path;
    qint64 m_limit = 0;
    int m_fd = -1;
    qsizetype m_size = 0;
    qsizetype m_read = 0;
};

QByteArray readWholeFile(const QString& path, qint64 limit)
{
    RegularFile file(path, limit);
    // Read straight into the array, sized from the file; a file that grows
    // while it is read makes the array grow with it.
    QByteArray bytes(file.size() + 1, Qt::Uninitialized);
    LargeBuffer::preferLargePages(bytes.data(), size_t(bytes.size()));
    qsizetype filled = 0;
    for (;;) {
        // There must be room before each read, because a read of zero bytes returns 0 and would
        // pass for the end of the file. The array starts one byte larger than the file: with 100
        // bytes in 101, the read that finds the end has a byte to ask for and nothing needs to
        // grow.
        if (filled == bytes.size())
            bytes.resize(bytes.size() + std::max<qsizetype>(bytes.size() / 2, 1 << 16));
        const qsizetype n = file.read(bytes.data() + filled, bytes.size() - filled);
        if (n == 0)
            break;
        filled += n;
    }
    // Cuts off the spare byte, and the uninitialized rest if the file turned out shorter than its
    // size at opening.
    bytes.truncate(filled);
    return bytes;
}

// Reads a UTF-8 file (with or without its mark) a piece at a time, decoding
// each piece straight into the text, its line breaks made LF and (with
// `paragraphs`) its paragraph starts noted on the way: the file's bytes are
// never held whole and the text is gone over once, so opening touches the
// memory of the text and nothing more. Nothing when the bytes are not UTF-8:
// the caller reads them whole and guesses.
std::optional<TextFormat::Decoded> readUtf8(const QString& path, ParagraphTable* paragraphs)
{
    constexpr qsizetype Piece = TextFormat::readPieceSize;
    constexpr qsizetype MaxHeld = 3; // the start of a sequence cut by a piece's end
    RegularFile file(path);
    // Holds a full piece behind the bytes carried over from the piece before.
    std::unique_ptr<char[]> buffer(new char[size_t(Piece + MaxHeld)]);
    // One unit per byte at most, and room to type into: the first edit of a
    // large file must not move its text. Pages never written cost nothing.
    QString text(file.size() + TextCodec::editingRoom(file.size()), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    LargeBuffer::preferLargePages(out, size_t(text.size()) * sizeof(char16_t));
    // An optional, so that it can be ended before the block it was given is moved. Being declared
    // after `text`, it is also destroyed first on an early return.
    std::optional<LargeBuffer::Populator> populator(std::in_place, out, size_t(file.size()) * sizeof(char16_t));
    TextCodec::Utf8Lines lines;
    lines.paragraphs = paragraphs;
    qsizetype written = 0;
    qsizetype held = 0;
    bool first = true;
    bool hasMark = false;
    for (;;) {
        const qsizetype n = file.read(buffer.get() + held, Piece);
        if (n == 0)
            break;
        qsizetype available = held + n;
        const char* from = buffer.get();
        if (first) {
            first = false;
            // The mark is looked for only at the very start and skipped, as the decoder would keep
            // it as U+FEFF. A later EF BB BF is ordinary text.
            if (available >= 3 && QByteArrayView(from, 3) == QByteArrayView("\xEF\xBB\xBF", 3)) {
                hasMark = true;
                from += 3;
                available -= 3;
            }
        }
        // The decoder needs one free unit per byte handed in. `out` must be fetched again after
        // the resize, since the old block may be gone.
        if (text.size() - written < available) {
            // The file grew while it was read: the text moves to a larger
            // block, and the pages of this one are needed no more.
            populator.reset();
            text.resize(std::max(written + available, text.size() + text.size() / 2));
            out = reinterpret_cast<char16_t*>(text.data());
        }
        const std::optional<qsizetype> consumed
            = TextCodec::decodeUtf8Prefix(QByteArrayView(from, available), out, written, lines);
        // A UTF-8 sequence has at most 4 bytes, so a cut one leaves at most 3. A longer rest would
        // not fit in front of the next piece.
        if (!consumed || available - *consumed > MaxHeld)
            return std::nullopt;
        if (populator)
            populator->reached(size_t(written) * sizeof(char16_t));
        held = available - *consumed;
        // Moves the cut sequence to the front, where the next read continues it. If a piece ends
        // after E2 82 of "€" (E2 82 AC), `held` is 2 and AC lands at index 2. The ranges can
        // overlap when a piece is short, hence memmove.
        std::memmove(buffer.get(), from + *consumed, size_t(held));
    }
    populator.reset();
    // The file ended inside a sequence, so it is not valid UTF-8.
    if (held > 0)
        return std::nullopt;
    // Shortens the string but keeps its block, so the room reserved for editing stays. An empty
    // file gets here with nothing written and gives empty UTF-8 text.
    text.truncate(written);
    TextFormat format;
    format.encoding = TextEncoding::utf8;
    format.hasByteOrderMark = hasMark;
    // Uses the counts gathered while decoding; the text has lost its CRs, so detectedLineEnding()
    // would find nothing but LF.
    format.lineEnding = TextFormat::dominantLineEnding(lines.lf, lines.crlf, lines.cr);
    return TextFormat::Decoded{std::move(text), format, std::nullopt};
}

} // namespace

const std::vector<TextFormat::ByteOrderMark>& TextFormat::byteOrderMarks()
{
    // The order matters: the UTF-32 LE mark starts with FF FE, the whole UTF-16 LE mark. Tried the
    // other way round, a UTF-32 LE file would match as UTF-16 LE, and decode() tries only the
    // first match.
    static const std::vector<ByteOrderMark> marks{
        {bytesOf({0xFF, 0xFE, 0x00, 0x00}), TextEncoding::utf32LittleEndian},
        {bytesOf({0x00, 0x00, 0xFE, 0xFF}), TextEncoding::utf32BigEndian},
        {bytesOf({0xEF, 0xBB, 0xBF}), TextEncoding::utf8},
        {bytesOf({0xFF, 0xFE}), TextEncoding::utf16LittleEndian},
        {bytesOf({0xFE, 0xFF}), TextEncoding::utf16BigEndian},
    };
    return marks;
}

const std::vector<TextFormat::EncodingOption>& TextFormat::unicodeSaveOptions()
{
    static const std::vector<EncodingOption> options{
        {QStringLiteral("UTF-8"), TextEncoding::utf8, false},
        {QStringLiteral("UTF-8 with BOM"), TextEncoding::utf8, true},
        {QStringLiteral("UTF-16 LE"), TextEncoding::utf16LittleEndian, false},
        {QStringLiteral("UTF-16 LE with BOM"), TextEncoding::utf16LittleEndian, true},
        {QStringLiteral("UTF-16 BE"), TextEncoding::utf16BigEndian, false},
        {QStringLiteral("UTF-16 BE with BOM"), TextEncoding::utf16BigEndian, true},
    };
    return options;
}

// The options with a mark are left out because decode() with an option finds out from the bytes
// whether there is one; offering both would give the same result twice.
const std::vector<TextFormat::EncodingOption>& TextFormat::unicodeReopenOptions()
{
    static const std::vector<EncodingOption> options = [] {
        std::vector<EncodingOption> result;
        for (const EncodingOption& option : unicodeSaveOptions()) {
            if (!option.hasByteOrderMark)
                result.push_back(option);
        }
        return result;
    }();
    return options;
}

const std::vector<TextFormat::EncodingOption>& TextFormat::legacyOptions()
{
    using E = TextEncoding;
    // Sorted by name, with each non-Unicode TextEncoding listed once. encodingName() also takes
    // its names from here, so an encoding added to the enum needs an entry to get a name of this
    // kind.
    static const std::vector<EncodingOption> options{
        {QStringLiteral("Arabic (ISO 8859-6)"), E::isoArabic, false},
        {QStringLiteral("Arabic (Windows 1256)"), E::windows1256, false},
        {QStringLiteral("Baltic (ISO 8859-4)"), E::isoLatin4, false},
        {QStringLiteral("Baltic (Windows 1257)"), E::windows1257, false},
        {QStringLiteral("Celtic (ISO 8859-14)"), E::isoLatin8, false},
        {QStringLiteral("Central European (ISO 8859-2)"), E::isoLatin2, false},
        {QStringLiteral("Central European (Mac)"), E::macCentralEurRoman, false},
        {QStringLiteral("Central European (Windows 1250)"), E::windows1250, false},
        {QStringLiteral("Chinese (GB18030)"), E::gb18030, false},
        {QStringLiteral("Cyrillic (ISO 8859-5)"), E::isoCyrillic, false},
        {QStringLiteral("Cyrillic (KOI8-R)"), E::koi8R, false},
        {QStringLiteral("Cyrillic (KOI8-U)"), E::koi8U, false},
        {QStringLiteral("Cyrillic (Windows 1251)"), E::windows1251, false},
        {QStringLiteral("Cyrillic (Windows 866)"), E::ibm866, false},
        {QStringLiteral("DOS (CP 437)"), E::ibm437, false},
        {QStringLiteral("Estonian (ISO 8859-13)"), E::isoLatin7, false},
        {QStringLiteral("Greek (ISO 8859-7)"), E::isoGreek, false},
        {QStringLiteral("Greek (Windows 1253)"), E::windows1253, false},
        {QStringLiteral("Hebrew (CP 862)"), E::ibm862, false},
        {QStringLiteral("Hebrew (ISO 8859-8)"), E::isoHebrew, false},
        {QStringLiteral("Hebrew (Windows 1255)"), E::windows1255, false},
        {QStringLiteral("Nordic (ISO 8859-10)"), E::isoLatin6, false},
        {QStringLiteral("Nordic (Windows 865)"), E::ibm865, false},
        {QStringLiteral("Romanian (ISO 8859-16)"), E::isoLatin10, false},
        {QStringLiteral("Turkish (ISO 8859-9)"), E::isoLatin5, false},
        {QStringLiteral("Turkish (Windows 1254)"), E::windows1254, false},
        {QStringLiteral("Vietnamese (Windows 1258)"), E::windows1258, false},
        {QStringLiteral("Western (ISO 8859-1)"), E::isoLatin1, false},
        {QStringLiteral("Western (ISO 8859-15)"), E::isoLatin9, false},
        {QStringLiteral("Western (ISO 8859-3)"), E::isoLatin3, false},
        {QStringLiteral("Western (Mac Roman)"), E::macRoman, false},
        {QStringLiteral("Western (Windows 1252)"), E::windows1252, false},
    };
    return options;
}

QByteArray TextFormat::readBytes(const QString& path, qint64 limit)
{
    return readWholeFile(path, limit);
}

TextFormat::Decoded TextFormat::read(const QString& path, Indexing indexing)
{
    // Comes first so that no memory is set aside for a file that will be refused.
    refuseIfTooLarge(path);
    std::optional<ParagraphTable> paragraphs;
    if (indexing == Indexing::paragraphs)
        paragraphs.emplace();
    if (std::optional<Decoded> utf8 = readUtf8(path, paragraphs ? &*paragraphs : nullptr)) {
        // readUtf8() filled the table through the pointer, so it is handed over only now that
        // decoding has succeeded.
        utf8->paragraphs = std::move(paragraphs);
        return std::move(*utf8);
    }
    // Starts again from the first byte. The half-filled paragraph table is dropped, so text whose
    // encoding was guessed carries none, even with Indexing::paragraphs.
    const QByteArray bytes = readBytes(path);
    std::optional<Decoded> decoded = decode(bytes);
    if (!decoded)
        throw TextFileError::notText(path);
    return std::move(*decoded);
}

std::optional<TextFormat::Decoded> TextFormat::decode(QByteArrayView bytes)
{
    // Only the first mark that fits is tried; when the rest of the bytes do
    // not decode under it, the guessing goes on with the mark included.
    for (const ByteOrderMark& mark : byteOrderMarks()) {
        if (!bytes.startsWith(mark.bytes))
            continue;
        if (auto raw = TextCodec::decode(bytes.sliced(mark.bytes.size()), mark.encoding))
            return decodedText(std::move(*raw), mark.encoding, true);
        break;
    }
    if (auto raw = TextCodec::decode(bytes, TextEncoding::utf8))
        return decodedText(std::move(*raw), TextEncoding::utf8, false);
    // Comes after the UTF-8 attempt, so valid UTF-8 with NULs in it still opens. For the rest a
    // NUL means binary, as the single-byte encodings below would accept nearly anything.
    if (bytes.first(std::min(bytes.size(), NulTestLength)).contains('\0'))
        return std::nullopt;
    // The stricter encoding goes first. Windows-1252 leaves a few bytes undefined, such as 0x81,
    // and only text using them falls through to ISO-8859-1. In the other order a curly quote
    // stored as 0x93 would become a control character.
    for (TextEncoding encoding : {TextEncoding::windows1252, TextEncoding::isoLatin1}) {
        if (auto raw = TextCodec::decode(bytes, encoding))
            return decodedText(std::move(*raw), encoding, false);
    }
    return std::nullopt;
}

// Decodes in the chosen encoding without guessing. The option's own hasByteOrderMark is not
// consulted: the result records whether the bytes began with that encoding's mark. A mark of
// another encoding is not removed.
std::optional<TextFormat::Decoded> TextFormat::decode(QByteArrayView bytes, const EncodingOption& option)
{
    bool hasMark = false;
    for (const ByteOrderMark& mark : byteOrderMarks()) {
        if (mark.encoding != option.encoding)
            continue;
        if (bytes.startsWith(mark.bytes)) {
            bytes = bytes.sliced(mark.bytes.size());
            hasMark = true;
        }
        // Each encoding has at most one mark in the list, so there is nothing more to find.
        break;
    }
    auto raw = TextCodec::decode(bytes, option.encoding);
    if (!raw)
        return std::nullopt;
    return decodedText(std::move(*raw), option.encoding, hasMark);
}

TextFormat::LineEnding TextFormat::detectedLineEnding(QStringView text)
{
    qsizetype lf = 0, crlf = 0, cr = 0;
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        // LF is 10 and CR is 13, so this one comparison passes over almost every character of
        // ordinary text.
        if (c > u'\r')
            continue;
        if (c == u'\n') {
            ++lf;
        } else if (c == u'\r') {
            if (i + 1 < n && p[i + 1] == u'\n') {
                ++crlf;
                // Steps over the LF of the pair, which would otherwise be counted as a lone LF
                // too.
                ++i;
            } else {
                ++cr;
            }
        }
    }
    return dominantLineEnding(lf, crlf, cr);
}

// Picks the commonest kind. A tie goes to LF before CR LF, and to either of them before CR, so
// text without breaks gives LF. CR has to beat only the larger of the other two: 2 LF, 2 CR LF and
// 3 CR give CR.
TextFormat::LineEnding TextFormat::dominantLineEnding(qsizetype lf, qsizetype crlf, qsizetype cr)
{
    const LineEnding first = crlf > lf ? LineEnding::crlf : LineEnding::lf;
    const qsizetype firstCount = first == LineEnding::crlf ? crlf : lf;
    return cr > firstCount ? LineEnding::cr : first;
}

QString TextFormat::normalized(const QString& text)
{
    QString result = text;
    normalizeInPlace(result);
    return result;
}

// Writes the text as UTF-8 with each LF, CR LF or lone CR spelled as `ending`. Working on bytes is
// sound because every byte of a multi-byte UTF-8 sequence is 0x80 or above, so none can look like
// CR or LF.
QByteArray TextFormat::respelled(QStringView text, LineEnding ending)
{
    const QByteArray utf8 = text.toUtf8();
    const char* breakBytes = ending == LineEnding::lf ? "\n" : ending == LineEnding::crlf ? "\r\n" : "\r";
    const qsizetype breakLength = ending == LineEnding::crlf ? 2 : 1;
    QByteArray out;
    // Leaves a sixteenth for the CRs that may be added, 1,600 bytes reserving 1,700; with more
    // breaks than that the array grows.
    out.reserve(utf8.size() + utf8.size() / 16);
    bool afterCR = false;
    for (char byte : utf8) {
        if (byte == '\r') {
            out.append(breakBytes, breakLength);
            afterCR = true;
        } else if (byte == '\n') {
            // After a CR the break is already written, so this LF adds nothing.
            if (!afterCR)
                out.append(breakBytes, breakLength);
            afterCR = false;
        } else {
            out.append(byte);
            afterCR = false;
        }
    }
    return out;
}

QByteArray TextFormat::encodedBody(const QString& text) const
{
    if (encoding == TextEncoding::utf8) {
        // Must be tested before toUtf8(), which would put a replacement in place of a lone
        // surrogate instead of failing.
        if (TextCodec::hasLoneSurrogate(text))
            throw TextFileError::unrepresentable(*this);
        if (lineEnding == LineEnding::lf && !text.contains(u'\r'))
            return text.toUtf8();
        return respelled(text, lineEnding);
    }
    // Leaves only LFs, so that the replacement below cannot turn an existing "\r\n" into "\r\r\n".
    QString body = normalized(text);
    if (lineEnding == LineEnding::crlf)
        body.replace(u'\n', QStringLiteral("\r\n"));
    else if (lineEnding == LineEnding::cr)
        body.replace(u'\n', u'\r');
    std::optional<QByteArray> bytes = TextCodec::encode(body, encoding);
    if (!bytes)
        throw TextFileError::unrepresentable(*this);
    return std::move(*bytes);
}

// Gives the mark that belongs to the encoding whatever hasByteOrderMark says, so the caller has to
// check that flag. Encodings without a mark give an empty array.
QByteArray TextFormat::byteOrderMark() const
{
    for (const ByteOrderMark& mark : byteOrderMarks()) {
        if (mark.encoding == encoding)
            return mark.bytes;
    }
    return {};
}

QString TextFormat::encodingName() const
{
    switch (encoding) {
    case TextEncoding::utf8:
        // Only UTF-8 tells the two forms apart by name; UTF-16 reads the same with or without a
        // mark.
        return hasByteOrderMark ? QStringLiteral("UTF-8 with BOM") : QStringLiteral("UTF-8");
    case TextEncoding::utf16LittleEndian:
        return QStringLiteral("UTF-16 LE");
    case TextEncoding::utf16BigEndian:
        return QStringLiteral("UTF-16 BE");
    case TextEncoding::utf32LittleEndian:
        return QStringLiteral("UTF-32 LE");
    case TextEncoding::utf32BigEndian:
        return QStringLiteral("UTF-32 BE");
    // These two are the encodings decode() can guess. Answering here gives them their short names
    // instead of the menu's “Western (…)” ones.
    case TextEncoding::windows1252:
        return QStringLiteral("Windows-1252");
    case TextEncoding::isoLatin1:
        return QStringLiteral("ISO-8859-1");
    default:
        break;
    }
    for (const EncodingOption& option : legacyOptions()) {
        if (option.encoding == encoding)
            return option.name;
    }
    return TextCodec::standardName(encoding);
}

void TextFormat::refuseIfTooLarge(const QString& path)
{
    struct stat info {};
    // A missing path or a directory is not reported here: the open that follows in read() throws a
    // FileError with the reason.
    if (::stat(NativePath::encode(path).constData(), &info) != 0 || S_ISDIR(info.st_mode))
        return;
    const qint64 size = qint64(info.st_size);
    // A file of exactly the maximum size is accepted.
    if (size > maximumFileSize)
        throw TextFileError::tooLarge(path, size);
}

} // namespace morwick
