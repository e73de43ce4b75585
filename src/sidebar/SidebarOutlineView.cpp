#include "sidebar/SidebarOutlineView.h"

#include "sidebar/SidebarRowView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace morwick {

SidebarOutlineView::SidebarOutlineView(QWidget* parent)
    : QTreeView(parent)
{
    setHeaderHidden(true);
    setUniformRowHeights(true);
    SidebarRowView::prepareList(*this);
    // Focus moving elsewhere in the window (the editor) changes how rows
    // draw; the view's own focus events do not see focus moving from the
    // tree into a cell's field and back.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if ((old && (old == this || isAncestorOf(old))) || (now && (now == this || isAncestorOf(now))))
            viewport()->update();
    });
}

void SidebarOutlineView::setActiveItem(const QModelIndex& index)
{
    if (m_activeItem == index)
        return;
    m_activeItem = index;
    viewport()->update();
}

void SidebarOutlineView::mousePressEvent(QMouseEvent* event)
{
    m_eventModifiers = event->modifiers();
    QTreeView::mousePressEvent(event);
}

void SidebarOutlineView::mouseReleaseEvent(QMouseEvent* event)
{
    m_eventModifiers = event->modifiers();
    QTreeView::mouseReleaseEvent(event);
}

QItemSelectionModel::SelectionFlags SidebarOutlineView::selectionCommand(const QModelIndex& index,
                                                                          const QEvent* event) const
{
    if (event && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease
                  || event->type() == QEvent::MouseMove)) {
        if (!index.isValid())
            return QItemSelectionModel::NoUpdate;
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    }
    return QTreeView::selectionCommand(index, event);
}

void SidebarOutlineView::keyPressEvent(QKeyEvent* event)
{
    m_eventModifiers = event->modifiers();
    std::function<void()>* callback = nullptr;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: callback = &onActivateRow; break;
    case Qt::Key_Right: callback = &onExpandRow; break;
    case Qt::Key_Left: callback = &onCollapseRow; break;
    default: QTreeView::keyPressEvent(event); return;
    }
    event->accept();
    if (*callback)
        (*callback)();
}

void SidebarOutlineView::focusInEvent(QFocusEvent* event)
{
    QTreeView::focusInEvent(event);
    viewport()->update();
}

void SidebarOutlineView::focusOutEvent(QFocusEvent* event)
{
    QTreeView::focusOutEvent(event);
    viewport()->update();
}

void SidebarOutlineView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = selectionModel() && selectionModel()->isSelected(index);
    const QRectF row(0, option.rect.top(), viewport()->width(), option.rect.height());
    SidebarRowView::drawBackground(*painter, row, selected, SidebarRowView::isKeyboardFocused(*this),
        m_activeItem.isValid() && m_activeItem == index);
    // The marks are drawn; the style draws neither selection nor focus.
    QStyleOptionViewItem plain = option;
    plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    QTreeView::drawRow(painter, plain, index);
}

} // namespace morwick
