/*
 * Checks which words of a text are picked for spell checking, and that only those the dictionary
 * rejects are reported. Words come back as ranges into the UTF-16 text; joinedWords() cuts them
 * out and joins them, so a table row can state its expectation as plain text.
 */
#include "core/SpellingWords.h"

#include "platform/SpellChecker.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace morwick;

namespace {

struct WordsCase {
    const char* name;
    const char16_t* text;
    const char* words; // the words found, joined by "|"
};

void PrintTo(const WordsCase& c, std::ostream* os) { *os << c.name; }

QString joinedWords(const QString& text, Range within)
{
    QStringList found;
    for (const Range word : SpellingWords::words(text, within))
        found << text.mid(word.loc, word.len);
    return found.join(QLatin1Char('|'));
}

class SpellingWordsTable : public ::testing::TestWithParam<WordsCase> {};

} // namespace

TEST_P(SpellingWordsTable, FindsTheWordsToCheck)
{
    const QString text = QString::fromUtf16(GetParam().text);
    EXPECT_EQ(joinedWords(text, Range(0, int(text.size()))), QString::fromUtf8(GetParam().words));
}

// Runs that look like code are left out whole: inner capitals, all capitals, digits, underscores,
// single letters, and parts joined by a dot, slash or @. In the joined row "end" still counts,
// because a space follows its dot.
INSTANTIATE_TEST_SUITE_P(Table, SpellingWordsTable,
    ::testing::Values(
        WordsCase{"plain", u"The quick brwn fox.", "The|quick|brwn|fox"},
        WordsCase{"apostrophes", u"don't rock’n’roll 'quoted' it's'", "don't|rock’n’roll|quoted|it's"},
        WordsCase{"names", u"camelCase HTTP utf8 max_len Ok a I x", "Ok"},
        WordsCase{"accents", u"café naïve Zürich", "café|naïve|Zürich"},
        WordsCase{"combining marks", u"cafe\u0301 bien", "cafe\u0301|bien"},
        WordsCase{"joined", u"see main.cpp or foo/bar, me@host and end. Next", "see|or|and|end|Next"},
        WordsCase{"escapes and sigils", u"line\\nbreak $HOME %sname &amp; ok", "ok"},
        WordsCase{"empty", u"", ""},
        WordsCase{"punctuation only", u"-- (( )) !!", ""}),
    [](const ::testing::TestParamInfo<WordsCase>& info) {
        // GoogleTest allows only letters, digits and underscores in these names.
        std::string name = info.param.name;
        for (char& c : name)
            if (c == ' ')
                c = '_';
        return name;
    });

TEST(SpellingWords, ARunCutByTheRangeIsNotAWordOfIt)
{
    const QString text = QStringLiteral("alpha bravo charlie");
    // Here alpha is 0 to 4, bravo 6 to 10 and charlie 12 to 18. Range(2, 12) covers 2 to 13 and
    // cuts both neighbours; a range past the end is clipped to the text.
    EXPECT_EQ(joinedWords(text, Range(2, 12)), QStringLiteral("bravo"));
    EXPECT_EQ(joinedWords(text, Range(6, 5)), QStringLiteral("bravo"));
    EXPECT_EQ(joinedWords(text, Range(0, 100)), QStringLiteral("alpha|bravo|charlie"));
}

TEST(SpellingWords, MisspellingsAreTheWordsTheDictionaryRejects)
{
    QTemporaryDir folder;
    SpellChecker checker(QStringLiteral("en_US"), folder.filePath(QStringLiteral("words.txt")));
    // The misspelt camelCse is not reported, because its inner capital rules it out as a word.
    const QString text = QStringLiteral("// Teh window is opne, camelCse stays.");
    QStringList found;
    for (const Range word : SpellingWords::misspellings(text, Range(0, int(text.size())), checker))
        found << text.mid(word.loc, word.len);
    EXPECT_EQ(found, QStringList({QStringLiteral("Teh"), QStringLiteral("opne")}));
}
