#pragma once

#include <functional>
#include <memory>

namespace morwick {

// A wait that ends once: started again, it forgets the running wait; stopped,
// it never fires. Views that show something for a while take their timers
// from a OneShotTimers maker, so that a test can run the clock itself; the
// application gives them QtOneShotTimer::make.
class OneShotTimer {
public:
    virtual ~OneShotTimer() = default;

    // Calls onTimeout once, `milliseconds` from now (a running wait is dropped).
    virtual void start(int milliseconds) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

    std::function<void()> onTimeout;
};

// Makes the timers of one view.
using OneShotTimers = std::function<std::unique_ptr<OneShotTimer>()>;

} // namespace morwick
