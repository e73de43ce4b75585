/*
 * Checks how raw bytes become text plus a remembered format (encoding, byte-order mark, line
 * ending) and how that pair becomes bytes again. Taken together, the cases fix the order of
 * guessing: a mark first, then strict UTF-8, then a NUL check on the first 8 KiB, then
 * windows-1252, and ISO-8859-1 for bytes windows-1252 leaves unassigned. Decoded text holds LF
 * breaks, and encodedBody puts the remembered ending back, while the mark is written separately.
 * Small helpers build byte arrays, expected formats and temporary files, and parametrised tables
 * hold the many encodings and edge cases. The file tests at the end hold read, which works in
 * pieces, against decode run over the whole bytes.
 */
#include "core/FileError.h"
#include "core/TextCodec.h"
#include "core/TextFileError.h"
#include "core/TextFormat.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace morwick;
using LineEnding = TextFormat::LineEnding;

namespace {

// Takes ints so that values above 0x7F can be listed without a narrowing error, and appends them
// one by one, so zeros are kept: {'a', 0, 'b'} gives three bytes, where a plain C string would end
// at the zero.
QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray result;
    for (int b : list)
        result.append(char(b));
    return result;
}

// Builds the format a test expects. The defaults, no mark and LF, are also what decoding gives for
// unmarked text without line breaks, so comparing whole formats checks all three fields at once.
TextFormat formatOf(TextEncoding encoding, bool mark = false, LineEnding ending = LineEnding::lf)
{
    TextFormat format;
    format.encoding = encoding;
    format.hasByteOrderMark = mark;
    format.lineEnding = ending;
    return format;
}

// Passing an option makes decode use that encoding instead of guessing. The name is arbitrary, as
// the tests using this helper look only at the resulting text and format.
TextFormat::EncodingOption optionOf(TextEncoding encoding)
{
    return {QStringLiteral("chosen"), encoding, false};
}

// Returns the path, or an empty string when the file can't be opened. The QFile is closed by its
// destructor on return, which flushes the contents before the caller reads the path.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& contents)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(contents);
    return path;
}

// A file of `size` bytes, all zero, without writing them.
QString sparseFile(const QTemporaryDir& dir, const QString& name, qint64 size)
{
    const QString path = dir.filePath(name);
    // ftruncate grows the new, empty file to the wanted length, and POSIX makes the gap read as
    // zeros. The path goes through encodeName because the system call takes bytes in the file
    // system's encoding, not a QString.
    const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0 || ::ftruncate(fd, size) != 0)
        return {};
    ::close(fd);
    return path;
}

} // namespace

// --- Every encoding decodes a small fixture exactly and writes it back -----

struct RoundTripRow {
    const char* name;
    // GoogleTest finds this overload by argument-dependent lookup and prints the row's name in
    // messages, where it would otherwise dump the bytes of the struct.
    friend void PrintTo(const RoundTripRow& row, std::ostream* os) { *os << row.name; }
    TextEncoding encoding;
    QByteArray bytes;
    QString text;
};

class EncodingRoundTrip : public ::testing::TestWithParam<RoundTripRow> {};

// The encoding is given, not guessed, because most of these byte strings would be taken for
// something else: a lone 0xC7 between ASCII letters is not UTF-8 and would be guessed as
// windows-1252, not as Arabic.
TEST_P(EncodingRoundTrip, DecodesTheFixtureAndEncodesItBackByteForByte)
{
    const RoundTripRow& row = GetParam();
    const auto decoded = TextFormat::decode(row.bytes, optionOf(row.encoding));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->text, row.text);
    EXPECT_EQ(decoded->format, formatOf(row.encoding));
    EXPECT_EQ(decoded->format.encodedBody(decoded->text), row.bytes);
}

// "x" + one or two bytes that spell a character typical of the encoding + LF.
#define ROW(name, enc, text, ...) RoundTripRow{name, TextEncoding::enc, QByteArray("x") + bytes({__VA_ARGS__}) + "\n", QStringLiteral("x") + QString(text) + QStringLiteral("\n")}

