/*
 * Drives a real window through splitting, collapsing, focusing and dragging its editor panes, and
 * checks the resulting widget tree. The container holds one root widget: a pane's view, or a
 * splitter whose children are pane views or further splitters. Splitting along a splitter's own
 * direction adds a child to it, while splitting across it nests a new level, and a collapse
 * removes the level that is no longer needed. Geometry is only up to date after settle(), so tests
 * call it between a change and a measurement.
 */
#include "WindowFixture.h"

#include "editor/EditorTextView.h"
#include "support/Wait.h"
#include "window/StatusBarView.h"
#include "widgets/PaneSplitView.h"

#include <QImage>
#include <QLayout>
#include <QPixmap>

namespace morwick {
namespace {

using test::WindowFixture;

class SplitContainer : public WindowFixture {
protected:
    // Looked up on each call because the root is replaced when the only pane is split or a
    // collapse promotes a child. A pointer kept from before such a change may be stale.
    QWidget* root() const { return controller->rootContainer()->layout()->itemAt(0)->widget(); }
    // Runs the queued work first, since that can still alter the tree, then forces the window's
    // layout so that sizes are current without waiting for a layout event.
    void settle() const
    {
        test::runQueuedEvents();
        controller->window()->layout()->activate();
    }
};

TEST_F(SplitContainer, SplitRightOfTheOnlyPanePutsTheDividerAtTheMiddleAndFocusesTheNewPane)
{
    const auto document = controller->documentOpener().open(write(QStringLiteral("a.txt"), "hello\nworld\n"),
                                                            std::nullopt, true, OpenPolicy::insertAfterActive);
    pane()->activeTab()->textView->setSelectedRange(Range(6, 3));
    settle();
    // Measured before the split, because afterwards this pane has only about half the width.
    const int width = pane()->view()->width();

    controller->split(pane(), true);
    settle();
    auto* split = qobject_cast<PaneSplitView*>(root());
    ASSERT_NE(split, nullptr);
    // isVertical() speaks of the divider: true means panes side by side, false means one above the
    // other.
    EXPECT_TRUE(split->isVertical());
    ASSERT_EQ(split->count(), 2);
    EXPECT_EQ(split->widget(0), pane(0)->view());
    EXPECT_EQ(split->widget(1), pane(1)->view());
    // The divider's thickness comes off before halving, and the division rounds down. With a width
    // of 900 and a divider of 1 the first pane gets 449 and the second 450, hence the tolerance of
    // 1 below.
    EXPECT_EQ(split->sizes().at(0), (width - split->dividerThickness()) / 2);
    EXPECT_LE(std::abs(split->sizes().at(0) - split->sizes().at(1)), 1);
    EXPECT_EQ(controller->focusedPane(), pane(1));
    EXPECT_EQ(pane(1)->activeDocument(), document.get());
    // The two panes share the document but not the text view. The new view starts with the old
    // one's selection, here "wor" in the second line.
    EXPECT_NE(pane(1)->activeTab()->textView, pane(0)->activeTab()->textView);
    EXPECT_EQ(pane(1)->activeTab()->textView->selectedRange(), Range(6, 3));
}

TEST_F(SplitContainer, SplitRightOfAMiddleChildHalvesItAndKeepsTheOthers)
{
    controller->split(pane(0), true);
    controller->split(pane(1), true);
    settle();
    auto* split = qobject_cast<PaneSplitView*>(root());
    ASSERT_NE(split, nullptr);
    ASSERT_EQ(split->count(), 3);
    // A copy of the sizes with three children. After the next split the former child 2 is child 3,
    // so its old size is compared at the new index.
    const QList<int> before = split->sizes();

    controller->split(pane(1), true);
    settle();
    ASSERT_EQ(split->count(), 4);
    const QList<int> after = split->sizes();
    EXPECT_EQ(after.at(0), before.at(0));
    EXPECT_EQ(after.at(3), before.at(2));
    EXPECT_EQ(after.at(1), (before.at(1) - split->dividerThickness()) / 2);
    // Pane numbers follow creation, not position: the newest pane is pane(3) although it sits
    // third in the splitter.
    EXPECT_EQ(split->widget(2), pane(3)->view());
}

TEST_F(SplitContainer, SplitDownInsideASideBySideSplitMakesANewLevel)
{
    controller->split(pane(0), true);
    controller->split(pane(1), false);
    settle();
    auto* outer = qobject_cast<PaneSplitView*>(root());
    ASSERT_NE(outer, nullptr);
    auto* inner = qobject_cast<PaneSplitView*>(outer->widget(1));
    ASSERT_NE(inner, nullptr);
    EXPECT_FALSE(inner->isVertical());
    EXPECT_EQ(inner->widget(0), pane(1)->view());
    EXPECT_EQ(inner->widget(1), pane(2)->view());
    EXPECT_TRUE(pane(2)->tabs().isEmpty()); // split of a pane without tabs
    EXPECT_EQ(controller->focusedPane(), pane(2));
}

TEST_F(SplitContainer, CollapsingOneOfTwoPanesPromotesTheOtherToTheRootAndGivesItFocus)
{
    controller->split(pane(0), true);
    // Kept as a pointer because indexes can shift when a pane is collapsed.
    PaneViewController* first = pane(0);
    controller->collapse(pane(1));
    settle();
    ASSERT_EQ(controller->panes().size(), 1);
    EXPECT_EQ(root(), first->view());
    EXPECT_EQ(controller->focusedPane(), first);
    // The promoted view has to fill the container, with no room left over for the removed pane or
    // the divider.
    EXPECT_EQ(first->view()->size(), controller->rootContainer()->size());

    controller->collapse(first); // the last pane stays
    EXPECT_EQ(controller->panes().size(), 1);
}

TEST_F(SplitContainer, CollapsingAPaneWhoseSiblingIsASplitPromotesThatSplitInPlace)
{
    controller->split(pane(0), true);  // A | B
    controller->split(pane(1), false); // A | (B / C)
    controller->split(pane(2), true);  // A | (B / (C | D))
    settle();
    PaneViewController* b = pane(1);
    PaneViewController* a = pane(0);
    // Splitting moved the focus to the newest pane. Focusing A first shows that collapsing an
    // unfocused pane does not move the focus.
    controller->focusPane(a);
    controller->collapse(b);
    settle();
    auto* outer = qobject_cast<PaneSplitView*>(root());
    ASSERT_NE(outer, nullptr);
    // B's splitter is left with one child, so C | D takes its slot in the outer splitter. It is
    // not merged into the outer one, although both run the same way.
    auto* promoted = qobject_cast<PaneSplitView*>(outer->widget(1));
    ASSERT_NE(promoted, nullptr);
    EXPECT_TRUE(promoted->isVertical()); // nested in a split of the same orientation
    EXPECT_EQ(promoted->count(), 2);
    EXPECT_EQ(controller->focusedPane(), a); // focus stays where it was
}

TEST_F(SplitContainer, DirectionalFocusGoesToTheNeighbourAndNowhereWhenThereIsNone)
{
    controller->split(pane(0), true);  // A | B
    controller->split(pane(1), false); // A | (B / C)
    settle();
    controller->focusPane(pane(0));
    // Nothing lies to the left of A, so the focus stays and does not wrap around.
    controller->focusEditorPane(MorwickWindowController::FocusDirection::left);
    EXPECT_EQ(controller->focusedPane(), pane(0));
    controller->focusEditorPane(MorwickWindowController::FocusDirection::right);
    // B and C both border A on the right, so either is a valid neighbour. The test then focuses B
    // itself to have a fixed start for the vertical moves.
    EXPECT_TRUE(controller->focusedPane() == pane(1) || controller->focusedPane() == pane(2));
    controller->focusPane(pane(1));
    controller->focusEditorPane(MorwickWindowController::FocusDirection::up);
    EXPECT_EQ(controller->focusedPane(), pane(1));
    controller->focusEditorPane(MorwickWindowController::FocusDirection::down);
    EXPECT_EQ(controller->focusedPane(), pane(2));
    controller->focusEditorPane(MorwickWindowController::FocusDirection::up);
    EXPECT_EQ(controller->focusedPane(), pane(1));
    controller->focusEditorPane(MorwickWindowController::FocusDirection::left);
    EXPECT_EQ(controller->focusedPane(), pane(0));
}

TEST_F(SplitContainer, ADraggedDividerLeavesBothPanesAtLeast120Points)
{
    controller->split(pane(0), true);
    settle();
    auto* split = qobject_cast<PaneSplitView*>(root());
    ASSERT_NE(split, nullptr);
    const int width = split->width();
    // Proposed positions are clamped to 120 from either end: 10 becomes 120, width - 10 becomes
    // width - 120, and 300 already leaves enough room and passes unchanged.
    EXPECT_EQ(split->constrainMinCoordinate(10, 0), 120);
    EXPECT_EQ(split->constrainMaxCoordinate(width - 10, 0), width - 120);
    EXPECT_EQ(split->constrainMinCoordinate(300, 0), 300);

    // QSplitter keeps handle 0 hidden, so the divider between the first two children is handle 1.
    QSplitterHandle* handle = split->handle(1);
    const QPoint centre = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, centre);
    // The global position lies 5000 to the left, far past the window's edge, so only the clamp can
    // stop the divider. The left button must be given as held, because a QSplitterHandle ignores
    // moves without it.
    QMouseEvent move(QEvent::MouseMove, QPointF(centre), handle->mapToGlobal(QPointF(centre - QPoint(5000, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, centre);
    EXPECT_EQ(split->sizes().at(0), 120);
}

TEST_F(SplitContainer, NearestPaneIsTheOneWhoseCentreIsClosest)
{
    controller->split(pane(0), true);
    settle();
    // nearestPane() takes window coordinates, so the view's origin is mapped to the window rather
    // than read from its geometry, which is relative to its parent.
    const QRect second(pane(1)->view()->mapTo(controller->window(), QPoint(0, 0)), pane(1)->view()->size());
    // Moving the top left corner by 10 shifts the centre by only 5, so the second pane is still
    // the closest.
    EXPECT_EQ(controller->nearestPane(QRectF(second.adjusted(10, 10, 0, 0))), pane(1));
    EXPECT_EQ(controller->nearestPane(QRectF(0, 0, 1, 1)), pane(0));
}

// Renders a window split right, a file in both panes. With
// MORWICK_SPLIT_SCREENSHOT set to a path the picture is written there for a
// person to look at.
TEST_F(SplitContainer, PictureOfAWindowSplitRight)
{
    controller->documentOpener().openFolder(folder.path());
    controller->documentOpener().open(write(QStringLiteral("notes.md"), "# Notes\n\nSplit panes share one document.\n"),
                                      std::nullopt, true, OpenPolicy::insertAfterActive);
    controller->split(pane(), true);
    settle();
    auto* split = qobject_cast<PaneSplitView*>(root());
    ASSERT_NE(split, nullptr);
    // The caret readout appears some time after the file is opened. Waiting for it keeps the
    // picture from being taken too early.
    ASSERT_EVENTUALLY(controller->statusBar()->isCaretShown());
    const QImage picture = controller->window()->grab().toImage();
    // Widget positions are in logical pixels and the grabbed image in device pixels, so each point
    // is multiplied by the picture's device pixel ratio before its colour is read.
    const QPoint divider = split->handle(1)->mapTo(controller->window(), split->handle(1)->rect().center());
    const QColor drawn = picture.pixelColor(divider * picture.devicePixelRatio());
    const QColor left = picture.pixelColor((divider - QPoint(40, 0)) * picture.devicePixelRatio());
    EXPECT_NE(drawn, left); // the divider shows against the editor
    if (const QByteArray out = qgetenv("MORWICK_SPLIT_SCREENSHOT"); !out.isEmpty()) {
        EXPECT_TRUE(picture.save(QString::fromLocal8Bit(out)));
    }
}

} // namespace
} // namespace morwick
