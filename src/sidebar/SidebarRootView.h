#pragma once

#include <QWidget>

namespace morwick {

// The sidebar's background: the sidebar surface with a one-device-pixel
// separator along the edge that faces the editor (the right edge for a
// sidebar on the left, the left edge for one on the right).
class SidebarRootView : public QWidget {
    Q_OBJECT
public:
    explicit SidebarRootView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
};

} // namespace morwick
