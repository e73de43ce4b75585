/*
 * Drives the Shortcuts tab as a user would, by typing in the search field, pressing keys in the
 * list and recording chords in a row, and checks three results: the overrides in the store, the
 * message line and what is announced to a screen reader. The fixture opens the tab and finds its
 * widgets; `record` does the whole path from a command's path to a key press in its recorder.
 * Tests that need existing overrides write them straight to the store and then refresh the
 * controller. The parameterised test at the end needs no window and checks how the titles of
 * conflicting commands are joined.
 */
#include "SettingsWindowFixture.h"

#include "core/KeyBindingPrinting.h"
#include "core/ShortcutOverrides.h"
#include "platform/AnnouncementView.h"
#include "platform/Appearance.h"
#include "settings/ShortcutRecorderView.h"
#include "settings/ShortcutTableView.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <ostream>

using namespace morwick;
using morwick::test::SettingsWindowTest;
using Conflict = ShortcutOverrides::Conflict;

namespace {

class ShortcutsTab : public SettingsWindowTest {
protected:
    void SetUp() override
    {
        // The base has to run first, since the next line already uses the controller.
        SettingsWindowTest::SetUp();
        controller->selectPane(QStringLiteral("Shortcuts"));
        table = child<ShortcutTableView>("shortcutTable");
        search = child<QLineEdit>("shortcutSearchField");
        message = child<QLabel>("shortcutMessageField");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so tests can use the three
        // pointers without checking them.
        ASSERT_TRUE(table && search && message);
    }

    void TearDown() override
    {
        // The setting is static and would outlive the fixture; nullopt drops the value a test
        // forced, so it does not carry over to the next test.
        Appearance::setAssistiveTechnologyActive(std::nullopt);
        SettingsWindowTest::TearDown();
    }

    // The row counts within the filtered list, so it holds only until the search changes. A
    // command that is filtered out or unknown gives -1.
    int rowOf(const QString& path) const
    {
        const QList<ShortcutCatalog::Command>& visible = controller->visibleShortcuts();
        for (qsizetype i = 0; i < visible.size(); ++i) {
            if (visible.at(i).path == path)
                return int(i);
        }
        return -1;
    }

    QStringList visiblePaths() const
    {
        QStringList paths;
        for (const ShortcutCatalog::Command& command : controller->visibleShortcuts())
            paths << command.path;
        return paths;
    }

    // Selects a command and records a chord in its row.
    void record(const QString& path, Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        const int row = rowOf(path);
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller's
        // later expectations still run and may fail as well.
        ASSERT_GE(row, 0) << path.toStdString();
        controller->beginRecording(row);
        ShortcutRecorderView* recorder = controller->recorderView(row);
        ASSERT_TRUE(recorder);
        // Focus may arrive only after events have been processed, and the key must not be sent
        // before the recorder holds it.
        ASSERT_EVENTUALLY(recorder->hasFocus());
        QTest::keyClick(recorder, key, modifiers);
    }

    // Looks up the announcement view with `Make::never` and reads a missing one as an empty
    // string. "No view yet" and "nothing said" are therefore the same to a test.
    QString announced() const
    {
        const AnnouncementView* announcer = AnnouncementView::of(controller->window(), AnnouncementView::Make::never);
        return announcer ? announcer->text() : QString();
    }

