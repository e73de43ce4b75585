#pragma once

#include "platform/OneShotTimer.h"
#include "textmodel/Range.h"
#include "textview/TextViewPart.h"

#include <memory>

namespace morwick {

class TextView;

// A ring drawn around a found range for a moment, so that the eye finds it
// after a jump. A part of every text view, which owns it.
class FindIndicator final : public TextViewPart {
public:
    // How long the ring shows.
    static constexpr int showMilliseconds = 1000;

    // Its timer comes from the view's timers.
    explicit FindIndicator(TextView& view);
    void useTimers(const OneShotTimers& timers);

    // Rings `range` (replacing a ring still showing) for a moment.
    void show(Range range);
    // The ringed range; not found when none shows.
    Range range() const { return m_range; }

    void drawOverText(QPainter* painter, const QRectF& rect) override;

private:
    TextView& m_view;
    Range m_range = Range::notFound();
    std::unique_ptr<OneShotTimer> m_timer;
};

} // namespace morwick