// ROW adds a one-byte "x" and LF, so it suits only encodings that extend ASCII; the UTF-16 and
// UTF-32 rows spell out every unit. In utf16be, D8 3D DE 00 is a surrogate pair: 0x10000 + (0x3D
// << 10) + 0x200 = 0x1F600, the same character the UTF-32 rows hold in one unit. Byte 0x80 tells
// two near twins apart: U+0080 in ISO 8859-1, the euro sign in windows-1252.
INSTANTIATE_TEST_SUITE_P(TextFormat, EncodingRoundTrip,
    ::testing::Values(
        ROW("utf8", utf8, QString::fromUtf8("é€"), 0xC3, 0xA9, 0xE2, 0x82, 0xAC),
        RoundTripRow{"utf16le", TextEncoding::utf16LittleEndian, bytes({0x78, 0x00, 0xE9, 0x00, 0x0A, 0x00}), QString::fromUtf8("xé\n")},
        RoundTripRow{"utf16be", TextEncoding::utf16BigEndian, bytes({0x00, 0x78, 0xD8, 0x3D, 0xDE, 0x00}), QString::fromUtf8("x😀")},
        RoundTripRow{"utf32le", TextEncoding::utf32LittleEndian, bytes({0x78, 0, 0, 0, 0x00, 0xF6, 0x01, 0x00}), QString::fromUtf8("x😀")},
        RoundTripRow{"utf32be", TextEncoding::utf32BigEndian, bytes({0, 0, 0, 0x78, 0x00, 0x01, 0xF6, 0x00}), QString::fromUtf8("x😀")},
        ROW("arabic_iso_8859_6", isoArabic, QChar(0x0627), 0xC7),
        ROW("arabic_windows_1256", windows1256, QChar(0x0627), 0xC7),
        ROW("baltic_iso_8859_4", isoLatin4, QChar(0x0138), 0xA2),
        ROW("baltic_windows_1257", windows1257, QChar(0x0105), 0xE0),
        ROW("celtic_iso_8859_14", isoLatin8, QChar(0x1E02), 0xA1),
        ROW("central_european_iso_8859_2", isoLatin2, QChar(0x0105), 0xB1),
        ROW("central_european_mac", macCentralEurRoman, QChar(0x0104), 0x84),
        ROW("central_european_windows_1250", windows1250, QChar(0x0160), 0x8A),
        ROW("chinese_gb18030", gb18030, QChar(0x4E2D), 0xD6, 0xD0),
        ROW("cyrillic_iso_8859_5", isoCyrillic, QChar(0x0430), 0xD0),
        ROW("cyrillic_koi8_r", koi8R, QChar(0x0430), 0xC1),
        ROW("cyrillic_koi8_u", koi8U, QChar(0x0454), 0xA4),
        ROW("cyrillic_windows_1251", windows1251, QChar(0x0410), 0xC0),
        ROW("cyrillic_windows_866", ibm866, QChar(0x0410), 0x80),
        ROW("dos_cp_437", ibm437, QChar(0x00E9), 0x82),
        ROW("estonian_iso_8859_13", isoLatin7, QChar(0x0105), 0xE0),
        ROW("greek_iso_8859_7", isoGreek, QChar(0x03B1), 0xE1),
        ROW("greek_windows_1253", windows1253, QChar(0x03B1), 0xE1),
        ROW("hebrew_cp_862", ibm862, QChar(0x05D0), 0x80),
        ROW("hebrew_iso_8859_8", isoHebrew, QChar(0x05D0), 0xE0),
        ROW("hebrew_windows_1255", windows1255, QChar(0x05D0), 0xE0),
        ROW("nordic_iso_8859_10", isoLatin6, QChar(0x0104), 0xA1),
        ROW("nordic_windows_865", ibm865, QChar(0x00F8), 0x9B),
        ROW("romanian_iso_8859_16", isoLatin10, QString(QChar(0x0218)) + QChar(0x021B) + QChar(0x20AC), 0xAA, 0xFE, 0xA4),
        ROW("turkish_iso_8859_9", isoLatin5, QChar(0x011F), 0xF0),
        ROW("turkish_windows_1254", windows1254, QChar(0x011F), 0xF0),
        ROW("vietnamese_windows_1258", windows1258, QChar(0x0110), 0xD0),
        ROW("western_iso_8859_1", isoLatin1, QString(QChar(0x00E9)) + QChar(0x0080), 0xE9, 0x80),
        ROW("western_iso_8859_15", isoLatin9, QChar(0x20AC), 0xA4),
        ROW("western_iso_8859_3", isoLatin3, QChar(0x0126), 0xA1),
        ROW("western_mac_roman", macRoman, QChar(0x00E9), 0x8E),
        ROW("western_windows_1252", windows1252, QChar(0x20AC), 0x80)),
    [](const ::testing::TestParamInfo<RoundTripRow>& info) { return std::string(info.param.name); });

#undef ROW

// Finds out which bytes an encoding defines by asking the decoder, so no table of expected
// characters is needed here. It proves that decoding and encoding agree with each other, while the
// rows above pin single characters to their right values.
TEST(TextFormat, EveryLegacyOptionRoundTripsEveryCharacterItDefines)
{
    for (const TextFormat::EncodingOption& option : TextFormat::legacyOptions()) {
        if (option.encoding == TextEncoding::gb18030)
            continue; // multi-byte: covered by its own row
        QByteArray all;
        for (int b = 1; b < 256; ++b) {
            // Each byte is tried alone, so an unassigned one is merely left out; within a longer
            // string it would make the whole decode fail.
            const QByteArray one(1, char(b));
            if (TextCodec::decode(one, option.encoding))
                all.append(one);
        }
        // Bytes 1 to 127 can supply at most 127 entries, so a size of 128 or more shows that at
        // least one byte of the upper half decodes too.
        ASSERT_GT(all.size(), 127) << option.name.toStdString();
        const auto text = TextCodec::decode(all, option.encoding);
        ASSERT_TRUE(text) << option.name.toStdString();
        // If two bytes decoded to the same character, encoding could give back only one of them
        // and the comparison would fail.
        EXPECT_EQ(TextCodec::encode(*text, option.encoding), all) << option.name.toStdString();
    }
}

TEST(TextFormat, EncodingTablesListTheMenusInOrder)
{
    // The size checks are ASSERTs because the lines after them index into the tables, which must
    // not happen if an entry is missing.
    ASSERT_EQ(TextFormat::legacyOptions().size(), 32u);
    EXPECT_EQ(TextFormat::legacyOptions().front().name, QStringLiteral("Arabic (ISO 8859-6)"));
    EXPECT_EQ(TextFormat::legacyOptions().back().name, QStringLiteral("Western (Windows 1252)"));
    // Comparing neighbours with strict less-than demands sorted names and also rules out
    // duplicates. QString compares by code unit here, not by locale, so a new entry has to be
    // placed by that order.
    for (size_t i = 1; i < TextFormat::legacyOptions().size(); ++i)
        EXPECT_LT(TextFormat::legacyOptions()[i - 1].name, TextFormat::legacyOptions()[i].name);
    ASSERT_EQ(TextFormat::unicodeSaveOptions().size(), 6u);
    EXPECT_EQ(TextFormat::unicodeSaveOptions()[1].name, QStringLiteral("UTF-8 with BOM"));
    ASSERT_EQ(TextFormat::unicodeReopenOptions().size(), 3u);
    EXPECT_EQ(TextFormat::unicodeReopenOptions()[0].name, QStringLiteral("UTF-8"));
    EXPECT_EQ(TextFormat::unicodeReopenOptions()[1].name, QStringLiteral("UTF-16 LE"));
    EXPECT_EQ(TextFormat::unicodeReopenOptions()[2].name, QStringLiteral("UTF-16 BE"));
}

