/*
 * Keeps one view's folds in step with its text, carets and layout. The sorted list m_folds and its
 * running ends m_ceilings change together: each change of the list is followed by a rebuild of the
 * ceilings, and only then by a new layout, which asks back through hiddenRanges(). Commands fold
 * and unfold through applyFold(), removeFold() and unfoldAll(). Around an edit, editWillBeMade()
 * opens the folds hiding its ends, and editWillBeLaidOut() shifts or drops the rest. Badges are
 * computed from the same two lists when the view paints.
 */
#include "editor/FoldingPart.h"

#include "core/Document.h"
#include "core/Theme.h"
#include "editor/EditorTextView.h"
#include "editor/Folding.h"
#include "editor/TextLines.h"
#include "platform/commands/ActionName.h"
#include "textmodel/TextStorage.h"
#include "textview/LayoutManager.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace morwick {

namespace {

// The index of the first fold whose location is at least `location`.
qsizetype firstFoldFrom(const QList<Range>& folds, int location)
{
    // The binary search relies on ascending locations. With folds at 5, 12 and 20, location 12
    // gives index 1, 13 gives 2, and 21 gives 3, the size of the list.
    const auto it = std::lower_bound(folds.begin(), folds.end(), location,
                                     [](Range fold, int at) { return fold.loc < at; });
    return it - folds.begin();
}

// Fold i starts strictly inside an earlier fold: its header is hidden.
// Locations are unique and ascending, so the running end ceiling of the
// folds before it says so.
bool isNested(qsizetype i, const QList<Range>& folds, const QList<int>& ceilings)
{
    // With folds 5–30 and 10–20, the ceiling before the second is 30, above 10, so it is nested.
    // With 5–30 and 30–40 the folds only touch: 30 is not above 30, and the second keeps its own
    // badge.
    return i > 0 && i - 1 < ceilings.size() && ceilings[i - 1] > folds[i].loc;
}

} // namespace

FoldingPart::FoldingPart(EditorTextView& view) : m_view(view) {}

// Without a document or a known language the answer is false, and folding goes by indentation.
bool FoldingPart::isMarkdownDocument() const
{
    const Document* document = m_view.document();
    if (!document)
        return false;
    const std::optional<QString> language = document->syntaxIdentifier();
    return language && *language == QLatin1String("markdown");
}

bool FoldingPart::isHiddenCharacter(int index) const
{
    return Folding::isHidden(index, m_folds, m_ceilings);
}

// Searching from `location + 1` makes k the number of folds that start at or before `location`.
// With folds 5–30 and 10–20, location 25 gives k = 2 and the ceiling 30, though the nearest fold
// ended at 20. The result may lie before `location` (50 also gives 30), so it does not by itself
// mean that the location is hidden.
std::optional<int> FoldingPart::hiddenThrough(int location) const
{
    const qsizetype k = firstFoldFrom(m_folds, location + 1);
    if (k <= 0 || k - 1 >= m_ceilings.size())
        return std::nullopt;
    return m_ceilings[k - 1];
}

void FoldingPart::rebuildFoldEndCeilings()
{
    m_ceilings = Folding::endCeilings(m_folds);
}

// The layout manager is not looked at: whichever one asks gets the same folds.
QList<Range> FoldingPart::hiddenRanges(const LayoutManager*, Range range) const
{
    return Folding::foldsMeeting(range, m_folds, m_ceilings);
}

std::optional<Range> FoldingPart::outermostFold(int offset) const
{
    return Folding::outermostFold(offset, m_folds);
}

// A hidden offset first moves to the start of its outermost fold, which lies on that fold's header
// line.
std::optional<Range> FoldingPart::applyFold(int offset)
{
    if (const auto hiding = outermostFold(offset))
        offset = hiding->loc;
    const auto fold = Folding::foldRange(offset, m_view.string(), m_view.tabWidth(), isMarkdownDocument());
    if (!fold)
        return std::nullopt;
    // None when this header is already folded: the new fold would have the same location as the
    // old one.
    const auto at = Folding::insertionIndex(*fold, m_folds);
    if (!at)
        return std::nullopt;
    // The list and its ceilings must be complete before the layout is invalidated, because the
    // layout reads both through hiddenRanges().
    m_folds.insert(*at, *fold);
    rebuildFoldEndCeilings();
    invalidateFoldLayout(*fold);
    m_view.hiddenTextChanged();
    return fold;
}

// Takes out this one fold only. Folds nested in it stay in the list, so their text remains hidden.
// `index` must be valid.
void FoldingPart::dropFold(qsizetype index)
{
    const Range fold = m_folds.takeAt(index);
    rebuildFoldEndCeilings();
    invalidateFoldLayout(fold);
    m_view.hiddenTextChanged();
}

