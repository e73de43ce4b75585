/*
 * Works out, paints and invalidates the current-line bands and bracket boxes. recomputeIfNeeded
 * finds the lines and brackets to mark, but only when m_stale is set; caretDecorations then
 * measures their rectangles anew on each call and stores them in m_painted. An edit merely sets
 * m_stale; once the carets settle, refresh compares the new rectangles with the stored ones and
 * invalidates both sets if they differ. drawUnderText paints from the same list, and only while
 * the view has the keyboard.
 */
#include "editor/CaretDecorationsPart.h"

#include "core/AppSettings.h"
#include "core/Theme.h"
#include "editor/CurrentLine.h"
#include "editor/EditorTextView.h"
#include "editor/FoldingPart.h"
#include "editor/TextLines.h"
#include "platform/commands/ActionName.h"
#include "textmodel/TextStorage.h"
#include "textview/LayoutManager.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace morwick {

namespace {
constexpr qsizetype ManyCarets = 64;
}

CaretDecorationsPart::CaretDecorationsPart(EditorTextView& view, const FoldingPart& folding)
    : m_view(view), m_folding(folding)
{
}

void CaretDecorationsPart::recomputeIfNeeded()
{
    if (!m_stale)
        return;
    m_stale = false;
    const QList<Range> ranges = m_view.caretRanges();
    // One selection is enough to drop the bands of all carets. The settings are read only here, so
    // a changed one shows after the next recompute.
    const bool allEmpty = std::all_of(ranges.begin(), ranges.end(), [](Range r) { return r.len == 0; });
    m_lines = AppSettings::highlightCurrentLine() && allEmpty ? CurrentLine::lines(ranges, *m_view.textStorage())
                                                              : QList<Range>();
    m_brackets = AppSettings::matchBrackets() ? BracketMatch::matches(ranges, m_view.string())
                                              : QList<BracketMatch::Match>();
}

std::optional<QRectF> CaretDecorationsPart::currentLineBand(Range line) const
{
    LayoutManager* layout = m_view.layoutManager();
    TextStorage* storage = m_view.textStorage();
    if (!layout || !storage)
        return std::nullopt;
    const int length = storage->length();
    QRectF box;
    QRectF fragment;
    if (line.loc < length) {
        const int contentsEnd = TextLines::lineAt(*storage, line.loc).contentsEnd;
        // An empty line has no contents to measure, so the unit at its start is used. With
        // contents from 10 to 13 the last row is looked up at 12; for an empty line at 10, both
        // lookups use 10.
        const Range measured = contentsEnd > line.loc ? Range::fromBounds(line.loc, contentsEnd) : Range(line.loc, 1);
        // The band spans whole rows, so only the first and last rows are
        // looked up: measuring every row of a long wrapped line would cost a
        // keystroke as much as the line is long.
        fragment = layout->lineFragmentRect(measured.end() - 1);
        box = layout->lineFragmentRect(measured.loc).united(fragment);
    } else {
        // A line that starts at the end of the text has no character to measure, so the layout's
        // extra line fragment is used.
        const auto extra = layout->extraLineFragmentRect();
        if (!extra)
            return std::nullopt;
        box = *extra;
        fragment = *extra;
    }
    const qreal spacing = m_view.typingAttributes().lineSpacing;
    // The part of the line spacing that the last row already contains, taken off so that it isn't
    // counted twice. With a line height of 16, spacing 4 and a single row, fragments of 20 and of
    // 16 both give a band 20 high, starting 2 above the box.
    const qreal inside = std::min(
        std::max<qreal>(fragment.height() - LayoutManager::defaultLineHeight(m_view.viewFont()), 0), spacing);
    const qreal y = box.top() + m_view.textContainerOrigin().y() - spacing * 0.5;
    // Reaches the right edge of the visible area even when the document is narrower.
    const qreal width = std::max(m_view.documentSize().width(), m_view.visibleRect().right());
    return QRectF(0, y, width, std::max<qreal>(box.height() - inside, 0) + spacing);
}

