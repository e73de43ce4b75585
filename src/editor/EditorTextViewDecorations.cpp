// What the view paints under the text around its carets: a band across the
// view behind each caret's line and a box behind the bracket next to each
// caret and behind its partner. The geometry is kept, so that a refresh
// repaints only the rectangles that changed.

#include "editor/EditorTextView.h"

#include "core/AppSettings.h"
#include "core/Theme.h"
#include "editor/BracketMatch.h"
#include "editor/CurrentLine.h"
#include "editor/TextLines.h"
#include "textview/LayoutManager.h"
#include "textmodel/TextStorage.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace morwick {

// Looks up lines and brackets again only when the stale flag is set, as refreshCaretDecorations()
// does, so repeated painting reuses them. What is kept here are text positions; caretDecorations()
// measures their rectangles on each call.
void EditorTextView::recomputeCaretDecorationsIfNeeded()
{
    if (!m_caretDecorationsAreStale)
        return;
    m_caretDecorationsAreStale = false;
    const QList<Range> ranges = caretRanges();
    const QString& text = string();
    const bool allEmpty = std::all_of(ranges.begin(), ranges.end(), [](Range r) { return r.len == 0; });
    // A single non-empty selection removes the line band from all carets, not just its own.
    // Bracket boxes do not depend on this.
    m_caretLineRanges = AppSettings::highlightCurrentLine() && allEmpty ? CurrentLine::lines(ranges, *textStorage())
                                                                        : QList<Range>();
    m_caretBrackets = AppSettings::matchBrackets() ? BracketMatch::matches(ranges, text) : QList<BracketMatch::Match>();
}

// Gives the band in view coordinates, or nullopt when there is no layout or no row to measure.
std::optional<QRectF> EditorTextView::currentLineBand(Range line)
{
    LayoutManager* layout = layoutManager();
    TextStorage* storage = textStorage();
    if (!layout || !storage)
        return std::nullopt;
    const int length = storage->length();
    QRectF box;
    QRectF fragment;
    // A line that starts at the end of the text has no character to measure. Its row is the
    // layout's extra line fragment, which may be absent.
    if (line.loc < length) {
        const int contentsEnd = TextLines::lineAt(*storage, line.loc).contentsEnd;
        // An empty line is measured by its line break: loc 10 with contentsEnd 10 gives the one
        // character at 10. With contentsEnd 14 the range is 10 to 14, and its last row is found
        // through character 13.
        const Range measured = contentsEnd > line.loc ? Range::fromBounds(line.loc, contentsEnd) : Range(line.loc, 1);
        // The band spans whole rows, so only the first and last rows are
        // looked up: measuring every row of a long wrapped line would cost a
        // keystroke as much as the line is long.
        fragment = layout->lineFragmentRect(measured.end() - 1);
        box = layout->lineFragmentRect(measured.loc).united(fragment);
    } else {
        const auto extra = layout->extraLineFragmentRect();
        if (!extra)
            return std::nullopt;
        box = *extra;
        fragment = *extra;
    }
    const qreal spacing = typingAttributes().lineSpacing;
    // The part of the line spacing that the row's height already holds, so that it is not counted
    // twice. With a default height of 16 and spacing 4, a row of 20 gives 4 and a band of 20 - 4 +
    // 4 = 20; a row of 16 gives 0 and again a band of 20. The cap at spacing keeps a row that is
    // tall for other reasons from losing more than that.
    const qreal inside = std::min(std::max<qreal>(fragment.height() - LayoutManager::defaultLineHeight(viewFont()), 0),
                                  spacing);
    const qreal y = box.top() + textContainerOrigin().y() - spacing * 0.5;
    // Takes whichever reaches further right, so the band crosses the whole visible width even when
    // the text is narrower than the view.
    const qreal width = std::max(documentSize().width(), visibleRect().right());
    return QRectF(0, y, width, std::max<qreal>(box.height() - inside, 0) + spacing);
}

namespace {
// Compared with lines and bracket matches together: 40 lines and 25 matches make 65, which is over
// the limit.
constexpr qsizetype ManyCarets = 64;
}