// --- Byte-order marks -------------------------------------------------------

struct MarkRow {
    const char* name;
    friend void PrintTo(const MarkRow& row, std::ostream* os) { *os << row.name; }
    QByteArray bytes;
    TextEncoding encoding;
};

class ByteOrderMarks : public ::testing::TestWithParam<MarkRow> {};

// No option is passed, so the mark alone decides the encoding. encodedBody leaves the mark out,
// which is why the two parts are joined: for utf16le, 2 bytes of mark and 6 of body give back the
// 8 that were read.
TEST_P(ByteOrderMarks, AreDetectedStrippedAndWrittenAgain)
{
    const MarkRow& row = GetParam();
    const auto decoded = TextFormat::decode(row.bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->text, QStringLiteral("hi\n"));
    EXPECT_EQ(decoded->format, formatOf(row.encoding, true));
    EXPECT_EQ(decoded->format.byteOrderMark() + decoded->format.encodedBody(decoded->text), row.bytes);
}

INSTANTIATE_TEST_SUITE_P(TextFormat, ByteOrderMarks,
    ::testing::Values(
        // FF FE 00 00 is the UTF-32 LE mark, not a UTF-16 LE mark and a NUL.
        MarkRow{"utf32le", bytes({0xFF, 0xFE, 0, 0, 'h', 0, 0, 0, 'i', 0, 0, 0, '\n', 0, 0, 0}), TextEncoding::utf32LittleEndian},
        MarkRow{"utf32be", bytes({0, 0, 0xFE, 0xFF, 0, 0, 0, 'h', 0, 0, 0, 'i', 0, 0, 0, '\n'}), TextEncoding::utf32BigEndian},
        MarkRow{"utf8", bytes({0xEF, 0xBB, 0xBF, 'h', 'i', '\n'}), TextEncoding::utf8},
        MarkRow{"utf16le", bytes({0xFF, 0xFE, 'h', 0, 'i', 0, '\n', 0}), TextEncoding::utf16LittleEndian},
        MarkRow{"utf16be", bytes({0xFE, 0xFF, 0, 'h', 0, 'i', 0, '\n'}), TextEncoding::utf16BigEndian}),
    [](const ::testing::TestParamInfo<MarkRow>& info) { return std::string(info.param.name); });

TEST(TextFormat, ASecondUtf8MarkAfterTheFirstStaysInTheText)
{
    // Only one mark is the file's; another right after it is a character.
    const auto decoded = TextFormat::decode(bytes({0xEF, 0xBB, 0xBF, 0xEF, 0xBB, 0xBF, 'a'}));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->text, QString(QChar(0xFEFF)) + QLatin1Char('a'));
    EXPECT_TRUE(decoded->format.hasByteOrderMark);
    // Seven bytes in and seven out: three from the remembered mark, three from the U+FEFF kept in
    // the text, one for the letter. Stripping both marks would lose three bytes on saving.
    EXPECT_EQ(decoded->format.byteOrderMark() + decoded->format.encodedBody(decoded->text),
        bytes({0xEF, 0xBB, 0xBF, 0xEF, 0xBB, 0xBF, 'a'}));
}

// 0xFF can't occur in UTF-8, so the marked reading fails despite the mark. Guessing then covers
// all five bytes, and windows-1252 reads EF BB BF as three ordinary characters; the format must
// not claim a mark as well, or saving would write those bytes twice.
TEST(TextFormat, AMarkFollowedByBytesThatDoNotDecodeFallsThroughWithTheMarkIncluded)
{
    const auto decoded = TextFormat::decode(bytes({0xEF, 0xBB, 0xBF, 'a', 0xFF}));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->format, formatOf(TextEncoding::windows1252));
    EXPECT_EQ(decoded->text, QString::fromUtf8("ï»¿aÿ"));
}

// The same five bytes are reopened under two choices. As UTF-8 the mark is taken off and
// remembered; as ISO-8859-1, which has no mark, its three bytes become characters of the text.
TEST(TextFormat, ReopeningAMarkedUtf8FileChoosesWhatTheMarkBecomes)
{
    const QByteArray file = bytes({0xEF, 0xBB, 0xBF, 'o', 'k'});
    const auto asUtf8 = TextFormat::decode(file, TextFormat::unicodeReopenOptions()[0]);
    ASSERT_TRUE(asUtf8);
    EXPECT_EQ(asUtf8->text, QStringLiteral("ok"));
    EXPECT_TRUE(asUtf8->format.hasByteOrderMark);
    // The plain UTF-8 option was chosen, yet the name shows the mark found in the file, so it
    // survives the next save.
    EXPECT_EQ(asUtf8->format.encodingName(), QStringLiteral("UTF-8 with BOM"));

    const auto asLatin1 = TextFormat::decode(file, optionOf(TextEncoding::isoLatin1));
    ASSERT_TRUE(asLatin1);
    EXPECT_EQ(asLatin1->text, QString::fromUtf8("ï»¿ok"));
    EXPECT_FALSE(asLatin1->format.hasByteOrderMark);
}

// Unlike UTF-8, the UTF-16 name doesn't mention the mark, so only hasByteOrderMark tells a marked
// file from an unmarked one.
TEST(TextFormat, AMarkedUtf16FileIsSavedWithItsMarkAndKeepsItsName)
{
    const QByteArray file = bytes({0xFF, 0xFE, 'a', 0, '\n', 0});
    const auto decoded = TextFormat::decode(file);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->format.encodingName(), QStringLiteral("UTF-16 LE"));
    EXPECT_EQ(decoded->format.byteOrderMark() + decoded->format.encodedBody(decoded->text), file);
}

