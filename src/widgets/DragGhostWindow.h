#pragma once

#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QSize>

class QWidget;

namespace morwick {

// The floating picture that follows the pointer while a row or tab is
// dragged. Where the window system places windows, it is a frameless,
// translucent top-level window that never takes focus or clicks; where it
// cannot (Wayland, the offscreen platform), the picture is drawn inside the
// dragging view's window instead, above its other children. One ghost at a
// time; it exists only while shown.
class DragGhostWindow {
public:
    DragGhostWindow() = default;
    ~DragGhostWindow();
    DragGhostWindow(const DragGhostWindow&) = delete;
    DragGhostWindow& operator=(const DragGhostWindow&) = delete;

    // Shows `image` with its top-left corner at `globalTopLeft`, for the
    // window of `host`; replaces any ghost already shown.
    void show(const QPixmap& image, const QPoint& globalTopLeft, QWidget* host = nullptr);
    // Moves the shown ghost; nothing when hidden.
    void moveTo(const QPoint& globalTopLeft);
    // Hides and forgets the ghost; harmless when hidden.
    void hide();

    bool isShown() const { return m_panel != nullptr; }
    // The shown picture's size in device-independent pixels; empty while hidden.
    QSize size() const { return m_size; }
    // The widget showing the picture (a window, or a child of the host's
    // window); null while hidden.
    QWidget* panel() const { return m_panel; }

    // Whether the window system lets a window be placed at a position.
    static bool canPlaceWindows();

    static constexpr double opacity = 0.88;

private:
    QPointer<QWidget> m_panel;
    QSize m_size;
};

} // namespace morwick
