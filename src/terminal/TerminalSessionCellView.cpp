/*
 * Places and draws one row: layout() puts the icon at the left edge and the shortcut at the right,
 * and gives the title the room between them. paint() and shownTitle() both go through layout() and
 * labelFont(), so the text reported for a row is the text drawn in it. The object holds just the
 * two strings from configure(); sizes, fonts and colours are asked for again on each call, so
 * there is no cached geometry to reset when they change.
 */
#include "terminal/TerminalSessionCellView.h"

#include "core/ChromeFont.h"
#include "core/ChromeMetrics.h"
#include "core/SystemSymbols.h"
#include "core/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace morwick {

void TerminalSessionCellView::configure(const QString& title, const std::optional<QString>& shortcut)
{
    m_title = title;
    // A missing shortcut is stored as an empty string, which showsShortcut() reads as hidden; an
    // empty one passed in is hidden too.
    m_shortcut = shortcut.value_or(QString());
}

QFont TerminalSessionCellView::labelFont()
{
    return ChromeFont::system(Chrome::size(13, 9));
}

QFont TerminalSessionCellView::shortcutFont()
{
    return ChromeFont::system(Chrome::size(11, 9));
}

TerminalSessionCellView::Layout TerminalSessionCellView::layout(const QRectF& bounds) const
{
    Layout parts;
    const double midY = bounds.center().y();
    const double iconSide = Chrome::pad(16);
    parts.icon = QRectF(bounds.left() + Chrome::pad(2), midY - iconSide / 2, iconSide, iconSide);

    // The shortcut keeps its whole width; the title takes what is left.
    const double shortcutRight = bounds.right() - Chrome::pad(8);
    // Without a shortcut the width is 0, and the title then runs on to shortcutRight.
    const double shortcutWidth = showsShortcut() ? QFontMetricsF(shortcutFont()).horizontalAdvance(m_shortcut) + 1 : 0;
    const double shortcutHeight = QFontMetricsF(shortcutFont()).height();
    parts.shortcutLabel = QRectF(shortcutRight - shortcutWidth, midY - shortcutHeight / 2, shortcutWidth, shortcutHeight);

    const double labelLeft = parts.icon.right() + Chrome::pad(7);
    const double labelRight = showsShortcut() ? parts.shortcutLabel.left() - Chrome::pad(6) : shortcutRight;
    const double labelHeight = QFontMetricsF(labelFont()).height() + 4;
    // In a very narrow row labelRight can fall left of labelLeft; the width is then held at 0
    // instead of going negative, and the title is elided to that.
    parts.label = QRectF(labelLeft, midY - labelHeight / 2, std::max(0.0, labelRight - labelLeft), labelHeight);
    return parts;
}

QString TerminalSessionCellView::shownTitle(const QRectF& bounds) const
{
    return QFontMetricsF(labelFont()).elidedText(m_title, Qt::ElideRight, layout(bounds).label.width());
}

void TerminalSessionCellView::paint(QPainter& painter, const QRectF& bounds) const
{
    const Layout parts = layout(bounds);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = Chrome::size(12, 9);
    const QRectF symbolBox(parts.icon.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    SystemSymbols::draw(painter, QStringLiteral("terminal"), symbolBox, Theme::secondaryLabel().current(), 1.25);

    painter.setFont(labelFont());
    painter.setPen(Theme::labelColor().current());
    painter.drawText(parts.label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownTitle(bounds));
    if (showsShortcut()) {
        painter.setFont(shortcutFont());
        painter.setPen(Theme::tertiaryLabel().current());
        painter.drawText(parts.shortcutLabel, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, m_shortcut);
    }
    painter.restore();
}

} // namespace morwick