// The flag can still be set on a format whose encoding has no mark, so byteOrderMark has to look
// at the encoding as well as the flag.
TEST(TextFormat, LegacyEncodingsHaveNoMarkEvenWhenAskedFor)
{
    EXPECT_TRUE(formatOf(TextEncoding::windows1252, true).byteOrderMark().isEmpty());
}

// --- Guessing ----------------------------------------------------------------

TEST(TextFormat, EmptyBytesAreEmptyUtf8)
{
    // An empty input gives a filled optional holding empty text; an empty optional would mean the
    // bytes are not text.
    const auto decoded = TextFormat::decode(QByteArray());
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->text.isEmpty());
    EXPECT_EQ(decoded->format, TextFormat::defaultFormat());
}

// NUL is a valid one-byte UTF-8 character. The search for NULs therefore counts only once UTF-8
// has failed, as the next two tests show.
TEST(TextFormat, ValidUtf8WithNulBytesIsText)
{
    const auto decoded = TextFormat::decode(bytes({'a', 0, 'b'}));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->format.encoding, TextEncoding::utf8);
    EXPECT_EQ(decoded->text.size(), 3);
}

TEST(TextFormat, InvalidUtf8WithANulInTheFirst8KiBIsNotText)
{
    QByteArray data(8192, 'a');
    // 0xE9 opens a three-byte UTF-8 sequence, but an 'a' follows instead of a continuation byte,
    // so the data can't be UTF-8.
    data[0] = char(0xE9);
    // Index 8191 is the last byte of the first 8192, so this NUL only just falls inside the
    // searched stretch.
    data[8191] = '\0';
    EXPECT_FALSE(TextFormat::decode(data));
}

TEST(TextFormat, InvalidUtf8WhoseFirstNulComesLaterIsWindows1252)
{
    QByteArray data(9000, 'a');
    data[0] = char(0xE9);
    // Index 8192 is the first byte past the searched stretch, so this NUL doesn't count and the
    // guess goes on to windows-1252.
    data[8192] = '\0';
    const auto decoded = TextFormat::decode(data);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->format.encoding, TextEncoding::windows1252);
    EXPECT_EQ(decoded->text[0], QChar(0x00E9));
}

struct StrictUtf8Row {
    const char* name;
    friend void PrintTo(const StrictUtf8Row& row, std::ostream* os) { *os << row.name; }
    QByteArray bytes;
};

class StrictUtf8 : public ::testing::TestWithParam<StrictUtf8Row> {};

// Calls the codec directly, since TextFormat::decode would go on to a legacy encoding and hide the
// refusal.
TEST_P(StrictUtf8, RejectsMalformedSequences)
{
    EXPECT_FALSE(TextCodec::decode(GetParam().bytes, TextEncoding::utf8));
}

// The rows cover the ways a sequence can look well formed and still be forbidden. C0 AF spells
// U+002F, a slash, in two bytes where one is required; ED A0 80 spells the surrogate U+D800; F4 90
// 80 80 spells 0x110000, one past the last code point.
INSTANTIATE_TEST_SUITE_P(TextFormat, StrictUtf8,
    ::testing::Values(StrictUtf8Row{"overlong_slash", bytes({0xC0, 0xAF})},
        StrictUtf8Row{"overlong_three_bytes", bytes({0xE0, 0x80, 0xAF})},
        StrictUtf8Row{"surrogate", bytes({0xED, 0xA0, 0x80})},
        StrictUtf8Row{"above_10ffff", bytes({0xF4, 0x90, 0x80, 0x80})},
        StrictUtf8Row{"truncated_at_end", bytes({'a', 0xE2, 0x82})},
        StrictUtf8Row{"lone_continuation", bytes({'a', 0x80})},
        StrictUtf8Row{"invalid_lead", bytes({0xFF})}),
    [](const ::testing::TestParamInfo<StrictUtf8Row>& info) { return std::string(info.param.name); });

TEST(TextFormat, Windows1252LeavesItsFiveUnassignedBytesUndecodable)
{
    // Both directions have to refuse. If encode accepted U+0081 and wrote 0x81, it would produce a
    // file that this same encoding can't read back.
    for (int hole : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        EXPECT_FALSE(TextCodec::decode(QByteArray(1, char(hole)), TextEncoding::windows1252)) << hole;
        EXPECT_FALSE(TextCodec::encode(QString(QChar(hole)), TextEncoding::windows1252)) << hole;
    }
    // So a file holding one of them is guessed as ISO-8859-1, which maps
    // every byte, instead of windows-1252 with a control character.
    const auto decoded = TextFormat::decode(bytes({'c', 'a', 'f', 0xE9, ' ', 0x81}));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->format.encoding, TextEncoding::isoLatin1);
    EXPECT_EQ(decoded->text, QString::fromUtf8("café ") + QChar(0x81));
}

TEST(TextFormat, Iso8859_16MapsTheRomanianLetters)
{
    const auto text = TextCodec::decode(bytes({0xAA, 0xBA, 0xDE, 0xFE, 0xC3, 0xE3, 0xA4}), TextEncoding::isoLatin10);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, QString::fromUtf8("ȘșȚțĂă€"));
    // Byte 0xA4 is the currency sign in ISO 8859-1, so a table copied from there without this
    // change would pass the letters and fail here.
    EXPECT_FALSE(TextCodec::encode(QString::fromUtf8("¤"), TextEncoding::isoLatin10)); // 0xA4 is the euro here
    // This encoding has no short name, so the status text is its menu name.
    EXPECT_EQ(formatOf(TextEncoding::isoLatin10).encodingName(), QStringLiteral("Romanian (ISO 8859-16)"));
}

