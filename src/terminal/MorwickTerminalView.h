#pragma once

#include "terminal/TerminalView.h"

#include <functional>

namespace morwick {

// The terminal view of a session. Its frame and its grid are apart: while
// `freezePTYSize` is set (a live resize, a sidebar or drawer slide) only the
// frame follows size changes; with a running shell a burst of changes
// resizes the grid and the pseudo-terminal once, 0.1 s after the last one;
// before the shell starts the grid follows at once. The grid stays anchored
// at the top while only the frame changes, so the caret keeps its row.
// Before the grid of an idle shell narrows, the line above the cursor loses
// everything from four columns before the new right edge onward: the upper
// line of a two-line prompt, which the shell does not draw again after a
// resize, then ends inside the new width instead of running into its edge.
class MorwickTerminalView : public TerminalView {
    Q_OBJECT
public:
    explicit MorwickTerminalView(QWidget* parent = nullptr);

    // While set, size changes move only the frame.
    bool freezePTYSize = false;
    // Installed by the session: whether its shell runs with nothing else in
    // the terminal's foreground.
    std::function<bool()> isShellIdle;

    // Clears screen and scrollback; an idle shell is also sent Ctrl+L so
    // that it draws its prompt again at the top. A program in the
    // foreground gets nothing, so its input is left alone.
    void clearDisplay() override;

    // Ends any freeze and gives grid and pseudo-terminal the frame's size
    // (when it is at least 40 x 24).
    void settlePTYToCurrentSize();
    // Ends any freeze and sizes frame, grid and pseudo-terminal to `size` at
    // once (nothing for less than 40 x 24 or the size the frame has).
    void applySettledSize(const QSizeF& size);
    // Changes only the frame of `view`, past every rule.
    static void setFrameSizeOnly(MorwickTerminalView* view, const QSizeF& size);

    // A live resize of the window (or a drag that acts as one) starts or ends.
    void viewWillStartLiveResize();
    void viewDidEndLiveResize();
    bool isInLiveResize() const { return m_inLiveResize; }

    // Whether a grid resize waits for the size to settle.
    bool hasPendingSettle() const { return m_settleTimer->isActive(); }

    void useTimers(const OneShotTimers& timers) override;

    static constexpr double minimumWidth = 40;
    static constexpr double minimumHeight = 24;
    static constexpr int settleDelayMilliseconds = 100;

protected:
    void setFrameSize(const QSizeF& size) override;

private:
    void cancelSettle();
    // Erases the right part of the line above the cursor, in the emulator
    // only, when `size` gives an idle shell fewer columns.
    void preventPromptReflowWrap(const QSizeF& size);

    std::unique_ptr<OneShotTimer> m_settleTimer;
    bool m_inLiveResize = false;
};

} // namespace morwick
