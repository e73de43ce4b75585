/*
 * Converts between bytes and UTF-16 text in a fixed set of encodings, and gives no result rather
 * than a replacement character when the input does not fit. decode() and encode() pick one of
 * three ways: direct conversion for UTF-8, UTF-16 and UTF-32, lookup tables for the single-byte
 * encodings, and an ICU converter for GB18030. The tables are shared state, built from ICU and a
 * list of corrections when an encoding is first used. UTF-8 can also be decoded piece by piece,
 * with line ends normalised and counted on the way.
 */
#include "core/TextCodec.h"

#include "core/LargeBuffer.h"
#include "textmodel/ParagraphTable.h"
#include "base/LineTerminator.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace morwick::TextCodec {

namespace {

// Marks a byte without a character in the single-byte tables. U+FFFF is a noncharacter, so no real
// mapping is lost by using it.
constexpr char16_t Undefined = 0xFFFF;

// What a UTF-8 lead byte starts: how many continuation bytes follow (0: the
// byte cannot lead), the allowed range of the second byte (no overlong forms,
// no surrogates, nothing above U+10FFFF) and the bits it carries.
struct Utf8Lead {
    int trailing = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    unsigned char payload = 0;
};

// The narrowed second byte is what rules out bad forms: 0xE0 0x9F 0xBF would spell U+07FF in three
// bytes although two are enough, so after 0xE0 the second byte starts at 0xA0.
constexpr Utf8Lead utf8Lead(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return {1, 0x80, 0xBF, 0x1F};
    if (lead >= 0xE0 && lead <= 0xEF)
        return {2, (unsigned char)(lead == 0xE0 ? 0xA0 : 0x80), (unsigned char)(lead == 0xED ? 0x9F : 0xBF), 0x0F};
    if (lead >= 0xF0 && lead <= 0xF4)
        return {3, (unsigned char)(lead == 0xF0 ? 0x90 : 0x80), (unsigned char)(lead == 0xF4 ? 0x8F : 0xBF), 0x07};
    // ASCII bytes end up here too, as do continuation bytes, 0xC0, 0xC1 and 0xF5 upwards. Callers
    // must deal with ASCII before they ask.
    return {};
}

// The names of one encoding. An entry's place in the table is the enum's value, so a new encoding
// goes to the same place in both; the array would fill missing entries at its end with null names
// without an error.
struct EncodingInfo {
    const char* standardName;
    const char* icuName; // nullptr: not through ICU
};

// Indexed by TextEncoding.
constexpr std::array<EncodingInfo, TextEncodingCount> Infos{{
    {"UTF-8", nullptr},
    {"UTF-16LE", nullptr},
    {"UTF-16BE", nullptr},
    {"UTF-32LE", nullptr},
    {"UTF-32BE", nullptr},
    {"ISO-8859-1", "ISO-8859-1"},
    {"ISO-8859-2", "ISO-8859-2"},
    {"ISO-8859-3", "ISO-8859-3"},
    {"ISO-8859-4", "ISO-8859-4"},
    {"ISO-8859-5", "ISO-8859-5"},
    {"ISO-8859-6", "ISO-8859-6"},
    {"ISO-8859-7", "ISO-8859-7"},
    {"ISO-8859-8", "ISO-8859-8"},
    {"ISO-8859-9", "ISO-8859-9"},
    {"ISO-8859-10", "ISO-8859-10"},
    {"ISO-8859-13", "ISO-8859-13"},
    {"ISO-8859-14", "ISO-8859-14"},
    {"ISO-8859-15", "ISO-8859-15"},
    {"ISO-8859-16", nullptr},
    {"windows-1250", "windows-1250"},
    {"windows-1251", "windows-1251"},
    {"windows-1252", "windows-1252"},
    {"windows-1253", "windows-1253"},
    {"windows-1254", "windows-1254"},
    {"windows-1255", "windows-1255"},
    {"windows-1256", "windows-1256"},
    {"windows-1257", "windows-1257"},
    {"windows-1258", "windows-1258"},
    {"macintosh", "macintosh"},
    {"x-mac-centraleurroman", "x-mac-centraleurroman"},
    {"GB18030", "GB18030"},
    {"KOI8-R", "KOI8-R"},
    {"KOI8-U", "KOI8-U"},
    {"IBM437", "IBM437"},
    {"IBM862", "IBM862"},
    {"IBM865", "IBM865"},
    {"IBM866", "IBM866"},
}};

// ISO-8859-16 (Latin-10), bytes 0xA0 to 0xFF; below 0xA0 every byte is its
// own code point, as in the other ISO-8859 parts.
constexpr std::array<char16_t, 96> Latin10Upper{{
    0x00A0, 0x0104, 0x0105, 0x0141, 0x20AC, 0x201E, 0x0160, 0x00A7,
    0x0161, 0x00A9, 0x0218, 0x00AB, 0x0179, 0x00AD, 0x017A, 0x017B,
    0x00B0, 0x00B1, 0x010C, 0x0142, 0x017D, 0x201D, 0x00B6, 0x00B7,
    0x017E, 0x010D, 0x0219, 0x00BB, 0x0152, 0x0153, 0x0178, 0x017C,
    0x00C0, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0106, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x0110, 0x0143, 0x00D2, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x015A,
    0x0170, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x0118, 0x021A, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x0107, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x0111, 0x0144, 0x00F2, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x015B,
    0x0171, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x0119, 0x021B, 0x00FF,
}};

// Where ICU's converters part from the standard mappings of the code pages,
// the tables their vendors publish: the bytes a code page leaves undefined
// (ICU gives most of them to C1 controls, or windows-1253 0xAA to "ª"), and
// the DOS code pages' control characters (ICU swaps 0x1A, 0x1C and 0x7F) and
// MICRO SIGN (ICU gives 0xE6 to GREEK SMALL LETTER MU). A byte left undefined
// fails the decoding; nothing encodes to it.
struct Remap {
    // Index into toUnicode whose entry is replaced.
    unsigned char byte;
    char16_t character; // Undefined: the byte spells nothing
};

// Short form that keeps the tables below readable.
constexpr char16_t U = Undefined;
constexpr Remap dosControls[] = {{0x1A, 0x001A}, {0x1C, 0x001C}, {0x7F, 0x007F}};
constexpr Remap dosMicroSign[] = {{0xE6, 0x00B5}};
constexpr Remap windows1250[] = {{0x81, U}, {0x83, U}, {0x88, U}, {0x90, U}, {0x98, U}};
constexpr Remap windows1251[] = {{0x98, U}};
constexpr Remap windows1252[] = {{0x81, U}, {0x8D, U}, {0x8F, U}, {0x90, U}, {0x9D, U}};
constexpr Remap windows1253[] = {{0x81, U}, {0x88, U}, {0x8A, U}, {0x8C, U}, {0x8D, U}, {0x8E, U}, {0x8F, U}, {0x90, U},
                                 {0x98, U}, {0x9A, U}, {0x9C, U}, {0x9D, U}, {0x9E, U}, {0x9F, U}, {0xAA, U}};
constexpr Remap windows1254[] = {{0x81, U}, {0x8D, U}, {0x8E, U}, {0x8F, U}, {0x90, U}, {0x9D, U}, {0x9E, U}};
constexpr Remap windows1255[] = {{0x81, U}, {0x8A, U}, {0x8C, U}, {0x8D, U}, {0x8E, U}, {0x8F, U},
                                 {0x90, U}, {0x9A, U}, {0x9C, U}, {0x9D, U}, {0x9E, U}, {0x9F, U}};
constexpr Remap windows1257[] = {{0x81, U}, {0x83, U}, {0x88, U}, {0x8A, U}, {0x8C, U},
                                 {0x90, U}, {0x98, U}, {0x9A, U}, {0x9C, U}, {0x9F, U}};
constexpr Remap windows1258[] = {{0x81, U}, {0x8A, U}, {0x8D, U}, {0x8E, U}, {0x8F, U},
                                 {0x90, U}, {0x9A, U}, {0x9D, U}, {0x9E, U}};

// The corrections of one encoding, applied in order.
std::vector<std::span<const Remap>> corrections(TextEncoding encoding)
{
    // The spans point at constant arrays, so they stay valid after the vector is gone. Encodings
    // that are not listed keep ICU's mapping, or the Latin-10 table, unchanged.
    switch (encoding) {
    case TextEncoding::windows1250: return {windows1250};
    case TextEncoding::windows1251: return {windows1251};
    case TextEncoding::windows1252: return {windows1252};
    case TextEncoding::windows1253: return {windows1253};
    case TextEncoding::windows1254: return {windows1254};
    case TextEncoding::windows1255: return {windows1255};
    case TextEncoding::windows1257: return {windows1257};
    case TextEncoding::windows1258: return {windows1258};
    case TextEncoding::ibm437:
    case TextEncoding::ibm862:
    case TextEncoding::ibm865: return {dosControls, dosMicroSign};
    case TextEncoding::ibm866: return {dosControls};
    default: return {};
    }
}

struct UConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, UConverterCloser>;

// A converter that stops at the first undefined sequence in either direction.
ConverterPtr openStrictConverter(const char* icuName)
{
    UErrorCode status = U_ZERO_ERROR;
    // The name must not be null: ICU would then open its default converter instead of failing.
    ConverterPtr converter(ucnv_open(icuName, &status));
    if (U_FAILURE(status) || !converter)
        return nullptr;
    // ICU's default callbacks put a substitute character in place of bad input and carry on. The
    // stop callbacks turn it into an error status, which the callers report as a failed
    // conversion.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // With fallbacks on, a character could be written as bytes that read back as a different one.
    ucnv_setFallback(converter.get(), false);
    // One check covers both callback calls, because ICU functions do nothing once the status holds
    // a failure.
    if (U_FAILURE(status))
        return nullptr;
    return converter;
}

// Leans on the order of the enum: the UTF encodings come before isoLatin1, and GB18030 is the one
// multi-byte encoding after it. An encoding added later has to keep to this or be excluded here.
bool isSingleByte(TextEncoding encoding)
{
    return encoding >= TextEncoding::isoLatin1 && encoding != TextEncoding::gb18030;
}

// The byte -> UTF-16 table of a single-byte encoding, and its inverse, built
// on first use.
struct SingleByteTable {
    std::array<char16_t, 256> toUnicode{};
    // Sixteen bits per entry, because -1 has to be told apart from the byte values 0 to 255.
    std::vector<std::int16_t> fromUnicode; // 65536 entries, -1 where unmapped
};

// Works in three steps whose order matters: the base mapping, the corrections over it, and then
// the inverse, which must see the corrected table.
void buildTable(SingleByteTable& table, TextEncoding encoding)
{
    // What nothing below maps stays undefined. When the converter cannot be opened, decoding
    // therefore fails at such a byte instead of giving wrong text.
    table.toUnicode.fill(Undefined);
    if (encoding == TextEncoding::isoLatin10) {
        for (int b = 0; b < 0xA0; ++b)
            table.toUnicode[b] = char16_t(b);
        // The table starts at 0xA0, hence the offset: byte 0xA4 reads entry 4, U+20AC.
        for (int b = 0xA0; b < 0x100; ++b)
            table.toUnicode[b] = Latin10Upper[b - 0xA0];
    } else if (ConverterPtr converter = openStrictConverter(Infos[int(encoding)].icuName)) {
        for (int b = 0; b < 0x100; ++b) {
            ucnv_reset(converter.get());
            const char byte = char(b);
            UChar out[4];
            UErrorCode status = U_ZERO_ERROR;
            const int32_t length = ucnv_toUChars(converter.get(), out, 4, &byte, 1, &status);
            // A byte that fails, or that gives anything but one unit, stays undefined. So does one
            // giving U+FFFF, which is the mark itself.
            if (U_SUCCESS(status) && length == 1 && out[0] != Undefined)
                table.toUnicode[b] = out[0];
        }
    }
    for (const std::span<const Remap> remaps : corrections(encoding)) {
        for (const Remap& remap : remaps)
            table.toUnicode[remap.byte] = remap.character;
    }
    // One entry for every possible UTF-16 unit, so the encoder can index without a range check.
    table.fromUnicode.assign(0x10000, -1);
    for (int b = 0; b < 0x100; ++b) {
        const char16_t c = table.toUnicode[b];
        // When two bytes share a character, the lower one is kept for encoding.
        if (c != Undefined && table.fromUnicode[c] < 0)
            table.fromUnicode[c] = std::int16_t(b);
    }
}

// Gives the finished table of a single-byte encoding. Each encoding has its own flag, so just the
// tables in use are built, and threads that ask at the same time wait for one build. The reference
// stays valid until the program ends, and the table does not change after the build.
const SingleByteTable& tableFor(TextEncoding encoding)
{
    static std::array<SingleByteTable, TextEncodingCount> tables;
    static std::array<std::once_flag, TextEncodingCount> once;
    const int index = int(encoding);
    std::call_once(once[index], [index] { buildTable(tables[index], TextEncoding(index)); });
    return tables[index];
}

// One byte gives exactly one unit, so the text has its final size from the start. The first
// undefined byte drops the whole result.
std::optional<QString> decodeSingleByte(QByteArrayView bytes, TextEncoding encoding)
{
    const auto& map = tableFor(encoding).toUnicode;
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char16_t c = map[in[i]];
        if (c == Undefined) [[unlikely]]
            return std::nullopt;
        out[i] = c;
    }
    return text;
}

