/*
 * Turns the lines under a painted rectangle into thin vertical rectangles and fills them.
 * indentGuideRects() walks the text line by line, asks FoldingPart which characters are hidden,
 * and gets the columns from IndentGuides. editRepaintRect() decides after an edit whether the
 * changed rows are enough to repaint, and leaves its finding in m_lastEditKeptIndentation for
 * others to read.
 */
#include "editor/IndentGuidesPart.h"

#include "base/LineTerminator.h"
#include "core/AppSettings.h"
#include "core/Document.h"
#include "core/Theme.h"
#include "editor/EditorTextView.h"
#include "editor/Folding.h"
#include "editor/FoldingPart.h"
#include "editor/IndentGuides.h"
#include "editor/TextLines.h"
#include "textmodel/TextStorage.h"
#include "textview/LayoutManager.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace morwick {

IndentGuidesPart::IndentGuidesPart(EditorTextView& view, const FoldingPart& folding) : m_view(view), m_folding(folding)
{
}

// A document without a file path has no category and shows no guides.
bool IndentGuidesPart::showsGuides() const
{
    const Document* doc = m_view.document();
    return doc && doc->filePath() && AppSettings::category(doc->filePath()) == AppSettings::FontCategory::code;
}

QList<QRectF> IndentGuidesPart::indentGuideRects(const QRectF& rect) const
{
    QList<QRectF> guides;
    if (!showsGuides())
        return guides;
    LayoutManager* layout = m_view.layoutManager();
    const QString& text = m_view.string();
    if (!layout || text.isEmpty())
        return guides;
    const QPointF origin = m_view.textContainerOrigin();
    const Range characters = layout->characterRange(rect.translated(-origin));
    if (characters.len <= 0)
        return guides;
    const qreal space = QFontMetricsF(m_view.viewFont()).horizontalAdvance(QLatin1Char(' '));
    if (space <= 0)
        return guides;
    const qreal x0 = origin.x() + layout->lineFragmentPadding();
    const int tabs = m_view.tabWidth();
    const int length = int(text.size());
    const TextStorage& storage = *m_view.textStorage();

    int start = TextLines::lineAt(storage, characters.loc).start;
    while (start < characters.end()) {
        const TextLines::Span line = TextLines::lineAt(storage, start);
        if (m_folding.isHiddenCharacter(start)) {
            // Every line that starts inside the fold is hidden: go on after
            // the line that holds the fold's end.
            const int ceiling = m_folding.hiddenThrough(start).value_or(line.end);
            // A fold ends at the contents end of its last line, so the end of the line holding it
            // is where the next visible line starts. With a fold 10–40 and a one-character break
            // at 40, the walk goes on at 41.
            const int next = TextLines::lineAt(storage, std::max(ceiling, start)).end;
            if (next <= start)
                break;
            start = next;
            continue;
        }
        // Happens when the fold's last line is empty: a fold 10–41 hides character 40, the break
        // before that line, but not 41.
        if (start > 0 && m_folding.isHiddenCharacter(start - 1)) {
            // The line continues the row of a folded header, whose guides
            // are already drawn.
            if (line.end <= start)
                break;
            start = line.end;
            continue;
        }
        const int width = IndentGuides::isBlankLine(start, text)
            ? IndentGuides::surroundingIndentWidth(start, text, tabs, IndentGuides::neighbourLimit)
            : Folding::indentationWidth(start, text, tabs);
        const QList<int> columns = IndentGuides::columns(width, tabs);
        if (!columns.isEmpty()) {
            // An empty line has no characters to measure, so its line break stands in for them; at
            // the very end of the text the range stays empty.
            Range glyphs = Range::fromBounds(start, line.contentsEnd);
            if (glyphs.len == 0)
                glyphs = Range(start, start < length ? 1 : 0);
            const QRectF box = layout->boundingRect(glyphs);
            // Columns become pixels by the width of a space, rounded to keep the line sharp:
            // column 4 with a space of 7.2 and x0 of 5 gives 33.8, drawn at 34.
            for (int c : columns)
                guides.append(QRectF(std::round(c * space + x0), box.top() + origin.y(), 1, box.height()));
        }
        if (line.end <= start)
            break;
        start = line.end;
    }
    return guides;
}

QRectF IndentGuidesPart::editRepaintRect(const TextChange& change, const QRectF& rows)
{
    // Text typed or removed after the first visible character of a line
    // leaves its indentation, and so every guide and fold mark, as it was.
    m_lastEditKeptIndentation = false;
    const QString& text = m_view.string();
    for (const TextChange::Piece& piece : change.pieces) {
        const int start = TextLines::lineAt(*m_view.textStorage(), piece.newLoc).start;
        int first = start;
        while (first < piece.newLoc && (text[first] == u' ' || text[first] == u'\t'))
            ++first;
        // True when a character other than a blank stands before the edit. For a line at 100
        // indented by four spaces, an edit at 105 qualifies, while one at 104 could still add to
        // the indentation. An inserted line break never qualifies, as it starts a line with an
        // indentation of its own.
        const bool keepsIndentation = first < piece.newLoc
            && std::none_of(text.begin() + piece.newLoc, text.begin() + piece.newLoc + piece.newLength,
                            [](QChar c) { return isLineTerminator(c.unicode()); });
        // Blank lines borrow their width from lines that may be many rows away, so guides outside
        // the edited rows can change too. Without guides the edited rows suffice, but the flag
        // stays false.
        if (!keepsIndentation)
            return showsGuides() ? rows.united(m_view.visibleRect()) : rows;
    }
    m_lastEditKeptIndentation = true;
    return rows;
}

void IndentGuidesPart::drawOverText(QPainter* painter, const QRectF& rect)
{
    const QList<QRectF> guides = indentGuideRects(rect);
    if (guides.isEmpty())
        return;
    const QColor color = Theme::indentGuide().current();
    for (const QRectF& guide : guides)
        painter->fillRect(guide, color);
}

} // namespace morwick
