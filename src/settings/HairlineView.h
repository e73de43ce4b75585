#pragma once

#include <QWidget>

namespace morwick {

// A separator line one device pixel thick across the view's width, in the
// theme's subtle separator colour.
class HairlineView final : public QWidget {
    Q_OBJECT
public:
    explicit HairlineView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
};

} // namespace morwick
