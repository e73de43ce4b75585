#pragma once

#include "platform/OneShotTimer.h"

#include <QObject>

#include <functional>
#include <memory>

namespace morwick {

// Runs a task once, right after the first frame the application paints has
// been handed to the window system: work the launch must do, but not before
// the user sees a window (the first paint of any widget starts that frame;
// the task runs once the event that painted it is done). When nothing paints
// within the bound, the task runs then, so that it never waits for a window
// that does not come.
class AfterFirstPaint final : public QObject {
public:
    // Watches the application's events; the watch belongs to the
    // application and ends with the task.
    static void run(std::function<void()> task, std::unique_ptr<OneShotTimer> bound, int boundMilliseconds);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AfterFirstPaint(std::function<void()> task, std::unique_ptr<OneShotTimer> bound);
    void finish();

    std::function<void()> m_task;
    std::unique_ptr<OneShotTimer> m_bound;
    bool m_painted = false;
};

} // namespace morwick
