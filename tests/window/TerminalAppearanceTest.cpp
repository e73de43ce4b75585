/*
 * Changes terminal settings and drags or slides the window's layout, then checks three things
 * against each other: the view's grid of columns and rows, the size its pseudo-terminal holds, and
 * the session's count of size changes. The tests read these before the change and again after it,
 * so a count that grows by exactly one shows that the shell was told once. While a chrome slide
 * runs, the view is frozen: its frame may move, but its grid and the pseudo-terminal stay. The end
 * of the last slide thaws it and fits the grid to the frame.
 */
#include "DrawerWindowFixture.h"

#include "core/AppSettings.h"
#include "core/ChromeMetrics.h"
#include "core/Theme.h"
#include "sidebar/SidebarSplitView.h"
#include "terminal/TerminalTabStripView.h"
#include "window/SidebarPresenter.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPalette>

namespace morwick {
namespace {

using test::DrawerWindowFixture;

// Adds a helper for the tests that need one shown terminal and one hidden one.
class TerminalAppearance : public DrawerWindowFixture {
protected:
    // A second tab, shown, beside the first, which is then not shown.
    std::shared_ptr<TerminalSession> openSecondTab()
    {
        drawer()->addSession();
        // Index 1 is the new tab only because one tab exists before the call.
        std::shared_ptr<TerminalSession> second = shell(1);
        // ASSERT macros leave their function with a plain return, which a function that returns a
        // value can't contain. The lambda returns void and so can hold one. A failure leaves just
        // the lambda, and the session is still returned.
        [&] { ASSERT_NO_FATAL_FAILURE(waitUntilSettled(second)); }();
        return second;
    }
};

TEST_F(TerminalAppearance, TheTerminalFontSizeReachesEveryTerminalAndRefitsTheShownOne)
{
    const std::shared_ptr<TerminalSession> hiddenTab = shell(0);
    const std::shared_ptr<TerminalSession> shown = openSecondTab();
    ASSERT_TRUE(shown);
    MorwickTerminalView* view = shown->terminalView();
    // Grids are kept as a QSize with columns as the width and rows as the height, the same order
    // that ptySize is compared in.
    const QSize gridBefore(view->columns(), view->rows());
    const QSizeF cellBefore = view->cellSize();
    const QColor background = view->colors().background;
    // Both counts are read after the second tab has settled, so the resizes from opening it aren't
    // taken for the font's.
    const int hiddenResizes = hiddenTab->sizeChangeCount();
    const int shownResizes = shown->sizeChangeCount();

    // No events are run between this call and the checks, so the new font must be in place when
    // the call returns.
    AppSettings::setTerminalFontSize(20);

    const QFont expected = AppSettings::font(AppSettings::FontCategory::code, 20);
    // This loop takes in the hidden tab too: its font changes at once, though its grid doesn't.
    for (const std::shared_ptr<TerminalSession>& session : drawer()->allSessions())
        EXPECT_EQ(session->terminalView()->terminalFont().pointSizeF(), expected.pointSizeF());
    EXPECT_GT(view->cellSize().width(), cellBefore.width());
    EXPECT_GT(view->cellSize().height(), cellBefore.height());
    // The frame keeps its size, so larger cells leave room for fewer columns and rows.
    EXPECT_LT(view->columns(), gridBefore.width());
    EXPECT_LT(view->rows(), gridBefore.height());
    EXPECT_TRUE(isSettled(*shown));
    EXPECT_EQ(ptySize(*shown), QSize(view->columns(), view->rows()));
    // Columns and rows both change, yet the shell must hear of them as one new size.
    EXPECT_EQ(shown->sizeChangeCount(), shownResizes + 1);
    // The colours stay; the tab that is not shown takes its size when shown.
    EXPECT_EQ(view->colors().background, background);
    EXPECT_EQ(hiddenTab->sizeChangeCount(), hiddenResizes);
}

TEST_F(TerminalAppearance, AnEditorStyleChangeReappliesTheTerminalFontAndColours)
{
    MorwickTerminalView* view = shell()->terminalView();
    const QFont font = view->terminalFont();
    const TerminalView::Colors colors = view->colors();
    // The view is given a wrong font and wrong colours on purpose. Without this the checks below
    // would pass even if the style change reapplied nothing.
    view->setTerminalFont(QFont(font.family(), 30));
    view->setColors({Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan}, {});

    AppSettings::setFontSize(17); // the editor's size, not the terminal's

    EXPECT_EQ(view->terminalFont().pointSizeF(), font.pointSizeF());
    EXPECT_EQ(view->colors().background, colors.background);
    EXPECT_EQ(view->colors().foreground, colors.foreground);
}

TEST_F(TerminalAppearance, TheInterfaceScaleMovesTheStripAndTheTerminalsInset)
{
    MorwickTerminalView* view = shell()->terminalView();
    // Checked before the scale changes, so that the same expression below is known to have held at
    // the old scale as well.
    ASSERT_EQ(view->pos(), QPoint(int(Chrome::pad(8)), int(Chrome::pad(4))));

    AppSettings::setInterfaceScale(1.5);

    EXPECT_EQ(drawer()->tabStrip()->height(), int(Chrome::pad(36)));
    EXPECT_EQ(view->pos(), QPoint(int(Chrome::pad(8)), int(Chrome::pad(4))));
    // The strip and the inset are checked at once, but the grid may settle later, so the
    // comparison with the pseudo-terminal waits for it.
    ASSERT_EVENTUALLY(isSettled(*shell()));
    EXPECT_EQ(ptySize(*shell()), QSize(view->columns(), view->rows()));
}

TEST_F(TerminalAppearance, ADarkAppearanceRepaintsEveryTerminalAlsoInTabsNotShown)
{
    openSecondTab();
    // The palette belongs to the whole application, so it is kept here and put back at the end for
    // the tests that follow.
    const QPalette light = QApplication::palette();
    // This constructor derives the other roles from the button colour, so the window role is then
    // set to the exact dark value.
    QPalette dark(QColor(30, 30, 32));
    dark.setColor(QPalette::Window, QColor(30, 30, 32));
    QApplication::setPalette(dark);
    const QColor darkSurface = Theme::editorSurface().resolved(ColorScheme::dark);
    // An expectation and not an assertion: if the repaint doesn't come, the test still goes on to
    // restore the palette.
    EXPECT_EVENTUALLY(shell(0)->terminalView()->colors().background == darkSurface
                      && shell(1)->terminalView()->colors().background == darkSurface);
    QApplication::setPalette(light);
    EXPECT_EVENTUALLY(shell(0)->terminalView()->colors().background
                      == Theme::editorSurface().resolved(ColorScheme::light));
}

// A drag of the sidebar's divider is a slide: the terminal follows the
// pointer with its frame, and its shell learns the new size once, at the
// release.
TEST_F(TerminalAppearance, ASidebarDividerDragResizesTheShellOnceAtTheRelease)
{
    // The divider can be dragged only with the sidebar shown. Showing it resizes the terminal, so
    // the values below are read after that has settled.
    controller->sidebarPresenter().setSidebarVisible(true, false);
    ASSERT_NO_FATAL_FAILURE(waitUntilSettled(shell()));
    MorwickTerminalView* view = shell()->terminalView();
    const QSize gridBefore(view->columns(), view->rows());
    const QSize ptyBefore = ptySize(*shell());
    const int resizes = shell()->sizeChangeCount();
    SidebarSplitView* split = controller->sidebarSplitView();
    // A splitter's handle 0 is always hidden; handle 1 lies between the first and the second
    // widget.
    QWidget* grip = split->handle(1);
    ASSERT_NE(grip, nullptr);

    QTest::mousePress(grip, Qt::LeftButton, {}, QPoint(1, 100));
    const int widthBefore = view->width();
    for (int step = 1; step <= 4; ++step) {
        // The steps are at x = 31, 61, 91 and 121 in the grip's own coordinates. The global
        // position is worked out anew each time, because the grip moves with the divider.
        const QPointF at(1 + 30 * step, 100);
        // The event carries the left button as held, which makes it a drag and not a hover.
        QMouseEvent move(QEvent::MouseMove, at, grip->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(grip, &move);
        drainEvents();
        EXPECT_TRUE(view->freezePTYSize);
        // Even with the events drained no refit is waiting, so a pause in the drag can't resize
        // the shell.
        EXPECT_FALSE(view->hasPendingSettle());
        EXPECT_EQ(shell()->sizeChangeCount(), resizes) << "step " << step;
        EXPECT_EQ(ptySize(*shell()), ptyBefore);
    }
    EXPECT_LT(view->width(), widthBefore - 60); // the frame followed
    // The frame is narrower by now, but the frozen view still has the grid it had before the
    // press.
    EXPECT_EQ(QSize(view->columns(), view->rows()), gridBefore);

    QTest::mouseRelease(grip, Qt::LeftButton, {}, QPoint(121, 100));
    // The slide must have ended and the grid been refitted within the release itself, as no events
    // are run before these checks.
    EXPECT_EQ(drawer()->chromeSlideDepth(), 0);
    EXPECT_TRUE(isSettled(*shell()));
    EXPECT_LT(view->columns(), gridBefore.width());
    EXPECT_EQ(shell()->sizeChangeCount(), resizes + 1);
    EXPECT_EQ(ptySize(*shell()), QSize(view->columns(), view->rows()));
}

// Slides that overlap keep the terminals as they are until the last ends.
TEST_F(TerminalAppearance, OverlappingSlidesSettleOnceAfterTheLast)
{
    const int resizes = shell()->sizeChangeCount();
    MorwickTerminalView* view = shell()->terminalView();
    const QSize gridBefore(view->columns(), view->rows());
    drawer()->beginChromeSlide();
    // The depth is now 2. The first end takes it to 1, which must not thaw anything, and the
    // second to 0, which does.
    drawer()->beginChromeSlide();
    column()->setTerminalHeight(column()->terminalHeight() + 120, false);
    drainEvents();
    drawer()->settlePresentationChange(); // a slide runs: nothing
    drawer()->endChromeSlide();
    drainEvents();
    EXPECT_EQ(drawer()->chromeSlideDepth(), 1);
    EXPECT_TRUE(view->freezePTYSize);
    EXPECT_EQ(QSize(view->columns(), view->rows()), gridBefore);
    EXPECT_EQ(shell()->sizeChangeCount(), resizes);

    drawer()->endChromeSlide();
    EXPECT_EQ(drawer()->chromeSlideDepth(), 0);
    EXPECT_TRUE(isSettled(*shell()));
    // The 120 added to the height during the slide shows in the rows only now.
    EXPECT_GT(view->rows(), gridBefore.height());
    EXPECT_EQ(shell()->sizeChangeCount(), resizes + 1);
    EXPECT_EQ(ptySize(*shell()), QSize(view->columns(), view->rows()));

    // An end without a beginning stays at 0 and settles all the same.
    view->freezePTYSize = true;
    drawer()->endChromeSlide();
    EXPECT_EQ(drawer()->chromeSlideDepth(), 0);
    EXPECT_FALSE(view->freezePTYSize);
}

// A pane too small for a terminal after a slide thaws but keeps its grid.
TEST_F(TerminalAppearance, APaneTooSmallAfterASlideKeepsItsGrid)
{
    MorwickTerminalView* view = shell()->terminalView();
    const QSize gridBefore(view->columns(), view->rows());
    drawer()->beginChromeSlide();
    // Changes the frame alone, in the middle of a slide, so that the end of the slide meets a pane
    // with no room for a usable grid.
    MorwickTerminalView::setFrameSizeOnly(view, QSizeF(30, 20));
    drawer()->endChromeSlide();
    // The thaw must happen even when the refit is skipped: a view left frozen would keep its shell
    // from learning later sizes.
    EXPECT_FALSE(view->freezePTYSize);
    EXPECT_EQ(QSize(view->columns(), view->rows()), gridBefore);
}

} // namespace
} // namespace morwick