TEST(TextFormat, Utf16AndUtf32RejectWhatIsNoText)
{
    EXPECT_FALSE(TextCodec::decode(bytes({'a', 0, 'b'}), TextEncoding::utf16LittleEndian)); // odd length
    // In little-endian order 3D D8 is 0xD83D, which has to be followed by a low surrogate; the
    // unit after it is the letter 'a'.
    EXPECT_FALSE(TextCodec::decode(bytes({0x3D, 0xD8, 'a', 0}), TextEncoding::utf16LittleEndian)); // lone high surrogate
    // Read low byte first, these four bytes are 0x00110000, the first value outside Unicode.
    EXPECT_FALSE(TextCodec::decode(bytes({0x00, 0x00, 0x11, 0x00}), TextEncoding::utf32LittleEndian)); // above U+10FFFF
    // Three bytes can't fill one four-byte unit; a leftover is refused, not dropped.
    EXPECT_FALSE(TextCodec::decode(bytes({0, 0, 0}), TextEncoding::utf32LittleEndian));
}

// --- Line endings --------------------------------------------------------------

struct LineEndingRow {
    const char* name;
    friend void PrintTo(const LineEndingRow& row, std::ostream* os) { *os << row.name; }
    const char* text;
    LineEnding expected;
};

class LineEndingDetection : public ::testing::TestWithParam<LineEndingRow> {};

TEST_P(LineEndingDetection, PicksTheDominantBreak)
{
    // fromLatin1 maps each byte to the character of the same number, so \x85 in a row arrives as
    // U+0085.
    EXPECT_EQ(TextFormat::detectedLineEnding(QString::fromLatin1(GetParam().text)), GetParam().expected);
}

// A CR directly followed by LF counts once, as CRLF. On a tie LF beats CRLF and CRLF beats CR, so
// "\r\r\n", one CR and one CRLF, gives crlf. A text without breaks gives lf. The space before "b"
// in the last row is needed: b is a hex digit, and without the space it would become part of the
// \x85 escape.
INSTANTIATE_TEST_SUITE_P(TextFormat, LineEndingDetection,
    ::testing::Values(LineEndingRow{"no_breaks", "abc", LineEnding::lf},
        LineEndingRow{"one_crlf_one_lf_tie_goes_to_lf", "a\r\nb\nc", LineEnding::lf},
        LineEndingRow{"two_crlf_two_lf", "a\r\nb\r\nc\nd\n", LineEnding::lf},
        LineEndingRow{"two_crlf_one_lf", "a\r\nb\r\nc\n", LineEnding::crlf},
        LineEndingRow{"one_crlf_one_cr", "a\r\nb\rc", LineEnding::crlf},
        LineEndingRow{"two_cr_two_crlf", "a\rb\rc\r\nd\r\n", LineEnding::crlf},
        LineEndingRow{"three_cr_two_lf_two_crlf", "a\rb\rc\rd\ne\nf\r\ng\r\n", LineEnding::cr},
        LineEndingRow{"cr_cr_lf_is_one_cr_and_one_crlf", "\r\r\n", LineEnding::crlf},
        LineEndingRow{"next_line_is_no_break", "a\x85\x85\x85 b\n", LineEnding::lf}),
    [](const ::testing::TestParamInfo<LineEndingRow>& info) { return std::string(info.param.name); });

TEST(TextFormat, MixedLineEndingsAreReadAsLfAndTheirFormatRemembered)
{
    const auto decoded = TextFormat::decode(QByteArray("one\r\ntwo\rthree\r\r\nfour\n\rfive"));
    ASSERT_TRUE(decoded);
    // Six breaks become six LFs. "\r\r\n" is a CR and then a CRLF, and "\n\r" is an LF and then a
    // CR, so each leaves two LFs and thus one empty line.
    EXPECT_EQ(decoded->text, QStringLiteral("one\ntwo\nthree\n\nfour\n\nfive"));
    EXPECT_EQ(decoded->format.lineEnding, LineEnding::cr); // 3 CR, 2 CRLF, 1 LF
}

TEST(TextFormat, NormalizedReturnsATextWithoutCrUntouched)
{
    const QString text = QStringLiteral("no carriage returns\nhere");
    const QString result = TextFormat::normalized(text);
    // constData doesn't detach a shared QString, so equal pointers prove that both strings use one
    // buffer.
    EXPECT_EQ(result.constData(), text.constData()); // shared, not copied
    EXPECT_EQ(TextFormat::normalized(QStringLiteral("a\r\r\nb\n\rc")), QStringLiteral("a\n\nb\n\nc"));
}

struct RespellRow {
    const char* name;
    friend void PrintTo(const RespellRow& row, std::ostream* os) { *os << row.name; }
    LineEnding ending;
    QByteArray expected;
};

class Respelling : public ::testing::TestWithParam<RespellRow> {};

