/*
 * Gives a zero-width splitter divider a wider grip and turns mouse events on it into divider moves
 * and callbacks. The splitter creates the handles, each handle widens itself whenever it is
 * placed, and a drag goes back through the splitter's moveDivider(). The callbacks are optional
 * and run synchronously inside the mouse handlers.
 */
#include "sidebar/SidebarSplitView.h"

#include <QMouseEvent>
#include <QSplitterHandle>

namespace morwick {

// The divider's grip: transparent, raised over the panes on either side of
// the gap, and moving the divider itself so that a press anywhere in it
// does not make the divider jump.
class SidebarSplitHandle final : public QSplitterHandle {
public:
    SidebarSplitHandle(Qt::Orientation orientation, SidebarSplitView* split)
        : QSplitterHandle(orientation, split)
        , m_split(split)
    {
        setCursor(orientation == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override { }

    // The splitter places the handle on the gap at its own (zero) width;
    // widen it around that line and keep it above the panes.
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        widen();
    }
    void moveEvent(QMoveEvent* event) override
    {
        QWidget::moveEvent(event);
        widen();
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        m_dragging = true;
        // The grip starts gripPad before the divider, so this is the signed distance from divider
        // to pointer. With the divider at 200 the grip starts at 196; a press at 6 inside it gives
        // 2, and moving the pointer to 252 puts the divider at 250.
        m_grabOffset = along(event->position().toPoint()) - SidebarSplitView::gripPad;
        if (m_split->onDividerDragBegan)
            m_split->onDividerDragBegan();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_dragging)
            return;
        // Measured in the splitter, which stays still, because the handle itself moves during the
        // drag.
        const QPoint inSplit = m_split->mapFromGlobal(event->globalPosition().toPoint());
        m_split->moveDivider(along(inSplit) - m_grabOffset, m_split->indexOf(this));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        // Qt sends a double click as press, release, double click, release. The flag makes that
        // last release end here without a drag-end callback.
        if (m_swallowRelease) {
            m_swallowRelease = false;
            return;
        }
        if (!m_dragging)
            return;
        m_dragging = false;
        if (m_split->onDividerDragEnded)
            m_split->onDividerDragEnded();
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        m_swallowRelease = true;
        if (m_split->onDividerDoubleClick)
            m_split->onDividerDoubleClick();
    }

private:
    int along(const QPoint& point) const { return orientation() == Qt::Horizontal ? point.x() : point.y(); }

    void widen()
    {
        const int pad = SidebarSplitView::gripPad;
        const QRect now = geometry();
        const QRect wanted = orientation() == Qt::Horizontal
            ? QRect(now.left() + now.width() / 2 - pad, now.top(), 2 * pad, now.height())
            : QRect(now.left(), now.top() + now.height() / 2 - pad, now.width(), 2 * pad);
        // setGeometry() sends move and resize events that lead back here; the thickness check ends
        // that recursion. A handle placed at 200 with width 0 becomes 196 with width 8, and the
        // nested call finds nothing left to change.
        if ((orientation() == Qt::Horizontal ? now.width() : now.height()) != 2 * pad)
            setGeometry(wanted);
        raise();
    }

    SidebarSplitView* m_split;
    bool m_dragging = false;
    bool m_swallowRelease = false;
    int m_grabOffset = 0;
};

SidebarSplitView::SidebarSplitView(QWidget* parent)
    : QSplitter(Qt::Horizontal, parent)
{
    // With no handle width the panes touch, and the grip lies over them instead of taking room
    // from the layout.
    setHandleWidth(0);
    setChildrenCollapsible(false);
}

QRect SidebarSplitView::effectiveDividerRect(const QSplitter& split, int index, int pad)
{
    if (index < 0 || index + 1 >= split.count())
        return {};
    const QRect a = split.widget(index)->geometry();
    const QRect b = split.widget(index + 1)->geometry();
    if (split.orientation() == Qt::Horizontal) {
        // Left plus width is the first position past the pane, whereas QRect::right() is one less.
        // A pane at 0 of width 200 beside one at 200 gives 200, and a pad of 4 then covers 196 to
        // 203.
        const int middle = (a.left() + a.width() + b.left()) / 2;
        return QRect(middle - pad, 0, 2 * pad, split.height());
    }
    const int middle = (a.top() + a.height() + b.top()) / 2;
    return QRect(0, middle - pad, split.width(), 2 * pad);
}

QSplitterHandle* SidebarSplitView::createHandle()
{
    return new SidebarSplitHandle(orientation(), this);
}

} // namespace morwick
