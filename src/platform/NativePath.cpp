/*
 * Converts file names between raw bytes and UTF-16 without losing bytes that are not valid UTF-8.
 * An invalid byte travels as a lone low surrogate, and the display, editing and URL functions
 * build on that mapping. A name is shown through displayed, the user's edit goes to fromEdit
 * together with the original name, and encode turns the result into bytes for a system call.
 * Nothing is remembered between calls.
 */
#include "platform/NativePath.h"

#include <sys/stat.h>

#include <algorithm>

namespace morwick {

namespace {

constexpr char16_t ReplacementCharacter = 0xFFFD;
// The stand-ins for the bytes 0x80..0xFF; bytes below 0x80 are always valid.
constexpr char16_t FirstByteStandIn = 0xDC80;
constexpr char16_t LastByteStandIn = 0xDCFF;

bool isContinuation(uchar byte, uchar low = 0x80, uchar high = 0xBF)
{
    return byte >= low && byte <= high;
}

// The length of the valid UTF-8 sequence at `at` (shortest form, no
// surrogates, nothing past U+10FFFF), or 0 when the byte there starts none.
qsizetype sequenceLength(QByteArrayView bytes, qsizetype at)
{
    // Past the end this reads as 0, which is no continuation byte, so a sequence cut off by the
    // end of the name counts as invalid.
    const auto byte = [&](qsizetype i) { return at + i < bytes.size() ? uchar(bytes[at + i]) : uchar(0); };
    const uchar lead = byte(0);
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return isContinuation(byte(1)) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const uchar low = lead == 0xE0 ? 0xA0 : 0x80;
        const uchar high = lead == 0xED ? 0x9F : 0xBF;
        return isContinuation(byte(1), low, high) && isContinuation(byte(2)) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // 0xF0 needs at least 0x90 next to reach U+10000, and 0xF4 at most 0x8F to stay within
        // U+10FFFF.
        const uchar low = lead == 0xF0 ? 0x90 : 0x80;
        const uchar high = lead == 0xF4 ? 0x8F : 0xBF;
        return isContinuation(byte(1), low, high) && isContinuation(byte(2)) && isContinuation(byte(3)) ? 4 : 0;
    }
    return 0;
}

bool isByteStandIn(char16_t unit)
{
    return unit >= FirstByteStandIn && unit <= LastByteStandIn;
}

void appendUtf8(QByteArray& into, char32_t code)
{
    if (code < 0x80) {
        into.append(char(code));
    } else if (code < 0x800) {
        into.append(char(0xC0 | (code >> 6)));
        into.append(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        into.append(char(0xE0 | (code >> 12)));
        into.append(char(0x80 | ((code >> 6) & 0x3F)));
        into.append(char(0x80 | (code & 0x3F)));
    } else {
        into.append(char(0xF0 | (code >> 18)));
        into.append(char(0x80 | ((code >> 12) & 0x3F)));
        into.append(char(0x80 | ((code >> 6) & 0x3F)));
        into.append(char(0x80 | (code & 0x3F)));
    }
}

} // namespace

QString NativePath::decode(QByteArrayView bytes)
{
    QString result;
    result.reserve(bytes.size());
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype length = sequenceLength(bytes, at);
        if (length == 0) {
            result.append(QChar(char16_t(0xDC00 | uchar(bytes[at]))));
            ++at;
            continue;
        }
        // Valid UTF-8 runs are decoded together, as Qt decodes them.
        qsizetype end = at + length;
        while (end < bytes.size()) {
            const qsizetype next = sequenceLength(bytes, end);
            if (next == 0)
                break;
            end += next;
        }
        result.append(QString::fromUtf8(bytes.sliced(at, end - at)));
        at = end;
    }
    return result;
}

QByteArray NativePath::encode(QStringView path)
{
    QByteArray result;
    result.reserve(path.size() * 3);
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < path.size() && QChar::isLowSurrogate(path[i + 1].unicode())) {
            appendUtf8(result, QChar::surrogateToUcs4(unit, path[i + 1].unicode()));
            ++i;
        } else if (isByteStandIn(unit)) {
            result.append(char(unit & 0xFF));
        } else if (QChar::isSurrogate(unit)) {
            appendUtf8(result, ReplacementCharacter);
        } else {
            appendUtf8(result, unit);
        }
    }
    return result;
}

QString NativePath::displayed(QStringView path)
{
    QString result = path.toString();
    for (qsizetype i = 0; i < result.size(); ++i) {
        const char16_t unit = result[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < result.size() && result[i + 1].isLowSurrogate())
            ++i;
        else if (QChar::isSurrogate(unit))
            result[i] = QChar(ReplacementCharacter);
    }
    return result;
}

bool NativePath::isText(QStringView path)
{
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < path.size() && path[i + 1].isLowSurrogate())
            ++i;
        else if (QChar::isSurrogate(unit))
            return false;
    }
    return true;
}

QString NativePath::fromEdit(QStringView original, QStringView typed)
{
    if (isText(original))
        return typed.toString();
    // A stand-in shows as one U+FFFD: the shown name and the name line up
    // unit by unit.
    const QString shown = displayed(original);
    const qsizetype shorter = std::min(shown.size(), typed.size());
    qsizetype head = 0;
    while (head < shorter && shown[head] == typed[head])
        ++head;
    qsizetype tail = 0;
    // Limiting the tail to what the head left keeps a unit from being counted twice: when "aa" is
    // edited to "aaa", the head takes 2, the tail 0, and the typed middle is one "a".
    while (tail < shorter - head && shown[shown.size() - 1 - tail] == typed[typed.size() - 1 - tail])
        ++tail;
    QString name;
    name.reserve(original.size() + typed.size());
    // If the name is x, U+DCFF, ".txt" and the user types x, U+FFFD, ".md", the head is 3 units,
    // so the byte 0xFF survives and only "md" comes from the typed text.
    name.append(original.first(head));
    name.append(typed.sliced(head, typed.size() - head - tail));
    name.append(original.last(tail));
    return name;
}

bool NativePath::isDirectory(QStringView path)
{
    struct stat info {};
    return !path.isEmpty() && ::stat(encode(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

QUrl NativePath::fileUrl(QStringView path)
{
    if (isText(path))
        return QUrl::fromLocalFile(path.toString());
    QUrl url;
    url.setScheme(QStringLiteral("file"));
    url.setHost(QString());
    // Percent-encodings that spell no UTF-8 stay encoded inside QUrl.
    url.setPath(QString::fromLatin1(encode(path).toPercentEncoding("/")), QUrl::TolerantMode);
    return url;
}

QString NativePath::localPath(const QUrl& url)
{
    if (!url.isLocalFile() || !url.host().isEmpty())
        return url.toLocalFile();
    // The fully encoded path is plain ASCII, so Latin-1 loses nothing, and percent-decoding gives
    // back the raw bytes (%FF as 0xFF) that decode expects.
    return decode(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

} // namespace morwick