    ShortcutTableView* table = nullptr;
    QLineEdit* search = nullptr;
    QLabel* message = nullptr;
};

TEST_F(ShortcutsTab, ListsTheRebindableCommandsByPath)
{
    // Undo and Copy are standard commands: not re-bindable.
    EXPECT_EQ(visiblePaths(), (QStringList{"File: New Tab", "File: Save", "File: Save As…", "File: Save All",
                                           "File: Close Tab", "Edit: Duplicate Line", "View: Show Sidebar",
                                           "View: Word Wrap"}));
}

TEST_F(ShortcutsTab, SearchKeepsThePathsThatContainTheQuery)
{
    // Capitals find "Save", so the search ignores case.
    QTest::keyClicks(search, QStringLiteral("SAVE"));
    EXPECT_EQ(visiblePaths(), (QStringList{"File: Save", "File: Save As…", "File: Save All"}));
    // A query of spaces alone counts as empty and brings all eight commands back. The next query
    // has a tab in front and a space behind, and matches only if both are trimmed.
    search->setText(QStringLiteral("   "));
    EXPECT_EQ(visiblePaths().size(), 8);
    search->setText(QStringLiteral("\tedit: dup "));
    EXPECT_EQ(visiblePaths(), QStringList{"Edit: Duplicate Line"});
}

TEST_F(ShortcutsTab, ReturnInTheListRecordsTheSelectedRow)
{
    table->setFocus();
    // No row has been selected yet, so Return has nothing to record. The same key starts a
    // recording once File: Save is selected.
    QTest::keyClick(table, Qt::Key_Return);
    EXPECT_FALSE(controller->recordingCommandID());
    controller->selectShortcutRow(rowOf(QStringLiteral("File: Save")));
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Return);
    EXPECT_EQ(controller->recordingCommandID(), QStringLiteral("saveDocument:"));
    ShortcutRecorderView* recorder = controller->recorderView(rowOf(QStringLiteral("File: Save")));
    EXPECT_TRUE(recorder->isRecording());
    ASSERT_EVENTUALLY(recorder->hasFocus());
}

TEST_F(ShortcutsTab, ARecordedFreeChordIsStoredAndShown)
{
    // Qt's Control modifier is stored as `command` and Alt as `option`, so Ctrl+Alt+L is expected
    // as option and command with "l".
    record(QStringLiteral("File: Save All"), Qt::Key_L, Qt::AltModifier | Qt::ControlModifier);
    const KeyBinding chord("l", KeyBinding::option | KeyBinding::command);
    EXPECT_EQ(ShortcutOverrides::all().value(QStringLiteral("saveAllDocuments:")), chord);
    ShortcutRecorderView* recorder = controller->recorderView(rowOf(QStringLiteral("File: Save All")));
    EXPECT_EQ(recorder->binding(), chord);
    EXPECT_TRUE(recorder->isCustomised());
    EXPECT_FALSE(message->isVisible());
    EXPECT_TRUE(child<QPushButton>("resetShortcutButton")->isEnabled());
}

TEST_F(ShortcutsTab, AChordTheStoreRefusesShowsWhy)
{
    // A bare letter without a modifier is refused: nothing is stored and the message line gives
    // the reason.
    record(QStringLiteral("File: Save All"), Qt::Key_Q, Qt::NoModifier);
    EXPECT_TRUE(ShortcutOverrides::all().isEmpty());
    EXPECT_TRUE(message->isVisible());
    EXPECT_TRUE(message->text().startsWith(QStringLiteral("A shortcut needs"))) << message->text().toStdString();
}

TEST_F(ShortcutsTab, AChordOfTwoOtherCommandsAsksBeforeItMoves)
{
    // Give Show Sidebar and Word Wrap the same chord first.
    ShortcutOverrides::write({{QStringLiteral("toggleSidebarVisibility:"), KeyBinding("j", KeyBinding::command)},
                              {QStringLiteral("toggleWordWrap:"), KeyBinding("j", KeyBinding::command)}});
    // The two overrides went to the store behind the window's back, so the controller has to take
    // them up before the recording meets the conflict.
    controller->refresh();
    record(QStringLiteral("File: New Tab"), Qt::Key_J, Qt::ControlModifier);
    const QString chord = KeyBinding("j", KeyBinding::command).displayText();
    EXPECT_EQ(message->text(), chord + QStringLiteral(" is already Show Sidebar and Word Wrap."));
    ASSERT_TRUE(lastPrompt());
    EXPECT_EQ(lastPrompt()->alert().messageText, chord + QStringLiteral(" is already Show Sidebar and Word Wrap."));
    EXPECT_EQ(lastPrompt()->alert().informativeText,
              QStringLiteral("Give the shortcut to this command instead? The others are left with none."));
    // Nothing stored yet.
    EXPECT_FALSE(ShortcutOverrides::all().contains(QStringLiteral("newTab:")));
    // Reassigning gives the chord to New Tab and leaves both earlier holders explicitly unbound,
    // so neither keeps Ctrl+J nor falls back to a default.
    lastPrompt()->answerButton(QStringLiteral("Reassign"));
    const ShortcutOverrides::Overrides after = ShortcutOverrides::all();
    EXPECT_EQ(after.value(QStringLiteral("newTab:")), KeyBinding("j", KeyBinding::command));
    EXPECT_EQ(after.value(QStringLiteral("toggleSidebarVisibility:")), KeyBinding::unbound());
    EXPECT_EQ(after.value(QStringLiteral("toggleWordWrap:")), KeyBinding::unbound());
}

