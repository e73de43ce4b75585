/*
 * Exercises a window controller and the parts it owns (panes, tab bar, status bar, sidebar
 * splitter and editor column) by building a real controller and driving it through public calls
 * and simulated clicks. A test usually takes the controller's first pane, opens documents in it,
 * acts, and then compares the pane's own tab list with what the bars display. Tab order and
 * selection are checked straight after the call, while titles taken from text, the dirty mark and
 * the caret readout are polled because they arrive later. Placement, tab moves and stored drawer
 * heights run as parameterised tables, one controller per row.
 */
#include "core/AppSettings.h"
#include "core/Defaults.h"
#include "core/Document.h"
#include "editor/EditorTextView.h"
#include "textmodel/TextStorage.h"
#include "support/Wait.h"
#include "sidebar/SidebarSplitView.h"
#include "sidebar/SidebarViewController.h"
#include "terminal/TerminalSessionHelpers.h"
#include "widgets/ChromeButton.h"
#include "window/DrawerHeightRule.h"
#include "window/EditorColumnView.h"
#include "window/FocusCatchingView.h"
#include "window/MorwickWindowController.h"
#include "window/PaneViewController.h"
#include "window/SidebarPresenter.h"
#include "window/StatusBarView.h"
#include "window/TabBarView.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QTest>