// The inverse of decodeSingleByte(). Surrogates have no byte in the table, so characters above
// U+FFFF fail here along with lone surrogates, and encode() need not look for them first.
std::optional<QByteArray> encodeSingleByte(QStringView text, TextEncoding encoding)
{
    const auto& map = tableFor(encoding).fromUnicode;
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    const char16_t* in = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const std::int16_t b = map[in[i]];
        if (b < 0)
            return std::nullopt;
        out[i] = char(b);
    }
    return bytes;
}

// Opens a new converter for each call, so no conversion state is shared between calls or threads.
std::optional<QString> decodeWithIcu(QByteArrayView bytes, TextEncoding encoding)
{
    ConverterPtr converter = openStrictConverter(Infos[int(encoding)].icuName);
    if (!converter)
        return std::nullopt;
    // No multi-byte encoding here yields more UTF-16 units than it had bytes.
    QString text(bytes.size() + 2, Qt::Uninitialized);
    UChar* target = reinterpret_cast<UChar*>(text.data());
    UChar* const targetStart = target;
    const char* source = bytes.data();
    UErrorCode status = U_ZERO_ERROR;
    // ICU moves target and source forward as it goes, which is how the length is known afterwards.
    // The flush argument is true because these are all the bytes: a sequence cut off at the end
    // becomes an error instead of being kept for a later call.
    ucnv_toUnicode(converter.get(), &target, targetStart + text.size(), &source, bytes.data() + bytes.size(),
        nullptr, true, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    text.truncate(target - targetStart);
    return text;
}

std::optional<QByteArray> encodeWithIcu(QStringView text, TextEncoding encoding)
{
    ConverterPtr converter = openStrictConverter(Infos[int(encoding)].icuName);
    if (!converter)
        return std::nullopt;
    // Room for the worst case: with a maximum of four bytes per unit, ten units get 44 bytes. If
    // it ever fell short, ICU would report an overflow and the encoding would fail.
    QByteArray bytes(text.size() * ucnv_getMaxCharSize(converter.get()) + 4, Qt::Uninitialized);
    char* target = bytes.data();
    const UChar* source = reinterpret_cast<const UChar*>(text.utf16());
    UErrorCode status = U_ZERO_ERROR;
    // Flushing also makes a high surrogate at the very end an error.
    ucnv_fromUnicode(converter.get(), &target, bytes.data() + bytes.size(), &source, source + text.size(),
        nullptr, true, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    bytes.truncate(target - bytes.data());
    return bytes;
}

enum class ByteOrder { little, big };

// Puts a unit together from two bytes regardless of the processor's own order: 0x41 0x00 is U+0041
// as little-endian and U+4100 as big-endian.
char16_t readUnit16(const unsigned char* p, ByteOrder order)
{
    return order == ByteOrder::little ? char16_t(p[0] | (p[1] << 8)) : char16_t((p[0] << 8) | p[1]);
}

// Reads the units first and checks the pairing in a second pass. A leading U+FEFF stays in the
// text, and empty input gives an empty text.
std::optional<QString> decodeUtf16(QByteArrayView bytes, ByteOrder order)
{
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    const qsizetype count = bytes.size() / 2;
    QString text(count, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    for (qsizetype i = 0; i < count; ++i)
        out[i] = readUnit16(in + 2 * i, order);
    // Every high surrogate needs a low one right after it, and no low one may
    // stand alone.
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t c = out[i];
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= count || !QChar::isLowSurrogate(out[i + 1]))
                return std::nullopt;
            // Steps over the low half, which would otherwise look like a lone one on the next
            // round.
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return std::nullopt;
        }
    }
    return text;
}

