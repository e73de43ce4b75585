/*
 * Paints a row of the overlay list from the OverlayRow its model hands out, and gives each row the
 * same fixed height. The style decides between two stacked lines and a title with a shortcut.
 * Primary and secondary text goes through paintLine, which has elided cut it to the width and move
 * the match ranges along, then lays out the result with semibold matches. Fonts and colours are
 * looked up on each paint; only the style and the row height are kept.
 */
#include "quickopen/OverlayRowDelegate.h"

#include "core/ChromeFont.h"
#include "core/Theme.h"
#include "quickopen/QuickOpenColors.h"
#include "quickopen/QuickOpenRowView.h"

#include <QFontMetricsF>
#include <QStyle>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace morwick {

OverlayRowDelegate::OverlayRowDelegate(Style style, int rowHeight, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_style(style)
    , m_rowHeight(rowHeight)
{
}

// OverlayListPanel sets uniform item sizes and makes the list visible rows times this same height,
// so a height that varied by row would break both.
QSize OverlayRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(option.rect.width(), m_rowHeight);
}

OverlayRowDelegate::Shown OverlayRowDelegate::elided(const QString& text, const QList<Range>& matches,
                                                     const QFont& font, double width, Qt::TextElideMode mode)
{
    const QFontMetricsF metrics(font);
    const QString shown = metrics.elidedText(text, mode, width);
    if (shown == text)
        return {text, matches};
    const qsizetype mark = shown.indexOf(QChar(0x2026));
    // With no mark there is no head or tail to map the ranges onto, so the text is drawn without
    // matches.
    if (mark < 0)
        return {shown, {}};
    // The kept head is `mark` units of the text; a kept tail (middle cut) is
    // the text's last units.
    const int head = int(mark);
    const int tail = int(shown.size() - mark - 1);
    const int tailStart = int(text.size()) - tail;
    QList<Range> kept;
    // Cutting "abcdefghij" to "abc…hij" gives head 3, tail 3 and tailStart 7, so a match at 8
    // moves to 8 - 7 + 3 + 1 = 5. A match that touches the removed part is dropped whole.
    for (const Range& r : matches) {
        if (r.end() <= head)
            kept.append(r);
        else if (tail > 0 && r.loc >= tailStart)
            kept.append(Range(r.loc - tailStart + head + 1, r.len));
    }
    return {shown, kept};
}

void OverlayRowDelegate::paintLine(QPainter& painter, const QPointF& topLeft, double width, const QString& text,
                                   const QList<Range>& matches, const QFont& font, const QColor& color,
                                   const QColor& matchColor, Qt::TextElideMode mode) const
{
    QFont matchFont = font;
    matchFont.setWeight(QFont::DemiBold);
    // Measured in the semibold face, so the cut text never runs past the
    // edge however many characters are bold.
    const Shown shown = elided(text, matches, matches.isEmpty() ? font : matchFont, width, mode);
    QTextLayout layout(shown.text, font);
    QList<QTextLayout::FormatRange> formats;
    QTextLayout::FormatRange all;
    all.start = 0;
    all.length = int(shown.text.size());
    all.format.setForeground(color);
    // The base colour covers the whole text and goes in first, so the match formats appended later
    // win where they overlap it.
    formats.append(all);
    for (const Range& r : shown.matches) {
        if (r.loc < 0 || r.end() > shown.text.size())
            continue;
        QTextLayout::FormatRange match;
        match.start = r.loc;
        match.length = r.len;
        match.format.setForeground(matchColor);
        match.format.setFontWeight(QFont::DemiBold);
        formats.append(match);
    }
    layout.setFormats(formats);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // The text is already cut to fit and only one line is created. The spare width keeps a small
    // measuring difference from wrapping the last word out of sight.
    if (line.isValid())
        line.setLineWidth(width + 1000);
    layout.endLayout();
    layout.draw(&painter, topLeft);
}

void OverlayRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = dynamic_cast<const OverlayListModel*>(index.model());
    if (!model)
        return;
    const OverlayRow row = model->row(index.row());
    const QRectF rect = option.rect;
    // The view uses one painter for many rows, so the font and pen set here must not leak into the
    // next.
    painter->save();
    QuickOpenRowView::drawSelection(*painter, rect, option.state.testFlag(QStyle::State_Selected));
    const QColor name = QuickOpenColors::name().current();
    const QColor nameMatch = QuickOpenColors::nameMatch().current();
    const QColor path = QuickOpenColors::path().current();
    const QColor pathMatch = QuickOpenColors::pathMatch().current();
    const double inner = rect.width() - 24;
    if (m_style == Style::twoLines) {
        const QFont primary = ChromeFont::system(15);
        const QFont secondary = ChromeFont::system(13);
        const QFontMetricsF primaryMetrics(primary);
        const QPointF origin(rect.left() + 12, rect.top() + 4);
        // A message takes the secondary colour and leaves the second line empty.
        if (row.isMessage) {
            paintLine(*painter, origin, inner, row.primary, {}, primary, path, path, Qt::ElideRight);
        } else {
            paintLine(*painter, origin, inner, row.primary, row.primaryMatches, primary, name, nameMatch,
                      Qt::ElideRight);
            paintLine(*painter, QPointF(origin.x(), origin.y() + primaryMetrics.height() + 1), inner, row.secondary,
                      row.secondaryMatches, secondary, path, pathMatch, Qt::ElideMiddle);
        }
    } else {
        const QFont title = ChromeFont::system(14);
        const QFont shortcut = ChromeFont::system(12, QFont::Medium);
        const QFontMetricsF shortcutMetrics(shortcut);
        const double shortcutWidth = row.trailing.isEmpty() ? 0 : shortcutMetrics.horizontalAdvance(row.trailing);
        if (shortcutWidth > 0) {
            painter->setFont(shortcut);
            painter->setPen(Theme::systemTertiaryLabel().current());
            painter->drawText(QRectF(rect.right() - 12 - shortcutWidth, rect.top(), shortcutWidth, rect.height()),
                              Qt::AlignRight | Qt::AlignVCenter, row.trailing);
        }
        // In a row 300 wide with a shortcut of 40, the title gets 276 - 52 = 224; a very narrow
        // row gives zero, not a negative width.
        const double titleWidth = std::max(0.0, inner - (shortcutWidth > 0 ? shortcutWidth + 12 : 0));
        const double titleTop = rect.top() + (rect.height() - QFontMetricsF(title).height()) / 2;
        paintLine(*painter, QPointF(rect.left() + 12, titleTop), titleWidth, row.primary, row.primaryMatches, title,
                  row.isMessage ? path : name, row.isMessage ? path : nameMatch, Qt::ElideRight);
    }
    painter->restore();
}

} // namespace morwick
