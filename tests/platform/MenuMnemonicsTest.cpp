#include "platform/commands/MenuMnemonics.h"

#include "support/RowName.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace morwick;

namespace {

struct LettersRow {
    const char* name;
    QStringList titles;
    // The letter of each item, "" for none.
    QStringList expected;
};

class MnemonicLetters : public testing::TestWithParam<LettersRow> {};

TEST_P(MnemonicLetters, EveryItemGetsOne)
{
    const QList<QChar> chosen = MenuMnemonics::letters(GetParam().titles);
    QStringList shown;
    for (const QChar c : chosen)
        shown.append(c.isNull() ? QString() : QString(c));
    EXPECT_EQ(shown, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, MnemonicLetters, testing::Values(
    LettersRow{"word_starts_first", {"Open File", "Find"}, {"o", "f"}},
    // Later items take a later letter of their own title when the first are
    // taken.
    LettersRow{"same_first_word", {"Save", "Save As…", "Save All"}, {"s", "a", "v"}},
    // An earlier item gives up its letter for another of its own, so that a
    // later one that has no other gets one too.
    LettersRow{"earlier_item_moves_over", {"Ab", "A"}, {"b", "a"}},
    LettersRow{"digits_count", {"Tab 1", "Tab 2", "Tab 3"}, {"t", "2", "3"}},
    // More items than letters: the rest share the letter fewest items have,
    // which cycles through them.
    LettersRow{"repeats_when_nothing_is_free", {"x", "xy", "x", "y"}, {"x", "y", "x", "y"}},
    LettersRow{"no_letter_in_the_title", {"…", "Go"}, {"", "g"}},
    LettersRow{"case_does_not_matter", {"Undo", "UPPER CASE", "unique"}, {"u", "c", "n"}}),
    morwick::test::rowName<LettersRow>);

} // namespace
