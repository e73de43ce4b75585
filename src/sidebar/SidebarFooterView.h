#pragma once

#include <QWidget>

namespace morwick {

// The strip under the sidebar's lists: the sidebar surface with a hairline
// along its top edge.
class SidebarFooterView : public QWidget {
    Q_OBJECT
public:
    explicit SidebarFooterView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
};

} // namespace morwick
