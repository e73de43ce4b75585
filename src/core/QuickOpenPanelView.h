#pragma once

#include <QImage>
#include <QList>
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

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void shadowMoved(const QRect& from);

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
};

} // namespace morwick
