#pragma once

#include "widgets/PaneSplitView.h"

namespace morwick {

// A split of the terminal drawer's panes: two panes (or further splits)
// side by side (`vertical`) or one above the other, behind a thin divider in
// the pane-divider colour that a drag never moves closer than 80 points to
// either pane's far edge.
class TerminalSplitView : public PaneSplitView {
    Q_OBJECT
public:
    explicit TerminalSplitView(bool vertical, QWidget* parent = nullptr);

    static constexpr int minimumPaneLength = 80;

    // Divider 0 at half the split's length along its axis; nothing while the
    // split has no length yet or not exactly two panes.
    void placeDividerAtHalf();
};

} // namespace morwick
