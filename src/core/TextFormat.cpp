#include "core/TextFormat.h"

#include "core/FileError.h"
#include "core/TextCodec.h"
#include "core/TextFileError.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morwick {

namespace {

constexpr qsizetype NulTestLength = 8192;

TextFormat::Decoded decodedText(const QString& raw, TextEncoding encoding, bool hasMark)
{
    TextFormat format;
    format.encoding = encoding;
    format.hasByteOrderMark = hasMark;
    format.lineEnding = TextFormat::detectedLineEnding(raw);
    return {TextFormat::normalized(raw), format};
}

QByteArray bytesOf(std::initializer_list<unsigned char> bytes)
{
    QByteArray result;
    for (unsigned char b : bytes)
        result.append(char(b));
    return result;
}

// Reads a whole regular file; throws FileError with the system's reason.
// Anything else is refused: a pipe would block until some writer came, and a
// device such as /dev/zero would never end.
QByteArray readWholeFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw FileError(path, errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        throw FileError(path, error);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        throw FileError(path, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    QByteArray bytes;
    if (info.st_size > 0)
        bytes.reserve(qsizetype(info.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            throw FileError(path, error);
        }
        if (n == 0)
            break;
        bytes.append(buffer, qsizetype(n));
        // A file that grows past the limit while it is read is refused too.
        if (bytes.size() > TextFormat::maximumFileSize) {
            ::close(fd);
            throw TextFileError::tooLarge(path, bytes.size());
        }
    }
    ::close(fd);
    return bytes;
}

} // namespace

const std::vector<TextFormat::ByteOrderMark>& TextFormat::byteOrderMarks()
{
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

QByteArray TextFormat::readBytes(const QString& path)
{
    return readWholeFile(path);
}

TextFormat::Decoded TextFormat::read(const QString& path)
{
    refuseIfTooLarge(path);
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
            return decodedText(*raw, mark.encoding, true);
        break;
    }
    if (auto raw = TextCodec::decode(bytes, TextEncoding::utf8))
        return decodedText(*raw, TextEncoding::utf8, false);
    if (bytes.first(std::min(bytes.size(), NulTestLength)).contains('\0'))
        return std::nullopt;
    for (TextEncoding encoding : {TextEncoding::windows1252, TextEncoding::isoLatin1}) {
        if (auto raw = TextCodec::decode(bytes, encoding))
            return decodedText(*raw, encoding, false);
    }
    return std::nullopt;
}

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
        break;
    }
    auto raw = TextCodec::decode(bytes, option.encoding);
    if (!raw)
        return std::nullopt;
    return decodedText(*raw, option.encoding, hasMark);
}

TextFormat::LineEnding TextFormat::detectedLineEnding(QStringView text)
{
    qsizetype lf = 0, crlf = 0, cr = 0;
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c > u'\r')
            continue;
        if (c == u'\n') {
            ++lf;
        } else if (c == u'\r') {
            if (i + 1 < n && p[i + 1] == u'\n') {
                ++crlf;
                ++i;
            } else {
                ++cr;
            }
        }
    }
    const LineEnding first = crlf > lf ? LineEnding::crlf : LineEnding::lf;
    const qsizetype firstCount = first == LineEnding::crlf ? crlf : lf;
    return cr > firstCount ? LineEnding::cr : first;
}

QString TextFormat::normalized(const QString& text)
{
    if (!text.contains(u'\r'))
        return text;
    QString result(text.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    qsizetype length = 0;
    bool afterCR = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = in[i];
        if (c == u'\r') {
            out[length++] = u'\n';
            afterCR = true;
        } else if (c == u'\n' && afterCR) {
            afterCR = false;
        } else {
            out[length++] = c;
            afterCR = false;
        }
    }
    result.truncate(length);
    return result;
}

QByteArray TextFormat::respelled(QStringView text, LineEnding ending)
{
    const QByteArray utf8 = text.toUtf8();
    const char* breakBytes = ending == LineEnding::lf ? "\n" : ending == LineEnding::crlf ? "\r\n" : "\r";
    const qsizetype breakLength = ending == LineEnding::crlf ? 2 : 1;
    QByteArray out;
    out.reserve(utf8.size() + utf8.size() / 16);
    bool afterCR = false;
    for (char byte : utf8) {
        if (byte == '\r') {
            out.append(breakBytes, breakLength);
            afterCR = true;
        } else if (byte == '\n') {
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
        if (TextCodec::hasLoneSurrogate(text))
            throw TextFileError::unrepresentable(*this);
        if (lineEnding == LineEnding::lf && !text.contains(u'\r'))
            return text.toUtf8();
        return respelled(text, lineEnding);
    }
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
        return hasByteOrderMark ? QStringLiteral("UTF-8 with BOM") : QStringLiteral("UTF-8");
    case TextEncoding::utf16LittleEndian:
        return QStringLiteral("UTF-16 LE");
    case TextEncoding::utf16BigEndian:
        return QStringLiteral("UTF-16 BE");
    case TextEncoding::utf32LittleEndian:
        return QStringLiteral("UTF-32 LE");
    case TextEncoding::utf32BigEndian:
        return QStringLiteral("UTF-32 BE");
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

QString TextFormat::writeDestination(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    if (char* resolved = ::realpath(native.constData(), nullptr)) {
        const QString result = QFile::decodeName(resolved);
        std::free(resolved);
        return result;
    }
    // A link whose target does not exist yet: follow the chain by hand so
    // the save creates the target and keeps the link.
    QString current = QFileInfo(path).absoluteFilePath();
    for (int hop = 0; hop < 40; ++hop) {
        const QFileInfo link(current);
        if (!link.isSymLink())
            break;
        const QString target = link.symLinkTarget();
        if (target.isEmpty())
            return path;
        current = QDir::cleanPath(target);
    }
    const QFileInfo last(current);
    const QString folder = last.absolutePath();
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    return (canonicalFolder.isEmpty() ? folder : canonicalFolder) + QLatin1Char('/') + last.fileName();
}

void TextFormat::refuseIfTooLarge(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || S_ISDIR(info.st_mode))
        return;
    const qint64 size = qint64(info.st_size);
    if (size > maximumFileSize)
        throw TextFileError::tooLarge(path, size);
}

} // namespace morwick
