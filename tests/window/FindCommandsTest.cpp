// The find commands of a window, reached the way the user reaches them:
// keys typed into a real window run the main menu's items through the
// responder walk to the window controller, which drives the focused pane's
// find bar.

#include "app/AppDelegate.h"
#include "app/MainMenu.h"
#include "app/Launching.h"
#include "core/Document.h"
#include "editor/EditorTextView.h"
#include "platform/commands/CommandRouter.h"
#include "platform/commands/MenuItem.h"
#include "search/FindBarView.h"
#include "support/Wait.h"
#include "window/DocumentOpener.h"
#include "window/MenuLookup.h"
#include "window/FocusCatchingView.h"
#include "window/MorwickWindowController.h"
#include "window/PaneViewController.h"
#include "window/TabDrag.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

namespace morwick {
namespace {

using test::menuItem;

// Launches the application on a file holding "one x two x three x", whose three matches for "x"
// start at offsets 4, 10 and 18. The counts and ranges expected in the tests follow from that
// text, so changing it means working them out again.
class FindCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        delegate = morwick::test::launchOpening({write(QStringLiteral("notes.txt"), "one x two x three x\n")});
        // A fatal assertion leaves just the function it stands in. The wrapper makes SetUp stop as
        // well, before the controller is dereferenced while still null.
        ASSERT_NO_FATAL_FAILURE(morwick::test::showWithTheEditorFocused(*delegate, controller, window, editor));
        pane = controller->focusedPane();
    }

    void TearDown() override
    {
        // The window may already be gone if SetUp failed or a test closed it; the QPointer is null
        // then. It is closed while the delegate still exists.
        if (window)
            window->close();
        delegate.reset();
    }

    // Returns the full path. The QFile closes as it goes out of scope, so the bytes are on disk
    // before a caller opens the path. The check is an EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QString count() const { return pane->findBar()->countLabel()->text(); }

    QTemporaryDir folder;
    std::unique_ptr<AppDelegate> delegate;
    MorwickWindowController* controller = nullptr;
    QPointer<QWidget> window;
    PaneViewController* pane = nullptr;
    EditorTextView* editor = nullptr;
};

