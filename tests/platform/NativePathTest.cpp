/*
 * Checks the mapping between a file name's raw bytes and the QString that stands for it, and the
 * form of that text shown to a person. The parameterized tests decode a row's bytes, encode the
 * result and compare, so a name that is not valid UTF-8 must survive the trip byte for byte. Valid
 * names run through two suites, since they must also agree with QFile's own mapping. Separate
 * tests pin which characters stand for invalid bytes, and the last table checks how an edited
 * display name is joined with the original bytes.
 */
#include "platform/NativePath.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace morwick;

namespace {

struct NamedBytes {
    const char* name;
    QByteArray bytes;
    // What a person reads for the name.
    QString shown;
};

// GoogleTest finds this by argument lookup and prints the row's name in a failure, instead of a
// dump of the struct's memory.
void PrintTo(const NamedBytes& row, std::ostream* out)
{
    *out << row.name;
}

QString withStandIns(const char16_t* text)
{
    return QString::fromUtf16(text);
}

class NativePathRoundTrip : public testing::TestWithParam<NamedBytes> {};

TEST_P(NativePathRoundTrip, BytesComeBackExactlyAndShowAsText)
{
    const NamedBytes& row = GetParam();
    const QString text = NativePath::decode(row.bytes);
    // Comparing hex loses nothing and makes a failure readable where the raw bytes would not
    // print.
    EXPECT_EQ(NativePath::encode(text).toHex(' '), row.bytes.toHex(' '));
    EXPECT_EQ(NativePath::displayed(text), row.shown);
    EXPECT_TRUE(NativePath::isText(NativePath::displayed(text)));
    // For "lone_ff" both sides are false, as U+DCFF is shown as U+FFFD. For
    // "real_replacement_character" both are true, as its U+FFFD is already text.
    EXPECT_EQ(NativePath::isText(text), NativePath::displayed(text) == text);
}

// Names that are valid UTF-8 map exactly as Qt maps them.
class NativePathText : public testing::TestWithParam<NamedBytes> {};

TEST_P(NativePathText, DecodesAndEncodesAsQtDoes)
{
    const NamedBytes& row = GetParam();
    const QString text = NativePath::decode(row.bytes);
    EXPECT_EQ(text, QFile::decodeName(row.bytes));
    EXPECT_EQ(NativePath::encode(text), QFile::encodeName(text));
    EXPECT_TRUE(NativePath::isText(text));
    EXPECT_EQ(text, row.shown);
}

QByteArray allHighBytes()
{
    QByteArray bytes;
    // The counter is an int because an 8-bit one could not pass 0xFF to end the loop. Rising order
    // puts the continuation bytes (80 to BF) before the lead bytes, so no valid sequence forms and
    // all 128 bytes are invalid.
    for (int b = 0x80; b <= 0xFF; ++b)
        bytes.append(char(b));
    return bytes;
}

QString replacements(qsizetype count)
{
    return QString(count, QChar(0xFFFD));
}

// GoogleTest accepts only letters, digits and underscores in a parameter name, and names must be
// unique within an instantiation.
std::string rowName(const testing::TestParamInfo<NamedBytes>& info)
{
    return info.param.name;
}

const auto textNames = testing::Values(
    NamedBytes{"ascii", QByteArray("/tmp/notes.txt"), QStringLiteral("/tmp/notes.txt")},
    NamedBytes{"empty", QByteArray(), QString()},
    NamedBytes{"utf8_accent", QByteArray("/tmp/\xc3\xa9t\xc3\xa9.md"), QString::fromUtf8("/tmp/été.md")},
    NamedBytes{"utf8_astral_pair", QByteArray("\xf0\x9f\x98\x80.txt"), QString::fromUtf8("\xf0\x9f\x98\x80.txt")},
    NamedBytes{"real_replacement_character", QByteArray("caf\xef\xbf\xbd.txt"), QString::fromUtf8("caf\xef\xbf\xbd.txt")});

INSTANTIATE_TEST_SUITE_P(Text, NativePathText, textNames, rowName);
INSTANTIATE_TEST_SUITE_P(Text, NativePathRoundTrip, textNames, rowName);

// One U+FFFD is expected for each invalid byte, not for each broken sequence: E2 82 shows two.
// "encoded_surrogate" is the three-byte form of U+DCE9, which also stands for the byte E9, so it
// must stay three invalid bytes or two names would meet. "overlong_slash" must not turn into a
// path separator.
INSTANTIATE_TEST_SUITE_P(
    Bytes, NativePathRoundTrip,
    testing::Values(
        NamedBytes{"latin1_e_acute", QByteArray("caf\xe9.txt"), QStringLiteral("caf") + QChar(0xFFFD) + QStringLiteral(".txt")},
        NamedBytes{"lone_ff", QByteArray("\xff"), replacements(1)},
        NamedBytes{"truncated_three_byte", QByteArray("a\xe2\x82"), QStringLiteral("a") + replacements(2)},
        NamedBytes{"truncated_before_ascii", QByteArray("\xe2\x82x"), replacements(2) + QStringLiteral("x")},
        NamedBytes{"overlong_slash", QByteArray("a\xc0\xaf" "b"), QStringLiteral("a") + replacements(2) + QStringLiteral("b")},
        NamedBytes{"overlong_three_byte", QByteArray("\xe0\x80\xaf"), replacements(3)},
        NamedBytes{"encoded_surrogate", QByteArray("\xed\xb3\xa9"), replacements(3)},
        NamedBytes{"past_unicode", QByteArray("\xf4\x90\x80\x80"), replacements(4)},
        NamedBytes{"every_high_byte", allHighBytes(), replacements(128)},
        NamedBytes{"mixed_parts", QByteArray("/home/\xc3\xa9l\xc3\xa8ve/caf\xe9/\xef\xbf\xbd\xff\xf0\x9f\x98\x80.txt"),
                   QString::fromUtf8("/home/élève/caf\xef\xbf\xbd/\xef\xbf\xbd\xef\xbf\xbd\xf0\x9f\x98\x80.txt")}),
    rowName);

TEST(NativePath, EachInvalidByteBecomesTheLowSurrogateOfItsValue)
{
    EXPECT_EQ(NativePath::decode(QByteArray("caf\xe9.txt")), withStandIns(u"caf\xdce9.txt"));
    EXPECT_EQ(NativePath::decode(QByteArray("\x80\xff")), withStandIns(u"\xdc80\xdcff"));
}

TEST(NativePath, NamesThatDifferOnlyInInvalidBytesStayApart)
{
    // Qt's own decoding makes both the same text, and so names one file for both.
    EXPECT_NE(NativePath::decode(QByteArray("caf\xe9")), NativePath::decode(QByteArray("caf\xe8")));
    // Both names are shown alike, with U+FFFD at the end, but the first decodes to U+DCE9 and the
    // second to a real U+FFFD.
    EXPECT_NE(NativePath::decode(QByteArray("caf\xe9")), NativePath::decode(QByteArray("caf\xef\xbf\xbd")));
}

TEST(NativePath, SurrogatesNoByteStandsForAreWrittenAsQtWritesThem)
{
    // U+D800 is a high surrogate, and U+DC41 would stand for 0x41, which is ASCII and so never
    // invalid. The literal is split because a hex escape would take the "b" as one more digit.
    const QString lone = withStandIns(u"a\xd800" u"b\xdc41");
    EXPECT_EQ(NativePath::encode(lone), QFile::encodeName(lone));
    EXPECT_EQ(NativePath::displayed(lone), QString::fromUtf8("a\xef\xbf\xbd" "b\xef\xbf\xbd"));
    EXPECT_FALSE(NativePath::isText(lone));
}

// An edit of a name as shown (U+FFFD for each byte that is not text).
struct NameEdit {
    const char* name;
    QByteArray original;
    QString typed;
    QByteArray meant;
};

void PrintTo(const NameEdit& row, std::ostream* out)
{
    *out << row.name;
}

class NativePathFromEdit : public ::testing::TestWithParam<NameEdit> {};

TEST_P(NativePathFromEdit, WhatTheEditLeftKeepsItsBytes)
{
    const NameEdit& row = GetParam();
    EXPECT_EQ(NativePath::encode(NativePath::fromEdit(NativePath::decode(row.original), row.typed)), row.meant);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, NativePathFromEdit,
    ::testing::Values(
        NameEdit{"unchanged", QByteArray("caf\xe9.txt"), QStringLiteral("caf\uFFFD.txt"), QByteArray("caf\xe9.txt")},
        NameEdit{"extension", QByteArray("caf\xe9.txt"), QStringLiteral("caf\uFFFD.md"), QByteArray("caf\xe9.md")},
        NameEdit{"prefix", QByteArray("caf\xe9.txt"), QStringLiteral("my caf\uFFFD.txt"), QByteArray("my caf\xe9.txt")},
        NameEdit{"between_two_bytes", QByteArray("\xe9-\xe8"), QStringLiteral("\uFFFD and \uFFFD"),
                 QByteArray("\xe9 and \xe8")},
        NameEdit{"the_byte_replaced", QByteArray("caf\xe9.txt"), QStringLiteral("cafe.txt"), QByteArray("cafe.txt")},
        // A U+FFFD the person typed is the character itself.
        NameEdit{"typed_replacement", QByteArray("caf\xe9"), QStringLiteral("caf\uFFFD\uFFFD"),
                 QByteArray("caf\xe9\xef\xbf\xbd")},
        NameEdit{"all_retyped", QByteArray("\xe9"), QStringLiteral("new"), QByteArray("new")},
        NameEdit{"emptied", QByteArray("caf\xe9"), QString(), QByteArray()},
        NameEdit{"text_name", QByteArray("caf\xc3\xa9"), QStringLiteral("x\uFFFD"), QByteArray("x\xef\xbf\xbd")}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