// Fails on a lone surrogate: the file would not read back.
std::optional<QByteArray> encodeUtf16(QStringView text, ByteOrder order)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(bytes.data());
    const char16_t* in = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = in[i];
        // A high surrogate is checked by looking ahead, a low one by looking back. In D800 DC00
        // DC00 the last unit follows another low one and fails.
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= text.size() || !QChar::isLowSurrogate(in[i + 1]))
                return std::nullopt;
        } else if (QChar::isLowSurrogate(c) && (i == 0 || !QChar::isHighSurrogate(in[i - 1]))) {
            return std::nullopt;
        }
        const unsigned char low = c & 0xFF;
        const unsigned char high = c >> 8;
        out[2 * i] = order == ByteOrder::little ? low : high;
        out[2 * i + 1] = order == ByteOrder::little ? high : low;
    }
    return bytes;
}

std::optional<QString> decodeUtf32(QByteArrayView bytes, ByteOrder order)
{
    if (bytes.size() % 4 != 0)
        return std::nullopt;
    QString text;
    // Enough for text without surrogate pairs; with them the string grows as it is appended to.
    text.reserve(bytes.size() / 4);
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    for (qsizetype i = 0; i < bytes.size(); i += 4) {
        const unsigned char* p = in + i;
        // Each byte is widened before the shift, since a plain unsigned char would become a signed
        // int and its top bit would not fit after a shift by 24.
        const char32_t c = order == ByteOrder::little
            ? char32_t(p[0]) | char32_t(p[1]) << 8 | char32_t(p[2]) << 16 | char32_t(p[3]) << 24
            : char32_t(p[3]) | char32_t(p[2]) << 8 | char32_t(p[1]) << 16 | char32_t(p[0]) << 24;
        // Surrogates are not code points of their own in UTF-32, not even as a pair, so they fail
        // like values above U+10FFFF.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return std::nullopt;
        if (QChar::requiresSurrogates(c)) {
            text.append(QChar(QChar::highSurrogate(c)));
            text.append(QChar(QChar::lowSurrogate(c)));
        } else {
            text.append(QChar(char16_t(c)));
        }
    }
    return text;
}

