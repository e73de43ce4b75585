/*
 * Tests whether a list holds the keyboard focus and draws the rounded highlight of a row. Both
 * work from their arguments alone, so the caller passes the focus state into the drawing.
 */
#include "sidebar/SidebarRowView.h"

#include "core/ChromeMetrics.h"
#include "core/Theme.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace morwick {

bool SidebarRowView::isKeyboardFocused(const QAbstractItemView& list)
{
    const QWidget* window = list.window();
    if (!window || !list.isVisible())
        return false;
    const QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != window)
        return false;
    // A focused child of the list, such as an inline editor, counts as focus in the list.
    return focus == &list || list.isAncestorOf(focus);
}

QRectF SidebarRowView::fillRect(const QRectF& row)
{
    return row.adjusted(Chrome::pad(5), 1, -Chrome::pad(5), -1);
}

void SidebarRowView::drawBackground(QPainter& painter, const QRectF& row, bool isSelected, bool isListFocused, bool isActiveItem)
{
    // A selected row in an unfocused list stays bare unless it is the active item; a row that is
    // both is filled once.
    const bool focusedSelection = isSelected && isListFocused;
    if (!focusedSelection && !isActiveItem)
        return;
    const double radius = Chrome::pad(6);
    QPainterPath path;
    path.addRoundedRect(fillRect(row), radius, radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(path, Theme::selectionFill().current());
    painter.restore();
}

} // namespace morwick
