/*
 * Draws a tree whose selected rows have one unbroken fill and hands Return, Enter and Escape to
 * callbacks. The palette's own highlight is made transparent in the constructor so that the fill
 * from drawRow() shows through.
 */
#include "search/ProjectSearchOutlineView.h"

#include "core/Theme.h"

#include <QKeyEvent>
#include <QPainter>

namespace morwick {

ProjectSearchOutlineView::ProjectSearchOutlineView(QWidget* parent)
    : QTreeView(parent)
{
    // The style would fill the indentation of a selected row in its own
    // accent colour: the row's fill is drawn here instead, in one piece.
    QPalette colors = palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colors.setColor(group, QPalette::Highlight, Qt::transparent);
        colors.setColor(group, QPalette::HighlightedText, colors.color(group, QPalette::Text));
    }
    setPalette(colors);
}

void ProjectSearchOutlineView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
    // Filled before the base class draws, so that the contents land on top, and from x 0 to cover
    // the indentation.
    if (selectionModel() && selectionModel()->isSelected(index))
        painter->fillRect(QRect(0, option.rect.top(), viewport()->width(), option.rect.height()),
                          Theme::selectionFill().current());
    QTreeView::drawRow(painter, option, index);
}

void ProjectSearchOutlineView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (onActivateRow) {
            // Runs from a copy, which stays alive if the callback reassigns onActivateRow.
            const auto activate = onActivateRow;
            activate();
        }
        // Taken even without a callback, so QTreeView never sees it.
        return;
    case Qt::Key_Escape:
        if (onCancel) {
            const auto cancel = onCancel;
            cancel();
        }
        return;
    default:
        QTreeView::keyPressEvent(event);
    }
}

} // namespace morwick
