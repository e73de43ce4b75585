/*
 * Paints the outline's rows straight from the model's structs, without the base class's drawing. A
 * match row is a number column followed by the line in up to three pieces; a file row is an icon,
 * name, folder, count and unsaved mark. Both pass a running x through drawLabel, which draws a
 * text and returns where the next one starts. For a file row the tail is measured before the name
 * is drawn, since its width decides how much room the name and folder get.
 */
#include "search/SearchResultRowDelegate.h"

#include "core/AccentColor.h"
#include "core/ChromeFont.h"
#include "core/ChromeMetrics.h"
#include "core/Theme.h"
#include "search/SearchResultModel.h"
#include "widgets/FileIcon.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace morwick {

namespace {

// Gives the system's fixed-width font the size of the chrome font. A QFont holds its size in
// pixels or in points, and pixelSize() is -1 for a font set in points, so the unit in use is the
// one copied.
QFont monospaced(double size, QFont::Weight weight)
{
    const QFont chrome = ChromeFont::system(size, weight);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (chrome.pixelSize() > 0)
        font.setPixelSize(chrome.pixelSize());
    else
        font.setPointSizeF(chrome.pointSizeF());
    font.setWeight(weight);
    return font;
}

// Draws `text` from x on the row's centre line and returns the x after it;
// the text is cut with "…" at `limit`.
double drawLabel(QPainter* painter, const QRectF& row, double x, double limit, const QString& text,
                 const QFont& font, const QColor& color)
{
    // Returning x unchanged lets callers chain pieces without checking whether there is room left.
    if (text.isEmpty() || x >= limit)
        return x;
    const QFontMetricsF metrics(font);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, limit - x);
    painter->setFont(font);
    painter->setPen(color);
    const double width = metrics.horizontalAdvance(shown);
    // The box is one unit wider than the text so that rounding does not clip its last glyph; the
    // returned x leaves that unit out, so pieces join without a gap.
    painter->drawText(QRectF(x, row.top(), width + 1, row.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    return x + width;
}

} // namespace

QString SearchResultRowDelegate::folderLabel(const QString& displayPath)
{
    const qsizetype slash = displayPath.lastIndexOf(u'/');
    // Covers both a path without a slash (-1) and one whose only slash comes first (0).
    if (slash <= 0)
        return QString();
    const QString parent = displayPath.left(slash);
    // "src/search/a.cpp" gives "search". For "src/a.cpp" the parent has no slash, so -1 + 1 takes
    // "src" whole.
    return parent.mid(parent.lastIndexOf(u'/') + 1);
}

QSize SearchResultRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(option.rect.width(), m_rowHeight);
}

void SearchResultRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    // Rows are read through file() and match(), not through roles, so an index of another model, a
    // proxy included, draws nothing. This return comes before save() to keep save and restore
    // paired.
    const auto* model = qobject_cast<const SearchResultModel*>(index.model());
    if (!model)
        return;
    painter->save();
    painter->setRenderHint(QPainter::TextAntialiasing);
    // The outline fills a selected row whole, its indentation included.
    const QRectF row = option.rect;
    const double trailing = row.right() - Chrome::pad(10);
    if (const SearchMatch* match = model->match(index)) {
        const QFont numberFont = ChromeFont::monospacedDigits(Chrome::size(10.5, 9));
        const double numberWidth = Chrome::pad(30);
        painter->setFont(numberFont);
        painter->setPen(Theme::secondaryLabel().current());
        painter->drawText(QRectF(row.left(), row.top(), numberWidth, row.height()), Qt::AlignRight | Qt::AlignVCenter,
                          QString::number(match->lineNumber));
        // The snippet: the line, its match in semibold accent colour. A range
        // outside the line highlights nothing.
        const QString& line = match->lineText;
        // Clipping keeps the three cuts below inside the line: with 10 characters, a range at 8 of
        // length 5 becomes 8 of length 2.
        const Range inLine = match->rangeInLine.intersection(Range(0, int(line.size())));
        const QFont regular = monospaced(Chrome::size(11.5, 9), QFont::Normal);
        const QFont semibold = monospaced(Chrome::size(11.5, 9), QFont::DemiBold);
        const QColor text = Theme::labelColor().current();
        double x = row.left() + numberWidth + Chrome::pad(6);
        if (inLine.isEmpty()) {
            drawLabel(painter, row, x, trailing, line, regular, text);
        } else {
            // The text before the match, the match and the rest are drawn in turn, each starting
            // at the x the last one returned. Once x reaches the trailing edge, the remaining
            // pieces are skipped.
            x = drawLabel(painter, row, x, trailing, line.left(inLine.loc), regular, text);
            x = drawLabel(painter, row, x, trailing, line.mid(inLine.loc, inLine.len), semibold, AccentColor::control());
            drawLabel(painter, row, x, trailing, line.mid(inLine.end()), regular, text);
        }
    } else if (const SearchFileResult* file = model->file(index)) {
        const QString name = file->displayPath.mid(file->displayPath.lastIndexOf(u'/') + 1);
        const QFont countFont = ChromeFont::monospacedDigits(Chrome::size(10.5, 9));
        const QFont smallFont = ChromeFont::system(Chrome::size(10, 9));
        const QFont unsavedFont = ChromeFont::system(Chrome::size(10, 9), QFont::Medium);
        const QString count = QString::number(file->matches.size());
        const QString unsaved = file->hasUnsavedChanges ? QStringLiteral("unsaved") : QString();
        // The count and "unsaved" are never cut: the name and then the
        // folder give way first.
        double tail = QFontMetricsF(countFont).horizontalAdvance(count);
        if (!unsaved.isEmpty())
            tail += Chrome::pad(8) + QFontMetricsF(unsavedFont).horizontalAdvance(unsaved);
        // With trailing at 290 and a tail of 60, the labels end at 230. In a row narrower than its
        // tail the result stays at the left edge, and the name, which starts after the icon, finds
        // no room and is skipped.
        const double labelsEnd = std::max(row.left(), trailing - tail);
        const double iconSide = Chrome::pad(14);
        const QRectF iconBox(row.left(), row.center().y() - iconSide / 2, iconSide, iconSide);
        FileIcon::draw(*painter, iconBox, FileIcon::style(file->displayPath), 11);
        double x = drawLabel(painter, row, iconBox.right() + Chrome::pad(6), labelsEnd - Chrome::pad(8), name,
                             ChromeFont::system(Chrome::size(11.5, 9), QFont::Medium), Theme::labelColor().current());
        const QString folder = folderLabel(file->displayPath);
        if (!folder.isEmpty())
            x = drawLabel(painter, row, x + Chrome::pad(6), labelsEnd - Chrome::pad(8), folder, smallFont,
                          Theme::secondaryLabel().current());
        // The count follows the labels directly and is not aligned to the right. When the name has
        // used up the room, the folder is skipped but its gap still moves x, so the tail may pass
        // trailing; the limit here is therefore the row's own right edge.
        x = drawLabel(painter, row, x + Chrome::pad(8), row.right(), count, countFont, Theme::tertiaryLabel().current());
        if (!unsaved.isEmpty())
            drawLabel(painter, row, x + Chrome::pad(8), row.right(), unsaved, unsavedFont,
                      Theme::tertiaryLabel().current());
    }
    painter->restore();
}

} // namespace morwick
