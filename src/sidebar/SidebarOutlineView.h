#pragma once

#include <QPersistentModelIndex>
#include <QTreeView>

#include <functional>

namespace morwick {

// The file tree's view. Return and Enter activate the current row, the right
// and left arrows expand and collapse it, always through the callbacks (the
// keys are consumed even when no callback is set). Rows draw as sidebar rows:
// the selection only while the tree has keyboard focus, and the mark of the
// active editor file's row.
class SidebarOutlineView : public QTreeView {
    Q_OBJECT
public:
    explicit SidebarOutlineView(QWidget* parent = nullptr);

    std::function<void()> onActivateRow;
    std::function<void()> onExpandRow;
    std::function<void()> onCollapseRow;

    // The row of the file open in the active editor tab; none by default.
    const QPersistentModelIndex& activeItem() const { return m_activeItem; }
    void setActiveItem(const QModelIndex& index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QPersistentModelIndex m_activeItem;
};

} // namespace morwick