std::optional<QByteArray> encodeUtf32(QStringView text, ByteOrder order)
{
    QByteArray bytes;
    // An upper bound: a single unit becomes four bytes, and a pair becomes four bytes for two
    // units.
    bytes.reserve(text.size() * 4);
    const char16_t* in = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = in[i];
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(in[i + 1])) {
            // The two halves become one code point, and the index moves past the second half.
            c = QChar::surrogateToUcs4(char16_t(c), in[i + 1]);
            ++i;
        } else if (QChar::isSurrogate(c)) {
            return std::nullopt; // a lone surrogate is no code point
        }
        // Lowest byte first: U+1F600 gives 00 F6 01 00, which the big-endian branch turns round to
        // 00 01 F6 00.
        const char b[4] = {char(c & 0xFF), char((c >> 8) & 0xFF), char((c >> 16) & 0xFF), char(c >> 24)};
        if (order == ByteOrder::little) {
            bytes.append(b, 4);
        } else {
            const char r[4] = {b[3], b[2], b[1], b[0]};
            bytes.append(r, 4);
        }
    }
    return bytes;
}

// Widens a run of ASCII bytes, sixteen at a time where the processor allows;
// stops at the first byte that is not ASCII. Gives the bytes consumed.
qsizetype widenAscii(const unsigned char* in, qsizetype n, char16_t* out)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // Runs while a full sixteen bytes remain, so the load does not read past the end.
    for (; n - i >= 16; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        // The mask collects the top bit of the sixteen bytes, and a set bit means a byte that is
        // not ASCII. The block is then left to the loop at the end, which still takes the ASCII
        // bytes before it.
        if (_mm_movemask_epi8(chunk) != 0)
            break;
        // Interleaving with zero bytes makes sixteen-bit units in the processor's little-endian
        // order: the low half gives the first eight, the high half the other eight.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(chunk, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(chunk, zero));
    }