// Measures the kept ranges and stores the result in m_paintedDecorations, which the next refresh
// takes as its "before". Line bands are listed ahead of the brackets, so a bracket's box is
// painted over its line's band.
QList<EditorTextView::Decoration> EditorTextView::caretDecorations()
{
    LayoutManager* layout = layoutManager();
    TextStorage* storage = textStorage();
    if (!layout || !storage)
        return {};
    recomputeCaretDecorationsIfNeeded();
    // With many carets only what is in view is measured: measuring lays out
    // a line, and most of them are elsewhere in the text.
    const bool many = m_caretLineRanges.size() + m_caretBrackets.size() > ManyCarets;
    // The visible rectangle is in view coordinates and the layout's are relative to the text
    // container, hence the shift. The empty range is never read, because inView() accepts
    // everything when many is false.
    const Range visible = many ? layout->characterRange(visibleRect().translated(-textContainerOrigin())) : Range();
    // Both comparisons include equality, so an empty range just at the edge of the visible text
    // still counts as in view.
    const auto inView = [many, &visible](Range r) { return !many || (r.end() >= visible.loc && r.loc <= visible.end()); };
    QList<Decoration> decorations;
    for (Range line : m_caretLineRanges) {
        if (!inView(line))
            continue;
        if (const auto band = currentLineBand(line))
            decorations.append({Decoration::Kind::currentLine, *band});
    }
    const int length = storage->length();
    const qreal lineHeight = LayoutManager::defaultLineHeight(viewFont());
    const QPointF origin = textContainerOrigin();
    for (const BracketMatch::Match& match : m_caretBrackets) {
        const Decoration::Kind kind
            = match.partner ? Decoration::Kind::matchedBracket : Decoration::Kind::unmatchedBracket;
        QList<Range> boxes{match.bracket};
        if (match.partner)
            boxes.append(*match.partner);
        // The two boxes are tested separately, so a partner that is folded or out of view does not
        // cost the bracket its own box.
        for (Range r : boxes) {
            // Folded brackets have no glyph to box.
            if (r.end() > length || !inView(r) || isHiddenCharacter(r.loc))
                continue;
            const QRectF bounds = layout->boundingRect(r);
            if (bounds.width() <= 0)
                continue;
            const QRectF used = layout->lineFragmentUsedRect(r.loc);
            // Left edge and width come from the glyph, the top from the used part of its row. The
            // height is capped at the default line height: bounds 20 high with a line height of 16
            // give a box of 16.
            decorations.append({kind, QRectF(bounds.left() + origin.x(), used.top() + origin.y(), bounds.width(),
                                             std::min(lineHeight, bounds.height()))});
        }
    }
    m_paintedDecorations = decorations;
    return decorations;
}

void EditorTextView::refreshCaretDecorations()
{
    // Must be copied first, since caretDecorations() overwrites the member.
    const QList<Decoration> before = m_paintedDecorations;
    m_caretDecorationsAreStale = true;
    ++m_caretDecorationPasses;
    const QList<Decoration> after = caretDecorations();
    if (after == before)
        return;
    m_repaintedRows.clear();
    // The old rectangles are repainted to erase what was there and the new ones to show what is
    // there now. The margin of 1 on each side takes in the soft edges of the rounded boxes.
    for (const QList<Decoration>* list : {&before, &after}) {
        for (const Decoration& d : *list) {
            const QRectF grown = d.rect.adjusted(-1, -1, 1, 1);
            m_repaintedRows.append(grown);
            setNeedsDisplay(grown, true);
        }
    }
}

// Repaints the decorations even where their geometry is unchanged, a case in which
// refreshCaretDecorations() returns early. A change of focus is one: drawBackground() then shows
// or omits the same rectangles.
void EditorTextView::repaintCaretDecorations()
{
    for (const Decoration& d : caretDecorations())
        setNeedsDisplay(d.rect.adjusted(-1, -1, 1, 1), true);
}

void EditorTextView::drawBackground(QPainter* painter, const QRectF& rect)
{
    // The base class paints first; otherwise its background would cover the bands and boxes.
    TextView::drawBackground(painter, rect);
    if (!isFirstResponderOfWindow())
        return;
    for (const Decoration& d : caretDecorations()) {
        if (!d.rect.intersects(rect))
            continue;
        switch (d.kind) {
        case Decoration::Kind::currentLine:
            painter->fillRect(d.rect, Theme::currentLineFill().current());
            break;
        case Decoration::Kind::matchedBracket:
        case Decoration::Kind::unmatchedBracket: {
            QPainterPath path;
            path.addRoundedRect(d.rect, 2.0, 2.0);
            painter->fillPath(path, d.kind == Decoration::Kind::matchedBracket
                                        ? Theme::matchedBracketFill().current()
                                        : Theme::unmatchedBracketFill().current());
            break;
        }
        }
    }
}

// Shortens a caret that is taller than the default line height and keeps its top: 20 high becomes
// 16. Lower ones pass unchanged.
QRectF EditorTextView::insertionPointBand(const QRectF& rect) const
{
    if (!layoutManager())
        return rect;
    const qreal lineHeight = LayoutManager::defaultLineHeight(viewFont());
    if (rect.height() > lineHeight)
        return QRectF(rect.left(), rect.top(), rect.width(), lineHeight);
    return rect;
}

void EditorTextView::drawInsertionPoint(QPainter* painter, const QRectF& rect, const QColor& color, bool on)
{
    // Noted before the early return, so the width stays current with several carets too. An empty
    // rectangle does not overwrite it.
    if (rect.width() > 0)
        m_systemInsertionPointWidth = rect.width();
    // With several carets the caret controller draws every one of them.
    if (carets().size() >= 2)
        return;
    TextView::drawInsertionPoint(painter, insertionPointBand(rect), color, on);
}

void EditorTextView::goToMatchingBracket()
{
    const QString& text = string();
    QList<Range> ranges = caretRanges();
    bool moved = false;
    for (Range& r : ranges) {
        if (r.len != 0)
            continue;
        const auto match = BracketMatch::match(r.loc, text);
        if (!match || !match->partner)
            continue;
        // The caret keeps its side of the bracket: with the bracket at 4 and its partner at 9, a
        // caret at 4 goes to 9 and one at 5 goes to 10. Selections and carets without a partner
        // stay where they are.
        r = Range(match->partner->loc + (r.loc - match->bracket.loc), 0);
        moved = true;
    }
    if (!moved) {
        QApplication::beep();
        return;
    }
    setCaretRanges(ranges);
    // The list cannot be empty here, as at least one range has moved. The view scrolls to the
    // first range, which need not be one that moved.
    scrollRangeToVisible(ranges.first());
}

} // namespace morwick