TEST_P(Respelling, WritesEveryBreakAsTheEnding)
{
    // The input mixes all three breaks, so respelled can't rely on text that was normalised
    // before. It returns UTF-8, which is why é comes out as the two bytes C3 A9.
    EXPECT_EQ(TextFormat::respelled(QString::fromUtf8("é\r\nb\rc\nd"), GetParam().ending), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(TextFormat, Respelling,
    ::testing::Values(RespellRow{"lf", LineEnding::lf, QByteArray("\xc3\xa9\nb\nc\nd")},
        RespellRow{"crlf", LineEnding::crlf, QByteArray("\xc3\xa9\r\nb\r\nc\r\nd")},
        RespellRow{"cr", LineEnding::cr, QByteArray("\xc3\xa9\rb\rc\rd")}),
    [](const ::testing::TestParamInfo<RespellRow>& info) { return std::string(info.param.name); });

TEST(TextFormat, EncodedBodyWritesTheFormatsLineEndingInEveryEncoding)
{
    EXPECT_EQ(formatOf(TextEncoding::utf8, false, LineEnding::crlf).encodedBody(QStringLiteral("a\nb")),
        QByteArray("a\r\nb"));
    EXPECT_EQ(formatOf(TextEncoding::utf8, false, LineEnding::cr).encodedBody(QStringLiteral("a\nb")),
        QByteArray("a\rb"));
    // The text still contains a CRLF, which must come out as one CRLF; replacing each LF by itself
    // would write "\r\r\n".
    EXPECT_EQ(formatOf(TextEncoding::windows1252, false, LineEnding::crlf).encodedBody(QStringLiteral("a\r\nb\nc")),
        QByteArray("a\r\nb\r\nc"));
    // In UTF-16 the break is the two-byte unit 00 0D. Swapping in a single byte after encoding
    // would shift every unit behind it.
    EXPECT_EQ(formatOf(TextEncoding::utf16BigEndian, false, LineEnding::cr).encodedBody(QStringLiteral("a\nb")),
        bytes({0, 'a', 0, '\r', 0, 'b'}));
    // UTF-8 and LF without CR: the text's own bytes.
    EXPECT_EQ(formatOf(TextEncoding::utf8).encodedBody(QString::fromUtf8("é\n")), QByteArray("\xc3\xa9\n"));
}

// --- Saving what an encoding cannot hold ---------------------------------------

TEST(TextFormat, TextAnEncodingCannotHoldIsRefusedAndNamesTheEncoding)
{
    try {
        formatOf(TextEncoding::windows1252).encodedBody(QString::fromUtf8("price: 中"));
        // FAIL records a failure and returns. Without it, a call that didn't throw would leave the
        // test passing with nothing checked.
        FAIL() << "expected unrepresentable";
    } catch (const TextFileError& error) {
        EXPECT_EQ(error.kind(), TextFileError::Kind::unrepresentable);
        EXPECT_EQ(error.errorDescription(), QString::fromUtf8("The file can’t be saved as Windows-1252."));
        EXPECT_EQ(error.recoverySuggestion(),
            QString::fromUtf8("Some of the characters in it have no equivalent in that encoding."));
    }
    EXPECT_THROW(formatOf(TextEncoding::isoCyrillic).encodedBody(QString::fromUtf8("é")), TextFileError);
    // A lone surrogate is not a character, so even UTF-32, which can hold every code point, has to
    // refuse it.
    EXPECT_THROW(formatOf(TextEncoding::utf32LittleEndian).encodedBody(QString(QChar(0xD800))), TextFileError);
    // GB 18030 covers all of Unicode, so it is the legacy encoding that accepts this text, emoji
    // included.
    EXPECT_NO_THROW(formatOf(TextEncoding::gb18030).encodedBody(QString::fromUtf8("中文 😀")));
}

// --- Names --------------------------------------------------------------------

struct EncodingNameRow {
    const char* name;
    friend void PrintTo(const EncodingNameRow& row, std::ostream* os) { *os << row.name; }
    TextEncoding encoding;
    bool mark;
    const char* expected;
};

class EncodingNames : public ::testing::TestWithParam<EncodingNameRow> {};

TEST_P(EncodingNames, AreTheStatusBarTexts)
{
    EXPECT_EQ(formatOf(GetParam().encoding, GetParam().mark).encodingName(), QString::fromUtf8(GetParam().expected));
}

// Only UTF-8 names its mark; the UTF-16 and UTF-32 rows give the same kind of name with or without
// one. Windows-1252 and ISO-8859-1 have short names that differ from the menu's "Western (Windows
// 1252)" style, while other legacy encodings show their menu name.
INSTANTIATE_TEST_SUITE_P(TextFormat, EncodingNames,
    ::testing::Values(EncodingNameRow{"utf8", TextEncoding::utf8, false, "UTF-8"},
        EncodingNameRow{"utf8_mark", TextEncoding::utf8, true, "UTF-8 with BOM"},
        EncodingNameRow{"utf16le_mark_not_named", TextEncoding::utf16LittleEndian, true, "UTF-16 LE"},
        EncodingNameRow{"utf16be", TextEncoding::utf16BigEndian, false, "UTF-16 BE"},
        EncodingNameRow{"utf32le", TextEncoding::utf32LittleEndian, true, "UTF-32 LE"},
        EncodingNameRow{"utf32be", TextEncoding::utf32BigEndian, false, "UTF-32 BE"},
        EncodingNameRow{"windows1252_short_name", TextEncoding::windows1252, false, "Windows-1252"},
        EncodingNameRow{"latin1_short_name", TextEncoding::isoLatin1, false, "ISO-8859-1"},
        EncodingNameRow{"legacy_menu_name", TextEncoding::koi8U, false, "Cyrillic (KOI8-U)"}),
    [](const ::testing::TestParamInfo<EncodingNameRow>& info) { return std::string(info.param.name); });

// --- Files ----------------------------------------------------------------------

TEST(TextFormat, AFileOfExactly64MiBOpensAndOneByteMoreIsRefused)
{
    QTemporaryDir dir;
    // 64 * 1024 * 1024 = 67,108,864, the largest size accepted.
    const QString atLimit = sparseFile(dir, QStringLiteral("limit.txt"), 67'108'864);
    ASSERT_FALSE(atLimit.isEmpty());
    const TextFormat::Decoded decoded = TextFormat::read(atLimit);
    // Every zero byte is one valid UTF-8 character, so the text is exactly as long as the file,
    // and with no breaks in it the format is the default one.
    EXPECT_EQ(decoded.text.size(), 67'108'864);
    EXPECT_EQ(decoded.format, TextFormat::defaultFormat());

    const QString over = sparseFile(dir, QStringLiteral("over.txt"), 67'108'865);
    try {
        TextFormat::read(over);
        FAIL() << "expected tooLarge";
    } catch (const TextFileError& error) {
        EXPECT_EQ(error.kind(), TextFileError::Kind::tooLarge);
        EXPECT_EQ(error.size(), 67'108'865);
        EXPECT_EQ(error.errorDescription(), QString::fromUtf8("The file “over.txt” is too large to open."));
        // One byte over the limit would round to 64 MB, the same figure as the limit, so this
        // message says "just past" instead of quoting a size.
        EXPECT_EQ(error.recoverySuggestion(),
            QString::fromUtf8("It’s just past 64 MB, which is as large a file as Morwick opens."));
    }
}

TEST(TextFormat, AFileWellOverTheLimitIsToldItsOwnSize)
{
    QTemporaryDir dir;
    const QString path = sparseFile(dir, QStringLiteral("huge.log"), 100'000'000);
    try {
        TextFormat::refuseIfTooLarge(path);
        FAIL() << "expected tooLarge";
    } catch (const TextFileError& error) {
        // 100,000,000 / 1,048,576 is 95.37, shown with one decimal; MB here means 1024 * 1024
        // bytes.
        EXPECT_EQ(error.recoverySuggestion(), QString::fromUtf8("It’s 95.4 MB. Morwick opens files up to 64 MB."));
    }
    // Five times 1024³ plus half of 1024³ gives 5.5. The next line shows that 1024 GB stays in GB,
    // with a thousands separator.
    EXPECT_EQ(TextFileError::byteCountText(5LL * 1024 * 1024 * 1024 + 1024LL * 1024 * 1024 / 2), QStringLiteral("5.5 GB"));
    EXPECT_EQ(TextFileError::byteCountText(1024LL * 1024 * 1024 * 1024), QStringLiteral("1,024 GB"));
}

TEST(TextFormat, ReadingPassesFileSystemFailuresOn)
{
    QTemporaryDir dir;
    try {
        // A missing file surfaces as FileError with the system's error number, not as
        // TextFileError, so callers have to handle both types.
        TextFormat::read(dir.filePath(QStringLiteral("missing.txt")));
        FAIL() << "expected a file error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.errorNumber(), ENOENT);
        EXPECT_EQ(error.errorDescription(),
            QString::fromUtf8("The file “missing.txt” couldn’t be opened because there is no such file."));
    }
    EXPECT_THROW(TextFormat::read(dir.path()), FileError);
    // A pipe without a writer and an endless device are refused at once.
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // A blocking open of a pipe waits for a writer, and /dev/zero never reaches an end, so if
    // either check were lost this test would hang instead of failing.
    EXPECT_THROW(TextFormat::read(pipe), FileError);
    EXPECT_THROW(TextFormat::read(QStringLiteral("/dev/zero")), FileError);
    // No assertion is needed, because an exception that leaves the test body counts as a failure.
    TextFormat::refuseIfTooLarge(dir.filePath(QStringLiteral("missing.txt"))); // no size: no refusal
}

TEST(TextFormat, ReadingBinaryBytesIsNotText)
{
    QTemporaryDir dir;
    // 0x89 can't start a UTF-8 sequence, and the NULs lie within the first 8 KiB, so the
    // windows-1252 guess isn't tried either.
    const QString path = writeFile(dir, QStringLiteral("image.bin"), bytes({0x89, 'P', 'N', 'G', 0, 0, 0xFF}));
    try {
        TextFormat::read(path);
        FAIL() << "expected notText";
    } catch (const TextFileError& error) {
        EXPECT_EQ(error.kind(), TextFileError::Kind::notText);
        EXPECT_EQ(error.errorDescription(), QString::fromUtf8("The file “image.bin” isn’t text."));
        EXPECT_EQ(error.recoverySuggestion(),
            QString::fromUtf8("Morwick opens text files. This one is binary, or is in an encoding it can’t recognize."));
    }
}

TEST(TextFormat, ReadingDecodesAndNormalisesTheFile)
{
    QTemporaryDir dir;
    // 0xE9 followed by CR is not UTF-8, and there is no NUL, so the guess is windows-1252. Both
    // CRLFs become LF in the text and are remembered in the format.
    const QString path = writeFile(dir, QStringLiteral("dos.txt"), QByteArray("caf\xe9\r\nbar\r\n"));
    const TextFormat::Decoded decoded = TextFormat::read(path);
    EXPECT_EQ(decoded.text, QString::fromUtf8("café\nbar\n"));
    EXPECT_EQ(decoded.format, formatOf(TextEncoding::windows1252, false, LineEnding::crlf));
}

// Files are read a piece at a time, decoded, their line breaks made LF and
// their paragraphs found in the same pass; whatever falls on a piece's edge,
// a file reads as its whole bytes decode, and its paragraph table is the one
// made from the whole text.
struct PieceEdgeCase {
    const char* name;
    QByteArray bytes;
};

class ReadingAcrossPieces : public ::testing::TestWithParam<PieceEdgeCase> {};

// Gives exactly `size` bytes, so whatever a test appends starts at a known offset. The line
// repeats until it reaches or passes the size and is then cut: 20 bytes of the 14-byte default
// line are built as 28 and truncated. The cut may fall inside a line, even between CR and LF. An
// empty line would never end the loop.
QByteArray filler(qsizetype size, const QByteArray& line = "line of text\r\n")
{
    QByteArray text;
    text.reserve(size + line.size());
    while (text.size() < size)
        text += line;
    text.truncate(size);
    return text;
}

// Taken from the reader itself, so the cases below keep falling on its edges when the piece size
// changes.
constexpr qsizetype PieceSize = TextFormat::readPieceSize;

// What reading `contents` must give: the whole bytes decoded and
// normalised, and the table made from that text.
void expectReadsAsWholeBytes(const QByteArray& contents)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("piece.txt"), contents);
    const std::optional<TextFormat::Decoded> whole = TextFormat::decode(contents);
    ASSERT_TRUE(whole);
    const TextFormat::Decoded read = TextFormat::read(path, TextFormat::Indexing::paragraphs);
    EXPECT_EQ(read.format, whole->format);
    EXPECT_EQ(read.text.size(), whole->text.size());
    // Compared inside EXPECT_TRUE so that a mismatch doesn't print both texts, which can run to
    // several pieces; the size check above reports the numbers.
    EXPECT_TRUE(read.text == whole->text);
    // Only a file read as UTF-8 comes with a paragraph table. For other encodings the table has to
    // be absent even though it was asked for, so callers must check before using it.
    if (whole->format.encoding == TextEncoding::utf8) {
        ASSERT_TRUE(read.paragraphs);
        ParagraphTable made;
        // The reference table is built from the normalised text, as paragraph positions refer to
        // text whose breaks are already LF.
        made.reset(whole->text);
        EXPECT_EQ(read.paragraphs->count(), made.count());
        EXPECT_TRUE(*read.paragraphs == made);
    } else {
        EXPECT_FALSE(read.paragraphs);
    }
    // Without the Indexing argument no table is made, whatever the encoding.
    EXPECT_FALSE(TextFormat::read(path).paragraphs);
}

