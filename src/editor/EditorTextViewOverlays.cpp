// What the editor view draws over its text: indent guides, whitespace markers
// inside selections and the badges after folded headers. Each pass looks only
// at the characters under the dirty rectangle.
#include "editor/EditorTextView.h"

#include "core/AppSettings.h"
#include "core/Document.h"
#include "core/LineIndex.h"
#include "core/Theme.h"
#include "editor/Folding.h"
#include "editor/IndentGuides.h"
#include "editor/TextLines.h"
#include "editor/WhitespaceMarkers.h"
#include "textview/LayoutManager.h"
#include "textmodel/TextStorage.h"
#include "base/LineTerminator.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace morwick {

namespace {

// The index of the first fold whose location is at least `location`.
qsizetype firstFoldFrom(const QList<Range>& folds, int location)
{
    // Needs the folds in ascending order. With folds at 5, 20 and 40, location 20 gives 1 and 21
    // gives 2; past the last fold the result is the list's size, so loops starting there do
    // nothing.
    const auto it = std::lower_bound(folds.begin(), folds.end(), location,
                                     [](Range fold, int at) { return fold.loc < at; });
    return it - folds.begin();
}

// Fold i starts strictly inside an earlier fold: its header is hidden.
// Locations are unique and ascending, so the running end ceiling of the
// folds before it says so.
bool isNested(qsizetype i, const QList<Range>& folds, const QList<int>& ceilings)
{
    // For folds 10 to 40 and 20 to 25 the ceiling before the second is 40, beyond 20, so it is
    // nested. A fold that starts exactly where an earlier one ends is not.
    return i > 0 && i - 1 < ceilings.size() && ceilings[i - 1] > folds[i].loc;
}

} // namespace

// ---- Indent guides

QList<QRectF> EditorTextView::indentGuideRects(const QRectF& rect)
{
    // Walks the lines under the rectangle and returns strips one unit wide in view coordinates.
    // Files that have no path or are not code get none.
    QList<QRectF> guides;
    Document* doc = document();
    if (!doc || !doc->filePath() || AppSettings::category(doc->filePath()) != AppSettings::FontCategory::code)
        return guides;
    LayoutManager* layout = layoutManager();
    const QString& text = string();
    if (!layout || text.isEmpty())
        return guides;
    const QPointF origin = textContainerOrigin();
    // The layout works in text container coordinates, so the origin is taken off here and added
    // back to each box below.
    const Range characters = layout->characterRange(rect.translated(-origin));
    if (characters.len <= 0)
        return guides;
    const qreal space = QFontMetricsF(viewFont()).horizontalAdvance(QLatin1Char(' '));
    if (space <= 0)
        return guides;
    const qreal x0 = origin.x() + layout->lineFragmentPadding();
    const int tabs = tabWidth();
    const int length = int(text.size());

    // The first character under the rectangle may lie in the middle of a line, on a wrapped row
    // for instance, while indentation has to be read from the line's start.
    int start = TextLines::lineAt(*textStorage(), characters.loc).start;
    while (start < characters.end()) {
        const TextLines::Span line = TextLines::lineAt(*textStorage(), start);
        if (isHiddenCharacter(start)) {
            // Every line that starts inside the fold is hidden: go on after
            // the line that holds the fold's end.
            const qsizetype k = firstFoldFrom(m_foldedRanges, start + 1);
            // The first k folds start at or before this line, and the ceiling is the furthest end
            // among them, nested ones included. A fold from 10 to 500 is thus passed in one step
            // instead of line by line. Without a usable ceiling only this line is skipped.
            const int ceiling = k > 0 && k - 1 < m_foldEndCeilings.size() ? m_foldEndCeilings[k - 1] : line.end;
            const int next = TextLines::lineAt(*textStorage(), std::max(ceiling, start)).end;
            // At the end of the text the next position may not advance, and the loop would then
            // never finish.
            if (next <= start)
                break;
            start = next;
            continue;
        }
        if (start > 0 && isHiddenCharacter(start - 1)) {
            // The line continues the row of a folded header, whose guides
            // are already drawn.
            if (line.end <= start)
                break;
            start = line.end;
            continue;
        }
        // A blank line takes its width from the lines around it, so guides run on through gaps in
        // a block. The search for such lines is limited.
        const int width = IndentGuides::isBlankLine(start, text)
            ? IndentGuides::surroundingIndentWidth(start, text, tabs, IndentGuides::neighbourLimit)
            : Folding::indentationWidth(start, text, tabs);
        const QList<int> columns = IndentGuides::columns(width, tabs);
        if (!columns.isEmpty()) {
            // The box spans all rows of a wrapped line. An empty line has no contents to measure,
            // so its line break stands in and gives the box its height; at the very end of the
            // text the range stays empty.
            Range glyphs = Range::fromBounds(start, line.contentsEnd);
            if (glyphs.len == 0)
                glyphs = Range(start, start < length ? 1 : 0);
            const QRectF box = layout->boundingRect(glyphs);
            // Column 4 with spaces of 7.8 and x0 at 5 lies at 36.2 and is drawn at 36, so the thin
            // strip keeps to whole units.
            for (int c : columns)
                guides.append(QRectF(std::round(c * space + x0), box.top() + origin.y(), 1, box.height()));
        }
        if (line.end <= start)
            break;
        start = line.end;
    }
    return guides;
}

