#pragma once

#include "platform/OneShotTimer.h"

#include <QTimer>

namespace morwick {

// A OneShotTimer on the real clock: a precise single-shot QTimer of the
// thread that makes it.
class QtOneShotTimer final : public OneShotTimer {
public:
    QtOneShotTimer();

    static std::unique_ptr<OneShotTimer> make();

    void start(int milliseconds) override;
    void stop() override;
    bool isActive() const override;

private:
    QTimer m_timer;
};

} // namespace morwick
