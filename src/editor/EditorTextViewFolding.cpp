// The fold state of an editor view: folds hide whole blocks in this view's
// own layout (the layout manager asks hiddenRanges() while it lays out), shift
// with edits before them, drop when an edit touches them, and keep carets out
// of folded text.

#include "editor/EditorTextView.h"

#include "core/Document.h"
#include "editor/Folding.h"
#include "editor/TextLines.h"
#include "textview/LayoutManager.h"
#include "textmodel/TextStorage.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>

namespace morwick {

int EditorTextView::tabWidth() const
{
    // Keeps a width of zero or less in the style from reaching the folding rules.
    return std::max(1, indentationStyle().width);
}

bool EditorTextView::isMarkdownDocument() const
{
    if (!m_document)
        return false;
    const std::optional<QString> language = m_document->syntaxIdentifier();
    return language && *language == QLatin1String("markdown");
}

bool EditorTextView::isHiddenCharacter(int index) const
{
    return Folding::isHidden(index, m_foldedRanges, m_foldEndCeilings);
}

// Keeps, for each fold, the greatest end up to and including it. Folds can nest, so their ends
// need not ascend: folds 0 to 50, 10 to 20 and 60 to 70 give 50, 50 and 70. The two lists are read
// together, so this must follow every change to m_foldedRanges.
void EditorTextView::rebuildFoldEndCeilings()
{
    m_foldEndCeilings.clear();
    int ceiling = 0;
    for (Range f : m_foldedRanges) {
        ceiling = std::max(ceiling, f.end());
        m_foldEndCeilings.append(ceiling);
    }
}

QList<Range> EditorTextView::hiddenRanges(const LayoutManager*, Range range) const
{
    // Answers from the folds and ceilings as they stand, so both must be up to date before
    // anything causes a layout.
    return Folding::foldsMeeting(range, m_foldedRanges, m_foldEndCeilings);
}

std::optional<Range> EditorTextView::outermostFold(int offset) const
{
    return Folding::outermostFold(offset, m_foldedRanges);
}

// Folds the block found at offset and returns its range, or nullopt if there is none or it cannot
// be inserted. An offset in folded text first moves to the start of the outermost fold around it.
std::optional<Range> EditorTextView::applyFold(int offset)
{
    if (const auto hiding = outermostFold(offset))
        offset = hiding->loc;
    const QString& text = string();
    const auto fold = Folding::foldRange(offset, text, tabWidth(), isMarkdownDocument());
    if (!fold)
        return std::nullopt;
    const auto at = Folding::insertionIndex(*fold, m_foldedRanges);
    if (!at)
        return std::nullopt;
    m_foldedRanges.insert(*at, *fold);
    // The ceilings come before the invalidation, which measures rows and may therefore ask
    // hiddenRanges() right away.
    rebuildFoldEndCeilings();
    invalidateFoldLayout(*fold);
    return fold;
}

// Opens the first fold in the list that starts on the line of offset and leaves the others, so a
// nested fold is still closed when the one around it opens.
bool EditorTextView::removeFold(int offset)
{
    if (const auto hiding = outermostFold(offset))
        offset = hiding->loc;
    if (!textStorage())
        return false;
    const TextLines::Span line = TextLines::lineAt(*textStorage(), offset);
    for (qsizetype i = 0; i < m_foldedRanges.size(); ++i) {
        const Range fold = m_foldedRanges[i];
        // The line counts as at least one position long, so that a fold at the start of an empty
        // last line is found: with start and end both 30, a fold at 30 matches.
        if (fold.loc >= line.start && fold.loc < std::max(line.end, line.start + 1)) {
            m_foldedRanges.removeAt(i);
            rebuildFoldEndCeilings();
            invalidateFoldLayout(fold);
            return true;
        }
    }
    return false;
}

// Uses the same line test as removeFold() but does not move the offset out of a surrounding fold
// first, so a hidden line is asked about itself.
bool EditorTextView::hasFold(int offset) const
{
    if (!textStorage())
        return false;
    const TextLines::Span line = TextLines::lineAt(*textStorage(), offset);
    return std::any_of(m_foldedRanges.begin(), m_foldedRanges.end(), [&line](Range f) {
        return f.loc >= line.start && f.loc < std::max(line.end, line.start + 1);
    });
}

bool EditorTextView::isFoldable(int offset) const
{
    return Folding::isFoldable(offset, string(), tabWidth(), isMarkdownDocument());
}

void EditorTextView::foldAtCaret()
{
    const auto fold = applyFold(selectedRange().loc);
    if (!fold) {
        QApplication::beep();
        return;
    }
    // The start of a fold does not count as inside it, so revealFoldIfCaretLandedInside() will not
    // open this fold again.
    setSelectedRange(Range(fold->loc, 0));
}

void EditorTextView::unfoldAtCaret()
{
    if (!removeFold(selectedRange().loc))
        QApplication::beep();
}

void EditorTextView::unfoldAll()
{
    if (m_foldedRanges.isEmpty())
        return;
    m_foldedRanges.clear();
    rebuildFoldEndCeilings();
    invalidateFoldLayout(Range(0, textStorage() ? textStorage()->length() : 0));
}

qreal EditorTextView::rowTop(int offset)
{
    const QRectF bounds = rect();
    LayoutManager* layout = layoutManager();
    if (!layout || offset <= 0 || !textStorage())
        return bounds.top();
    // Measures the character before offset, so if offset begins a row the result is the row above,
    // and a repaint from there starts early rather than late. An offset of 40 in a text of 30
    // measures character 29.
    const qreal top = layout->lineFragmentRect(std::min(offset, textStorage()->length()) - 1).top()
        + textContainerOrigin().y();
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    return std::clamp(top, bounds.top(), std::max(bounds.top(), documentSize().height()));
}

void EditorTextView::invalidateFoldLayout(Range range)
{
    LayoutManager* layout = layoutManager();
    TextStorage* storage = textStorage();
    if (!layout || !storage)
        return;
    // A range may reach past the end by now, because adjustFoldRanges() delays its call and the
    // text can shrink meanwhile.
    const Range part = range.intersection(Range(0, storage->length()));
    // Nothing to do for an empty part, except when the text itself is empty: the ruler and the
    // view must still be refreshed then.
    if (part.len <= 0 && !(storage->length() == 0 && range.loc == 0))
        return;
    // Read before the invalidation, which discards the row positions it relies on.
    const qreal top = rowTop(part.loc);
    layout->invalidateLayout(part);
    refreshLineNumberRuler();
    // Rows below the fold move up or down, so the repaint runs to the end of the document or of
    // the visible area, whichever is lower. That includes the strip left empty when the document
    // becomes shorter.
    const qreal bottom = std::max(documentSize().height(), visibleRect().bottom());
    setNeedsDisplay(QRectF(0, top, std::max<qreal>(width(), documentSize().width()), std::max<qreal>(0, bottom - top)));
}

void EditorTextView::adjustFoldRanges(const TextChange& change)
{
    if (m_foldedRanges.isEmpty())
        return;
    // Piece by piece, front to back: each piece's range is measured where the
    // pieces before it are already made.
    bool changed = false;
    Range dropped = Range::notFound();
    for (const TextChange::Piece& piece : change.pieces) {
        if (m_foldedRanges.isEmpty())
            break;
        const Folding::Adjustment adjustment = Folding::adjusted(m_foldedRanges, piece.newRange(), piece.delta());
        if (!adjustment.changed)
            continue;
        changed = true;
        m_foldedRanges = adjustment.folds;
        // A drop noted at 100 becomes 105 when a later piece at 100 adds 5 characters, while a
        // piece at 200 leaves it at 100. Then both drops are joined into one range.
        if (!adjustment.dropped.isNotFound()) {
            // Earlier drops are carried along by this piece's shift.
            if (!dropped.isNotFound() && dropped.loc >= piece.newLoc)
                dropped.loc += piece.delta();
            dropped = dropped.united(adjustment.dropped);
        }
    }
    if (!changed)
        return;
    // Not put off with the layout: hiddenRanges() may be called before the timer fires and needs
    // ceilings that fit the new folds.
    rebuildFoldEndCeilings();
    // The storage is still processing its edit: the layout is redone on the
    // next turn, when the text and every layout manager agree again.
    QPointer<EditorTextView> self(this);
    // With the view as context, Qt discards the call if the view is destroyed first. The dropped
    // range is captured by value because the local is gone by then. If folds merely shifted, the
    // badges are enough.
    QTimer::singleShot(0, this, [self, dropped] {
        if (!self)
            return;
        if (!dropped.isNotFound())
            self->invalidateFoldLayout(dropped);
        else
            self->invalidateFoldBadges();
    });
}

CaretSet EditorTextView::placingCaretsOutsideFolds(const CaretSet& carets) const
{
    if (m_foldedRanges.isEmpty())
        return carets;
    const QEvent::Type event = currentEventType();
    // Only mouse events move carets out of folds. For other events the carets are returned
    // unchanged, and revealFoldIfCaretLandedInside() can open the fold instead.
    if (event != QEvent::MouseButtonPress && event != QEvent::MouseButtonDblClick
        && event != QEvent::MouseButtonRelease && event != QEvent::MouseMove)
        return carets;
    QList<CaretSet::Caret> placed = carets.carets();
    bool moved = false;
    for (CaretSet::Caret& c : placed) {
        // Selections are left alone, even if an end lies in folded text.
        if (c.anchor != c.head)
            continue;
        if (const auto hiding = outermostFold(c.head)) {
            c = CaretSet::Caret{hiding->loc, hiding->loc};
            moved = true;
        }
    }
    return moved ? CaretSet(placed, textStorage() ? textStorage()->length() : 0) : carets;
}

void EditorTextView::revealFoldIfCaretLandedInside()
{
    const int caret = selectedRange().loc;
    // Nested folds can hold the same caret, so the search starts again after each removal. It ends
    // because every turn takes one fold away.
    for (;;) {
        // Both comparisons are strict: for a fold from 10 to 20 a caret at 10 or 20 is outside,
        // and one at 11 opens it.
        const auto inside = std::find_if(m_foldedRanges.begin(), m_foldedRanges.end(),
                                         [caret](Range f) { return f.loc < caret && caret < f.end(); });
        if (inside == m_foldedRanges.end())
            return;
        const Range fold = *inside;
        m_foldedRanges.erase(inside);
        rebuildFoldEndCeilings();
        invalidateFoldLayout(fold);
    }
}

// Opens folds at the ends of the ranges about to change, while positions still refer to the old
// text. A fold lying wholly between the ends is not opened here; adjustFoldRanges() deals with it
// after the edit.
void EditorTextView::textWillChange(const QList<Range>& ranges)
{
    if (m_foldedRanges.isEmpty())
        return;
    for (Range r : ranges) {
        for (int p : {r.loc, r.end()}) {
            // A caret position is hidden when the character before it is.
            while (p > 0 && isHiddenCharacter(p - 1)) {
                // Nested folds are opened one per turn, the outermost first. Without the break, a
                // position for which no fold is found would keep the loop running forever.
                const auto fold = outermostFold(p);
                if (!fold)
                    break;
                m_foldedRanges.removeOne(*fold);
                rebuildFoldEndCeilings();
                invalidateFoldLayout(*fold);
            }
        }
    }
}

int EditorTextView::characterIndexForInsertion(const QPointF& point)
{
    const int index = TextView::characterIndexForInsertion(point);
    // A point that maps into folded text gives the start of the outermost fold, the same place
    // that placingCaretsOutsideFolds() chooses.
    if (const auto hiding = outermostFold(index))
        return hiding->loc;
    return index;
}

} // namespace morwick