QRectF EditorTextView::editRepaintRect(const TextChange& change, const QRectF& rows)
{
    // Text typed or removed after the first visible character of a line
    // leaves its indentation, and so every guide and fold mark, as it was.
    m_lastEditKeptIndentation = false;
    const QString& text = string();
    for (const TextChange::Piece& piece : change.pieces) {
        // Pieces are read by their new positions, so the text must already contain the edit.
        const int start = TextLines::lineAt(*textStorage(), piece.newLoc).start;
        int first = start;
        // Stops at the first visible character or at the edit itself. In a line starting at 100
        // with four spaces, typing at 106 finds 104, before the edit; typing at 104 finds no
        // visible character before it.
        while (first < piece.newLoc && (text[first] == u' ' || text[first] == u'\t'))
            ++first;
        // An inserted line break starts another line with an indentation of its own, so it rules
        // out the small repaint.
        const bool keepsIndentation = first < piece.newLoc
            && std::none_of(text.begin() + piece.newLoc, text.begin() + piece.newLoc + piece.newLength,
                            [](QChar c) { return isLineTerminator(c.unicode()); });
        if (!keepsIndentation) {
            Document* doc = document();
            const bool guides = doc && doc->filePath()
                && AppSettings::category(doc->filePath()) == AppSettings::FontCategory::code;
            // With guides the whole visible area is repainted, because blank lines outside the
            // edited rows may take their width from the edited line. The flag is still false on
            // this way out.
            return guides ? rows.united(visibleRect()) : rows;
        }
    }
    // Reached only when no piece touched any indentation.
    m_lastEditKeptIndentation = true;
    return rows;
}

void EditorTextView::drawIndentGuides(QPainter* painter, const QRectF& rect)
{
    const QList<QRectF> guides = indentGuideRects(rect);
    if (guides.isEmpty())
        return;
    const QColor color = Theme::indentGuide().current();
    for (const QRectF& guide : guides)
        painter->fillRect(guide, color);
}

// ---- Whitespace markers

void EditorTextView::drawWhitespaceMarkers(QPainter* painter, const QRectF& rect)
{
    LayoutManager* layout = layoutManager();
    if (!layout || !textStorage())
        return;
    const QPointF origin = textContainerOrigin();
    const Range characters = layout->characterRange(rect.translated(-origin));
    const QString& text = string();
    // Only characters that are both selected and under the rectangle are considered, whichever of
    // the carets' ranges they belong to.
    const QList<WhitespaceMarkers::Marker> markers =
        WhitespaceMarkers::markers(caretRanges(), characters, text);
    if (markers.isEmpty())
        return;
    const QFontMetricsF metrics(viewFont());
    QColor color = Theme::editorText().current();
    color.setAlphaF(0.45f);
    for (const WhitespaceMarkers::Marker& marker : markers) {
        const QRectF glyph = layout->boundingRect(Range(marker.location, 1)).translated(origin);
        // Markers sit half an x-height above the baseline: a row top at 100, an ascent of 12 and
        // an x-height of 8 give 108.
        const qreal y = layout->lineFragmentUsedRect(marker.location).top() + origin.y() + metrics.ascent()
            - metrics.xHeight() / 2;
        if (marker.kind == WhitespaceMarkers::Kind::tab) {
            const qreal inset = std::min<qreal>(glyph.width() / 6, 1.5);
            painter->fillRect(QRectF(glyph.left() + inset, y - 0.5, std::max<qreal>(1, glyph.width() - 2 * inset), 1),
                              color);
        } else {
            painter->fillRect(QRectF(glyph.center().x() - 0.75, y - 0.75, 1.5, 1.5), color);
        }
    }
}

// ---- Fold badges

QFont EditorTextView::foldBadgeFont(const QFont& editorFont)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Three points below the editor font but at least 9, so 13 gives 10 and 11 gives 9. A font
    // sized in pixels reports -1 points and also ends at 9.
    font.setPointSizeF(std::max<qreal>(editorFont.pointSizeF() - 3, 9));
    font.setWeight(QFont::DemiBold);
    return font;
}

