#include "app/WindowCascade.h"

#include <algorithm>

namespace morwick::WindowCascade {

QRect nextFrame(const QRect& keyFrame, const QRect& available)
{
    QRect frame = keyFrame.translated(step, step);
    if (frame.right() > available.right() || frame.bottom() > available.bottom())
        frame.moveTopLeft(available.topLeft());
    // A window wider or taller than the area shows its top-left corner.
    frame.moveLeft(std::max(frame.left(), available.left()));
    frame.moveTop(std::max(frame.top(), available.top()));
    return frame;
}

} // namespace morwick::WindowCascade