TEST_F(ShortcutsTab, CancellingTheQuestionLeavesEverythingAsItWas)
{
    // Ctrl+S is the default of File: Save, so the conflict arises without any override. With a
    // single holder the question says "The other one is" where two holders gave "The others are".
    record(QStringLiteral("File: New Tab"), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(lastPrompt());
    EXPECT_EQ(lastPrompt()->alert().informativeText,
              QStringLiteral("Give the shortcut to this command instead? The other one is left with none."));
    lastPrompt()->answerButton(QStringLiteral("Cancel"));
    EXPECT_TRUE(ShortcutOverrides::all().isEmpty());
    // The conflict stays in the message line until the next action.
    EXPECT_TRUE(message->isVisible());
}

TEST_F(ShortcutsTab, DeleteClearsAChordAndResetBringsTheDefaultBack)
{
    Appearance::setAssistiveTechnologyActive(true);
    // Backspace without a modifier is not taken as a chord while recording; it clears the
    // command's shortcut. The clearing is itself an override, `unbound`, which is why Reset is
    // enabled afterwards.
    record(QStringLiteral("File: Save"), Qt::Key_Backspace, Qt::NoModifier);
    EXPECT_EQ(ShortcutOverrides::all().value(QStringLiteral("saveDocument:")), KeyBinding::unbound());
    EXPECT_EQ(announced(), QStringLiteral("Shortcut removed from File: Save"));
    auto* reset = child<QPushButton>("resetShortcutButton");
    ASSERT_TRUE(reset->isEnabled());
    // Reset removes the override altogether, and the default Ctrl+S applies again. With no
    // override left for the command, the button goes grey.
    reset->click();
    EXPECT_TRUE(ShortcutOverrides::all().isEmpty());
    EXPECT_FALSE(reset->isEnabled());
    EXPECT_EQ(announced(), KeyBinding("s", KeyBinding::command).displayText() + QStringLiteral(" restored for File: Save"));
}

TEST_F(ShortcutsTab, DeleteInTheListClearsOnlyACommandThatHasAChord)
{
    // Save All has no chord by default, so Delete has nothing to clear and must not store an
    // `unbound` entry for it.
    controller->selectShortcutRow(rowOf(QStringLiteral("File: Save All")));
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Delete);
    EXPECT_TRUE(ShortcutOverrides::all().isEmpty());
    controller->selectShortcutRow(rowOf(QStringLiteral("File: Close Tab")));
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Backspace);
    EXPECT_EQ(ShortcutOverrides::all().value(QStringLiteral("closeTab:")), KeyBinding::unbound());
    EXPECT_FALSE(message->isVisible());
    // Clearing the chord must keep the row selected, so that the next key still acts on the same
    // command.
    EXPECT_EQ(controller->selectedShortcutCommand()->id, QStringLiteral("closeTab:"));
}