QList<QRectF> EditorTextView::foldBadgeRects(const QRectF& rect)
{
    QList<QRectF> badges;
    LayoutManager* layout = layoutManager();
    if (m_foldedRanges.isEmpty() || !layout)
        return badges;
    const QFont editorFont = viewFont();
    // The extra 10 is the padding of 5 at each side of the ellipsis; drawFoldBadges starts its
    // text 5 in from the left.
    const qreal width = QFontMetricsF(foldBadgeFont(editorFont)).horizontalAdvance(QStringLiteral("…")) + 10;
    const qreal lineHeight = LayoutManager::defaultLineHeight(editorFont);
    const QPointF origin = textContainerOrigin();
    const int length = textStorage() ? textStorage()->length() : 0;
    // A badge sits on the row of its header's last character, so only the
    // folds whose header ends on a row under the rectangle can meet it.
    const Range characters = layout->characterRange(rect.translated(-origin));
    // The header's last character is at fold.loc - 1. If the rectangle's characters begin at 50,
    // the first fold that can matter starts at 51.
    for (qsizetype i = firstFoldFrom(m_foldedRanges, characters.loc + 1); i < m_foldedRanges.size(); ++i) {
        const Range fold = m_foldedRanges[i];
        // Folds ascend, so no later header can reach the rectangle either.
        if (fold.loc - 1 > characters.end())
            break;
        // A nested fold's header is itself hidden, a fold at 0 has no character before it to carry
        // the badge, and one past the text's length has no row.
        if (isNested(i, m_foldedRanges, m_foldEndCeilings) || fold.loc <= 0 || fold.loc > length)
            continue;
        const QRectF used = layout->lineFragmentUsedRect(fold.loc - 1).translated(origin);
        const QRectF badge(used.right() + 6, used.top(), width, lineHeight);
        // The characters were chosen by row, so a badge may still lie to the side of the
        // rectangle.
        if (badge.intersects(rect))
            badges.append(badge);
    }
    return badges;
}

void EditorTextView::drawFoldBadges(QPainter* painter, const QRectF& rect)
{
    const QList<QRectF> badges = foldBadgeRects(rect);
    if (badges.isEmpty())
        return;
    const QFont editorFont = viewFont();
    const QFont badgeFont = foldBadgeFont(editorFont);
    static const QString ellipsis = QStringLiteral("…");
    const QFontMetricsF metrics(badgeFont);
    const qreal textWidth = metrics.horizontalAdvance(ellipsis);
    const qreal textHeight = metrics.height();
    // A line height of 20 and text 14 high give 2, which leaves a pill of 16. Where the text is as
    // high as the line the inset is -1, and the pill extends past the line by one at each side.
    const qreal inset = (LayoutManager::defaultLineHeight(editorFont) - textHeight) / 2 - 1;
    const QColor fill = Theme::selectionFill().current();
    const QColor ink = Theme::systemSecondaryLabel().current();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setFont(badgeFont);
    painter->setPen(ink);
    for (const QRectF& badge : badges) {
        // The pill is as high as the text plus two points, centred in the line.
        const QRectF pill = badge.adjusted(0, inset, 0, -inset);
        const qreal radius = std::round(pill.height() / 4);
        QPainterPath path;
        path.addRoundedRect(pill, radius, radius);
        painter->fillPath(path, fill);
        // The top offset of 1 is half of the two extra points, which centres the text. The spare
        // unit of width leaves room for rounding.
        painter->drawText(QRectF(pill.left() + 5, pill.top() + 1, textWidth + 1, textHeight),
                          Qt::AlignLeft | Qt::AlignTop, ellipsis);
    }
    painter->restore();
}

void EditorTextView::invalidateFoldBadges()
{
    LayoutManager* layout = layoutManager();
    if (m_foldedRanges.isEmpty() || !layout || !textStorage())
        return;
    const QPointF origin = textContainerOrigin();
    const QRectF visible = visibleRect();
    const Range characters = layout->characterRange(visible.translated(-origin));
    // Chooses its folds as foldBadgeRects does, so the rows marked here are those that can carry a
    // badge.
    for (qsizetype i = firstFoldFrom(m_foldedRanges, characters.loc + 1); i < m_foldedRanges.size(); ++i) {
        const Range fold = m_foldedRanges[i];
        if (fold.loc - 1 >= characters.end())
            break;
        if (fold.loc <= 0 || isNested(i, m_foldedRanges, m_foldEndCeilings))
            continue;
        const QRectF row = layout->lineFragmentRect(fold.loc - 1).translated(origin);
        // The strip is as wide as the view because a badge stands beyond the row's text. One unit
        // is added above and below: a row at 100 that is 18 high marks 99 to 119.
        setNeedsDisplay(QRectF(visible.left(), row.top() - 1, visible.width(), row.height() + 2), true);
    }
}

} // namespace morwick
