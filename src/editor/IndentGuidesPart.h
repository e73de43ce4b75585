#pragma once

#include "textview/TextViewPart.h"

#include <QList>
#include <QRectF>

namespace morwick {

class EditorTextView;
class FoldingPart;

// The indent guides of a code file's editor view: a thin line at every
// indentation stop of each line's leading white space (blank lines take the
// indentation around them), drawn over the text for the rows being painted,
// none on folded lines. An edit that can change a line's indentation
// repaints the guides of the whole window.
class IndentGuidesPart final : public TextViewPart {
public:
    IndentGuidesPart(EditorTextView& view, const FoldingPart& folding);

    // The guide rectangles of the lines in a dirty rectangle (code files only).
    QList<QRectF> indentGuideRects(const QRectF& rect) const;
    // Whether the last edit left every line's indentation, and with it the
    // guides and the fold marks, as they were.
    bool lastEditKeptIndentation() const { return m_lastEditKeptIndentation; }

    // ---- TextViewPart
    void drawOverText(QPainter* painter, const QRectF& rect) override;
    QRectF editRepaintRect(const TextChange& change, const QRectF& rows) override;

private:
    bool showsGuides() const;

    EditorTextView& m_view;
    const FoldingPart& m_folding;
    bool m_lastEditKeptIndentation = false;
};

} // namespace morwick
