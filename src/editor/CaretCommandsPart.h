#pragma once

#include "textview/TextViewPart.h"

namespace morwick {

class EditorTextView;
class FoldingPart;

// The commands that make carets: a caret on the line above or below, one
// per line of a selection, the next occurrence of the last selection and
// every occurrence of it.
class CaretCommandsPart final : public TextViewPart {
public:
    CaretCommandsPart(EditorTextView& view, const FoldingPart& folding) : m_view(view), m_folding(folding) {}

    void addCursorAbove() { addCursor(false); }
    void addCursorBelow() { addCursor(true); }
    void splitSelectionIntoLines();
    void addNextOccurrence();
    void selectAllOccurrences();

    // ---- TextViewPart
    bool respondsTo(const QString& action) const override;
    bool perform(const QString& action) override;

private:
    void addCursor(bool below);

    EditorTextView& m_view;
    const FoldingPart& m_folding;
};

} // namespace morwick
