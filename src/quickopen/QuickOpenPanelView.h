#pragma once

#include "quickopen/PictureMemory.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QRegion>
#include <QSize>
#include <QWidget>

#include <utility>

namespace morwick {

// The rounded floating panel of an overlay, inside its scrim: the overlay
// surface with a one-point border and a soft shadow below it. Clicks on its
// background stop here, so they never reach the scrim. The corner radius is
// read at the interface scale at every paint.
//
// The shadow is drawn by the view beneath (the scrim) from a small picture
// stretched to the panel's size, so a change inside the panel repaints only
// itself and a new size blurs nothing.
//
// While it fades the panel is drawn by its parent, translucent, from a
// picture of itself and its views: made once when the fade starts and
// repainted only where its owner reports a change, so that a fade frame
// draws one picture instead of every view. The views stay live for the
// keyboard and the mouse but are not painted until the fade ends.
class QuickOpenPanelView : public QWidget {
    Q_OBJECT
public:
    explicit QuickOpenPanelView(QWidget* parent = nullptr);

    static double cornerRadius();

    // Draws the shadow with a painter of the parent view.
    void drawShadow(QPainter& painter);

    // The part of `area` (in the panel's coordinates) the panel paints in
    // its surface colour alone, clear of its border and its rounded
    // corners: where a child may paint that colour itself and be opaque.
    QRegion plainSurface(const QRect& area) const;

    // From here to endFade() the panel shows its picture, drawn by the
    // parent with drawFaded(), instead of its live views.
    void beginFade();
    void endFade();
    bool isFading() const { return m_isFading; }
    // Tells the panel that `area` (its coordinates; empty: all of it) looks
    // different now. While it fades its picture is painted anew there at
    // the next drawing; otherwise the views repaint themselves and this
    // does nothing.
    void contentChanged(const QRect& area = {});
    // Draws the picture of the fading panel at its place with a painter of
    // the parent view, at the painter's opacity.
    void drawFaded(QPainter& painter);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void shadowMoved(const QRect& from);
    // Paints `view` and its shown views within `area` (the view's
    // coordinates) into the picture, the view's top left at `at`.
    void paintIntoPicture(QWidget* view, const QPoint& at, const QRegion& area);
    // Fresh memory is slow to touch for the first time, so a picture with
    // room for the panel at any size its parent allows is made and cleared
    // on a worker; the fading panel is drawn once it is there.
    void orderPicture(double devicePixelRatio);

    struct ShadowKey {
        QSize size;
        double cornerRadius = 0;
        double devicePixelRatio = 1;
        bool operator==(const ShadowKey&) const = default;
    };
    // The pictures of the last keys, newest first: the stretchable one and
    // the empty list's height come back at every opening.
    static constexpr qsizetype keptShadows = 3;
    QList<std::pair<ShadowKey, QImage>> m_shadows;

    bool m_isFading = false;
    // Kept while the panel lives; its top left holds the panel.
    PictureMemory m_picture;
    // What the picture does not show as the views are now.
    QRegion m_outdated;
    // Views that paint all their pixels: while the panel fades they are
    // not, so that the parent's drawing shows through them.
    QList<QPointer<QWidget>> m_opaqueViews;
};

} // namespace morwick
