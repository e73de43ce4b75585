#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QBackingStore;
class QPainter;

namespace morwick {

// A top-level window that settles each frame with the display as soon as the
// frame is sent, instead of when the next frame begins.
//
// On X11, Qt's backing store shares its pixels with the display server. Before
// it paints over pixels it has sent, it asks the server, and waits for the
// answer, to be sure they were read. Typing repaints the caret's line on
// every key, so every key waited for the server between the key and its
// frame. Settled right after the frame is sent, the wait comes while the
// frame is already on its way (the server reads what it was sent before it
// answers), and the next key's frame begins without it.
//
// Views inside the window say which pixels a frame paints (`notePainted`); a
// frame none of them painted is left as Qt leaves it.
//
// Screen readers meet it as a window (a frame), named by its title.
class SettlingWindow : public QWidget {
    Q_OBJECT
public:
    // Settles a frame through the window's backing store, given one pixel
    // the frame painted and sent.
    using Settle = std::function<void(QBackingStore& store, const QRect& pixel)>;

    // Without `settle`, frames are settled on an X11 display only, the one
    // whose backing store waits; elsewhere nothing is done.
    explicit SettlingWindow(Settle settle = {});

    // From the paint event of a widget inside a settling window: `region`
    // (the widget's own coordinates) is what `painter` paints. Only a paint
    // of a frame the window sends itself counts: not one into an image (a
    // grab of the widget), nor one the display asked for to show the window.
    static void notePainted(const QWidget& widget, const QPainter& painter, const QRegion& region);

protected:
    bool event(QEvent* event) override;

private:
    Settle m_settle;
    bool m_sendingFrame = false;
    std::optional<QRect> m_paintedPixel;
    // Tells screen readers the window's name when it is not the one they
    // were last told.
    void tellNameIfChanged();
    QString m_announcedName; // the name screen readers were last told
    bool m_nameCheckPending = false;
};

} // namespace morwick
