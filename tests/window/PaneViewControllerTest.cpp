// A pane as a responder of its own commands, and as a client of its host:
// what it asks of the window holding it, and when.

#include "WindowFixture.h"

#include "core/Document.h"
#include "editor/EditorTextView.h"
#include "editor/KeyChordsPart.h"
#include "platform/commands/CommandRouter.h"
#include "platform/commands/MenuItem.h"
#include "textmodel/TextStorage.h"
#include "search/FindBarView.h"
#include "window/DocumentOpener.h"
#include "window/FocusCatchingView.h"
#include "window/PaneViewController.h"
#include "window/TabBarView.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

namespace morwick {
namespace {

using test::WindowFixture;

// ---- The walk

struct PaneCommandRow {
    // Becomes the last part of the test's name through the generator below, so it has to be unique
    // within the table and made of letters and digits.
    const char* name;
    const char* action;
};

class PaneCommands : public WindowFixture, public ::testing::WithParamInterface<PaneCommandRow> {
protected:
    // Two panes side by side, the keyboard in the first pane's editor.
    void SetUp() override
    {
        // The base set-up has to come first, because the steps after it already use controller.
        WindowFixture::SetUp();
        controller->documentOpener().newTab();
        // Splitting leaves a tab in the second pane as well; the tests below use
        // pane(1)->activeTab() without opening anything there.
        controller->split(pane(0), true);
        ASSERT_EQ(controller->panes().size(), 2);
        // A widget gets the keyboard focus only in an active window, so the window is activated
        // before the pane is focused.
        controller->window()->activateWindow();
        controller->focusPane(pane(0));
        ASSERT_TRUE(pane(0)->activeTab());
        // Focus arrives through window system events, so it is waited for. A test that started
        // earlier could walk from the wrong widget.
        ASSERT_EVENTUALLY(pane(0)->activeTab()->textView->hasFocus());
    }
};

TEST_P(PaneCommands, TheWalkReachesThePaneWhoseEditorHasTheFocus)
{
    const QString action = QString::fromLatin1(GetParam().action);
    // The walk answers with a Responder, so the pane's view is cast to that type before the two
    // pointers are compared.
    EXPECT_EQ(CommandRouter::target(action, controller->window()), dynamic_cast<Responder*>(pane(0)->view()));
    pane(1)->activeTab()->textView->setFocus();
    // The walk is repeated only once the window has taken note of the new focus; the same action
    // must then end at the second pane.
    ASSERT_EVENTUALLY(controller->focusedPane() == pane(1));
    EXPECT_EQ(CommandRouter::target(action, controller->window()), dynamic_cast<Responder*>(pane(1)->view()));
}

// Each row runs the walk test once, under a name such as
// Commands/PaneCommands.TheWalkReachesThePaneWhoseEditorHasTheFocus/ShowFind.
INSTANTIATE_TEST_SUITE_P(
    Commands, PaneCommands,
    ::testing::Values(PaneCommandRow{"ShowFind", "showFindBar:"}, PaneCommandRow{"FindNext", "findNextMatch:"},
                      PaneCommandRow{"FindPrevious", "findPreviousMatch:"},
                      PaneCommandRow{"UseSelection", "useSelectionForFind:"},
                      PaneCommandRow{"HideFind", "hideFindBar:"},
                      PaneCommandRow{"Preview", "toggleMarkdownPreview:"}),
    [](const ::testing::TestParamInfo<PaneCommandRow>& info) { return std::string(info.param.name); });

// A plain TEST_F on the parameterised fixture runs once and has no parameter, so neither this body
// nor SetUp() may call GetParam().
TEST_F(PaneCommands, OpenTheFindBarOfThePaneThatHasTheFocusOnly)
{
    ASSERT_TRUE(CommandRouter::send(QStringLiteral("showFindBar:"), nullptr, controller->window()));
    EXPECT_TRUE(pane(0)->isFindBarVisible());
    EXPECT_FALSE(pane(1)->isFindBarVisible());
}

TEST_F(PaneCommands, WithTheFocusOutsideEveryPaneTheWindowHandsThemToItsFocusedPane)
{
    controller->focusPane(pane(1));
    ASSERT_EVENTUALLY(pane(1)->activeTab()->textView->hasFocus());
    // With no editor focused, the walk no longer passes through a pane. The window still remembers
    // pane 1 as its focused one, which the next line checks before the test relies on it.
    pane(1)->activeTab()->textView->clearFocus();
    ASSERT_EQ(controller->focusedPane(), pane(1));
    ASSERT_TRUE(controller->respondsTo(QStringLiteral("showFindBar:")));
    // The window controller itself is now the target; perform() below then has to pass the command
    // on to the remembered pane.
    EXPECT_EQ(CommandRouter::target(QStringLiteral("showFindBar:"), controller->window()),
              static_cast<Responder*>(controller.get()));
    controller->perform(QStringLiteral("showFindBar:"), nullptr);
    EXPECT_TRUE(pane(1)->isFindBarVisible());
    EXPECT_FALSE(pane(0)->isFindBarVisible());
}

TEST(PaneResponder, APaneWithoutAWindowTakesItsOwnCommandsOnly)
{
    // No host is set here, so whatever the pane answers comes from the pane alone.
    PaneViewController pane;
    auto document = std::make_shared<Document>();
    document->textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("a b a"));
    pane.open(document, nullptr, true, OpenPolicy::insertAfterActive);
    // Selects the first "a" of "a b a", the text that useSelectionForFind: is to pick up below.
    pane.activeTab()->textView->setSelectedRange(Range(0, 1));
    // These commands concern the window or its set of tabs, so a pane on its own must not claim
    // them.
    for (const char* action : {"splitRight:", "closeTab:", "newTab:", "showQuickOpen:"})
        EXPECT_FALSE(pane.respondsTo(QString::fromLatin1(action))) << action;

