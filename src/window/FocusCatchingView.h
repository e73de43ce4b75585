#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace morwick {

// The content area of a pane: it holds the pane's find bar and the view of
// the active tab, takes the focus when clicked where no editor covers it,
// and reports that click to the pane. A dragged tab can be dropped on it
// (it then shows a highlight); other drags pass it by.
class FocusCatchingView : public QWidget {
    Q_OBJECT
public:
    explicit FocusCatchingView(QWidget* parent = nullptr);

    std::function<void()> onMouseDown;
    std::function<void(const QString& token)> onDropTab;
    bool isDropTarget() const { return m_isDropTarget; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setDropTarget(bool target);

    bool m_isDropTarget = false;
};

} // namespace morwick
