#pragma once

#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QSize>

class QWidget;

namespace morwick {

// The floating snapshot of something dragged within a window (a tab of the
// terminal drawer's strip): a borderless, click-through window that never
// takes the focus, 88 % opaque, showing an image unscaled. Where the window
// system does not let a program place its windows (Wayland), nothing is
// shown and the dragging view draws the snapshot itself.
class DragGhostWindow {
public:
    DragGhostWindow() = default;
    ~DragGhostWindow();
    DragGhostWindow(const DragGhostWindow&) = delete;
    DragGhostWindow& operator=(const DragGhostWindow&) = delete;

    // The window shown, or none.
    QWidget* panel() const { return m_panel.data(); }
    // The size of the image shown; empty when nothing is.
    QSize size() const { return m_size; }

    // Hides any earlier snapshot, then shows `image` with its top-left
    // corner at `screenOrigin`.
    void show(const QPixmap& image, const QPoint& screenOrigin);
    // Moves the shown snapshot; nothing when none is shown.
    void moveTo(const QPoint& screenOrigin);
    void hide();

    // Whether the window system lets the application place a window at a
    // screen point of its choosing.
    static bool canPlaceWindows();

    static constexpr double opacity = 0.88;

private:
    QPointer<QWidget> m_panel;
    QSize m_size;
};

} // namespace morwick