    pane.perform(QStringLiteral("useSelectionForFind:"), nullptr);
    EXPECT_EQ(pane.findBar()->searchField()->text(), QStringLiteral("a"));
    // Taking the selection as the search text fills the field but leaves the bar hidden.
    EXPECT_FALSE(pane.isFindBarVisible());
    pane.perform(QStringLiteral("showFindBar:"), nullptr);
    EXPECT_TRUE(pane.isFindBarVisible());
    pane.perform(QStringLiteral("hideFindBar:"), nullptr);
    EXPECT_FALSE(pane.isFindBarVisible());

    MenuItem item(QStringLiteral("Find"), QStringLiteral("showFindBar:"));
    // With no host to ask, the pane approves its own command. PaneHost below has a host that
    // refuses the same item.
    EXPECT_TRUE(pane.validate(&item));
}

// ---- The host

// A lone pane with two untitled tabs, the second active, whose host writes
// down every call.
class PaneHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        PaneViewController::Host host;
        // Reads the member at the time of the call, so a test can change focused after the host
        // has been handed over.
        host.isFocused = [this] { return focused; };
        // Writes the request down and leaves focused as it is, so a pane that asks for the focus
        // still counts as unfocused for the rest of that action.
        host.focus = [this] { log << QStringLiteral("focus"); };
        host.onTitleChange = [this] { log << QStringLiteral("title"); };
        host.onSelectionChange = [this] { log << QStringLiteral("selection"); };
        host.onActiveDocumentEdited = [this] { log << QStringLiteral("edited"); };
        host.onChordHint = [this](const std::optional<QString>& hint) {
            // An empty hint means that the chord is over and is logged as "chord ended".
            log << QStringLiteral("chord ") + hint.value_or(QStringLiteral("ended"));
        };
        host.split = [this](bool vertical) { log << (vertical ? QStringLiteral("split right") : QStringLiteral("split down")); };
        host.requestCloseTab = [this](int index) { log << QStringLiteral("close %1").arg(index); };
        host.onTabWillClose = [this](const std::shared_ptr<Document>& document) {
            // The number of tabs is read during the call, so the log shows whether the closing tab
            // was still in the pane. Closing the second of two gives "closing 2 of 2".
            log << QStringLiteral("closing %1 of %2").arg(document == second ? 2 : 1).arg(pane.tabs().size());
        };
        host.rootFolder = [this]() -> std::optional<QString> { return folder; };
        host.revealInSidebar = [this](const QString& path) { log << QStringLiteral("reveal ") + path; };
        host.dropTab = [this](const QString& token, int index) { log << QStringLiteral("drop %1 at %2").arg(token).arg(index); };
        host.dropTabOutside = [this](const QString& token, const QPoint& point) {
            log << QStringLiteral("tear off %1 at %2,%3").arg(token).arg(point.x()).arg(point.y());
        };
        host.validate = [this](MenuItem* item) {
            log << QStringLiteral("validate ") + item->actionName();
            // Refuses everything, so that a refusal from pane.validate() can be traced back to the
            // host.
            return false;
        };
        // The callbacks capture the fixture, which owns the pane, and not the pane itself.
        pane.setHost(std::move(host));
        first->textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("one two"));
        second->textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("three four"));
        pane.open(first, nullptr, true, OpenPolicy::insertAfterActive);
        pane.open(second, nullptr, true, OpenPolicy::insertAfterActive);
        // Opening the two tabs may have called the host. Clearing the log leaves each test with
        // the calls of its own action.
        log.clear();
    }

    EditorTextView* editor() const { return pane.activeTab()->textView; }

    std::shared_ptr<Document> first = std::make_shared<Document>();
    std::shared_ptr<Document> second = std::make_shared<Document>();
    PaneViewController pane;
    // The answer to host.isFocused, false unless a test sets it.
    bool focused = false;
    // The answer to host.rootFolder; empty means that the window has no folder.
    std::optional<QString> folder;
    QStringList log;
};

