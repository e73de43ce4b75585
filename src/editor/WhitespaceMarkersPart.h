#pragma once

#include "textview/TextViewPart.h"

namespace morwick {

class EditorTextView;

// Shows the white space inside selections: a dot for each space and a dash
// for each tab, drawn over the text for the characters being painted.
class WhitespaceMarkersPart final : public TextViewPart {
public:
    explicit WhitespaceMarkersPart(EditorTextView& view) : m_view(view) {}

    void drawOverText(QPainter* painter, const QRectF& rect) override;

private:
    EditorTextView& m_view;
};

} // namespace morwick
