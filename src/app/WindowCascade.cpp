#include "app/WindowCascade.h"

#include <algorithm>

namespace morwick::WindowCascade {

QRect nextFrame(const QRect& keyFrame, const QRect& available)
{
    QRect frame = keyFrame.translated(step, step);
    if (frame.right() > available.right() || frame.bottom() > available.bottom()) {
        frame.moveTopLeft(available.topLeft());
        // Never exactly on the key window: one that does not fit steps on
        // from the corner, showing its title bar.
        if (frame.topLeft() == keyFrame.topLeft())
            frame.translate(step, step);
    }
    frame.moveLeft(std::max(frame.left(), available.left()));
    frame.moveTop(std::max(frame.top(), available.top()));
    return frame;
}

} // namespace morwick::WindowCascade
