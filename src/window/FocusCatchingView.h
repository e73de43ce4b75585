#pragma once

#include <QWidget>

#include <functional>

namespace morwick {

// The content area of a pane: it holds the pane's find bar and the view of
// the active tab, takes the focus when clicked where no editor covers it,
// and reports that click to the pane.
class FocusCatchingView : public QWidget {
    Q_OBJECT
public:
    explicit FocusCatchingView(QWidget* parent = nullptr);

    std::function<void()> onMouseDown;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace morwick
