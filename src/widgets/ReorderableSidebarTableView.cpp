/*
 * A list whose rows are dragged with the mouse to reorder them while the pointer is still down. A
 * left press on a row selects it and arms the state; moving past the threshold starts the drag,
 * and releasing before that counts as a click and runs an action. During a drag the view asks its
 * owner through onReorder to move the row, one callback per change of target, and does not touch
 * the model's order itself. Painting reads the dimmed row, active row and drop line that these
 * handlers set, so each change is followed by a viewport update.
 */
#include "widgets/ReorderableSidebarTableView.h"

#include "core/AccentColor.h"
#include "core/ChromeMetrics.h"
#include "core/Theme.h"
#include "widgets/DragReorderFeedback.h"
#include "widgets/SidebarRowView.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <vector>

namespace morwick {

// Paints every row: the sidebar row background, then the cell through the
// owner's delegate, the dragged row at reduced opacity. Editing goes
// straight to the owner's delegate.
class ReorderableSidebarTableView::RowPainter : public QAbstractItemDelegate {
public:
    explicit RowPainter(ReorderableSidebarTableView& view)
        : m_view(view)
    {
    }

    QAbstractItemDelegate* cells(const QModelIndex& index) const
    {
        // The qualified call skips the view's override, which answers with this painter. A plain
        // virtual call would return this object and recurse without end.
        return m_view.QListView::itemDelegateForIndex(index);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        if (m_view.m_dimmedRow && *m_view.m_dimmedRow == index.row())
            painter->setOpacity(dimmedOpacity);
        // Runs the full viewport width from x = 0, whatever the item's own rectangle, so the
        // background matches rowRect().
        const QRectF row(0, option.rect.top(), m_view.viewport()->width(), option.rect.height());
        const bool selected = m_view.selectionModel() && m_view.selectionModel()->isSelected(index);
        SidebarRowView::drawBackground(*painter, row, selected, SidebarRowView::isKeyboardFocused(m_view),
            index.row() == m_view.m_activeRow);
        QStyleOptionViewItem plain = option;
        // The background above already shows selection and focus; with these flags left on, the
        // owner's delegate could paint its own highlight over it.
        plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        if (QAbstractItemDelegate* delegate = cells(index))
            delegate->paint(painter, plain, index);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QAbstractItemDelegate* delegate = cells(index);
        return delegate ? delegate->sizeHint(option, index) : QSize();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QAbstractItemDelegate* delegate = cells(index);
        return delegate ? delegate->createEditor(parent, option, index) : nullptr;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (QAbstractItemDelegate* delegate = cells(index))
            delegate->setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (QAbstractItemDelegate* delegate = cells(index))
            delegate->setModelData(editor, model, index);
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (QAbstractItemDelegate* delegate = cells(index))
            delegate->updateEditorGeometry(editor, option, index);
    }

private:
    ReorderableSidebarTableView& m_view;
};

ReorderableSidebarTableView::ReorderableSidebarTableView(QWidget* parent)
    : QListView(parent)
    , m_rowPainter(std::make_unique<RowPainter>(*this))
{
    SidebarRowView::prepareList(*this);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setUniformItemSizes(true);
}

ReorderableSidebarTableView::~ReorderableSidebarTableView()
{
    m_ghost.hide();
    // The model may outlive the view; it must not reach the painter.
    setModel(nullptr);
}

QAbstractItemDelegate* ReorderableSidebarTableView::itemDelegateForIndex(const QModelIndex&) const
{
    // The delegate set by the owner stays stored in QListView, where the painter fetches it for
    // the cell content.
    return m_rowPainter.get();
}

int ReorderableSidebarTableView::targetRow() const
{
    // Set only while a click's action runs. At other times, such as a command from the keyboard,
    // the first selected row answers, or -1 when there is none.
    if (m_clickedRow >= 0)
        return m_clickedRow;
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void ReorderableSidebarTableView::setActiveRow(int row)
{
    if (m_activeRow == row)
        return;
    m_activeRow = row;
    viewport()->update();
}

int ReorderableSidebarTableView::rowCount() const { return model() ? model()->rowCount(rootIndex()) : 0; }

QRect ReorderableSidebarTableView::rowRect(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    const QRect cell = visualRect(model()->index(row, modelColumn(), rootIndex()));
    return QRect(0, cell.top(), viewport()->width(), cell.height());
}

void ReorderableSidebarTableView::mousePressEvent(QMouseEvent* event) { press(event, 1); }

void ReorderableSidebarTableView::mouseDoubleClickEvent(QMouseEvent* event) { press(event, 2); }

void ReorderableSidebarTableView::press(QMouseEvent* event, int clickCount)
{
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    // Other buttons and presses on empty space keep Qt's behaviour and leave the drag state alone.
    if (event->button() != Qt::LeftButton || !index.isValid()) {
        if (clickCount > 1)
            QListView::mouseDoubleClickEvent(event);
        else
            QListView::mousePressEvent(event);
        return;
    }
    event->accept();
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    setFocus(Qt::MouseFocusReason);
    m_grabOffset = point - rowRect(index.row()).topLeft();
    m_pressPoint = point;
    m_draggingRow = index.row();
    m_clickCount = clickCount;
    // A double click arrives as press, release, double click, release. The action therefore runs
    // for the first release with a count of 1, and again for the second with a count of 2.
    m_state = State::pressed;
}

void ReorderableSidebarTableView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_state == State::idle) {
        QListView::mouseMoveEvent(event);
        return;
    }
    event->accept();
    const QPoint point = event->position().toPoint();
    if (m_state == State::pressed) {
        const QPoint moved = point - m_pressPoint;
        // Compares squared lengths, so no root is needed; a distance of exactly the threshold is
        // still a click.
        if (moved.x() * moved.x() + moved.y() * moved.y() <= dragThreshold * dragThreshold)
            return;
        m_state = State::dragging;
        // Must come before the ghost is moved below, because it changes m_grabOffset from
        // row-relative to chip-relative.
        beginDragFeedback(*m_draggingRow);
    }
    m_ghost.moveTo(viewport()->mapToGlobal(point - m_grabOffset));

