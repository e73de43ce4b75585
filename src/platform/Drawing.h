#pragma once

#include <QRectF>
#include <QSize>

#include <functional>

class QPainter;

namespace morwick {

// A vector drawing (an SVG file), as the drawing module reads it (see
// DrawingModule): its natural size and its picture at any size. Used and
// deleted on the thread that made it.
class Drawing {
public:
    Drawing() = default;
    virtual ~Drawing() = default;
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

    // The size the drawing says it has, in whole units.
    virtual QSize defaultSize() const = 0;
    virtual bool isAnimated() const = 0;
    // Draws it scaled into `box`.
    virtual void render(QPainter& painter, const QRectF& box) = 0;

    // An animated drawing's next frame is due.
    std::function<void()> onRepaintNeeded;
};

} // namespace morwick
