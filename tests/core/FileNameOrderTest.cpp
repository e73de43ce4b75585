/*
 * Checks the collator used to sort file names: case is ignored, runs of digits compare by value,
 * punctuation counts and accented letters stay near their plain ones. Each row is compared in both
 * directions under a stated locale, so the results do not hang on the settings of the machine.
 */
#include "core/FileNameOrder.h"

#include <gtest/gtest.h>

using namespace morwick;

namespace {

struct OrderCase {
    const char* name;
    QLocale locale;
    QString first;
    QString second;
    int expected; // the sign of the comparison of first with second
};

void PrintTo(const OrderCase& c, std::ostream* os)
{
    *os << c.name;
}

int sign(int value)
{
    // Reduces a result to -1, 0 or 1, because a comparison promises a sign and not a size: 7 gives
    // 1 - 0 = 1.
    return (value > 0) - (value < 0);
}

class FileNameOrderTable : public ::testing::TestWithParam<OrderCase> {};

TEST_P(FileNameOrderTable, comparesAsAFileBrowserDoes)
{
    const OrderCase& c = GetParam();
    const QCollator collator = FileNameOrder::collator(c.locale);
    EXPECT_EQ(sign(collator.compare(c.first, c.second)), c.expected);
    // Swapping the names must flip the sign, which a sort depends on; a 0 stays 0.
    EXPECT_EQ(sign(collator.compare(c.second, c.first)), -c.expected);
}

const QLocale english(QLocale::English, QLocale::UnitedStates);
const QLocale swedish(QLocale::Swedish, QLocale::Sweden);

// In the digit rows 2 comes before 10, where a comparison by characters would put "10" first. An
// accent decides only between otherwise equal names: "éclair" follows "eclair" but precedes
// "ezra". Swedish sorts "ä" after "z", so the same letters can change places with the locale. A 0,
// as for "README" and "readme", does not mean that the names are identical.
INSTANTIATE_TEST_SUITE_P(
    Table, FileNameOrderTable,
    ::testing::Values(
        OrderCase{"lower_case_before_later_capital", english, "apple", "Banana", -1},
        OrderCase{"case_alone_is_equal", english, "README", "readme", 0},
        OrderCase{"digit_runs_by_value", english, "file2", "file10", -1},
        OrderCase{"chapter_nine_before_ten", english, "Chapter 9", "Chapter 10", -1},
        OrderCase{"longer_number_after", english, "v1.9.txt", "v1.10.txt", -1},
        // Punctuation is compared, not skipped: skipped, "a_c" would be "ac".
        OrderCase{"punctuation_is_not_skipped", english, "a_c", "ab", -1},
        OrderCase{"hyphen_is_not_skipped", english, "a-z", "ab", -1},
        OrderCase{"accent_groups_with_its_letter", english, "\u00e9clair", "ezra", -1},
        OrderCase{"accent_after_plain_letter", english, "eclair", "\u00e9clair", -1},
        OrderCase{"locale_decides_letters", swedish, "zebra", "\u00e4pple", -1},
        // The C locale compares code units: digits one by one, accented
        // letters after every plain one; English stands in for it.
        OrderCase{"c_locale_ignores_case", QLocale::c(), "apple", "Banana", -1},
        OrderCase{"c_locale_digit_runs_by_value", QLocale::c(), "file2", "file10", -1},
        OrderCase{"c_locale_accent_with_its_letter", QLocale::c(), "\u00e9clair", "ezra", -1}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

TEST(FileNameOrder, defaultLocaleIsTheUsers)
{
    // When the default locale is C, as in a bare test environment, the collator is expected to use
    // US English; otherwise it uses the default locale itself.
    EXPECT_EQ(FileNameOrder::collator().locale(), QLocale().language() == QLocale::C ? english : QLocale());
}

} // namespace