TEST_F(ShortcutsTab, ResetAllCountsTheOverridesAndAsksFirst)
{
    // One new chord and two cleared ones: the question below counts 3, so an `unbound` entry
    // counts as a shortcut the user has set.
    ShortcutOverrides::write({{QStringLiteral("newTab:"), KeyBinding("1", KeyBinding::option | KeyBinding::command)},
                              {QStringLiteral("closeTab:"), KeyBinding::unbound()},
                              {QStringLiteral("toggleWordWrap:"), KeyBinding::unbound()}});
    controller->refresh();
    auto* resetAll = child<QPushButton>("resetAllShortcutsButton");
    ASSERT_TRUE(resetAll->isEnabled());
    resetAll->click();
    ASSERT_TRUE(lastPrompt());
    EXPECT_EQ(lastPrompt()->alert().messageText, QStringLiteral("Put every shortcut back to its default?"));
    EXPECT_EQ(lastPrompt()->alert().informativeText,
              QStringLiteral("The 3 shortcuts you have set are forgotten. Nothing else in Settings changes, and the "
                             "shortcuts can be set again one at a time."));
    EXPECT_EQ(lastPrompt()->alert().defaultButton, DefaultButton::None);
    lastPrompt()->answerButton(QStringLiteral("Reset All"));
    EXPECT_TRUE(ShortcutOverrides::all().isEmpty());
    EXPECT_FALSE(resetAll->isEnabled());

    // A single override checks the singular wording, "The 1 shortcut you have set is forgotten".
    ShortcutOverrides::write({{QStringLiteral("newTab:"), KeyBinding::unbound()}});
    controller->refresh();
    resetAll->click();
    EXPECT_EQ(lastPrompt()->alert().informativeText,
              QStringLiteral("The 1 shortcut you have set is forgotten. Nothing else in Settings changes, and the "
                             "shortcuts can be set again one at a time."));
}

TEST_F(ShortcutsTab, TypingInTheSearchCancelsARecordingSilently)
{
    Appearance::setAssistiveTechnologyActive(true);
    const int row = rowOf(QStringLiteral("File: Save"));
    controller->beginRecording(row);
    ShortcutRecorderView* recorder = controller->recorderView(row);
    ASSERT_TRUE(recorder->isRecording());
    // Starting the recording may already have announced something, so the test compares with this
    // text instead of expecting silence. Escape, in the next test, does announce the cancel.
    const QString before = announced();
    search->setText(QStringLiteral("s"));
    EXPECT_FALSE(controller->recordingCommandID());
    EXPECT_EQ(announced(), before);
}

TEST_F(ShortcutsTab, EscapeInTheRecorderAnnouncesTheCancel)
{
    Appearance::setAssistiveTechnologyActive(true);
    record(QStringLiteral("File: Save"), Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(controller->recordingCommandID());
    EXPECT_EQ(announced(), QStringLiteral("Recording cancelled"));
    EXPECT_TRUE(ShortcutOverrides::all().isEmpty());
}

TEST_F(ShortcutsTab, WithoutAScreenReaderNothingIsSpokenButTheMessageShows)
{
    // The same refused chord as in the test of the store's refusal, but with the screen reader
    // forced off: the message line must not depend on it.
    Appearance::setAssistiveTechnologyActive(false);
    record(QStringLiteral("File: Save All"), Qt::Key_Q, Qt::NoModifier);
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(announced(), QString());
}

struct ListRow {
    const char* name;
    QStringList titles;
    QString expected;
};

// GoogleTest prints a parameter through this operator, so a failure names the case, such as "two".
// It has to stay in the namespace of `ListRow` to be found.
std::ostream& operator<<(std::ostream& out, const ListRow& row)
{
    return out << row.name;
}

class ConflictList : public ::testing::TestWithParam<ListRow> {};

TEST_P(ConflictList, JoinsTheTitlesWithAndBeforeTheLast)
{
    QList<Conflict> conflicts;
    // Only the title matters for the joined text, so the other member stays empty.
    for (const QString& title : GetParam().titles)
        conflicts.append({std::nullopt, title});
    EXPECT_EQ(SettingsWindowController::list(conflicts), GetParam().expected);
}

// "and" comes only before the last title and commas separate those before it: A, B, C gives "A, B
// and C", two titles need no comma, one stands alone and none gives an empty string.
INSTANTIATE_TEST_SUITE_P(ShortcutsTab, ConflictList,
                         ::testing::Values(ListRow{"none", {}, ""}, ListRow{"one", {"A"}, "A"},
                                           ListRow{"two", {"A", "B"}, "A and B"},
                                           ListRow{"three", {"A", "B", "C"}, "A, B and C"}));

} // namespace
