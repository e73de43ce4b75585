#pragma once

#include "widgets/DragGhostWindow.h"

#include <QListView>
#include <QPersistentModelIndex>

#include <functional>
#include <memory>
#include <optional>

namespace morwick {

// A one-column sidebar list whose rows the user drags into a new order. The
// view tracks the drag itself (no drag and drop): a ghost picture of the row
// follows the pointer, the row is dimmed where it now is and a thin accent
// line marks that place. Each time the pointer crosses a neighbour's middle
// the view asks its owner to move the row at once (onReorder); the owner
// moves its entry and resets or updates the model before returning, so that
// row `to` is the moved entry. The view never scrolls while dragging.
//
// A press and release within 4 pixels is a click: onAction, or on the
// second click of a double click onDoubleAction (onAction when that is
// unset); the press has selected the row, and clickedRow() tells which.
// Rows draw their background as sidebar rows (SidebarRowView); the cells
// are the item delegate's.
class ReorderableSidebarTableView : public QListView {
    Q_OBJECT
public:
    explicit ReorderableSidebarTableView(QWidget* parent = nullptr);
    ~ReorderableSidebarTableView() override;

    // Asks the owner to move the row at `from` to index `to`.
    std::function<void(int from, int to)> onReorder;
    std::function<void()> onAction;
    std::function<void()> onDoubleAction;

    // The row of the click being reported; -1 outside a click.
    int clickedRow() const { return m_clickedRow; }
    // The clicked row, else the selected one, else -1.
    int targetRow() const;

    // The row drawn with the active-item mark; -1 for none.
    void setActiveRow(int row);
    int activeRow() const { return m_activeRow; }

    // Drag state, for the owner and tests.
    bool isDragging() const { return m_state == State::dragging; }
    std::optional<int> draggingRow() const { return m_draggingRow; }
    std::optional<int> dropLineY() const { return m_dropLineY; }
    const DragGhostWindow& ghost() const { return m_ghost; }

    // The pointer must move farther than this before a press becomes a drag.
    static constexpr int dragThreshold = 4;
    // The opacity of the dragged row at its current place.
    static constexpr double dimmedOpacity = 0.35;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    QAbstractItemDelegate* itemDelegateForIndex(const QModelIndex& index) const override;

private:
    class RowPainter;
    enum class State { idle, pressed, dragging };

    void press(QMouseEvent* event, int clickCount);
    void beginDragFeedback(int row);
    void applySourceDim(std::optional<int> row);
    void updateDropLine(int row);
    void setDropLineY(std::optional<int> y);
    void endDragFeedback();
    void sendClick();
    int rowCount() const;
    QRect rowRect(int row) const;

    State m_state = State::idle;
    std::unique_ptr<RowPainter> m_rowPainter;
    DragGhostWindow m_ghost;
    std::optional<int> m_draggingRow;
    std::optional<int> m_dimmedRow;
    std::optional<int> m_dropLineY;
    QPoint m_pressPoint;
    QPoint m_grabOffset;
    int m_clickCount = 1;
    int m_clickedRow = -1;
    int m_activeRow = -1;
};

} // namespace morwick
