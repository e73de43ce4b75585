#pragma once

#include <QByteArray>
#include <QPersistentModelIndex>
#include <QTreeView>

#include <functional>

class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;

namespace morwick {

// The file tree's view. Return and Enter activate the current row, the right
// and left arrows expand and collapse it, always through the callbacks (the
// keys are consumed even when no callback is set). Rows draw as sidebar rows:
// the selection only while the tree has keyboard focus, and the mark of the
// active editor file's row.
//
// Rows are dragged out as file addresses (copied by other programs); drops
// go to the owner through the drop callbacks, and the view draws the drop
// target the owner names: a folder's row, or the whole tree for its root.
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

    // Whether a drop goes ahead and how (Qt::IgnoreAction refuses it), for
    // the row under the pointer (invalid below the rows); and the drop itself,
    // true when something was moved or copied. Drops are refused while unset.
    std::function<Qt::DropAction(const QDropEvent& event, const QModelIndex& proposed)> onValidateDrop;
    std::function<bool(const QDropEvent& event, const QModelIndex& proposed)> onAcceptDrop;

    // What the view draws as the drop target: nothing, one row, or the
    // whole tree.
    enum class DropHighlight { none, row, wholeTree };
    DropHighlight dropHighlight() const { return m_dropHighlight; }
    const QPersistentModelIndex& dropRow() const { return m_dropRow; }
    void setDropHighlight(DropHighlight highlight, const QModelIndex& row = {});

    // The data a drag of these rows carries: their files' addresses and a
    // mark of this view, which dragFromView() reads back.
    QMimeData* dragData(const QModelIndexList& rows) const;
    // Which tree of this process a drag's data comes from: this view, another
    // tree, or none (another program, or a drag of something else).
    enum class DragOrigin { elsewhere, thisTree, anotherTree };
    DragOrigin dragOrigin(const QMimeData* data) const;

    // The row of the file open in the active editor tab; none by default.
    const QPersistentModelIndex& activeItem() const { return m_activeItem; }
    void setActiveItem(const QModelIndex& index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Tells a reader that the folder at `index`, the current row, opened or
    // closed: "docs expanded", "docs collapsed".
    void tellExpansion(const QModelIndex& index);
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // A click selects exactly its row, whatever modifier is held.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paintEvent(QPaintEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QPersistentModelIndex m_activeItem;
    QPersistentModelIndex m_clickedIndex;
    QPersistentModelIndex m_testClickedIndex;
    Qt::KeyboardModifiers m_eventModifiers;
    DropHighlight m_dropHighlight = DropHighlight::none;
    QPersistentModelIndex m_dropRow;
    // Marks this view's drags apart from other trees' and other programs'.
    QByteArray m_dragMark;

    void validate(QDropEvent* event);
};

} // namespace morwick