TEST_F(FindCommands, CtrlFOpensTheBarEnterStepsAndEscapeSelectsTheMatch)
{
    // With the caret at the start, the first match counted is the one at offset 4, which gives "1
    // of 3" below.
    editor->setSelectedRange(Range(0, 0));
    QTest::keyClick(editor, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(pane->isFindBarVisible());
    QLineEdit* field = pane->findBar()->searchField();
    ASSERT_EVENTUALLY(field->hasFocus());
    QTest::keyClicks(field, QStringLiteral("x"));
    ASSERT_EVENTUALLY(count() == QStringLiteral("1 of 3"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(count(), QStringLiteral("2 of 3"));
    // Two steps back from the second match: the first goes to 1, the second wraps round to 3.
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(count(), QStringLiteral("3 of 3"));
    // Stepping moves the bar's current match and leaves the editor's selection where it was;
    // Escape is what turns the match into a selection.
    EXPECT_EQ(editor->selectedRange(), Range(0, 0));

    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(pane->isFindBarVisible());
    // The third "x" is at offset 18 and is one character long.
    EXPECT_EQ(editor->selectedRange(), Range(18, 1));
    EXPECT_TRUE(pane->findBar()->paintedMatches().isEmpty());
    ASSERT_EVENTUALLY(editor->hasFocus());
}

// A pane makes its find bar the first time a find command asks for it,
// above the editor.
TEST_F(FindCommands, TheBarIsMadeByTheFirstFindAboveTheEditor)
{
    // Looks through the widget tree instead of asking the pane for its bar, so the check does not
    // depend on what the pane's accessor does.
    EXPECT_EQ(pane->contentContainer()->findChild<FindBarView*>(), nullptr);
    QTest::keyClick(editor, Qt::Key_F, Qt::ControlModifier);
    auto* bar = pane->contentContainer()->findChild<FindBarView*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar, pane->findBar());
    ASSERT_EVENTUALLY(bar->isVisible() && bar->height() > 0 && bar->y() == 0);
    ASSERT_EVENTUALLY(editor->mapTo(pane->contentContainer(), QPoint(0, 0)).y() >= bar->height());
}

TEST_F(FindCommands, NextAndPreviousWorkWithTheBarClosedAndEscapeInTheEditorHidesIt)
{
    // This is the first "x", so the next match is number 2 and the previous one from there is
    // number 1 again.
    editor->setSelectedRange(Range(4, 1));
    QTest::keyClick(editor, Qt::Key_E, Qt::ControlModifier); // use selection for find
    EXPECT_FALSE(pane->isFindBarVisible());
    EXPECT_EQ(pane->findBar()->searchField()->text(), QStringLiteral("x"));
    EXPECT_EQ(editor->selectedRange(), Range(4, 1));
    QTest::keyClick(editor, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(count(), QStringLiteral("2 of 3"));
    QTest::keyClick(editor, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(count(), QStringLiteral("1 of 3"));

    QTest::keyClick(editor, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(pane->isFindBarVisible());
    // Focus has to leave the search field first, so that Escape is handled from the editor and not
    // by the field as in the test above.
    editor->setFocus();
    ASSERT_EVENTUALLY(editor->hasFocus());
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(pane->isFindBarVisible());
}

TEST_F(FindCommands, AreDisabledForAnImagePreview)
{
    QMenu* menu = MainMenu::mainMenu();
    ASSERT_NE(menu, nullptr);
    MenuItem* find = menuItem(menu, QStringLiteral("showFindBar:"));
    ASSERT_NE(find, nullptr);
    // The item is enabled while a text file is active, which shows that the refusals further down
    // come from the image and not from an item that is disabled anyway.
    EXPECT_TRUE(CommandRouter::validate(find, window));
    const QString image = write(QStringLiteral("dot.png"), QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg=="));
    controller->documentOpener().open(image, std::nullopt, true, OpenPolicy::insertAfterActive);
    // Makes sure the image really opened as an asset in this pane; without that the disabled
    // commands would prove little.
    ASSERT_TRUE(pane->activeDocument()->assetKind().has_value());
    for (const char* action : {"showFindBar:", "findNextMatch:", "findPreviousMatch:", "useSelectionForFind:"})
        EXPECT_FALSE(CommandRouter::validate(menuItem(menu, QString::fromLatin1(action)), window)) << action;
}

// However the active tab of the pane changes while its find bar shows, the
// bar searches the tab that became active: its count is that tab's.
class FindBarFollowsTheActiveTab;

// One row of the table below. `change` runs while the bar is open on notes.txt at "1 of 3"; the
// remaining fields describe what must hold once it returns.
struct ActiveTabChange {
    const char* name;
    void (*change)(FindBarFollowsTheActiveTab&);
    // The file the pane shows afterwards, and the bar's count there.
    const char* activeFile;
    const char* count;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in messages, where
// it would otherwise dump the bytes of the struct.
void PrintTo(const ActiveTabChange& row, std::ostream* out)
{
    *out << row.name;
}

// The rows' functions are lambdas outside the class, so they can reach public members alone. The
// using declarations at the end make the inherited protected members they need public.
class FindBarFollowsTheActiveTab : public FindCommands, public ::testing::WithParamInterface<ActiveTabChange> {
public:
    // Keys go where the keyboard is, as the user's do.
    static void key(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, key, modifiers);
    }

    // "second.txt" (two matches) opens in a tab after the active one.
    std::shared_ptr<Document> openSecond(bool activate)
    {
        // With `activate` false notes.txt stays active, leaving it to the row's next step to
        // change the active tab.
        return controller->documentOpener().open(second, std::nullopt, activate, OpenPolicy::insertAfterActive);
    }

    QString activeFile() const
    {
        // Gives an empty string when there is no active document or when it has no path, as with a
        // new untitled tab.
        const Document* document = pane->activeDocument();
        return document && document->filePath() ? QFileInfo(*document->filePath()).fileName() : QString();
    }

    // Path of second.txt, set by the test body before the row's change runs.
    QString second;
    using FindCommands::controller;
    using FindCommands::count;
    using FindCommands::pane;
};

// notes.txt has three matches and second.txt two, so the total in the count tells which tab the
// bar is searching.
const ActiveTabChange activeTabChanges[] = {
    {"closingANewTabReturnsToTheFile",
     [](FindBarFollowsTheActiveTab& t) {
         // Waiting for "No results" shows that the bar moved to the empty new tab. Without it, the
         // final "1 of 3" could be left over from before the change.
         FindBarFollowsTheActiveTab::key(Qt::Key_N, Qt::ControlModifier);
         ASSERT_EQ(t.pane->tabs().size(), 2);
         ASSERT_EVENTUALLY(t.count() == QStringLiteral("No results"));
         FindBarFollowsTheActiveTab::key(Qt::Key_W, Qt::ControlModifier);
     },
     "notes.txt", "1 of 3"},
    {"closingTheActiveTabShowsTheNextOne",
     [](FindBarFollowsTheActiveTab& t) {
         // The second file opens behind notes.txt, so Ctrl+W closes notes.txt and second.txt takes
         // its place.
         t.openSecond(false);
         FindBarFollowsTheActiveTab::key(Qt::Key_W, Qt::ControlModifier);
     },
     "second.txt", "1 of 2"},
    {"closingTheOtherTabs",
     [](FindBarFollowsTheActiveTab& t) {
         t.openSecond(false);
         // Here the active tab survives and its neighbour goes, so the bar has to stay on
         // notes.txt with its count unchanged.
         FindBarFollowsTheActiveTab::key(Qt::Key_W, Qt::ControlModifier | Qt::AltModifier);
         ASSERT_EQ(t.pane->tabs().size(), 1);
     },
     "notes.txt", "1 of 3"},
    {"selectingTheNextTab",
     [](FindBarFollowsTheActiveTab& t) {
         t.openSecond(false);
         FindBarFollowsTheActiveTab::key(Qt::Key_BracketRight, Qt::ControlModifier | Qt::ShiftModifier);
     },
     "second.txt", "1 of 2"},
    {"draggingTheActiveTabToAnotherPane",
     [](FindBarFollowsTheActiveTab& t) {
         // Gives the source pane a tab to keep once notes.txt is dragged away. The final checks
         // look at this pane, not the target, hence second.txt.
         t.openSecond(false);
         PaneViewController* source = t.pane;
         t.controller->split(source, true);
         ASSERT_EQ(t.controller->panes().size(), 2);
         PaneViewController* target = t.controller->panes().at(1);
         // The drag is played by hand: begin yields a token, the drop is accepted with it, and the
         // token is then removed from the shared active drags so that it does not outlive the row.
         const QString token = TabDrag::begin(source->activeTab()->document, source);
         t.controller->acceptTabDrop(token, target, 0);
         TabDrag::active().remove(token);
         ASSERT_EQ(source->tabs().size(), 1);
     },
     "second.txt", "1 of 2"},
    {"reopeningAClosedTab",
     [](FindBarFollowsTheActiveTab& t) {
         // Opened as the active tab, so Ctrl+W closes second.txt. The wait for "1 of 3" proves the
         // bar went back to notes.txt before the reopened tab brings "1 of 2".
         t.openSecond(true);
         FindBarFollowsTheActiveTab::key(Qt::Key_W, Qt::ControlModifier);
         ASSERT_EVENTUALLY(t.count() == QStringLiteral("1 of 3"));
         FindBarFollowsTheActiveTab::key(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
         ASSERT_EQ(t.pane->tabs().size(), 2);
     },
     "second.txt", "1 of 2"},
    {"openingInPlaceOfTheCleanActiveTab",
     [](FindBarFollowsTheActiveTab& t) {
         // notes.txt has no edits, so this policy lets the new file take over its tab, and the
         // pane still has one tab.
         t.controller->documentOpener().open(t.second, std::nullopt, true, OpenPolicy::replaceCleanActive);
         ASSERT_EQ(t.pane->tabs().size(), 1);
     },
     "second.txt", "1 of 2"},
};

TEST_P(FindBarFollowsTheActiveTab, SearchesTheTabThatBecameActive)
{
    second = write(QStringLiteral("second.txt"), "x x\n");
    editor->setSelectedRange(Range(0, 0));
    QTest::keyClick(editor, Qt::Key_F, Qt::ControlModifier);
    QLineEdit* field = pane->findBar()->searchField();
    ASSERT_EVENTUALLY(field->hasFocus());
    QTest::keyClicks(field, QStringLiteral("x"));
    ASSERT_EVENTUALLY(count() == QStringLiteral("1 of 3"));

    // Carries a fatal failure inside the row's function over to this test, which would otherwise
    // go on to check a half-made change.
    ASSERT_NO_FATAL_FAILURE(GetParam().change(*this));
    ASSERT_TRUE(pane->isFindBarVisible());
    EXPECT_EQ(activeFile(), QString::fromLatin1(GetParam().activeFile));
    // Compares the views themselves, as a correct count alone would not show that the bar is
    // attached to the active tab's editor.
    EXPECT_EQ(pane->findBar()->textView(), pane->activeTab()->textView.data());
    EXPECT_EQ(count(), QString::fromLatin1(GetParam().count));
}

// The row names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Changes, FindBarFollowsTheActiveTab, ::testing::ValuesIn(activeTabChanges),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace morwick
