// The editor view's own mouse gestures and its centring of a range:
// Ctrl-click adds a caret or removes the one under the pointer, Ctrl-drag
// turns the new caret into a selection, and Alt-drag (or Ctrl+Alt-drag, since
// window managers often take Alt-drag) selects a column, one range per line.

#include "editor/EditorTextView.h"

#include "core/AppSettings.h"
#include "core/Document.h"
#include "editor/ColumnSelection.h"
#include "editor/FoldingPart.h"
#include "editor/KeyChordsPart.h"
#include "textview/LayoutManager.h"
#include "textview/TextScrollView.h"
#include "textmodel/TextStorage.h"

#include <QFontMetricsF>
#include <QMouseEvent>

#include <cmath>

namespace morwick {

namespace {

// Outcome of a left press: platform hands the event to TextView, while the other two are handled
// in this class and never reach the base handlers.
enum class Gesture { platform, addCaret, column };

// Modifiers outside these four, such as the keypad flag, are masked off, and the rest must match
// exactly. Ctrl+Shift therefore gives platform rather than addCaret.
Gesture gestureFor(Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers flags
        = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (flags == Qt::AltModifier || flags == (Qt::ControlModifier | Qt::AltModifier))
        return Gesture::column;
    if (flags == Qt::ControlModifier)
        return Gesture::addCaret;
    return Gesture::platform;
}

} // namespace

int EditorTextView::pointerIndex(const QPointF& point)
{
    // The platform's index, then moved out of any fold that hides it.
    const int index = TextView::characterIndexForInsertion(point);
    // outermostFold only reports folds that start before the index, so the fold's own start, at
    // the end of its visible header, is a stable place for the caret.
    if (const auto hiding = m_folding->outermostFold(index))
        return hiding->loc;
    return index;
}

int EditorTextView::columns(qreal width) const
{
    // A font that reports no width for a space would make the division below meaningless, so such
    // a width counts as no columns. Otherwise the nearest whole column wins: 27 units at 8 per
    // space give 3.
    const qreal space = QFontMetricsF(viewFont()).horizontalAdvance(QLatin1Char(' '));
    if (space <= 0)
        return 0;
    return std::max(0, int(std::lround(width / space)));
}

ColumnSelection::Point EditorTextView::columnPoint(const QPointF& point)
{
    const int index = pointerIndex(point);
    ColumnSelection::Point p = ColumnSelection::point(index, string(), tabWidth());
    // Past the end of a short line the column goes on in space widths.
    if (const auto caret = cursors().caretRect(index); caret && point.x() > caret->right())
        p.column = std::max(0, p.column + columns(point.x() - caret->left()));
    return p;
}

void EditorTextView::selectColumn(ColumnSelection::Point from, ColumnSelection::Point to)
{
    // Both corners are line and column points, so the ranges are worked out afresh from the text
    // and the folds on each call. An empty result leaves the present carets alone.
    const QList<Range> ranges = ColumnSelection::ranges(from, to, string(), tabWidth(), m_folding->foldedRanges());
    if (!ranges.isEmpty())
        setCaretRanges(ranges);
}

void EditorTextView::mouseDown(QMouseEvent* event)
{
    m_keyChords->abandon();
    const Gesture gesture = event->button() == Qt::LeftButton ? gestureFor(event->modifiers()) : Gesture::platform;
    // Column selection needs unwrapped lines and editable text. When a condition fails, the
    // gesture is still column, so the next test sends the press to TextView.
    if (gesture == Gesture::column && isEditable() && !AppSettings::wordWrap() && textStorage()) {
        setFocus(Qt::MouseFocusReason);
        const ColumnSelection::Point p = columnPoint(documentPoint(event->position()));
        m_columnDragAnchor = p;
        // Both corners are the same point, so the press takes effect before the pointer moves.
        selectColumn(p, p);
        return;
    }
    if (gesture != Gesture::addCaret || !isEditable() || !textStorage()) {
        TextView::mouseDown(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const int i = pointerIndex(documentPoint(event->position()));
    const QList<Range> ranges = caretRanges();
    // A lone range is never removed, which keeps at least one caret in the view.
    if (ranges.size() >= 2) {
        for (qsizetype k = 0; k < ranges.size(); ++k) {
            const Range r = ranges[k];
            // The end counts as a hit, because an empty range covers no character: the caret
            // Range(5, 0) is found for i = 5 through its end.
            if (r.contains(i) || r.end() == i) {
                QList<Range> rest = ranges;
                rest.removeAt(k);
                setCaretRanges(rest);
                return;
            }
        }
    }
    QList<Range> added = ranges;
    added.append(Range(i, 0));
    setCaretRanges(added);
    // The anchor marks the drag as ours for mouseDragged and mouseUp. The other ranges are kept
    // without the new caret, so each drag step can rebuild the list instead of adding to the last
    // one.
    m_cursorDragAnchor = i;
    m_cursorDragOthers = ranges;
}

void EditorTextView::mouseDragged(QMouseEvent* event)
{
    const QPointF point = documentPoint(event->position());
    if (m_columnDragAnchor) {
        selectColumn(*m_columnDragAnchor, columnPoint(point));
        autoscroll(event->position());
        return;
    }
    if (m_cursorDragAnchor) {
        const int i = pointerIndex(point);
        const int anchor = *m_cursorDragAnchor;
        QList<Range> ranges = m_cursorDragOthers;
        // The pointer may lie on either side of the anchor: with the anchor at 20, index 14 gives
        // Range(14, 6), and index 20 gives an empty range again.
        ranges.append(Range(std::min(i, anchor), std::abs(i - anchor)));
        setCaretRanges(ranges);
        autoscroll(event->position());
        return;
    }
    TextView::mouseDragged(event);
}

void EditorTextView::mouseUp(QMouseEvent* event)
{
    // Without an anchor the gesture belongs to TextView. With one, the base class never saw the
    // press, so it is not told of the release either; the selection stays as the last step set it.
    if (!m_columnDragAnchor && !m_cursorDragAnchor) {
        TextView::mouseUp(event);
        return;
    }
    m_cursorDragAnchor.reset();
    m_cursorDragOthers.clear();
    m_columnDragAnchor.reset();
}

// ---- Centring

void EditorTextView::adoptLaidOutFrame()
{
    // The document size follows the layout; the scroll bars take it over.
    if (TextScrollView* scrollView = enclosingScrollView())
        scrollView->updateScrollBars();
}

void EditorTextView::ensureLayoutEnoughToCentre(Range range, qreal visibleHeight)
{
    LayoutManager* layout = layoutManager();
    const int length = textStorage()->length();
    if (length < 1) {
        adoptLaidOutFrame();
        return;
    }
    // Only the range's rows and a visible height around them are measured;
    // every other paragraph keeps its estimated height.
    const Range clamped = range.intersection(Range(0, length));
    // One character more than the range is laid out, capped at the text's length, so that an empty
    // range still covers something: Range(10, 0) becomes Range(10, 1).
    layout->ensureLayout(Range(clamped.loc, std::min(length, clamped.end() + 1) - clamped.loc));
    const QRectF target = layout->boundingRect(clamped);
    // This band can only be placed once the range itself is laid out. For a centre at 3000 and a
    // height of 600 it runs from 2400 to 3600, twice what the centred view will show.
    layout->ensureLayoutForRect(QRectF(0, target.center().y() - visibleHeight, 1, 2 * visibleHeight));
    adoptLaidOutFrame();
}

qreal EditorTextView::horizontalOffset(const QRectF& target, const QRectF& visible) const
{
    const qreal maxX = std::max<qreal>(0, documentSize().width() - visible.width());
    if (maxX <= 0)
        return 0;
    const qreal space = QFontMetricsF(viewFont()).horizontalAdvance(QLatin1Char(' '));
    // Four spaces of context, but no more than a quarter of a narrow view: with 8-unit spaces, 32
    // in a view 800 wide and 25 in one 100 wide.
    const qreal margin = std::min(4 * space, visible.width() * 0.25);
    qreal x = visible.x();
    // A target already in view, give or take one unit, leaves the offset alone. One that is wider
    // than the view shows its start. Otherwise it moves just far enough: for a view from 0 to 800,
    // a margin of 32 and a short target ending at 900, x is 132.
    if (target.left() < visible.x() - 1)
        x = target.left() - margin;
    else if (target.right() <= visible.x() + visible.width() + 1)
        x = visible.x();
    else if (target.width() >= visible.width())
        x = target.left() - margin;
    else
        x = target.right() + margin - visible.width();
    return std::clamp<qreal>(x, 0, maxX);
}

void EditorTextView::centerRangeInViewport(Range range)
{
    LayoutManager* layout = layoutManager();
    TextScrollView* scrollView = enclosingScrollView();
    if (!layout || !textStorage() || !scrollView)
        return;
    const qreal visibleHeight = height();
    // Layout comes first because it can replace estimated heights, and with them the document size
    // and the target's position read below.
    ensureLayoutEnoughToCentre(range, visibleHeight);
    scrollView->retile();
    const QRectF visible = visibleRect();
    const Range clamped = range.intersection(Range(0, textStorage()->length()));
    const QRectF target = layout->boundingRect(clamped).translated(textContainerOrigin());
    const qreal maxY = std::max<qreal>(0, documentSize().height() - visible.height());
    // A centre at 1000 in a view 600 high scrolls to 700. Near the top a centre at 100 would give
    // -200, which becomes 0; a document shorter than the view stays at 0.
    const qreal y = std::clamp<qreal>(target.center().y() - visible.height() * 0.5, 0, maxY);
    const qreal x = horizontalOffset(target, visible);
    scrollView->scrollToPoint(QPointF(x, y));
}

} // namespace morwick