#else
    for (; n - i >= 8; i += 8) {
        std::uint64_t word;
        // Copied rather than read through a cast pointer, as the input may start at any address.
        std::memcpy(&word, in + i, 8);
        if (word & 0x8080808080808080ull)
            break;
        for (int k = 0; k < 8; ++k)
            out[i + k] = char16_t(in[i + k]);
    }
#endif
    // Takes the remainder, or the ASCII bytes in front of the one that stopped the wide loop.
    for (; i < n && in[i] < 0x80; ++i)
        out[i] = char16_t(in[i]);
    return i;
}

// widenAscii() that makes every CR LF and lone CR an LF as it goes, counts
// the breaks and notes the paragraph starts: gives the bytes consumed and
// advances `o` by the units written. Sixteen bytes without CR go at once;
// the ones around a CR go one at a time.
qsizetype widenAsciiLines(const unsigned char* in, qsizetype n, char16_t* out, qsizetype& o, Utf8Lines& lines)
{
    // Paragraph starts are positions in the written text, not in the bytes. Without a paragraph
    // table the breaks are just counted.
    const auto paragraphStart = [&lines](qsizetype at) {
        if (lines.paragraphs)
            lines.paragraphs->appendStart(int(at));
    };
    qsizetype i = 0;
    for (;;) {
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i lf = _mm_set1_epi8('\n');
        for (; n - i >= 16; i += 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            // The last condition catches an LF whose CR came right before this block. The flag
            // lives in `lines`, so this also works when the CR ended the previous call's bytes.
            if (_mm_movemask_epi8(chunk) != 0 || _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, cr)) != 0
                || (lines.afterCR && in[i] == '\n'))
                break;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o), _mm_unpacklo_epi8(chunk, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o + 8), _mm_unpackhi_epi8(chunk, zero));
            lines.afterCR = false;
            // Bit k of the mask is an LF at byte k, and each round clears the lowest set bit. LFs
            // at bytes 2 and 5 give 0x24 and paragraph starts at o + 3 and o + 6. The block has no
            // CR, so bytes and units line up.
            for (unsigned breaks = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, lf))); breaks != 0;
                 breaks &= breaks - 1) {
                ++lines.lf;
                paragraphStart(o + __builtin_ctz(breaks) + 1);
            }
            o += 16;
        }
