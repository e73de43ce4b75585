// The Edit menu's spelling commands in the real window: enabled with an
// editor in front and listed by the command palette, the two toggles with
// their settings and check marks, and Check Document Now run from the
// palette.

#include "MenuLookup.h"

#include "app/AppDelegate.h"
#include "app/Launching.h"
#include "core/AppSettings.h"
#include "editor/EditorTextView.h"
#include "platform/SpellChecker.h"
#include "platform/commands/CommandRouter.h"
#include "platform/commands/MenuItem.h"
#include "quickopen/OverlayListPanel.h"
#include "support/Wait.h"
#include "window/CommandPaletteController.h"
#include "window/MorwickWindowController.h"
#include "window/PaneViewController.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace morwick {
namespace {

// Each test launches the app on a real file in its own temporary folder and works on the window
// that opens. SetUp fills the three pointers below through the launch helper. Helpers and tests
// dereference them unchecked, so nothing may run once SetUp has failed.
class SpellingCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QFile file(folder.filePath(QStringLiteral("notes.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // "The " takes offsets 0 to 3, so the misspelled word starts at 4 and is 5 characters
        // long. That is the Range(4, 5) the last test waits for, so a new text here means a new
        // range there.
        file.write("The wrold is big.\n");
        // Closing flushes QFile's buffer, so the text is on disk before the app opens the file.
        file.close();
        delegate = morwick::test::launchOpening({file.fileName()});
        // A fatal failure inside a helper only leaves the helper. The wrapper makes SetUp stop as
        // well, so the test body is not run with null pointers.
        ASSERT_NO_FATAL_FAILURE(morwick::test::showWithTheEditorFocused(*delegate, controller, window, editor));
    }

    void TearDown() override
    {
        // The QPointer is null if SetUp stopped early or the window has already been deleted.
        if (window)
            window->close();
        delegate.reset();
    }

    // Searches the top-level menus in bar order and returns the first match, or null when there is
    // no menu bar or no such action.
    MenuItem* item(const QString& action) const
    {
        const QMenuBar* bar = window->findChild<QMenuBar*>();
        if (!bar)
            return nullptr;
        for (QAction* top : bar->actions()) {
            if (top->menu()) {
                if (MenuItem* found = test::menuItem(top->menu(), action))
                    return found;
            }
        }
        return nullptr;
    }

    // Opens the palette through its command and copies the titles with nothing typed, then
    // dismisses it. A palette left open is dismissed first, so the command starts from a closed
    // one.
    QStringList paletteTitles() const
    {
        CommandPaletteController& palette = *controller->commandPalette();
        if (palette.isShown())
            palette.dismiss();
        controller->perform(QStringLiteral("showCommandPalette:"), nullptr);
        QStringList titles;
        for (const CommandPaletteController::CommandEntry& entry : palette.filtered())
            titles << entry.title;
        palette.dismiss();
        return titles;
    }

    // Declared first and so destroyed last: the directory is removed only after the delegate is
    // gone.
    QTemporaryDir folder;
    std::unique_ptr<AppDelegate> delegate;
    MorwickWindowController* controller = nullptr;
    QPointer<QWidget> window;
    QPointer<EditorTextView> editor;
};

TEST_F(SpellingCommands, AreEnabledWithAnEditorAndListedByThePalette)
{
    for (const char* action : {"showSpellingPanel:", "checkSpelling:", "toggleContinuousSpellChecking:",
                               "toggleAutomaticSpellingCorrection:"}) {
        MenuItem* found = item(QString::fromLatin1(action));
        ASSERT_NE(found, nullptr) << action;
        EXPECT_TRUE(CommandRouter::validate(found, window)) << action;
    }
    const QStringList titles = paletteTitles();
    for (const char* title : {"Edit: Spelling and Grammar: Show Spelling and Grammar",
                              "Edit: Spelling and Grammar: Check Document Now",
                              "Edit: Spelling and Grammar: Check Spelling While Typing",
                              "Edit: Spelling and Grammar: Correct Spelling Automatically"})
        EXPECT_TRUE(titles.contains(QString::fromUtf8(title))) << title;
}

struct ToggleCase {
    const char* name;
    const char* action;
    bool (*setting)();
};

void PrintTo(const ToggleCase& c, std::ostream* os) { *os << c.name; }

class SpellingToggles : public SpellingCommands, public ::testing::WithParamInterface<ToggleCase> {};

TEST_P(SpellingToggles, FlipTheirRememberedSettingAndShowItsCheckMark)
{
    MenuItem* toggle = item(QString::fromLatin1(GetParam().action));
    ASSERT_NE(toggle, nullptr);
    // The test needs the setting off at the start. Its two flips bring it back to off, so it
    // leaves the setting as it found it.
    ASSERT_FALSE(GetParam().setting());
    EXPECT_TRUE(CommandRouter::validate(toggle, window));
    EXPECT_TRUE(toggle->isCheckable());
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_TRUE(toggle->perform());
    EXPECT_TRUE(GetParam().setting());
    EXPECT_TRUE(CommandRouter::validate(toggle, window));
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(toggle->perform());
    EXPECT_FALSE(GetParam().setting());
    // Called for its effect on the item: validation brings the check mark in line with the
    // setting, so it has to come before isChecked() is read.
    CommandRouter::validate(toggle, window);
    EXPECT_FALSE(toggle->isChecked());
}

INSTANTIATE_TEST_SUITE_P(Table, SpellingToggles,
    ::testing::Values(ToggleCase{"check_while_typing", "toggleContinuousSpellChecking:",
                                 &AppSettings::continuousSpellChecking},
                      ToggleCase{"correct_automatically", "toggleAutomaticSpellingCorrection:",
                                 &AppSettings::automaticSpellingCorrection}),
    [](const ::testing::TestParamInfo<ToggleCase>& info) { return std::string(info.param.name); });

TEST_F(SpellingCommands, CheckDocumentNowFromThePaletteSelectsTheMisspelling)
{
    ASSERT_TRUE(SpellChecker::shared().isAvailable());
    // With an empty selection at the start, Range(4, 5) can only come from the command.
    editor->setSelectedRange(Range(0, 0));
    CommandPaletteController& palette = *controller->commandPalette();
    controller->perform(QStringLiteral("showCommandPalette:"), nullptr);
    ASSERT_TRUE(palette.isShown());
    QTest::keyClicks(palette.panel().field(), "check document now");
    ASSERT_FALSE(palette.filtered().isEmpty());
    EXPECT_EQ(palette.filtered().first().title, QStringLiteral("Edit: Spelling and Grammar: Check Document Now"));
    QTest::keyClick(palette.panel().field(), Qt::Key_Return);
    // The selection may arrive after the key press has been handled, so the test polls for it.
    ASSERT_EVENTUALLY(editor->selectedRange() == Range(4, 5));
    EXPECT_TRUE(editor->hasFocus());
}

} // namespace
} // namespace morwick
