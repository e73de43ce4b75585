#pragma once

#include "textview/TextScrollView.h"

namespace morwick {

// The scroll view of an editor tab. The base already keeps the gutter in the
// viewport's left margin, never scrolls to a negative x and keeps a text that
// fits at the top; this class adds the re-entry guard of tiling, so that a
// layout request made while tiling (the text view resizing, the gutter
// changing thickness) does not tile again inside the pass.
class EditorScrollView final : public TextScrollView {
    Q_OBJECT
public:
    explicit EditorScrollView(QWidget* parent = nullptr);

    bool isTiling() const { return m_isTiling; }
    void retile() override;

private:
    bool m_isTiling = false;
};

} // namespace morwick
