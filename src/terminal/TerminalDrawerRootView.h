#pragma once

#include <QPointer>
#include <QWidget>

namespace morwick {

class TerminalDrawerController;

// The terminal drawer's view: the tab strip along its top edge over the
// host of the selected tab's panes, on the editor surface with a hairline at
// the top. Its drawer lays the two out whenever its size changes.
class TerminalDrawerRootView : public QWidget {
    Q_OBJECT
public:
    explicit TerminalDrawerRootView(QWidget* parent = nullptr);

    TerminalDrawerController* drawer() const { return m_drawer.data(); }
    void setDrawer(TerminalDrawerController* drawer) { m_drawer = drawer; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QPointer<TerminalDrawerController> m_drawer;
};

} // namespace morwick
