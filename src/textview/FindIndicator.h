#pragma once

#include "textmodel/Range.h"
#include "textview/TextViewPart.h"

#include <QTimer>

namespace morwick {

class TextView;

// A ring drawn around a found range for a moment, so that the eye finds it
// after a jump. A part of every text view, which owns it.
class FindIndicator final : public TextViewPart {
public:
    // How long the ring shows.
    static constexpr int showMilliseconds = 1000;

    explicit FindIndicator(TextView& view);

    // Rings `range` (replacing a ring still showing) for a moment.
    void show(Range range);
    // The ringed range; not found when none shows.
    Range range() const { return m_range; }

    void drawOverText(QPainter* painter, const QRectF& rect) override;

private:
    TextView& m_view;
    Range m_range = Range::notFound();
    QTimer m_timer;
};

} // namespace morwick
