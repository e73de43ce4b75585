#pragma once

#include <QGraphicsEffect>
#include <QImage>

namespace morwick {

// Draws a panel and its children at an opacity while it fades: the panel is
// rendered into a picture, which is drawn translucent. The picture serves
// every drawing of the panel within one repaint, and its memory serves
// every fade.
class PanelFadeEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit PanelFadeEffect(QWidget* panel);

    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);

protected:
    void draw(QPainter* painter) override;

private:
    QWidget* m_panel;
    double m_opacity = 1.0;
    // Kept while the panel lives; its top left holds the panel.
    QImage m_picture;
    QSize m_pictureSize;
    bool m_isFresh = false;
};

} // namespace morwick