bool FoldingPart::removeFold(int offset)
{
    if (const auto hiding = outermostFold(offset))
        offset = hiding->loc;
    if (!m_view.textStorage())
        return false;
    const TextLines::Span line = TextLines::lineAt(*m_view.textStorage(), offset);
    for (qsizetype i = 0; i < m_folds.size(); ++i) {
        // A fold starts at its header's contents end, before the line break, and so below
        // line.end. An empty last line has equal start and end (40 and 40, say); widening it by
        // one still lets location 40 match.
        if (m_folds[i].loc >= line.start && m_folds[i].loc < std::max(line.end, line.start + 1)) {
            dropFold(i);
            // A line has one contents end and fold locations are unique, so there is no second
            // fold to find here.
            return true;
        }
    }
    return false;
}

// Unlike removeFold(), this does not move a hidden offset to the visible header: it answers for
// the very line that holds `offset`.
bool FoldingPart::hasFold(int offset) const
{
    if (!m_view.textStorage())
        return false;
    const TextLines::Span line = TextLines::lineAt(*m_view.textStorage(), offset);
    return std::any_of(m_folds.begin(), m_folds.end(), [&line](Range f) {
        return f.loc >= line.start && f.loc < std::max(line.end, line.start + 1);
    });
}

bool FoldingPart::isFoldable(int offset) const
{
    return Folding::isFoldable(offset, m_view.string(), m_view.tabWidth(), isMarkdownDocument());
}

void FoldingPart::foldAtCaret()
{
    const auto fold = applyFold(m_view.selectedRange().loc);
    if (!fold) {
        QApplication::beep();
        return;
    }
    // The caret goes to the end of the header line, which is not strictly inside the fold; left in
    // the body, it would make caretsChanged() open the fold again.
    m_view.setSelectedRange(Range(fold->loc, 0));
}

void FoldingPart::unfoldAtCaret()
{
    if (!removeFold(m_view.selectedRange().loc))
        QApplication::beep();
}

// Empties the list in one go and lays the whole text out once, instead of once per fold.
void FoldingPart::unfoldAll()
{
    if (m_folds.isEmpty())
        return;
    m_folds.clear();
    rebuildFoldEndCeilings();
    invalidateFoldLayout(Range(0, m_view.textStorage() ? m_view.textStorage()->length() : 0));
    m_view.hiddenTextChanged();
}

// Measures at the character before `offset` because a fold starts at its header's line break: the
// row to redraw is the one the header's text ends on.
qreal FoldingPart::rowTop(int offset) const
{
    const QRectF bounds = m_view.rect();
    LayoutManager* layout = m_view.layoutManager();
    if (!layout || offset <= 0 || !m_view.textStorage())
        return bounds.top();
    const qreal top = layout->lineFragmentRect(std::min(offset, m_view.textStorage()->length()) - 1).top()
        + m_view.textContainerOrigin().y();
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    return std::clamp(top, bounds.top(), std::max(bounds.top(), m_view.documentSize().height()));
}

void FoldingPart::invalidateFoldLayout(Range range)
{
    LayoutManager* layout = m_view.layoutManager();
    TextStorage* storage = m_view.textStorage();
    if (!layout || !storage)
        return;
    // The range may come from the deferred call in editWillBeLaidOut(), so it is cut to the text
    // as it is now.
    const Range part = range.intersection(Range(0, storage->length()));
    // Nothing is left to lay out, unless the document is empty: location 0 still has its one row
    // redrawn.
    if (part.len <= 0 && !(storage->length() == 0 && range.loc == 0))
        return;
    // The row's top is read before its layout is discarded.
    const qreal top = rowTop(part.loc);
    layout->invalidateLayout(part);
    m_view.refreshLineNumberRuler();
    // Folding can leave the text shorter than the window. With a document 300 high and a visible
    // bottom at 500, the redraw goes down to 500 and clears the rows that were there.
    const qreal bottom = std::max(m_view.documentSize().height(), m_view.visibleRect().bottom());
    m_view.setNeedsDisplay(QRectF(0, top, std::max<qreal>(m_view.width(), m_view.documentSize().width()),
                                  std::max<qreal>(0, bottom - top)));
}