    const int count = rowCount();
    if (!m_draggingRow)
        return;
    const int current = *m_draggingRow;
    if (count == 0 || current >= count)
        return;
    // Measured anew at each move, since an earlier reorder or a scroll may have shifted the rows.
    std::vector<int> middles(static_cast<size_t>(count));
    for (int row = 0; row < count; ++row)
        middles[size_t(row)] = rowRect(row).center().y();
    int target = current;
    // The pointer has to pass a neighbour's middle. With three rows 20 pixels high the middles are
    // 9, 29 and 49: dragging row 0 to y = 35 gives target 1. Going back then takes y below 9, so
    // the row does not flip to and fro around one line.
    while (target < count - 1 && point.y() > middles[size_t(target + 1)])
        ++target;
    while (target > 0 && point.y() < middles[size_t(target - 1)])
        --target;
    if (target == current) {
        updateDropLine(current);
        return;
    }
    // Stored before the callback, so the next move starts from the row's new place.
    m_draggingRow = target;
    if (onReorder) {
        // The copy keeps the callable alive if the owner replaces onReorder while it runs.
        const auto reorder = onReorder;
        reorder(current, target);
    }
    // The callback may have changed the number of rows; this call and the next check the row
    // against the new count.
    applySourceDim(target);
    updateDropLine(target);
}

void ReorderableSidebarTableView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_state == State::idle) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    const bool click = m_state == State::pressed;
    // Read first, because endDragFeedback() clears it. The state is idle again before the action
    // runs, so an action that hides the view does not end the press a second time.
    const int row = m_draggingRow.value_or(-1);
    endDragFeedback();
    if (click) {
        m_clickedRow = row;
        sendClick();
        m_clickedRow = -1;
    }
}

