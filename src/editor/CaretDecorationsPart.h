#pragma once

#include "editor/BracketMatch.h"
#include "textview/TextViewPart.h"

#include <QList>
#include <QRectF>

#include <optional>

namespace morwick {

class EditorTextView;
class FoldingPart;

// What the view paints under the text around its carets while it has the
// keyboard: a band across the view behind each caret's line (when no caret
// selects) and a box behind the bracket next to each caret and behind its
// partner. The geometry is kept, so that a refresh repaints only the
// rectangles that changed. Go to Matching Bracket moves each caret beside a
// bracket to its partner.
class CaretDecorationsPart final : public TextViewPart {
public:
    struct Decoration {
        enum class Kind { currentLine, matchedBracket, unmatchedBracket };
        Kind kind = Kind::currentLine;
        QRectF rect;
        bool operator==(const Decoration&) const = default;
    };

    CaretDecorationsPart(EditorTextView& view, const FoldingPart& folding);

    // The band and boxes in view coordinates; remembered as painted.
    QList<Decoration> caretDecorations();
    // Recomputes the decorations and repaints only what changed.
    void refresh();
    // Repaints every decoration where it is (the view took or lost the keyboard).
    void repaint();
    void goToMatchingBracket();
    // How many times the decorations were recomputed so far (tests of
    // redraw economy), what was last painted, and what the last refresh
    // repainted.
    int passes() const { return m_passes; }
    const QList<Decoration>& paintedDecorations() const { return m_painted; }
    const QList<QRectF>& repaintedRows() const { return m_repaintedRows; }

    // ---- TextViewPart
    void drawUnderText(QPainter* painter, const QRectF& rect) override;
    bool respondsTo(const QString& action) const override;
    bool perform(const QString& action) override;
    std::optional<bool> validate(const QString& action) const override;
    void editWillBeLaidOut(const TextChange& change) override;
    void caretsSettled(bool afterEdits) override;
    void focusChanged(bool focused) override;

private:
    void recomputeIfNeeded();
    std::optional<QRectF> currentLineBand(Range line) const;

    EditorTextView& m_view;
    const FoldingPart& m_folding;
    QList<Range> m_lines;
    QList<BracketMatch::Match> m_brackets;
    bool m_stale = true;
    int m_passes = 0;
    QList<Decoration> m_painted;
    QList<QRectF> m_repaintedRows;
};

} // namespace morwick
