#pragma once

#include <QWidget>

#include <functional>

namespace morwick {

// The drag handle on the terminal drawer's top edge. Dragging it proposes
// a new drawer height: the height at the start of the drag plus how far the
// pointer moved up, in window coordinates. A double click reports itself.
class TerminalResizeHandleView : public QWidget {
    Q_OBJECT
public:
    explicit TerminalResizeHandleView(QWidget* parent = nullptr);

    // The drawer height when a drag starts; the handle's own height when
    // unset.
    std::function<double()> heightProvider;
    // The proposed height and the height at the start, on every drag step.
    std::function<void(double proposed, double start)> onHeightChange;
    // At the end of a drag in which the pointer moved.
    std::function<void()> onDragEnd;
    std::function<void()> onDoubleClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool m_dragging = false;
    bool m_moved = false;
    double m_startY = 0;
    double m_startHeight = 0;
};

} // namespace morwick
