#pragma once

// A clock a test runs by hand, and the one-shot timers that run on it: a
// view given timers() waits exactly as long as the test advances the clock,
// however slow the machine.

#include "platform/OneShotTimer.h"

#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace morwick::test {

class ManualClock {
public:
    ManualClock() = default;
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    // Makes timers on this clock (which must outlive them).
    OneShotTimers timers()
    {
        return [this] { return std::unique_ptr<OneShotTimer>(new Timer(*this)); };
    }

    // Moves the clock `milliseconds` on: every timer whose time comes fires
    // at its time, earliest first (started first among equals), so a timer
    // started by another's callback counts from that moment.
    void advance(qint64 milliseconds)
    {
        const qint64 end = m_now + milliseconds;
        while (Timer* next = nextDue(end)) {
            m_now = next->m_deadline;
            next->m_isActive = false;
            if (next->onTimeout)
                next->onTimeout();
        }
        m_now = end;
    }

    // The timers made on this clock that still exist.
    std::size_t timerCount() const { return m_timers.size(); }

private:
    class Timer final : public OneShotTimer {
    public:
        explicit Timer(ManualClock& clock)
            : m_clock(clock)
        {
            m_clock.m_timers.push_back(this);
        }
        ~Timer() override { std::erase(m_clock.m_timers, this); }

        void start(int milliseconds) override
        {
            m_deadline = m_clock.m_now + std::max(0, milliseconds);
            m_order = ++m_clock.m_starts;
            m_isActive = true;
        }
        void stop() override { m_isActive = false; }
        bool isActive() const override { return m_isActive; }

        ManualClock& m_clock;
        qint64 m_deadline = 0;
        quint64 m_order = 0;
        bool m_isActive = false;
    };

    Timer* nextDue(qint64 end) const
    {
        Timer* next = nullptr;
        for (Timer* timer : m_timers) {
            if (!timer->m_isActive || timer->m_deadline > end)
                continue;
            if (!next || timer->m_deadline < next->m_deadline
                || (timer->m_deadline == next->m_deadline && timer->m_order < next->m_order))
                next = timer;
        }
        return next;
    }

    qint64 m_now = 0;
    quint64 m_starts = 0;
    std::vector<Timer*> m_timers;
};

} // namespace morwick::test
