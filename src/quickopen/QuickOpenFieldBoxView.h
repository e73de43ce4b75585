#pragma once

#include <QWidget>

namespace morwick {

// The header strip of an overlay panel: no background, only a one-pixel
// subtle hairline along its bottom edge. The overlay puts its field (or
// title) and icon in it.
class QuickOpenFieldBoxView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
};

} // namespace morwick
