/*
 * Checks that the settings window acts on the running application: the test launches a whole
 * AppDelegate, opens settings through a menu command or the delegate, and reads the effect back
 * from the theme, the menu bars, the font size or the session files. Questions to the user don't
 * wait for a person. The script set before launch collects them in `prompts`, and a test answers
 * one by its button label. Most state is reached through static calls on the application's
 * classes, so each test launches its own delegate and drops it afterwards.
 */
#include "app/AppDelegate.h"
#include "app/Launching.h"
#include "app/MainMenu.h"
#include "app/SessionStore.h"
#include "app/SettingsWindows.h"
#include "app/ThemeSetting.h"
#include "core/AppSettings.h"
#include "core/KeyBinding.h"
#include "core/ShortcutOverrides.h"
#include "platform/Prompter.h"
#include "platform/commands/CommandRouter.h"
#include "platform/commands/MenuItem.h"
#include "settings/SettingsWindowController.h"
#include "settings/ShortcutRecorderView.h"
#include "support/Wait.h"
#include "window/MorwickWindowController.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <memory>

using namespace morwick;

namespace {

class SettingsInApplication : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before launch, so that a question raised while the application starts is collected
        // too. The lambda holds `this`, which is why TearDown has to replace the script before the
        // fixture goes.
        Prompter::setScript([this](const std::shared_ptr<Prompter::Pending>& pending) { prompts.push_back(pending); });
        delegate = morwick::test::launch();
    }

    void TearDown() override
    {
        // The delegate goes first, while the script is still in place, so a question raised during
        // its destruction still lands in `prompts`.
        delegate.reset();
        Prompter::setScript({});
    }

    // Searches depth first. An action that carries a submenu is only descended into and never
    // matched itself, and a hidden item is passed over, so a command whose only item is invisible
    // gives nullptr.
    static MenuItem* find(const QList<QAction*>& actions, const QString& action)
    {
        for (QAction* a : actions) {
            if (QMenu* submenu = a->menu()) {
                if (MenuItem* found = find(submenu->actions(), action))
                    return found;
            } else if (auto* item = qobject_cast<MenuItem*>(a); item && item->actionName() == action && item->isVisible()) {
                return item;
            }
        }
        return nullptr;
    }

    std::unique_ptr<AppDelegate> delegate;
    std::vector<std::shared_ptr<Prompter::Pending>> prompts;
};

TEST_F(SettingsInApplication, TheMenuCommandsOpenTheWindowOnTheirTab)
{
    struct Case {
        const char* action;
        const char* pane;
    };
    for (const Case& c : {Case{"showSettings:", "Editor"}, Case{"showShortcutSettings:", "Shortcuts"},
                          Case{"showVaultSettings:", "Vaults"}, Case{"sendFeedback:", "Help"}}) {
        MenuItem* item = find(MainMenu::mainMenu()->actions(), QLatin1String(c.action));
        ASSERT_TRUE(item) << c.action;
        EXPECT_TRUE(CommandRouter::validate(item));
        // Back to Editor before each command, so that the pane seen afterwards is the command's
        // doing and not left from the previous case. On the first pass there may be no controller
        // yet, hence the check.
        if (delegate->settingsWindows().settingsWindowController())
            delegate->settingsWindows().settingsWindowController()->selectPane(QStringLiteral("Editor"));
        item->perform();
        SettingsWindowController* settings = delegate->settingsWindows().settingsWindowController();
        ASSERT_TRUE(settings);
        EXPECT_TRUE(settings->window()->isVisible());
        EXPECT_EQ(settings->selectedPaneLabel(), QLatin1String(c.pane)) << c.action;
    }
}

TEST_F(SettingsInApplication, AThemeChoiceSetsTheApplicationTheme)
{
    delegate->settingsWindows().showSettings();
    SettingsWindowController* settings = delegate->settingsWindows().settingsWindowController();
    auto* theme = settings->window()->findChild<QComboBox*>(QStringLiteral("themePopup"));
    // Emitting `activated` by hand does not move the combo box's own index. The text "Dark"
    // expected below therefore has to come from the window's answer to the signal.
    theme->activated(1);
    EXPECT_EQ(delegate->themeSetting().theme(), ThemeSetting::Theme::dark);
    EXPECT_EQ(theme->currentText(), QStringLiteral("Dark"));
    theme->activated(2);
    EXPECT_EQ(delegate->themeSetting().theme(), ThemeSetting::Theme::system);
}

