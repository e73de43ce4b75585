/*
 * Checks how a pane takes a batch of documents as tabs through appendTabs(). One test starts from
 * an empty pane, the other from a pane that already shows two tabs. Both compare the returned
 * count, the order of the tabs, the active document and the number of items in the tab bar.
 */
#include "core/Document.h"
#include "window/MorwickWindowController.h"
#include "window/OpenPolicy.h"
#include "window/PaneViewController.h"
#include "window/TabBarView.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

using namespace morwick;

namespace {

std::shared_ptr<Document> untitled()
{
    return std::make_shared<Document>();
}

QList<const Document*> shownDocuments(const PaneViewController& pane)
{
    QList<const Document*> documents;
    for (const PaneViewController::Tab& tab : pane.tabs())
        documents << tab.document.get();
    return documents;
}

TEST(PaneAppendTabs, AnEmptyPaneShowsTheBatchInOrderWithTheFirstActive)
{
    MorwickWindowController controller(false);
    PaneViewController* pane = controller.panes().first();
    const auto a = untitled(), b = untitled(), c = untitled();
    // The repeated a and the null pointer are passed over, so five entries give three tabs and a
    // count of 3.
    EXPECT_EQ(pane->appendTabs({a, b, a, nullptr, c}), 3);
    EXPECT_EQ(shownDocuments(*pane), (QList<const Document*>{a.get(), b.get(), c.get()}));
    EXPECT_EQ(pane->activeDocument(), a.get());
    ASSERT_NE(pane->tabBar(), nullptr);
    EXPECT_EQ(pane->tabBar()->items().size(), 3);
    EXPECT_EQ(pane->tabBar()->selectedIndex(), 0);
}

TEST(PaneAppendTabs, APaneWithTabsKeepsItsActiveTabAndSkipsWhatItShows)
{
    MorwickWindowController controller(false);
    PaneViewController* pane = controller.panes().first();
    const auto a = untitled(), b = untitled(), c = untitled();
    pane->open(a, nullptr, true, OpenPolicy::insertAfterActive);
    // Opened last, b is the active tab that the batch must not take over.
    pane->open(b, nullptr, true, OpenPolicy::insertAfterActive);
    // a already has its tab, so c alone is added, at the end, and the count is 1.
    EXPECT_EQ(pane->appendTabs({a, c}), 1);
    EXPECT_EQ(shownDocuments(*pane), (QList<const Document*>{a.get(), b.get(), c.get()}));
    EXPECT_EQ(pane->activeDocument(), b.get());
    EXPECT_EQ(pane->tabBar()->items().size(), 3);
    EXPECT_EQ(pane->appendTabs({a, b}), 0);
}

} // namespace