#endif
        // One at a time to the end of the sixteen bytes that stopped the loop.
        const qsizetype stop = std::min(n, i + 16);
        // After at most sixteen single steps the wide loop gets another try.
        qsizetype j = i;
        for (; j < stop && in[j] < 0x80; ++j) {
            const unsigned char c = in[j];
            // The LF is written and the paragraph noted at once, without waiting to see whether an
            // LF follows.
            if (c == '\r') {
                out[o++] = u'\n';
                ++lines.cr;
                lines.afterCR = true;
                paragraphStart(o);
            } else if (c == '\n' && lines.afterCR) {
                // The LF of a CR LF writes nothing and just moves the count from cr to crlf. For
                // "a\r\nb" the CR has already written the break and noted start 2, which is where
                // "b" goes.
                --lines.cr;
                ++lines.crlf;
                lines.afterCR = false;
            } else {
                out[o++] = char16_t(c);
                lines.afterCR = false;
                if (c == '\n') {
                    ++lines.lf;
                    paragraphStart(o);
                }
            }
        }
        // True when the sixteen steps ran out with bytes left. A byte that is not ASCII, or the
        // end of the input, ends the work here.
        const bool more = j == stop && j > i && j < n;
        i = j;
        if (!more)
            return i;
    }
}

// Both decoders in one: `lines` is null for the plain one, which keeps
// every unit as it is.
template<bool WithLines>
std::optional<qsizetype> decodeUtf8Units(QByteArrayView bytes, char16_t* out, qsizetype& written, Utf8Lines* lines)
{
    // Alternates between a run of ASCII and one multi-byte sequence. Gives the number of bytes
    // used, which is less than the size when a sequence is cut off at the end, and nothing for
    // invalid input.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    // Starts behind what is already in `out`, so pieces can be decoded one after another into the
    // same buffer.
    qsizetype o = written;
    while (i < n) {
        if constexpr (WithLines) {
            i += widenAsciiLines(p + i, n - i, out, o, *lines);
        } else {
            const qsizetype ascii = widenAscii(p + i, n - i, out + o);
            i += ascii;
            o += ascii;
        }
        if (i >= n)
            break;
        const unsigned char lead = p[i];
        const Utf8Lead rule = utf8Lead(lead);
        // The ASCII run has ended and bytes remain, so this byte is 0x80 or above; a rule without
        // trailing bytes means it cannot start a sequence.
        if (rule.trailing == 0)
            return std::nullopt;
        const int trailing = rule.trailing;
        const unsigned char low = rule.low, high = rule.high;
        char32_t c = lead & rule.payload;
        // A sequence cut by the end of the bytes waits for the next ones.
        if (n - i <= trailing)
            break;
        // The lead's narrower range applies to the second byte alone; the loop below holds the
        // later ones to 0x80 to 0xBF.
        if (p[i + 1] < low || p[i + 1] > high)
            return std::nullopt;
        for (int k = 1; k <= trailing; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return std::nullopt;
            // Each continuation byte adds six bits: E2 82 AC starts as 2, becomes 0x82 and ends as
            // 0x20AC.
            c = (c << 6) | (p[i + k] & 0x3F);
        }
        i += trailing + 1;
        // Above U+FFFF the value is split into a pair: U+1F600 less 0x10000 is 0xF600, whose upper
        // ten bits give D83D and whose lower ten give DE00.
        if (c >= 0x10000) {
            out[o++] = char16_t(0xD800 + ((c - 0x10000) >> 10));
            out[o++] = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out[o++] = char16_t(c);
        }
        if constexpr (WithLines) {
            // A character came between, so a following LF is a break of its own. Terminators
            // beyond ASCII start a paragraph but do not enter the cr, lf and crlf counts.
            lines->afterCR = false;
            if (isUnicodeLineTerminator(c) && lines->paragraphs)
                lines->paragraphs->appendStart(int(o));
        }
    }
    // Set on success alone: after a failure the caller's count is unchanged, although units behind
    // it may have been overwritten.
    written = o;
    return i;
}

} // namespace