void ReorderableSidebarTableView::sendClick()
{
    // A double click without a handler of its own falls back to onAction.
    const auto action = m_clickCount >= 2 && onDoubleAction ? onDoubleAction : onAction;
    if (action)
        action();
}

void ReorderableSidebarTableView::hideEvent(QHideEvent* event)
{
    // The press ends without its release: no action.
    if (m_state != State::idle)
        endDragFeedback();
    QListView::hideEvent(event);
}

void ReorderableSidebarTableView::focusInEvent(QFocusEvent* event)
{
    QListView::focusInEvent(event);
    // Row backgrounds depend on keyboard focus, so all visible rows need a repaint, not just the
    // current one.
    viewport()->update();
}

void ReorderableSidebarTableView::focusOutEvent(QFocusEvent* event)
{
    QListView::focusOutEvent(event);
    viewport()->update();
}

void ReorderableSidebarTableView::beginDragFeedback(int row)
{
    const QRect rowBounds = rowRect(row);
    const QRect chip = SidebarRowView::fillRect(rowBounds).toAlignedRect();
    // The row is pictured as a focused selection of it alone.
    const QModelIndexList saved = selectionModel()->selectedIndexes();
    const QModelIndex index = model()->index(row, modelColumn(), rootIndex());
    // The snapshot is grabbed from the live viewport, whose painting reads the real selection, so
    // that is changed for the grab and put back afterwards. The row is dimmed only later, which
    // keeps the picture at full opacity.
    selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const std::optional<QPixmap> image = DragReorderFeedback::snapshot(chip, *viewport(), std::nullopt,
        Theme::selectionFill().current(), Chrome::pad(6));
    QItemSelection restored;
    for (const QModelIndex& item : saved)
        restored.select(item, item);
    selectionModel()->select(restored, QItemSelectionModel::ClearAndSelect);
    if (image && window())
        m_ghost.show(*image, viewport()->mapToGlobal(chip.topLeft()), this);
    // From now on the offset counts from the chip's corner. With the row at (0, 40), the chip at
    // (8, 42) and a grab at (30, 10), it becomes (22, 8), and the ghost stays under the pointer
    // where it was grabbed.
    m_grabOffset -= chip.topLeft() - rowBounds.topLeft();
    applySourceDim(row);
    updateDropLine(row);
}

void ReorderableSidebarTableView::applySourceDim(std::optional<int> row)
{
    m_dimmedRow = row && *row >= 0 && *row < rowCount() ? row : std::nullopt;
    viewport()->update();
}

void ReorderableSidebarTableView::updateDropLine(int row)
{
    // The line marks the top edge of the dragged row's present place; a row out of range removes
    // it.
    setDropLineY(row >= 0 && row < rowCount() ? std::optional<int>(rowRect(row).top()) : std::nullopt);
}

void ReorderableSidebarTableView::setDropLineY(std::optional<int> y)
{
    if (m_dropLineY == y)
        return;
    m_dropLineY = y;
    viewport()->update();
}

// Shared by release and hide, and also valid after a press that never became a drag.
void ReorderableSidebarTableView::endDragFeedback()
{
    m_ghost.hide();
    setDropLineY(std::nullopt);
    m_dimmedRow.reset();
    m_draggingRow.reset();
    m_state = State::idle;
    viewport()->update();
}

void ReorderableSidebarTableView::paintEvent(QPaintEvent* event)
{
    // Rows first, so the drop line lies on top of them.
    QListView::paintEvent(event);
    if (!m_dropLineY)
        return;
    // Plain pixels: the interface scale does not change the line.
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath line;
    // Two pixels high and centred on the edge: y = 40 covers 39 to 41. It is inset by 4 on both
    // sides, and the width stops at 0 in a viewport narrower than 8.
    line.addRoundedRect(QRectF(4, *m_dropLineY - 1, std::max(0, viewport()->width() - 8), 2), 1, 1);
    painter.fillPath(line, AccentColor::control());
}

} // namespace morwick
