#pragma once

#include "platform/OneShotTimer.h"

#include <functional>
#include <memory>

namespace morwick {

// A view's caret blink: whether the caret shows now, and the timer that
// turns it off and on every half flash time while it blinks; each turn
// calls the repaint it is given. It owns that timer, made from the view's
// timers.
class CaretBlink {
public:
    CaretBlink(const OneShotTimers& timers, std::function<void()> repaintCaret);
    CaretBlink(const CaretBlink&) = delete;
    CaretBlink& operator=(const CaretBlink&) = delete;

    // The blink goes on on a timer from `timers` (blinking still if it was).
    void useTimers(const OneShotTimers& timers);
    // Shows the caret; it blinks from now when `focused` and the caret has
    // a flash time.
    void restart(bool focused);
    // The caret no longer blinks; it stays as it is.
    void stop();

    // Whether the caret shows now, and whether it blinks (focused, with a
    // flash time).
    bool isOn() const { return m_on; }
    bool isBlinking() const { return m_timer->isActive(); }

private:
    std::function<void()> m_repaintCaret;
    std::unique_ptr<OneShotTimer> m_timer;
    // Half the flash time; none: the caret does not blink.
    int m_interval = 0;
    bool m_on = true;
};

} // namespace morwick