void FoldingPart::editWillBeLaidOut(const TextChange& change)
{
    if (m_folds.isEmpty())
        return;
    // Piece by piece, front to back: each piece's range is measured where the
    // pieces before it are already made.
    bool changed = false;
    // Kept in the coordinates of the text with the pieces so far applied.
    Range dropped = Range::notFound();
    for (const TextChange::Piece& piece : change.pieces) {
        if (m_folds.isEmpty())
            break;
        const Folding::Adjustment adjustment = Folding::adjusted(m_folds, piece.newRange(), piece.delta());
        if (!adjustment.changed)
            continue;
        changed = true;
        m_folds = adjustment.folds;
        if (!adjustment.dropped.isNotFound()) {
            // Earlier drops are carried along by this piece's shift.
            if (!dropped.isNotFound() && dropped.loc >= piece.newLoc)
                dropped.loc += piece.delta();
            dropped = dropped.united(adjustment.dropped);
        }
    }
    if (!changed)
        return;
    // Not deferred with the rest: the layout asks for hidden ranges while it lays out this very
    // edit, and the ceilings must match the new list by then.
    rebuildFoldEndCeilings();
    // The storage is still processing its edit: the layout is redone on the
    // next turn, when the text and every layout manager agree again.
    QPointer<EditorTextView> view(&m_view);
    QTimer::singleShot(0, view, [view, dropped] {
        if (!view)
            return;
        // Dropped folds bring text back into sight and need a new layout; folds that merely moved
        // only need their badges redrawn.
        if (!dropped.isNotFound())
            view->folding().invalidateFoldLayout(dropped);
        else
            view->folding().invalidateFoldBadges();
    });
}

// Only mouse events are corrected. Carets moved in other ways pass unchanged, and caretsChanged()
// then opens the fold they enter. With a fold 10–40, a click at 25 or at 40 lands at 10;
// selections that are not empty stay as they are.
CaretSet FoldingPart::placingCaretsOutsideFolds(const CaretSet& carets) const
{
    if (m_folds.isEmpty())
        return carets;
    const QEvent::Type event = m_view.currentEventType();
    if (event != QEvent::MouseButtonPress && event != QEvent::MouseButtonDblClick
        && event != QEvent::MouseButtonRelease && event != QEvent::MouseMove)
        return carets;
    QList<CaretSet::Caret> placed = carets.carets();
    bool moved = false;
    for (CaretSet::Caret& c : placed) {
        if (c.anchor != c.head)
            continue;
        if (const auto hiding = outermostFold(c.head)) {
            c = CaretSet::Caret{hiding->loc, hiding->loc};
            moved = true;
        }
    }
    return moved ? CaretSet(placed, m_view.textStorage() ? m_view.textStorage()->length() : 0) : carets;
}

void FoldingPart::caretsChanged(const CaretSet& before, bool stillSelecting)
{
    Q_UNUSED(before);
    // While a selection is still being dragged, opening a fold would move the text under the
    // pointer.
    if (stillSelecting)
        return;
    const int caret = m_view.selectedRange().loc;
    // Searches afresh each round, since dropFold() changes the list and ends the iterator's
    // validity. Nested folds around the caret open one by one, and each round removes one, so the
    // loop ends. With a fold 10–40, a caret at 25 opens it, while 10 and 40 do not.
    for (;;) {
        const auto inside = std::find_if(m_folds.begin(), m_folds.end(),
                                         [caret](Range f) { return f.loc < caret && caret < f.end(); });
        if (inside == m_folds.end())
            return;
        dropFold(inside - m_folds.begin());
    }
}

// Looks at the two ends of each range only; folds lying between them are left to
// editWillBeLaidOut(). With a fold 10–40, an end at 40 opens it because character 39 is hidden,
// while an end at 10 follows the visible character 9 and leaves it closed.
void FoldingPart::editWillBeMade(const QList<Range>& ranges)
{
    if (m_folds.isEmpty())
        return;
    for (Range r : ranges) {
        for (int p : {r.loc, r.end()}) {
            // A caret position is hidden when the character before it is.
            while (p > 0 && isHiddenCharacter(p - 1)) {
                // Opens from the outside in, until the character before p is visible.
                const auto fold = outermostFold(p);
                if (!fold)
                    break;
                dropFold(m_folds.indexOf(*fold));
            }
        }
    }
}

// ---- Commands

bool FoldingPart::respondsTo(const QString& action) const
{
    // Must name the same actions as perform().
    return action == ActionName::foldAtCaret || action == ActionName::unfoldAtCaret
        || action == ActionName::unfoldAll;
}

bool FoldingPart::perform(const QString& action)
{
    if (action == ActionName::foldAtCaret)
        foldAtCaret();
    else if (action == ActionName::unfoldAtCaret)
        unfoldAtCaret();
    else if (action == ActionName::unfoldAll)
        unfoldAll();
    else
        return false;
    return true;
}