// Spare units to leave behind a text of this length: a sixty-fourth, but at least 16384, which is
// the larger value up to 1048576 units. A text of 6400000 units gets 100000.
qsizetype editingRoom(qsizetype units)
{
    return std::max<qsizetype>(units / 64, 16384);
}

// `out` needs room for as many units as there are bytes, counted from `written`. Bytes left over
// at the end have to be passed again in front of the next piece.
std::optional<qsizetype> decodeUtf8Prefix(QByteArrayView bytes, char16_t* out, qsizetype& written)
{
    return decodeUtf8Units<false>(bytes, out, written, nullptr);
}

// The same decoding with line ends turned into LF. Pass the same `lines` for consecutive pieces,
// as it remembers a CR at the end of the last one.
std::optional<qsizetype> decodeUtf8Prefix(QByteArrayView bytes, char16_t* out, qsizetype& written, Utf8Lines& lines)
{
    return decodeUtf8Units<true>(bytes, out, written, &lines);
}

namespace {

// Strict UTF-8 checked and decoded in one pass, straight into the text that
// is returned: no intermediate buffer, no second pass. A leading U+FEFF is
// kept: the caller decides about byte-order marks.
std::optional<QString> decodeUtf8(QByteArrayView bytes)
{
    // Every byte gives at most one UTF-16 unit (four bytes give two), and
    // room is left to type into.
    QString text(bytes.size() + editingRoom(bytes.size()), Qt::Uninitialized);
    char16_t* const out = reinterpret_cast<char16_t*>(text.data());
    LargeBuffer::preferLargePages(out, size_t(bytes.size()) * sizeof(char16_t));
    qsizetype written = 0;
    const std::optional<qsizetype> consumed = decodeUtf8Prefix(bytes, out, written);
    // An empty optional is unequal to any size, so this one test covers invalid bytes as well as a
    // sequence cut off at the end.
    if (consumed != bytes.size())
        return std::nullopt;
    // Shortens the text but keeps the allocation, which is how the editing room survives.
    text.truncate(written);
    return text;
}

} // namespace