// One action on the pane and the complete list of host calls it should cause, in order.
struct HostRow {
    const char* name;
    bool focused;
    // A plain function pointer, so the lambdas in the table cannot capture anything and get the
    // pane as their argument.
    void (*act)(PaneViewController& pane);
    QStringList expected;
};

class PaneHostCalls : public PaneHost, public ::testing::WithParamInterface<HostRow> {};

TEST_P(PaneHostCalls, AreTheOnesItsActionsNeed)
{
    // Set before the action, because the pane may ask for it while the action runs.
    focused = GetParam().focused;
    GetParam().act(pane);
    // Compares the whole log, so a missing, additional or reordered call fails the row. An empty
    // list states that the host must hear nothing.
    EXPECT_EQ(log, GetParam().expected);
}

// Typed after the caret (at the start), which stays where it is. An edit
// the view did not make is followed at the end of the turn, before paint.
void typeInActive(PaneViewController& pane)
{
    TextStorage* storage = pane.activeDocument()->textStorage();
    // An empty range at the end of the text makes this an insertion: "three four" has 10
    // characters, so x goes in at 10.
    storage->replaceCharacters(Range(int(storage->string().size()), 0), QStringLiteral("x"));
    // Delivers the posted follow-up now. Without it the log would be compared before the edit had
    // been reported.
    QCoreApplication::sendPostedEvents();
}

void moveCaret(PaneViewController& pane)
{
    // The caret starts at 0, so going to 1 is a real change of the selection.
    pane.activeTab()->textView->setSelectedRange(Range(1, 0));
}