TEST_P(ReadingAcrossPieces, ReadsAsTheWholeBytesDecode)
{
    expectReadsAsWholeBytes(GetParam().bytes);
}

// The filler's length decides where the cut falls: after PieceSize - 1 bytes, the first byte of é
// ends one piece and its second begins the next, and with CrLfCut the pair must still count as one
// break. In Latin1ByteInTheSecondPiece the first piece is valid UTF-8 and only a later byte
// disproves it, so text already decoded has to be read again as windows-1252 and no table may
// remain. An unfinished sequence at the end of the file does the same.
INSTANTIATE_TEST_SUITE_P(
    TextFormat, ReadingAcrossPieces,
    ::testing::Values(PieceEdgeCase{"TwoByteLetterCut", filler(PieceSize - 1) + "\xC3\xA9 after"},
                      PieceEdgeCase{"ThreeByteLetterCutAfterOne", filler(PieceSize - 1) + "\xE2\x82\xAC after"},
                      PieceEdgeCase{"ThreeByteLetterCutAfterTwo", filler(PieceSize - 2) + "\xE2\x82\xAC after"},
                      PieceEdgeCase{"FourByteLetterCut", filler(PieceSize - 3) + "\xF0\x9F\x98\x80 after"},
                      PieceEdgeCase{"CrLfCut", filler(PieceSize - 1) + "\r\nnext\r\n"},
                      PieceEdgeCase{"LoneCrEndsAPiece", filler(PieceSize - 1, "unix line\n") + "\rnext\n"},
                      PieceEdgeCase{"LineSeparatorCut", filler(PieceSize - 2, "unix line\n") + "\xE2\x80\xA8next"},
                      PieceEdgeCase{"NextLineCut", filler(PieceSize - 1, "unix line\n") + "\xC2\x85next"},
                      PieceEdgeCase{"LfOverSeveralPieces", filler(3 * PieceSize + 5, "unix line\n")},
                      PieceEdgeCase{"CrOverSeveralPieces", filler(3 * PieceSize + 5, "old mac line\r")},
                      PieceEdgeCase{"MarkedUtf8OverSeveralPieces", "\xEF\xBB\xBF" + filler(3 * PieceSize + 7)},
                      PieceEdgeCase{"MarkedCrLfAtTheStart", "\xEF\xBB\xBF\r\n\r\n" + filler(PieceSize)},
                      PieceEdgeCase{"Latin1ByteInTheSecondPiece", filler(PieceSize + 100) + "caf\xE9"},
                      PieceEdgeCase{"SequenceCutByTheEndOfTheFile", filler(PieceSize + 3) + "\xE2\x82"},
                      PieceEdgeCase{"EndsWithCr", filler(PieceSize + 9, "unix line\n") + "\r"},
                      PieceEdgeCase{"Empty", QByteArray()}),
    [](const ::testing::TestParamInfo<PieceEdgeCase>& info) { return std::string(info.param.name); });

