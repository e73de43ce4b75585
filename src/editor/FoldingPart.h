#pragma once

#include "textmodel/CaretSet.h"
#include "textmodel/Range.h"
#include "textview/LayoutManagerDelegate.h"
#include "textview/TextViewPart.h"

#include <QFont>
#include <QList>

#include <optional>

namespace morwick {

class EditorTextView;

// The folds of one editor view: they hide whole blocks in the view's own
// layout (the layout asks hiddenRanges() as it lays out), shift with edits
// before them, drop when an edit touches them, keep carets out of folded
// text and draw a "…" badge after each outermost fold's header. Folds are
// sorted by location, nested or touching, never partly overlapping. It is
// the layout's delegate: what it folds, the layout hides. A screen reader
// reads each fold as a word in its place (ShownText): it hears a fold made
// or opened as the hidden text giving way to the word, or back.
//
// Owned by its view; it holds no reference beyond the view.
class FoldingPart final : public TextViewPart, public LayoutManagerDelegate {
public:
    explicit FoldingPart(EditorTextView& view);

    const QList<Range>& foldedRanges() const { return m_folds; }
    // Entry i is the largest end among folds 0…i.
    const QList<int>& foldEndCeilings() const { return m_ceilings; }

    // Fold at Caret, Unfold at Caret and Unfold All (a beep when there is
    // nothing to fold or unfold at the caret).
    void foldAtCaret();
    void unfoldAtCaret();
    void unfoldAll();
    // Folds the block headed by the line holding `offset`; the new fold, or
    // none when nothing folded.
    std::optional<Range> applyFold(int offset);
    // Removes the fold that starts on the line holding `offset`.
    bool removeFold(int offset);
    // Some fold starts on the line holding `offset`.
    bool hasFold(int offset) const;
    // The line holding `offset` heads a non-empty fold.
    bool isFoldable(int offset) const;
    // Of the folds that hide caret position `offset`, the outermost.
    std::optional<Range> outermostFold(int offset) const;
    // Whether character `index` is folded away (a binary search).
    bool isHiddenCharacter(int index) const;
    // The largest end among the folds that start at or before `location`;
    // none when no fold does.
    std::optional<int> hiddenThrough(int location) const;
    // ---- LayoutManagerDelegate: the folds that meet `range`.
    QList<Range> hiddenRanges(const LayoutManager* layoutManager, Range range) const override;
    // Whether the document is Markdown, whose headings fold their sections.
    bool isMarkdownDocument() const;
    // Moves empty carets that a mouse event put inside a fold to its start.
    CaretSet placingCaretsOutsideFolds(const CaretSet& carets) const;

    // The "…" badge after the header of every fold that meets the rectangle:
    // one per outermost fold, 6 points after its header's text.
    QList<QRectF> foldBadgeRects(const QRectF& rect) const;
    // The badge text's font: the interface font, 3 points below the editor
    // font (at least 9), semibold.
    static QFont foldBadgeFont(const QFont& editorFont);
    // Redraws only the rows of the visible badges (after folds merely moved).
    void invalidateFoldBadges();

    // ---- TextViewPart
    void drawOverText(QPainter* painter, const QRectF& rect) override;
    bool respondsTo(const QString& action) const override;
    bool perform(const QString& action) override;
    std::optional<bool> validate(const QString& action) const override;
    // An edit where a fold hides one of its ends (the caret at a fold's
    // end, say) opens that fold first, so that it is made in sight.
    void editWillBeMade(const QList<Range>& ranges) override;
    // The layout asks for the folds as it lays the edit out: they move first.
    void editWillBeLaidOut(const TextChange& change) override;
    // A caret placed strictly inside a fold opens it.
    void caretsChanged(const CaretSet& before, bool stillSelecting) override;

private:
    void rebuildFoldEndCeilings();
    // Removes the fold at `index` and lays its text out again.
    void dropFold(qsizetype index);
    // Lays `range` out again after folds changed and redraws from its row down.
    void invalidateFoldLayout(Range range);
    // The top of the row holding the character before `offset`.
    qreal rowTop(int offset) const;

    EditorTextView& m_view;
    QList<Range> m_folds;
    QList<int> m_ceilings;
};

} // namespace morwick