TEST_F(SettingsInApplication, ARecordedShortcutReachesTheMenusOfEveryWindow)
{
    // Together with the window that launch is expected to open this makes two, so the loop at the
    // end compares more than one menu bar.
    delegate->makeWindow(true);
    ASSERT_EQ(delegate->windowControllers().size(), 2);
    delegate->settingsWindows().showSettingsPane(QStringLiteral("Shortcuts"));
    SettingsWindowController* settings = delegate->settingsWindows().settingsWindowController();
    // Stays -1 if the command is not listed, which stops the test before a bad row is selected.
    int row = -1;
    for (qsizetype i = 0; i < settings->visibleShortcuts().size(); ++i) {
        if (settings->visibleShortcuts().at(i).id == QLatin1String("saveAllDocuments:"))
            row = int(i);
    }
    ASSERT_GE(row, 0);
    settings->selectShortcutRow(row);
    const KeyBinding chord("y", KeyBinding::shift | KeyBinding::option | KeyBinding::command);
    // With reassigning off, the outcome `assigned` also shows that the chord was free.
    const std::optional<ShortcutOverrides::Assignment> outcome = settings->assignShortcut(chord, ShortcutOverrides::Reassigning::off);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->outcome, ShortcutOverrides::Assignment::Outcome::assigned);
    for (MorwickWindowController* controller : delegate->windowControllers()) {
        auto* bar = controller->window()->findChild<QMenuBar*>();
        ASSERT_TRUE(bar);
        MenuItem* saveAll = find(bar->actions(), QStringLiteral("saveAllDocuments:"));
        ASSERT_TRUE(saveAll);
        EXPECT_EQ(saveAll->shortcut(), chord.keySequence());
    }
}

TEST_F(SettingsInApplication, ARecordingCellTakesTheChordOfAHiddenAlias)
{
    delegate->settingsWindows().showSettingsPane(QStringLiteral("Shortcuts"));
    SettingsWindowController* settings = delegate->settingsWindows().settingsWindowController();
    QWidget* window = settings->window();
    window->activateWindow();
    // A widget has keyboard focus only in an active window, so without this wait the recorder's
    // `hasFocus()` below could not come true.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    int row = -1;
    for (qsizetype i = 0; i < settings->visibleShortcuts().size(); ++i) {
        if (settings->visibleShortcuts().at(i).id == QLatin1String("saveAllDocuments:"))
            row = int(i);
    }
    ASSERT_GE(row, 0);
    settings->beginRecording(row);
    ShortcutRecorderView* recorder = settings->recorderView(row);
    ASSERT_EVENTUALLY(recorder->hasFocus());
    // Read before the key press: an unchanged size afterwards shows that the recorder took the
    // chord and the font command did not run.
    const double size = AppSettings::fontSize();
    // Ctrl+= is the hidden alias of Increase Font Size.
    QTest::keyClick(recorder, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(AppSettings::fontSize(), size);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_FALSE(settings->recordingCommandID());
}

TEST_F(SettingsInApplication, TurningSessionRestoreOffDeletesTheSavedSessionOnlyWhenConfirmed)
{
    SessionStore::save(SessionRecord{}, {});
    SessionStore::writeScratch({{QStringLiteral("scratch-1"), QStringLiteral("unsaved words")}});
    ASSERT_TRUE(QFile::exists(SessionStore::sessionFilePath()));
    delegate->settingsWindows().showSettings();
    auto* restore = delegate->settingsWindows().settingsWindowController()->window()->findChild<QCheckBox*>(QStringLiteral("restoreSessionSwitch"));
    restore->click();
    ASSERT_FALSE(prompts.empty());
    prompts.back()->answerButton(QStringLiteral("Cancel"));
    EXPECT_TRUE(QFile::exists(SessionStore::sessionFilePath()));
    EXPECT_TRUE(QFile::exists(SessionStore::scratchFilePath(QStringLiteral("scratch-1"))));

    // A click toggles the box, so this one turns restoring off again only if Cancel has put the
    // switch back on. `back()` then picks the newest question.
    restore->click();
    prompts.back()->answerButton(QStringLiteral("Stop Restoring"));
    EXPECT_FALSE(AppSettings::restoresSession());
    EXPECT_FALSE(QFile::exists(SessionStore::sessionFilePath()));
    EXPECT_FALSE(QFile::exists(SessionStore::scratchFilePath(QStringLiteral("scratch-1"))));
}

} // namespace
