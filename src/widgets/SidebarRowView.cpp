/*
 * Replaces the style's row highlight with a rounded fill. prepareList hides the highlight once for
 * a list; drawBackground then paints from the flags its caller passes, and isKeyboardFocused can
 * supply the focus flag.
 */
#include "widgets/SidebarRowView.h"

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
    // The application has a single focus widget, so focus in another window leaves this list
    // unfocused.
    if (!focus || focus->window() != window)
        return false;
    return focus == &list || list.isAncestorOf(focus);
}

void SidebarRowView::prepareList(QAbstractItemView& list)
{
    list.setFrameShape(QFrame::NoFrame);
    list.setSelectionMode(QAbstractItemView::SingleSelection);
    list.setSelectionBehavior(QAbstractItemView::SelectRows);
    list.setAttribute(Qt::WA_MacShowFocusRect, false);
    list.viewport()->setAutoFillBackground(false);
    list.setAutoFillBackground(false);
    QPalette colors = list.palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colors.setColor(group, QPalette::Highlight, Qt::transparent);
        // Selected text keeps the plain text colour, since the style's highlighted colour is meant
        // for a highlight that is now transparent.
        colors.setColor(group, QPalette::HighlightedText, colors.color(group, QPalette::Text));
    }
    list.setPalette(colors);
}

QRectF SidebarRowView::fillRect(const QRectF& row)
{
    return row.adjusted(Chrome::pad(5), 1, -Chrome::pad(5), -1);
}

void SidebarRowView::drawBackground(QPainter& painter, const QRectF& row, bool isSelected, bool isListFocused, bool isActiveItem)
{
    const bool focusedSelection = isSelected && isListFocused;
    // An active row is filled with or without focus, and a row that is both active and selected is
    // still filled once, so a translucent colour would not double up.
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