// Line breaks of every kind, in runs and alone, at every position of the
// sixteen bytes the decoder takes at once, among letters of one to four
// bytes: the text, its line ending and its table are those of the whole
// bytes decoded and normalised.
TEST(TextFormat, ReadingFindsEveryBreakWhereverItFalls)
{
    // Each piece is valid UTF-8 by itself, so any mix of them is too, and every round reaches the
    // paragraph table comparison. The sixteen-letter piece gives a plain ASCII run as long as one
    // of the decoder's blocks; the shorter ones shift what follows to other positions.
    const QList<QByteArray> pieces{"a", "b", "\r", "\n", "\r\n", "\n\r", "\xC3\xA9", "\xE2\x80\xA8",
                                   "\xE2\x80\xA9", "\xC2\x85", "\xF0\x9F\x98\x80", "0123456789abcdef"};
    // The fixed seed repeats the same contents on every run, so a failing round can be reproduced
    // from its number.
    QRandomGenerator random(22);
    for (int round = 0; round < 300; ++round) {
        QByteArray contents;
        // The upper bound is exclusive: the first 280 rounds join 1 to 59 pieces, the last 20 up
        // to 19,999.
        const int count = int(random.bounded(1, round < 280 ? 60 : 20000));
        for (int i = 0; i < count; ++i)
            contents += pieces[int(random.bounded(int(pieces.size())))];
        SCOPED_TRACE(round);
        expectReadsAsWholeBytes(contents);
        // An ASSERT inside the helper returns only from the helper, so the loop has to check for
        // itself and stop at the first bad round.
        if (HasFailure())
            return;
    }
}

TEST(TextFormat, UndecodableNamesTheChosenEncoding)
{
    // The error is built from the path alone, without opening anything, and the message shows only
    // its last component.
    const TextFileError error = TextFileError::undecodable(QStringLiteral("/tmp/notes.txt"), QStringLiteral("UTF-16 LE"));
    EXPECT_EQ(error.errorDescription(), QString::fromUtf8("The file “notes.txt” can’t be read as UTF-16 LE."));
    EXPECT_EQ(error.recoverySuggestion(),
        QString::fromUtf8("Some of its bytes spell nothing in that encoding. It’s still open as it was."));
}

