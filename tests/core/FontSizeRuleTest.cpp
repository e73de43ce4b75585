/*
 * Checks the font size commands in two layers. next() works out the following size from a stored
 * one and may step just outside the allowed range; perform() clamps that size, stores it for the
 * editor or the terminal and announces the change through AppSettings. The perform rows work on
 * the shared settings store and need both size keys to be unset when they start.
 */
#include "core/FontSizeRule.h"

#include "core/AppSettings.h"
#include "core/Defaults.h"

#include <gtest/gtest.h>

#include <QObject>

namespace morwick {
namespace {

using Command = FontSizeRule::Command;
using Target = FontSizeRule::Target;

struct StepRow {
    const char* name;
    Command command;
    // Zero stands for a size that was never set.
    double stored;
    double next;
};

class FontSizeRuleStep : public ::testing::TestWithParam<StepRow> {};

TEST_P(FontSizeRuleStep, GivesTheNextSize)
{
    // Exact comparison of doubles works because whole numbers and halves have exact binary forms.
    EXPECT_EQ(FontSizeRule::next(GetParam().command, GetParam().stored), GetParam().next);
}

// The stored size is first brought into 8 to 72 and then moved by one: 5 counts as 8 and gives 9,
// 100 counts as 72 and gives 71. The result itself is not clamped, hence 7 and 73. Zero counts as
// the default 13, but -3 counts as a size below the floor and gives 9, not 14.
INSTANTIATE_TEST_SUITE_P(
    Table, FontSizeRuleStep,
    ::testing::Values(StepRow{"IncreaseFromUnset", Command::increase, 0, 14},
                      StepRow{"DecreaseFromUnset", Command::decrease, 0, 12},
                      StepRow{"ResetFromUnset", Command::reset, 0, 13},
                      StepRow{"IncreaseFromTheFloor", Command::increase, 8, 9},
                      StepRow{"DecreaseFromTheFloor", Command::decrease, 8, 7},
                      StepRow{"IncreaseBelowTheFloor", Command::increase, 5, 9},
                      StepRow{"DecreaseBelowTheFloor", Command::decrease, 5, 7},
                      StepRow{"IncreaseFromANegativeSize", Command::increase, -3, 9},
                      StepRow{"IncreaseInRange", Command::increase, 20, 21},
                      StepRow{"DecreaseInRange", Command::decrease, 20, 19},
                      StepRow{"IncreaseAFraction", Command::increase, 12.5, 13.5},
                      StepRow{"IncreaseAtTheCap", Command::increase, 72, 73},
                      StepRow{"IncreaseAboveTheCap", Command::increase, 100, 73},
                      StepRow{"DecreaseAboveTheCap", Command::decrease, 100, 71},
                      StepRow{"ResetFromAnySize", Command::reset, 40, 13}),
    [](const ::testing::TestParamInfo<StepRow>& info) { return std::string(info.param.name); });

// The command applied to a setting: what is stored afterwards (0: nothing)
// and whether the change was announced.
struct PerformRow {
    const char* name;
    Command command;
    Target target;
    double stored;
    double storedAfter;
    bool announced;
};

class FontSizeRulePerform : public ::testing::TestWithParam<PerformRow> {};

TEST_P(FontSizeRulePerform, StoresTheClampedSizeOfItsTarget)
{
    const PerformRow& row = GetParam();
    const QLatin1String key = row.target == Target::terminal ? AppSettings::terminalFontSizeKey : AppSettings::fontSizeKey;
    const QLatin1String other = row.target == Target::terminal ? AppSettings::fontSizeKey : AppSettings::terminalFontSizeKey;
    using Change = void (AppSettings::*)();
    // The two signals have the same signature, so one pointer type can hold whichever belongs to
    // the target.
    const Change change = row.target == Target::terminal ? &AppSettings::terminalStyleChanged : &AppSettings::editorStyleChanged;
    // A zero row writes nothing, which keeps the key absent as on a first start.
    if (row.stored != 0)
        Defaults::store().setDouble(key, row.stored);
    int posts = 0;
    int otherPosts = 0;
    // Ends both connections when the test returns. The shared settings object outlives the test,
    // and without this its signals would reach lambdas whose counters are gone.
    QObject context;
    QObject::connect(&AppSettings::shared(), change, &context, [&] { ++posts; });
    const Change otherChange
        = row.target == Target::terminal ? &AppSettings::editorStyleChanged : &AppSettings::terminalStyleChanged;
    QObject::connect(&AppSettings::shared(), otherChange, &context, [&] { ++otherPosts; });

    FontSizeRule::perform(row.command, row.target);

    // With a fallback of 0, a key that was never written reads as 0.
    EXPECT_EQ(Defaults::store().doubleValue(key, 0), row.storedAfter);
    EXPECT_EQ(posts, row.announced ? 1 : 0);
    // A command for one target must neither store nor announce anything for the other.
    EXPECT_EQ(Defaults::store().doubleValue(other, 0), 0);
    EXPECT_EQ(otherPosts, 0);
}

// Nothing is written or announced when the size in effect stays the same. Increasing 100 gives 73,
// clamped to 72, which is what 100 already counted as, so 100 stays stored. A reset from 20 stores
// 13, while a reset of an unset size leaves the key absent.
INSTANTIATE_TEST_SUITE_P(
    Table, FontSizeRulePerform,
    ::testing::Values(PerformRow{"EditorIncreaseFromUnset", Command::increase, Target::editor, 0, 14, true},
                      PerformRow{"EditorDecreaseFromUnset", Command::decrease, Target::editor, 0, 12, true},
                      PerformRow{"EditorResetWhenUnset", Command::reset, Target::editor, 0, 0, false},
                      PerformRow{"TerminalIncreaseFromUnset", Command::increase, Target::terminal, 0, 14, true},
                      PerformRow{"TerminalDecreaseAtTheFloor", Command::decrease, Target::terminal, 8, 8, false},
                      PerformRow{"TerminalIncreaseAtTheCap", Command::increase, Target::terminal, 72, 72, false},
                      PerformRow{"TerminalIncreaseFromBelowTheFloor", Command::increase, Target::terminal, 5, 9, true},
                      PerformRow{"TerminalIncreaseAboveTheCapStaysAtTheCap", Command::increase, Target::terminal, 100, 100, false},
                      PerformRow{"TerminalDecreaseFromAboveTheCap", Command::decrease, Target::terminal, 100, 71, true},
                      PerformRow{"TerminalReset", Command::reset, Target::terminal, 20, 13, true}),
    [](const ::testing::TestParamInfo<PerformRow>& info) { return std::string(info.param.name); });

TEST(FontSizeRule, KnowsTheThreeActions)
{
    EXPECT_EQ(FontSizeRule::command(QStringLiteral("increaseFontSize:")), Command::increase);
    EXPECT_EQ(FontSizeRule::command(QStringLiteral("decreaseFontSize:")), Command::decrease);
    EXPECT_EQ(FontSizeRule::command(QStringLiteral("resetFontSize:")), Command::reset);
    // The colon is part of the action's name; without it there is no command.
    EXPECT_EQ(FontSizeRule::command(QStringLiteral("increaseFontSize")), std::nullopt);
}

} // namespace
} // namespace morwick
