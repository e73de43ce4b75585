/*
 * Shares the length left beside the handle between two panes.
 */
#include "terminal/TerminalSplitView.h"

namespace morwick {

TerminalSplitView::TerminalSplitView(bool vertical, QWidget* parent)
    : PaneSplitView(vertical, minimumPaneLength, parent)
{
}

void TerminalSplitView::placeDividerAtHalf()
{
    if (count() != 2)
        return;
    const int length = isVertical() ? width() : height();
    if (length <= 1)
        return;
    // The second pane takes the odd pixel: 102 less a handle of 1 gives 50 and 51.
    const int half = (length - handleWidth()) / 2;
    setSizes({half, length - handleWidth() - half});
}

} // namespace morwick
