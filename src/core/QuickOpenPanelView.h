#pragma once

#include <QWidget>

namespace morwick {

// The rounded floating panel of an overlay, inside its scrim: the overlay
// surface with a one-point border and a soft shadow below it. Clicks on its
// background stop here, so they never reach the scrim. The corner radius is
// read at the interface scale at every paint.
class QuickOpenPanelView : public QWidget {
    Q_OBJECT
public:
    explicit QuickOpenPanelView(QWidget* parent = nullptr);

    static double cornerRadius();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
};

} // namespace morwick