namespace morwick {
namespace {

// Text goes in through the document's storage, the same route the edit tests use. With empty text
// the storage is not touched at all, so the caller gets a newly made document.
std::shared_ptr<Document> untitled(const QString& text = {})
{
    auto document = std::make_shared<Document>();
    if (!text.isEmpty())
        document->textStorage()->replaceCharacters(Range(0, 0), text);
    return document;
}

// Reads the titles from the tab bar's items rather than from the documents, so a comparison covers
// what the bar displays and not just the pane's own list.
QStringList titles(const PaneViewController& pane)
{
    QStringList result;
    for (const TabBarView::Item& item : pane.tabBar()->items())
        result << item.title;
    return result;
}

// Returns the pane's own order as raw pointers that own nothing. They serve for identity checks
// and are good only while something, such as the tab, still holds the document.
QList<Document*> documents(const PaneViewController& pane)
{
    QList<Document*> result;
    for (const PaneViewController::Tab& tab : pane.tabs())
        result << tab.document.get();
    return result;
}

TEST(MorwickWindowController, NewWindowIsCentredWithItsSizeTitleAndLimits)
{
    // Passing true gives a window that already holds one untitled tab; passing false gives a
    // single pane with no tabs, which most tests here use so that they control the tab list
    // themselves.
    MorwickWindowController controller(true);
    QWidget* window = controller.window();
    EXPECT_EQ(window->size(), QSize(1000, 700));
    EXPECT_EQ(window->minimumSize(), QSize(400, 300));
    EXPECT_EQ(controller.shownTitle(), QStringLiteral("untitled"));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Integer rectangle centres are rounded, so an exact match can't be demanded. The two axis
    // distances are added, which leaves room for one pixel off in each direction.
    EXPECT_LE((window->geometry().center() - area.center()).manhattanLength(), 2);
    EXPECT_FALSE(controller.sidebarPresenter().isSidebarShown());
    EXPECT_EQ(controller.editorColumn()->terminalPresentation(), TerminalPresentation::hidden);
    ASSERT_EQ(controller.panes().size(), 1);
    EXPECT_EQ(controller.focusedPane(), controller.panes().first());
    EXPECT_EQ(controller.panes().first()->tabs().size(), 1);
}

// With no active document the title falls back to the application name and the active index is -1,
// the value that stands for no selection.
TEST(MorwickWindowController, WindowWithoutTabsIsTitledMorwick)
{
    MorwickWindowController controller(false);
    EXPECT_EQ(controller.shownTitle(), QStringLiteral("Morwick"));
    EXPECT_TRUE(controller.panes().first()->tabs().isEmpty());
    EXPECT_EQ(controller.panes().first()->activeIndex(), -1);
}

struct OpenCase {
    const char* name;
    OpenPolicy policy;
    bool activeIsDirty;
    // Passed to open() as its third argument. When false, the new tab must leave the current one
    // active, and the last two table rows show that it also changes where the tab lands.
    bool activate;
    // Tab order after opening D into [A, B, C] with B active; then the
    // active tab.
    const char* order;
    // The letter of the document expected to be active after D is opened.
    char active;
};

class PaneOpening : public ::testing::TestWithParam<OpenCase> {};

TEST_P(PaneOpening, PlacesTheNewTabAsThePolicySays)
{
    const OpenCase& c = GetParam();
    MorwickWindowController controller(false);
    PaneViewController* pane = controller.panes().first();
    // Documents are told apart by address, since they are all empty and untitled. Looking up an
    // address that is not in the table yields a zero character, so an unexpected document would
    // make the comparison fail.
    QHash<Document*, char> names;
    for (char name : {'A', 'B', 'C'}) {
        auto document = untitled();
        names.insert(document.get(), name);
        pane->open(document, nullptr, true, OpenPolicy::insertAfterActive);
        // Each new tab goes after the active one and becomes active, which builds A, B, C in
        // order. Selecting index 1 only after C is in place makes B active without disturbing that
        // order.
        if (name == 'C')
            pane->selectTab(1);
    }
    pane->tabs()[1].document->setDirty(c.activeIsDirty);
    // D is created while the pane still holds A, B and C, so its address can't match one of
    // theirs, even in the case where opening it pushes B out.
    auto d = untitled();
    names.insert(d.get(), 'D');
    pane->open(d, nullptr, c.activate, c.policy);

    QString order;
    for (Document* document : documents(*pane))
        order += QLatin1Char(names.value(document));
    EXPECT_EQ(order.toStdString(), std::string(c.order));
    EXPECT_EQ(names.value(pane->activeDocument()), c.active);
    // The pane and its tab bar keep separate lists, so both the count and the selected index must
    // agree after the tab is placed.
    EXPECT_EQ(pane->tabBar()->items().size(), pane->tabs().size());
    EXPECT_EQ(pane->tabBar()->selectedIndex(), pane->activeIndex());
}

// Starting from A, B, C with B active, a clean B gives its slot to D under replaceCleanActive
// (ADC), but a dirty B stays and D goes after it (ABDC). Without activation the policy no longer
// matters: D is appended (ABCD) and B stays active, even though it is clean. The names become part
// of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Policies, PaneOpening,
    ::testing::Values(OpenCase{"replace_clean_active_in_place", OpenPolicy::replaceCleanActive, false, true, "ADC", 'D'},
                      OpenCase{"replace_keeps_dirty_active", OpenPolicy::replaceCleanActive, true, true, "ABDC", 'D'},
                      OpenCase{"insert_after_active", OpenPolicy::insertAfterActive, false, true, "ABDC", 'D'},
                      OpenCase{"insert_after_dirty_active", OpenPolicy::insertAfterActive, true, true, "ABDC", 'D'},
                      OpenCase{"replace_without_activation_appends", OpenPolicy::replaceCleanActive, false, false,
                               "ABCD", 'B'},
                      OpenCase{"insert_without_activation_appends", OpenPolicy::insertAfterActive, false, false,
                               "ABCD", 'B'}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

TEST(PaneViewController, OpeningAShownDocumentSelectsItsTabWithoutASecond)
{
    MorwickWindowController controller(false);
    PaneViewController* pane = controller.panes().first();
    auto a = untitled(), b = untitled();
    pane->open(a, nullptr, true, OpenPolicy::insertAfterActive);
    pane->open(b, nullptr, true, OpenPolicy::insertAfterActive);
    // Document a already has a tab, so opening it without activation changes nothing and b stays
    // active. The same call with activation then selects the existing tab, and the count remains
    // two.
    pane->open(a, nullptr, false, OpenPolicy::insertAfterActive);
    EXPECT_EQ(pane->activeDocument(), b.get());
    pane->open(a, nullptr, true, OpenPolicy::insertAfterActive);
    EXPECT_EQ(pane->tabs().size(), 2);
    EXPECT_EQ(pane->activeDocument(), a.get());
}

struct MoveCase {
    const char* name;
    int from;
    // Names a gap between tabs, counted before the moved tab is taken out. In ABC, moving 0 to 3
    // gives BCA, while moving 0 to 1 targets the gap right behind A and so changes nothing.
    int to;
    const char* order;
};

class PaneMoving : public ::testing::TestWithParam<MoveCase> {};

TEST_P(PaneMoving, MovesByPositionsBeforeTheMoveAndKeepsTheActiveDocument)
{
    const MoveCase& c = GetParam();
    MorwickWindowController controller(false);
    PaneViewController* pane = controller.panes().first();
    QHash<Document*, char> names;
    for (char name : {'A', 'B', 'C'}) {
        // Each document's text is its own letter, so the title shown in the bar can be checked
        // against the same expected string as the document order.
        auto document = untitled(QString(QLatin1Char(name)));
        names.insert(document.get(), name);
        pane->open(document, nullptr, true, OpenPolicy::insertAfterActive);
    }
    pane->selectTab(0);
    // Untitled tabs take their first lines as titles once the documents say so.
    ASSERT_EVENTUALLY(titles(*pane).join(QString()) == QStringLiteral("ABC"));
    // This is A. The rows thus cover both moving the active tab itself and moving another tab past
    // it: in last_to_front, C moves ahead and the active index has to shift from 0 to 1 to stay on
    // A.
    Document* active = pane->activeDocument();
    pane->moveTab(c.from, c.to);
    QString order;
    for (Document* document : documents(*pane))
        order += QLatin1Char(names.value(document));
    EXPECT_EQ(order.toStdString(), std::string(c.order));
    EXPECT_EQ(pane->activeDocument(), active);
    // Checked without waiting, so the bar must be reordered by the time moveTab() returns.
    EXPECT_EQ(titles(*pane).join(QString()).toStdString(), std::string(c.order));
}

// A target beyond the end is clamped to the last place (0 to 9 gives BCA), whereas a source with
// no tab, such as 5 among three tabs, makes the call do nothing.
INSTANTIATE_TEST_SUITE_P(Moves, PaneMoving,
                         ::testing::Values(MoveCase{"first_to_end", 0, 3, "BCA"}, MoveCase{"first_to_one_unchanged", 0, 1, "ABC"},
                                           MoveCase{"last_to_front", 2, 0, "CAB"},
                                           MoveCase{"past_the_end_goes_last", 0, 9, "BCA"},
                                           MoveCase{"source_out_of_range_ignored", 5, 0, "ABC"}),
                         [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST(PaneViewController, ClosingTabsActivatesTheTabThatSlidesIn)
{
    MorwickWindowController controller(false);
    PaneViewController* pane = controller.panes().first();
    auto a = untitled(), b = untitled(), c = untitled();
    for (const auto& document : {a, b, c})
        pane->open(document, nullptr, true, OpenPolicy::insertAfterActive);
    pane->selectTab(1);
    // Removing b at index 1 lets c slide into that index and become active. Removing a next shifts
    // c from 1 to 0, so the index must change while the active document does not. Removing the
    // last tab leaves -1 in both pane and bar.
    pane->removeTab(1, false);
    EXPECT_EQ(pane->activeDocument(), c.get());
    pane->removeTab(0, false);
    EXPECT_EQ(pane->activeIndex(), 0);
    EXPECT_EQ(pane->activeDocument(), c.get());
    pane->removeTab(0, false);
    EXPECT_EQ(pane->activeIndex(), -1);
    EXPECT_TRUE(pane->tabBar()->items().isEmpty());
    EXPECT_EQ(pane->tabBar()->selectedIndex(), -1);
}

// Two panes show one document, each through its own text view. The document lists both views, and
// closing one tab must drop just that view from the list while the other pane's stays.
TEST(PaneViewController, EveryTabHasItsOwnViewOnTheSharedStorage)
{
    MorwickWindowController controller(false);
    PaneViewController* first = controller.panes().first();
    PaneViewController* second = controller.makePane();
    auto document = untitled(QStringLiteral("shared"));
    first->open(document, nullptr, true, OpenPolicy::insertAfterActive);
    second->open(document, nullptr, true, OpenPolicy::insertAfterActive);
    ASSERT_NE(first->tabs()[0].textView, second->tabs()[0].textView);
    EXPECT_EQ(document->textViews().size(), 2);
    first->removeTab(0, false);
    EXPECT_EQ(document->textViews().size(), 1);
}

TEST(MorwickWindowController, DirtyDocumentShowsInTheTabBarAfterItsNotification)
{
    MorwickWindowController controller(false);
    PaneViewController* pane = controller.panes().first();
    auto document = untitled();
    pane->open(document, nullptr, true, OpenPolicy::insertAfterActive);
    EXPECT_FALSE(pane->tabBar()->items()[0].isDirty);
    document->setDirty(true);
    // Polled because the bar learns of the change through a notification, so a read right after
    // setDirty() could still see the old value.
    EXPECT_EVENTUALLY(pane->tabBar()->items()[0].isDirty);
}

TEST(MorwickWindowController, StatusBarShowsTheActiveDocumentsSyntax)
{
    MorwickWindowController controller(true);
    EXPECT_EQ(controller.statusBar()->syntaxName(), std::optional<QString>(QStringLiteral("Plain Text")));
    EXPECT_TRUE(controller.statusBar()->format().has_value());
}

} // namespace
} // namespace morwick

namespace morwick {
namespace {

TEST(MorwickWindowController, ClickingIntoAPaneHandsItTheFocus)
{
    MorwickWindowController controller(true);
    controller.window()->show();
    PaneViewController* first = controller.panes().first();
    PaneViewController* second = controller.makePane();
    // The test adds the new pane's view to the window's layout itself, so that the view is part of
    // the shown window before it is clicked.
    controller.rootContainer()->layout()->addWidget(second->view());
    EXPECT_TRUE(first->tabBar()->isPaneFocused());
    QTest::mouseClick(second->contentContainer(), Qt::LeftButton);
    EXPECT_EQ(controller.focusedPane(), second);
    EXPECT_TRUE(second->tabBar()->isPaneFocused());
    EXPECT_FALSE(first->tabBar()->isPaneFocused());
    // The title follows the focused pane. The second pane has no tabs, so focusing it brings up
    // the application name, and returning to the first brings back its document's title.
    EXPECT_EQ(controller.shownTitle(), QStringLiteral("Morwick"));
    // The click position is relative to the tab bar. This shows that pressing the bar hands over
    // focus too, not just pressing the content area.
    QTest::mouseClick(first->tabBar(), Qt::LeftButton, {}, QPoint(600, 20));
    EXPECT_EQ(controller.focusedPane(), first);
    EXPECT_EQ(controller.shownTitle(), QStringLiteral("untitled"));
}

TEST(MorwickWindowController, NewTabButtonOpensAnUntitledTabAfterTheActiveOne)
{
    MorwickWindowController controller(true);
    PaneViewController* pane = controller.panes().first();
    Document* first = pane->activeDocument();
    pane->tabBar()->newTabButton()->click();
    ASSERT_EQ(pane->tabs().size(), 2);
    EXPECT_EQ(pane->tabs()[0].document.get(), first);
    EXPECT_EQ(pane->activeIndex(), 1);
}

TEST(MorwickWindowController, CaretReadoutFollowsTheSelection)
{
    MorwickWindowController controller(false);
    PaneViewController* pane = controller.panes().first();
    pane->open(untitled(QStringLiteral("one\ntwo\n")), nullptr, true, OpenPolicy::insertAfterActive);
    ASSERT_EVENTUALLY(controller.statusBar()->caretText() == QStringLiteral("Line 1, Column 1"));
    pane->tabs()[0].textView->setSelectedRange(Range(5, 0));
    EXPECT_EVENTUALLY(controller.statusBar()->caretText() == QStringLiteral("Line 2, Column 2"));
    pane->removeTab(0, false);
    EXPECT_EVENTUALLY(!controller.statusBar()->isCaretShown());
}

TEST(MorwickWindowController, EditsOfTheActiveDocumentRefreshTheReadout)
{
    MorwickWindowController controller(false);
    PaneViewController* pane = controller.panes().first();
    auto document = untitled(QStringLiteral("abc"));
    pane->open(document, nullptr, true, OpenPolicy::insertAfterActive);
    ASSERT_EVENTUALLY(controller.statusBar()->caretText() == QStringLiteral("Line 1, Column 1"));
    // Offset 3 is the end of "abc", shown as column 4 because columns count from one.
    pane->tabs()[0].textView->setSelectedRange(Range(3, 0));
    ASSERT_EVENTUALLY(controller.statusBar()->caretText() == QStringLiteral("Line 1, Column 4"));
    // An edit the view's selection does not see: only the storage reports it.
    document->textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("\n\n"));
    EXPECT_EVENTUALLY(controller.statusBar()->caretText().startsWith(QStringLiteral("Line 3")));
}

// Pins the boundary for hiding: released one point above the minimum width the sidebar disappears,
// and two points above it stays. The drag end is called directly, because setting sizes in code is
// not a drag.
TEST(MorwickWindowController, DividerReleasedAtTheMinimumHidesTheSidebar)
{
    MorwickWindowController controller(false);
    controller.window()->show();
    SidebarSplitView* split = controller.sidebarSplitView();
    QWidget* sidebar = controller.sidebar()->frame();
    sidebar->show();
    split->setSizes({int(SidebarPresenter::sidebarMinimumThickness()) + 1, 700});
    // Makes sure the sidebar really has a width before the release. Otherwise the checks below
    // would also pass for a sidebar that had never appeared.
    ASSERT_TRUE(controller.sidebarPresenter().sidebarArrangedWidth().has_value());
    split->onDividerDragEnded();
    EXPECT_FALSE(controller.sidebarPresenter().isSidebarShown());
    EXPECT_FALSE(controller.statusBar()->isSidebarVisible());

    // The first release hid the sidebar, so it has to be shown again before the second width can
    // be tried.
    sidebar->show();
    split->setSizes({int(SidebarPresenter::sidebarMinimumThickness()) + 2, 700});
    split->onDividerDragEnded(); // two points away keeps it
    EXPECT_TRUE(controller.sidebarPresenter().sidebarArrangedWidth().has_value());
}

TEST(MorwickWindowController, SidebarSideSettingMovesTheSidebar)
{
    MorwickWindowController controller(false);
    SidebarSplitView* split = controller.sidebarSplitView();
    EXPECT_EQ(split->widget(0), controller.sidebar()->frame());
    // The setting is changed while the controller exists, and the splitter must have swapped its
    // two widgets by the next line. The swap must not reveal the hidden sidebar.
    AppSettings::setSidebarSide(AppSettings::SidebarSide::right);
    EXPECT_EQ(split->widget(0), static_cast<QWidget*>(controller.editorColumn()));
    EXPECT_EQ(split->widget(1), controller.sidebar()->frame());
    EXPECT_FALSE(controller.sidebarPresenter().isSidebarShown());
}

struct StoredHeightCase {
    const char* name;
    double stored;
    const char* expected; // "default", "minimum" or a number
};

class StoredDrawerHeight : public ::testing::TestWithParam<StoredHeightCase> {};

// In a 700-point window the column limits the drawer to 700 − 26 − 120.
TEST_P(StoredDrawerHeight, StartsTheDrawerHiddenAtTheStoredHeight)
{
    const StoredHeightCase& c = GetParam();
    // Stored before the controller is built, since the test looks at the height the drawer starts
    // with.
    Defaults::store().setDouble(AppSettings::terminalDrawerHeightKey, c.stored);
    MorwickWindowController controller(false);
    EditorColumnView* column = controller.editorColumn();
    EXPECT_EQ(column->terminalPresentation(), TerminalPresentation::hidden);
    const std::string expected = c.expected;
    // The two words are resolved through the helpers, so the table needs no change if those
    // heights do. Any other text must be a number, because std::stod throws on anything it can't
    // parse.
    const double height = expected == "default"   ? TerminalSessionHelpers::defaultDrawerHeight()
                          : expected == "minimum" ? TerminalSessionHelpers::minimumDrawerHeight()
                                                  : std::stod(expected);
    EXPECT_EQ(column->terminalHeight(), height);
}

// Zero and negative values count as no stored height and give the default, while a small positive
// value such as 10 is raised to the minimum. 400 fits under the column's limit of 554 and is kept;
// 5000 is cut down to it.
INSTANTIATE_TEST_SUITE_P(Heights, StoredDrawerHeight,
                         ::testing::Values(StoredHeightCase{"zero_gives_default", 0, "default"},
                                           StoredHeightCase{"negative_gives_default", -3, "default"},
                                           StoredHeightCase{"stored_value_kept", 400, "400"},
                                           StoredHeightCase{"huge_is_limited_by_the_column", 5000, "554"},
                                           StoredHeightCase{"tiny_gives_minimum", 10, "minimum"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace morwick
