#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QWidget>

#include <utility>

namespace morwick {

// The rounded floating panel of an overlay, inside its scrim: the overlay
// surface with a one-point border and a soft shadow below it. Clicks on its
// background stop here, so they never reach the scrim. The corner radius is
// read at the interface scale at every paint.
//
// The shadow is drawn by the view beneath (the scrim) from a picture kept
// for the panel's size, so a change inside the panel repaints only itself.
class QuickOpenPanelView : public QWidget {
    Q_OBJECT
public:
    explicit QuickOpenPanelView(QWidget* parent = nullptr);

    static double cornerRadius();

    // Draws the shadow with a painter of the parent view.
    void drawShadow(QPainter& painter);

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
    // The shadows of the last sizes, newest first: the list's few heights
    // (no rows up to a full page) come back at every opening.
    static constexpr qsizetype keptShadows = 3;
    QList<std::pair<ShadowKey, QImage>> m_shadows;
};

} // namespace morwick
