/*
 * Checks mayRunRightToLeft on a table of texts, one reason for the answer per row. The answer is
 * true for right-to-left letters, for Arabic digits and for some invisible direction controls,
 * wherever in the text they stand.
 */
#include "textview/TextDirection.h"

#include <gtest/gtest.h>

#include <QString>

using namespace morwick;

namespace {

struct DirectionRow {
    const char* name;
    QString text;
    bool expected;
};

class TextDirectionTable : public testing::TestWithParam<DirectionRow> {};

TEST_P(TextDirectionTable, MayRunRightToLeft)
{
    const DirectionRow& row = GetParam();
    EXPECT_EQ(TextDirection::mayRunRightToLeft(row.text), row.expected);
}

// The first strong isolate counts because its direction depends on what follows it. The last rows
// concern surrogates: U+10900 is stored as D802 DD00 and gives true, yet D802 alone gives false,
// as does the emoji's pair D83D DE00. So neither a surrogate as such nor the high half alone
// decides.
INSTANTIATE_TEST_SUITE_P(Table, TextDirectionTable, testing::Values(
    DirectionRow{"empty", QString(), false},
    DirectionRow{"latin", QStringLiteral("plain text, 42 (x)"), false},
    DirectionRow{"latin_accents", QStringLiteral("caf\u00e9 na\u00efve \u1e00"), false},
    DirectionRow{"greek_and_cyrillic", QStringLiteral("\u03b1\u03b2 \u0436"), false},
    DirectionRow{"cjk", QStringLiteral("\u6f22\u5b57"), false},
    DirectionRow{"hebrew", QStringLiteral("ab \u05e9\u05dc\u05d5\u05dd"), true},
    DirectionRow{"arabic", QStringLiteral("\u0645\u0631\u062d\u0628\u0627"), true},
    DirectionRow{"arabic_indic_digit", QStringLiteral("x \u0661"), true},
    DirectionRow{"right_to_left_override", QStringLiteral("a\u202eb"), true},
    DirectionRow{"right_to_left_embedding", QStringLiteral("a\u202bb"), true},
    DirectionRow{"right_to_left_isolate", QStringLiteral("a\u2067b"), true},
    DirectionRow{"first_strong_isolate", QStringLiteral("a\u2068b"), true},
    DirectionRow{"left_to_right_mark", QStringLiteral("a\u200eb"), false},
    DirectionRow{"emoji_pair", QStringLiteral("a\U0001F600b"), false},
    DirectionRow{"phoenician_pair", QStringLiteral("a\U00010900"), true},
    DirectionRow{"lone_high_surrogate", QString(QChar(0xd802)), false}
), [](const testing::TestParamInfo<DirectionRow>& info) { return std::string(info.param.name); });

} // namespace
