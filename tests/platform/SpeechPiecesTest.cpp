/*
 * Checks how a text is cut into pieces for speech and which pieces hold something to say. A helper
 * walks a text by feeding the end of one piece back in as the start of the next search, and a
 * table of texts runs through it. A row fixes either the exact pieces or, for long texts, their
 * lengths, and the same test then rebuilds the text from what was found. Separate tests look up
 * single pieces deep in a very long text and ask whether a piece has a letter or digit.
 */
#include "platform/SpeechPieces.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <functional>

using namespace morwick;

namespace {

// Every piece of `text`, from its start, as the synthesizer asks for them.
QStringList pieces(const QString& text)
{
    QStringList result;
    int from = 0;
    for (;;) {
        const SpeechPieces::Piece piece = SpeechPieces::next(text, from);
        // An empty piece is the only way out of this loop, so the search has to return one once
        // nothing but white space is left.
        if (piece.isEmpty())
            break;
        // The start may lie past `from`, since leading white space is skipped, but never before
        // it, which would speak text twice. EXPECT is used because ASSERT cannot return from a
        // function that gives a value.
        EXPECT_GE(piece.start, from);
        result << text.mid(piece.start, piece.end - piece.start);
        from = piece.end;
    }
    return result;
}

QString repeated(const QString& part, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += part;
    return text;
}

struct PiecesRow {
    const char* name;
    // A function, so that a long text is built only when its row's test runs.
    std::function<QString()> text;
    // The pieces expected; empty with `sizes` set: only their lengths are.
    QStringList expected;
    QList<int> sizes = {};
};

// GoogleTest finds this by argument-dependent lookup, so it stays in the namespace of the row
// type; failures then print the row's name.
void PrintTo(const PiecesRow& row, std::ostream* out) { *out << row.name; }

class SpeechPiecesOfAText : public ::testing::TestWithParam<PiecesRow> {};

TEST_P(SpeechPiecesOfAText, AreItsSentencesWithinTheLongestLength)
{
    const QString text = GetParam().text();
    const QStringList found = pieces(text);
    // `sizes` alone picks the comparison. A row that leaves both lists empty therefore expects no
    // pieces at all.
    if (GetParam().sizes.isEmpty()) {
        EXPECT_EQ(found, GetParam().expected);
    } else {
        QList<int> sizes;
        for (const QString& piece : found)
            sizes << int(piece.size());
        EXPECT_EQ(sizes, GetParam().sizes);
    }
    // Whatever the cut, the pieces are the text less the white space
    // between them, and none ends between the halves of a character.
    QString rest = text;
    for (const QString& piece : found) {
        EXPECT_LE(piece.size(), SpeechPieces::maximumLength);
        EXPECT_FALSE(piece.back().isHighSurrogate());
        // For "Heading\n\nBody text" the piece "Heading\n" leaves "\nBody text", and the second
        // line break is dropped here before "Body text" is matched.
        while (!rest.isEmpty() && rest.front().isSpace())
            rest.remove(0, 1);
        // Fatal, because removing the length of a piece that does not match would make the later
        // comparisons meaningless.
        ASSERT_TRUE(rest.startsWith(piece));
        rest.remove(0, piece.size());
    }
    EXPECT_TRUE(rest.trimmed().isEmpty());
}

// In the last row 133 times "ab " fill 399 units and a 400th would split a word, so the cut falls
// at 399, twice. Of the 910 units 112 remain: 102 and "end. " make 107, then "Next." makes 5.
INSTANTIATE_TEST_SUITE_P(
    Table, SpeechPiecesOfAText,
    ::testing::Values(
        PiecesRow{"empty", []() -> QString { return QString(); }, {}},
        PiecesRow{"only_white_space", []() -> QString { return QStringLiteral(" \n\t \n"); }, {}},
        PiecesRow{"one_sentence_per_piece", []() -> QString { return QStringLiteral("One. Two? Three!"); },
                  {"One. ", "Two? ", "Three!"}},
        PiecesRow{"leading_white_space_is_skipped", []() -> QString { return QStringLiteral("  \n  Hello there."); },
                  {"Hello there."}},
        // Prose wrapped by hand reads on across its line breaks.
        PiecesRow{"a_single_line_break_does_not_end_a_sentence",
                  []() -> QString { return QStringLiteral("A line\nwrapped here. Next"); }, {"A line\nwrapped here. ", "Next"}},
        PiecesRow{"a_blank_line_ends_a_sentence", []() -> QString { return QStringLiteral("Heading\n\nBody text"); },
                  {"Heading\n", "Body text"}},
        PiecesRow{"a_blank_line_of_spaces_ends_a_sentence", []() -> QString { return QStringLiteral("Heading\n   \nBody"); },
                  {"Heading\n", "Body"}},
        PiecesRow{"crlf_counts_as_one_line_break", []() -> QString { return QStringLiteral("one\r\ntwo\r\n\r\nthree"); },
                  {"one\r\ntwo\r\n", "three"}},
        PiecesRow{"a_long_sentence_is_cut_after_white_space",
                  []() -> QString { return repeated(QStringLiteral("word "), 250); }, {}, {400, 400, 400, 50}},
        PiecesRow{"a_long_word_is_cut_at_the_longest_length",
                  []() -> QString { return repeated(QStringLiteral("x"), 1500); }, {}, {400, 400, 400, 300}},
        // The 400th unit is the first half of a pair: the cut comes before it.
        PiecesRow{"a_surrogate_pair_is_never_split",
                  []() -> QString { return QStringLiteral("a") + repeated(QString::fromUtf8("😀"), 400); }, {}, {399, 400, 2}},
        PiecesRow{"a_sentence_end_past_the_longest_length_is_not_waited_for",
                  []() -> QString { return repeated(QStringLiteral("ab "), 300) + QStringLiteral("end. Next."); }, {},
                  {399, 399, 107, 5}}),
    [](const ::testing::TestParamInfo<PiecesRow>& info) { return std::string(info.param.name); });

TEST(SpeechPieces, AFiveMegabyteTextGivesItsFirstPieceFromItsStartAlone)
{
    const QString text = repeated(QStringLiteral("All work and no play makes a dull day. "), 5 * 1024 * 1024 / 39);
    const SpeechPieces::Piece first = SpeechPieces::next(text, 0);
    EXPECT_EQ(first.start, 0);
    EXPECT_EQ(text.mid(first.start, first.end - first.start), QStringLiteral("All work and no play makes a dull day. "));
    // The sentence with its trailing space is 39 units long, so this offset is the start of the
    // last copy, reached without walking the pieces before it.
    const SpeechPieces::Piece last = SpeechPieces::next(text, int(text.size()) - 39);
    EXPECT_EQ(last.end, text.size());
}

struct WordsRow {
    const char* name;
    const char* text;
    bool hasWords;
};

void PrintTo(const WordsRow& row, std::ostream* out) { *out << row.name; }

class SpeechPieceWords : public ::testing::TestWithParam<WordsRow> {};

TEST_P(SpeechPieceWords, AreLettersOrDigits)
{
    EXPECT_EQ(SpeechPieces::hasWords(QString::fromUtf8(GetParam().text)), GetParam().hasWords);
}

// The emoji and the letter beyond the first plane are both surrogate pairs, yet only the letter
// counts: the halves have to be joined before the character is classified.
INSTANTIATE_TEST_SUITE_P(
    Table, SpeechPieceWords,
    ::testing::Values(WordsRow{"empty", "", false}, WordsRow{"dashes", "-----\n", false},
                      WordsRow{"brackets", "  });\n", false}, WordsRow{"emoji", "😀", false},
                      WordsRow{"a_letter", "-- a --", true}, WordsRow{"digits", "42", true},
                      WordsRow{"accented", "é", true},
                      // A letter outside the first plane comes as a surrogate pair.
                      WordsRow{"letter_beyond_the_first_plane", "𝐀", true}),
    [](const ::testing::TestParamInfo<WordsRow>& info) { return std::string(info.param.name); });

} // namespace
