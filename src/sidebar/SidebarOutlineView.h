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

    // The modifier keys of the mouse or key event being handled now.
    Qt::KeyboardModifiers eventModifiers() const { return m_eventModifiers; }
    // The row under the right click being handled, or invalid; a row set
    // for tests stands in for it while one is set.
    QModelIndex clickedIndex() const { return m_testClickedIndex.isValid() ? QModelIndex(m_testClickedIndex) : QModelIndex(m_clickedIndex); }
    void setClickedIndex(const QModelIndex& index) { m_clickedIndex = index; }
    void setTestClickedIndex(const QModelIndex& index) { m_testClickedIndex = index; }

    // The row of the file open in the active editor tab; none by default.
    const QPersistentModelIndex& activeItem() const { return m_activeItem; }
    void setActiveItem(const QModelIndex& index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // A click selects exactly its row, whatever modifier is held.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QPersistentModelIndex m_activeItem;
    QPersistentModelIndex m_clickedIndex;
    QPersistentModelIndex m_testClickedIndex;
    Qt::KeyboardModifiers m_eventModifiers;
};

} // namespace morwick
