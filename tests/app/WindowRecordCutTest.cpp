/*
 * Checks how a window record with too many tabs is divided into a part within the limit and a
 * second window with the rest. The builders make layouts with numbered tabs, cut() divides them,
 * and shown() turns the results into short strings to compare with the table. The window's other
 * fields are compared directly.
 */
#include "app/WindowRecordCut.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace morwick;

namespace {

using Record = SessionRecord;

Record::Tab tabNamed(int n)
{
    Record::Tab tab;
    tab.documentID = QStringLiteral("D%1").arg(n);
    tab.path = QStringLiteral("/notes/%1.txt").arg(n);
    return tab;
}

// Numbers the tabs from first on, while active counts within the pane: paneOf(3, 2, 0) shows as
// "D3* D4".
Record::Layout paneOf(int first, int count, qint64 active)
{
    Record::Pane pane;
    for (int i = 0; i < count; ++i)
        pane.tabs.append(tabNamed(first + i));
    pane.activeIndex = active;
    return {pane};
}

// Tabs of a layout as "D0 D1 | D2" (panes in order), with the active tab
// of each pane starred.
std::string shown(const Record::Layout& layout)
{
    if (const Record::Pane* pane = layout.pane()) {
        std::string out;
        for (int i = 0; i < pane->tabs.size(); ++i)
            out += (out.empty() ? "" : " ") + pane->tabs.at(i).documentID.toStdString()
                + (i == pane->activeIndex ? "*" : "");
        return out;
    }
    // A layout holds either a pane or a split, so what is left here is a split. An empty last pane
    // still leaves its separator, as in "D0 D1* D2 | ".
    std::string out;
    for (const Record::Layout& child : layout.split()->children)
        out += (out.empty() ? "" : " | ") + shown(child);
    return out;
}

// Fills the other fields with recognisable values, so one that the cut fails to carry over shows
// up.
Record::Window windowOf(Record::Layout layout)
{
    Record::Window window;
    window.frame = {40, 50, 700, 500};
    window.folderPath = QStringLiteral("/notes");
    window.isSidebarVisible = true;
    window.sidebarWidth = 210;
    window.layout = std::move(layout);
    window.focusedPanePath = {1};
    return window;
}

// The right pane's numbers go on from the left's, so a tab keeps a unique name across the window.
Record::Layout twoPanes(int left, qint64 leftActive, int right, qint64 rightActive)
{
    Record::Split split;
    split.isVertical = true;
    split.ratios = {0.5, 0.5};
    split.children = {paneOf(0, left, leftActive), paneOf(left, right, rightActive)};
    return {split};
}

struct CutRow {
    const char* name;
    Record::Layout layout;
    int limit;
    std::string kept;
    std::string rest; // empty: nothing cut off
};

void PrintTo(const CutRow& row, std::ostream* out) { *out << row.name; }

class WindowRecordCutTable : public ::testing::TestWithParam<CutRow> {};

TEST_P(WindowRecordCutTable, KeepsTheFirstTabsInPaneOrderAndPutsTheRestInOneMoreWindow)
{
    const CutRow& row = GetParam();
    const Record::Window window = windowOf(row.layout);
    const WindowRecordCut::Parts parts = WindowRecordCut::cut(window, row.limit);
    EXPECT_EQ(shown(parts.kept.layout), row.kept);
    // A limit below zero would count as zero here.
    EXPECT_LE(WindowRecordCut::tabCount(parts.kept), std::max(row.limit, 0));
    // The part that opens is the window as it was, but for its tabs.
    EXPECT_EQ(parts.kept.frame, window.frame);
    EXPECT_EQ(parts.kept.folderPath, window.folderPath);
    EXPECT_EQ(parts.kept.focusedPanePath, window.focusedPanePath);
    // The kept part stays a split even when one of its panes has lost its tabs, so the focused
    // path still fits it.
    EXPECT_EQ(parts.kept.layout.split() != nullptr, window.layout.split() != nullptr);
    if (row.rest.empty()) {
        EXPECT_FALSE(parts.rest);
        EXPECT_EQ(parts.kept, window);
        return;
    }
    ASSERT_TRUE(parts.rest);
    EXPECT_EQ(shown(parts.rest->layout), row.rest);
    EXPECT_EQ(parts.rest->frame, window.frame);
    EXPECT_EQ(parts.rest->folderPath, window.folderPath);
    EXPECT_EQ(parts.rest->isSidebarVisible, window.isSidebarVisible);
    // No tab is lost nor doubled.
    EXPECT_EQ(WindowRecordCut::tabCount(parts.kept) + WindowRecordCut::tabCount(*parts.rest),
              WindowRecordCut::tabCount(window));
}

// With 2 + 4 tabs and a limit of 4, the second pane keeps two. Its active index 3 is cut off, so
// the last kept tab, D3, becomes active, and in the rest the index becomes 3 - 2 = 1, which is D5.
// When the active tab is kept, the rest starts with its first tab active.
INSTANTIATE_TEST_SUITE_P(
    Table, WindowRecordCutTable,
    ::testing::Values(
        CutRow{"within_the_bound_nothing_changes", paneOf(0, 3, 2), 3, "D0 D1 D2*", ""},
        CutRow{"one_pane_keeps_its_first_tabs", paneOf(0, 5, 1), 3, "D0 D1* D2", "D3* D4"},
        CutRow{"an_active_tab_cut_off_leaves_the_last_kept_active", paneOf(0, 5, 4), 2, "D0 D1*",
               "D2* D3 D4"},
        CutRow{"the_second_pane_takes_what_the_first_leaves", twoPanes(2, 0, 4, 3), 4, "D0* D1 | D2 D3*",
               "D4* D5"},
        CutRow{"a_pane_past_the_bound_opens_empty", twoPanes(3, 1, 2, 0), 3, "D0 D1* D2 | ", "D3* D4"},
        CutRow{"no_room_keeps_no_tab", paneOf(0, 2, 0), 0, "", "D0* D1"}),
    [](const ::testing::TestParamInfo<CutRow>& info) { return std::string(info.param.name); });

} // namespace