// Tells whether a surrogate stands without its partner. Valid pairs are skipped as a whole, so a
// low surrogate met by the loop is a lone one.
bool hasLoneSurrogate(QStringView text)
{
    const char16_t* in = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = in[i];
        if (c < 0xD800 || c > 0xDFFF)
            continue;
        if (c <= 0xDBFF && i + 1 < n && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            ++i;
            continue;
        }
        return true;
    }
    return false;
}


// Applies the same rules as the decoder without writing text, for callers that need just the
// answer. Empty input is valid.
bool isValidUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* const end = p + bytes.size();
    while (p < end) {
        // Skip ASCII eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            if (word & 0x8080808080808080ull)
                break;
            p += 8;
        }
        if (p >= end)
            break;
        const unsigned char lead = *p;
        // Takes one ASCII byte from a word that also holds others, or from the last few bytes,
        // then goes back to trying whole words.
        if (lead < 0x80) {
            ++p;
            continue;
        }
        const Utf8Lead rule = utf8Lead(lead);
        if (rule.trailing == 0)
            return false;
        const int trailing = rule.trailing;
        const unsigned char low = rule.low, high = rule.high;
        // Unlike the prefix decoder, this counts a sequence cut off at the end as invalid.
        if (end - p <= trailing)
            return false;
        if (p[1] < low || p[1] > high)
            return false;
        // Starts at the third byte, because the second has already passed the tighter range check.
        for (int k = 2; k <= trailing; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
        }
        p += trailing + 1;
    }
    return true;
}

// Gives no text as soon as any part of the bytes does not fit the encoding; there is no partial
// result.
std::optional<QString> decode(QByteArrayView bytes, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::utf8:
        return decodeUtf8(bytes);
    case TextEncoding::utf16LittleEndian:
        return decodeUtf16(bytes, ByteOrder::little);
    case TextEncoding::utf16BigEndian:
        return decodeUtf16(bytes, ByteOrder::big);
    case TextEncoding::utf32LittleEndian:
        return decodeUtf32(bytes, ByteOrder::little);
    case TextEncoding::utf32BigEndian:
        return decodeUtf32(bytes, ByteOrder::big);
    default:
        break;
    }
    // The UTF encodings have returned by now, so what is not single-byte is left to ICU.
    if (isSingleByte(encoding))
        return decodeSingleByte(bytes, encoding);
    return decodeWithIcu(bytes, encoding);
}

std::optional<QByteArray> encode(QStringView text, TextEncoding encoding)
{
    const bool utf16 = encoding == TextEncoding::utf16LittleEndian || encoding == TextEncoding::utf16BigEndian;
    // toUtf8() would quietly put a replacement in place of a lone surrogate, so it has to be found
    // beforehand. The UTF-32, table and ICU encoders reject one themselves.
    if ((encoding == TextEncoding::utf8 || utf16) && hasLoneSurrogate(text))
        return std::nullopt;
    switch (encoding) {
    case TextEncoding::utf8:
        return text.toUtf8();
    case TextEncoding::utf16LittleEndian:
        return encodeUtf16(text, ByteOrder::little);
    case TextEncoding::utf16BigEndian:
        return encodeUtf16(text, ByteOrder::big);
    case TextEncoding::utf32LittleEndian:
        return encodeUtf32(text, ByteOrder::little);
    case TextEncoding::utf32BigEndian:
        return encodeUtf32(text, ByteOrder::big);
    default:
        break;
    }
    if (isSingleByte(encoding))
        return encodeSingleByte(text, encoding);
    return encodeWithIcu(text, encoding);
}

// The name comes from the static table by the enum's value, so the encoding must be one of the
// listed ones.
QString standardName(TextEncoding encoding)
{
    return QString::fromLatin1(Infos[int(encoding)].standardName);
}

} // namespace morwick::TextCodec