// Edits, caret moves and tab selection appear twice, since the host hears of them from a focused
// pane only. A tab click in an unfocused pane logs "focus" and no "title", because focused stays
// false. Closing both tabs logs "closing 2 of 2" and then "closing 1 of 2": the size is still 2
// the second time, so both calls come before the tabs are taken out. A drop on the content goes to
// index 2, one past the last of two tabs.
INSTANTIATE_TEST_SUITE_P(
    Rows, PaneHostCalls,
    ::testing::Values(
        HostRow{"EditWhileFocused", true, &typeInActive, {"edited"}},
        HostRow{"EditWhileAnotherPaneIsFocused", false, &typeInActive, {}},
        HostRow{"CaretMovesWhileFocused", true, &moveCaret, {"selection"}},
        HostRow{"CaretMovesWhileAnotherPaneIsFocused", false, &moveCaret, {}},
        HostRow{"SelectTabWhileFocused", true, [](PaneViewController& pane) { pane.selectTab(0); }, {"title"}},
        HostRow{"SelectTabWhileAnotherPaneIsFocused", false, [](PaneViewController& pane) { pane.selectTab(0); }, {}},
        HostRow{"TabClickedHandsTheFocusOver", false, [](PaneViewController& pane) { pane.tabBar()->onSelect(0); },
                {"focus"}},
        HostRow{"ContentClickedHandsTheFocusOver", false,
                [](PaneViewController& pane) { pane.contentContainer()->onMouseDown(); }, {"focus"}},
        HostRow{"CloseButton", false, [](PaneViewController& pane) { pane.tabBar()->onClose(0); }, {"close 0"}},
        HostRow{"ClosingATabIsToldWhileItIsStillThere", false,
                [](PaneViewController& pane) { pane.removeTab(1, true); }, {"closing 2 of 2"}},
        HostRow{"ClosingAllTabsIsToldLastFirst", false,
                [](PaneViewController& pane) { pane.disposeAllTabs(true); }, {"closing 2 of 2", "closing 1 of 2"}},
        HostRow{"ClosingUnrecordedIsNotTold", false, [](PaneViewController& pane) { pane.removeTab(1, false); }, {}},
        HostRow{"SplitRight", false, [](PaneViewController& pane) { pane.tabBar()->onSplitRight(); },
                {"focus", "split right"}},
        HostRow{"SplitDown", false, [](PaneViewController& pane) { pane.tabBar()->onSplitDown(); },
                {"focus", "split down"}},
        HostRow{"ChordArmed", false,
                [](PaneViewController& pane) { pane.activeTab()->textView->keyChords().onChordPending(QStringLiteral("K")); },
                {"chord K"}},
        HostRow{"ChordEnded", false, [](PaneViewController& pane) { pane.activeTab()->textView->keyChords().onChordEnded(); },
                {"chord ended"}},
        HostRow{"RevealFromTheTabMenu", false,
                [](PaneViewController& pane) { pane.tabBar()->onRevealInSidebar(QStringLiteral("/a/b.txt")); },
                {"reveal /a/b.txt"}},
        HostRow{"DropOnTheTabBar", false,
                [](PaneViewController& pane) { pane.tabBar()->onDropTab(QStringLiteral("t"), 1); }, {"drop t at 1"}},
        HostRow{"DropOnTheContentGoesLast", false,
                [](PaneViewController& pane) { pane.contentContainer()->onDropTab(QStringLiteral("t")); },
                {"drop t at 2"}},
        HostRow{"DropOutsideEveryWindow", false,
                [](PaneViewController& pane) { pane.tabBar()->onDropOutside(QStringLiteral("t"), QPoint(5, 6)); },
                {"tear off t at 5,6"}}),
    [](const ::testing::TestParamInfo<HostRow>& info) { return std::string(info.param.name); });

TEST_F(PaneHost, ValidatesItsCommandsThroughTheWindow)
{
    MenuItem item(QStringLiteral("Find"), QStringLiteral("showFindBar:"));
    // The pane would accept this item by itself; the false comes from the host, and the log shows
    // that it was asked once.
    EXPECT_FALSE(pane.validate(&item));
    EXPECT_EQ(log, QStringList{QStringLiteral("validate showFindBar:")});
}

TEST_F(PaneHost, CopiesPathsRelativeToTheWindowsFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("notes.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("a\n");
    file.close();
    // A document read from disk has a path to copy, which the two untitled ones of the fixture
    // lack.
    std::shared_ptr<Document> saved = Document::contentsOf(path);
    pane.open(saved, nullptr, true, OpenPolicy::insertAfterActive);
    const int index = pane.indexOf(saved.get());
    ASSERT_GE(index, 0);
    std::optional<TabBarView::Paths> paths = pane.tabBar()->copyablePaths(index);
    ASSERT_TRUE(paths);
    // While the window has no folder there is nothing to be relative to, so the second path is
    // missing.
    EXPECT_EQ(paths->second, std::nullopt);
    // Uses the standardized form of the folder, so that a temporary directory reached through a
    // symbolic link can still match the document's path.
    folder = Document::standardizedPath(dir.path());
    // Asks again without telling the pane about the folder: the paths are worked out from
    // host.rootFolder on each request.
    paths = pane.tabBar()->copyablePaths(index);
    ASSERT_TRUE(paths);
    EXPECT_EQ(paths->second, QStringLiteral("notes.txt"));
}

} // namespace
} // namespace morwick