QList<CaretDecorationsPart::Decoration> CaretDecorationsPart::caretDecorations()
{
    LayoutManager* layout = m_view.layoutManager();
    TextStorage* storage = m_view.textStorage();
    if (!layout || !storage)
        return {};
    recomputeIfNeeded();
    // With many carets only what is in view is measured: measuring lays out
    // a line, and most of them are elsewhere in the text.
    const bool many = m_lines.size() + m_brackets.size() > ManyCarets;
    const QPointF origin = m_view.textContainerOrigin();
    // Layout coordinates start at the container's origin, so it is taken off here and added back
    // to the boxes below.
    const Range visible = many ? layout->characterRange(m_view.visibleRect().translated(-origin)) : Range();
    const auto inView = [many, &visible](Range r) { return !many || (r.end() >= visible.loc && r.loc <= visible.end()); };
    QList<Decoration> decorations;
    for (Range line : m_lines) {
        if (!inView(line))
            continue;
        if (const auto band = currentLineBand(line))
            decorations.append({Decoration::Kind::currentLine, *band});
    }
    const int length = storage->length();
    const qreal lineHeight = LayoutManager::defaultLineHeight(m_view.viewFont());
    for (const BracketMatch::Match& match : m_brackets) {
        const Decoration::Kind kind
            = match.partner ? Decoration::Kind::matchedBracket : Decoration::Kind::unmatchedBracket;
        QList<Range> boxes{match.bracket};
        if (match.partner)
            boxes.append(*match.partner);
        for (Range r : boxes) {
            // Folded brackets have no glyph to box.
            if (r.end() > length || !inView(r) || m_folding.isHiddenCharacter(r.loc))
                continue;
            const QRectF bounds = layout->boundingRect(r);
            if (bounds.width() <= 0)
                continue;
            // The glyph gives the left edge and width, the row's used rectangle the top. The
            // height is capped at one line height, so a taller row doesn't stretch the box.
            const QRectF used = layout->lineFragmentUsedRect(r.loc);
            decorations.append({kind, QRectF(bounds.left() + origin.x(), used.top() + origin.y(), bounds.width(),
                                             std::min(lineHeight, bounds.height()))});
        }
    }
    m_painted = decorations;
    return decorations;
}

void CaretDecorationsPart::refresh()
{
    // Must be copied first, since caretDecorations overwrites m_painted.
    const QList<Decoration> before = m_painted;
    m_stale = true;
    ++m_passes;
    const QList<Decoration> after = caretDecorations();
    if (after == before)
        return;
    m_repaintedRows.clear();
    // The old rectangles are invalidated to erase them and the new ones to paint them, each grown
    // by one unit to cover fractional edges.
    for (const QList<Decoration>* list : {&before, &after}) {
        for (const Decoration& d : *list) {
            const QRectF grown = d.rect.adjusted(-1, -1, 1, 1);
            m_repaintedRows.append(grown);
            m_view.setNeedsDisplay(grown, true);
        }
    }
}

void CaretDecorationsPart::repaint()
{
    for (const Decoration& d : caretDecorations())
        m_view.setNeedsDisplay(d.rect.adjusted(-1, -1, 1, 1), true);
}

void CaretDecorationsPart::drawUnderText(QPainter* painter, const QRectF& rect)
{
    if (!m_view.isFirstResponderOfWindow())
        return;
    // Bands come before boxes in the list, so the boxes are painted over them.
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

void CaretDecorationsPart::editWillBeLaidOut(const TextChange& change)
{
    Q_UNUSED(change);
    m_stale = true;
}

void CaretDecorationsPart::caretsSettled(bool afterEdits)
{
    Q_UNUSED(afterEdits);
    refresh();
}

void CaretDecorationsPart::focusChanged(bool focused)
{
    Q_UNUSED(focused);
    // refresh would repaint nothing if the geometry is unchanged, yet drawUnderText now paints or
    // omits everything.
    repaint();
}

void CaretDecorationsPart::goToMatchingBracket()
{
    const QString& text = m_view.string();
    QList<Range> ranges = m_view.caretRanges();
    bool moved = false;
    for (Range& r : ranges) {
        if (r.len != 0)
            continue;
        const auto match = BracketMatch::match(r.loc, text);
        if (!match || !match->partner)
            continue;
        // The caret keeps its side of the bracket. In "(ab)" a caret at 1, after "(", goes to 3 +
        // (1 - 0) = 4, after ")", and one at 0 goes to 3; the same command takes both back.
        r = Range(match->partner->loc + (r.loc - match->bracket.loc), 0);
        moved = true;
    }
    // Beeps only if no caret could move; otherwise selections and carets without a partner simply
    // stay in the list as they were.
    if (!moved) {
        QApplication::beep();
        return;
    }
    m_view.setCaretRanges(ranges);
    m_view.scrollRangeToVisible(ranges.first());
}

bool CaretDecorationsPart::respondsTo(const QString& action) const
{
    return action == ActionName::goToMatchingBracket;
}

bool CaretDecorationsPart::perform(const QString& action)
{
    if (action != ActionName::goToMatchingBracket)
        return false;
    goToMatchingBracket();
    return true;
}

std::optional<bool> CaretDecorationsPart::validate(const QString& action) const
{
    if (action == ActionName::goToMatchingBracket)
        return !m_view.string().isEmpty();
    return std::nullopt;
}

} // namespace morwick
