#include "sidebar/SidebarSplitView.h"

#include "core/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSplitterHandle>

namespace morwick {

namespace {

// The divider: a one-pixel line in the pane-divider colour that reports
// its drags and double clicks to the split view.
class SidebarSplitHandle final : public QSplitterHandle {
public:
    SidebarSplitHandle(Qt::Orientation orientation, SidebarSplitView* split)
        : QSplitterHandle(orientation, split)
        , m_split(split)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::paneDividerPair().chosen(Theme::increasesContrast()).current());
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        QSplitterHandle::mousePressEvent(event);
        if (event->button() == Qt::LeftButton && m_split->onDividerDragBegan)
            m_split->onDividerDragBegan();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QSplitterHandle::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && m_split->onDividerDragEnded)
            m_split->onDividerDragEnded();
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && m_split->onDividerDoubleClick)
            m_split->onDividerDoubleClick();
    }

private:
    SidebarSplitView* m_split;
};

} // namespace

SidebarSplitView::SidebarSplitView(QWidget* parent)
    : QSplitter(Qt::Horizontal, parent)
{
    setHandleWidth(1);
    setChildrenCollapsible(true);
}

QSplitterHandle* SidebarSplitView::createHandle()
{
    return new SidebarSplitHandle(orientation(), this);
}

} // namespace morwick