std::optional<bool> FoldingPart::validate(const QString& action) const
{
    // Enabled in any text that is not empty, without testing for a fold at the caret; the command
    // beeps when there is nothing to do.
    if (action == ActionName::foldAtCaret || action == ActionName::unfoldAtCaret)
        return !m_view.string().isEmpty();
    if (action == ActionName::unfoldAll)
        return !m_folds.isEmpty();
    return std::nullopt;
}

// ---- Badges

QFont FoldingPart::foldBadgeFont(const QFont& editorFont)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // An editor font of 13 points gives 10, one of 11 gives 9. A font sized in pixels reports -1
    // and also ends at 9.
    font.setPointSizeF(std::max<qreal>(editorFont.pointSizeF() - 3, 9));
    font.setWeight(QFont::DemiBold);
    return font;
}

QList<QRectF> FoldingPart::foldBadgeRects(const QRectF& rect) const
{
    QList<QRectF> badges;
    LayoutManager* layout = m_view.layoutManager();
    if (m_folds.isEmpty() || !layout)
        return badges;
    const QFont editorFont = m_view.viewFont();
    // The 10 extra points are the 5 on either side of the "…", which drawOverText() relies on when
    // it places the text.
    const qreal width = QFontMetricsF(foldBadgeFont(editorFont)).horizontalAdvance(QStringLiteral("…")) + 10;
    const qreal lineHeight = LayoutManager::defaultLineHeight(editorFont);
    const QPointF origin = m_view.textContainerOrigin();
    const int length = m_view.textStorage() ? m_view.textStorage()->length() : 0;
    // A badge sits on the row of its header's last character, so only the
    // folds whose header ends on a row under the rectangle can meet it.
    const Range characters = layout->characterRange(rect.translated(-origin));
    // The header's last character is at fold.loc - 1. If the characters start at 100, the first
    // fold of interest is at 101 or later.
    for (qsizetype i = firstFoldFrom(m_folds, characters.loc + 1); i < m_folds.size(); ++i) {
        const Range fold = m_folds[i];
        if (fold.loc - 1 > characters.end())
            break;
        // A nested fold's header is itself hidden, and a fold at 0 has no character before it to
        // sit after.
        if (isNested(i, m_folds, m_ceilings) || fold.loc <= 0 || fold.loc > length)
            continue;
        const QRectF used = layout->lineFragmentUsedRect(fold.loc - 1).translated(origin);
        const QRectF badge(used.right() + 6, used.top(), width, lineHeight);
        if (badge.intersects(rect))
            badges.append(badge);
    }
    return badges;
}

void FoldingPart::drawOverText(QPainter* painter, const QRectF& rect)
{
    const QList<QRectF> badges = foldBadgeRects(rect);
    if (badges.isEmpty())
        return;
    const QFont editorFont = m_view.viewFont();
    const QFont badgeFont = foldBadgeFont(editorFont);
    static const QString ellipsis = QStringLiteral("…");
    const QFontMetricsF metrics(badgeFont);
    const qreal textWidth = metrics.horizontalAdvance(ellipsis);
    const qreal textHeight = metrics.height();
    // With a line height of 20 and a text height of 14 the inset is 2, which leaves a pill of 16.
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
        painter->drawText(QRectF(pill.left() + 5, pill.top() + 1, textWidth + 1, textHeight),
                          Qt::AlignLeft | Qt::AlignTop, ellipsis);
    }
    painter->restore();
}

void FoldingPart::invalidateFoldBadges()
{
    LayoutManager* layout = m_view.layoutManager();
    if (m_folds.isEmpty() || !layout || !m_view.textStorage())
        return;
    const QPointF origin = m_view.textContainerOrigin();
    const QRectF visible = m_view.visibleRect();
    const Range characters = layout->characterRange(visible.translated(-origin));
    for (qsizetype i = firstFoldFrom(m_folds, characters.loc + 1); i < m_folds.size(); ++i) {
        const Range fold = m_folds[i];
        if (fold.loc - 1 >= characters.end())
            break;
        if (fold.loc <= 0 || isNested(i, m_folds, m_ceilings))
            continue;
        const QRectF row = layout->lineFragmentRect(fold.loc - 1).translated(origin);
        // The row is widened by one point above and below: where the badge text is as high as the
        // line, the inset is -1 and the pill reaches that far out.
        m_view.setNeedsDisplay(QRectF(visible.left(), row.top() - 1, visible.width(), row.height() + 2), true);
    }
}

} // namespace morwick
