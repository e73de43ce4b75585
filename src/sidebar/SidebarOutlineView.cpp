#include "sidebar/SidebarOutlineView.h"

#include "core/AccentColor.h"
#include "core/ChromeMetrics.h"
#include "platform/Appearance.h"
#include "widgets/SidebarRowView.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

namespace morwick {

namespace {

// The data format that marks a drag of a tree's rows: the process id, ":"
// and the tree's own number.
constexpr const char* treeDragFormat = "application/x-morwick-tree-rows";

QByteArray processMark() { return QByteArray::number(QCoreApplication::applicationPid()) + ':'; }

} // namespace

SidebarOutlineView::SidebarOutlineView(QWidget* parent)
    : QTreeView(parent)
{
    static qint64 trees = 0;
    m_dragMark = processMark() + QByteArray::number(++trees);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    SidebarRowView::prepareList(*this);
    // Focus moving elsewhere in the window (the editor) changes how rows
    // draw; the view's own focus events do not see focus moving from the
    // tree into a cell's field and back.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if ((old && (old == this || isAncestorOf(old))) || (now && (now == this || isAncestorOf(now))))
            viewport()->update();
    });
    // A reader knows the tree by name and hears a folder open and close.
    setAccessibleName(QStringLiteral("Files"));
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) { tellExpansion(index); });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) { tellExpansion(index); });
}

void SidebarOutlineView::tellExpansion(const QModelIndex& index)
{
    // Only the row the user opened or closed: folders opened on the way to
    // a file (a reveal) tell nothing.
    if (!index.isValid() || index != currentIndex() || !hasFocus())
        return;
    // Qt's bridge forwards no change of the expanded state, and a reader
    // told of the row again takes it for the row it is on already (same
    // name, same place) and says nothing: the new state is announced.
    const QVariant spoken = index.data(Qt::AccessibleTextRole);
    const QString name = spoken.isValid() ? spoken.toString() : index.data(Qt::DisplayRole).toString();
    Appearance::announce(this, (isExpanded(index) ? QStringLiteral("%1 expanded") : QStringLiteral("%1 collapsed")).arg(name));
}

void SidebarOutlineView::setActiveItem(const QModelIndex& index)
{
    if (m_activeItem == index)
        return;
    m_activeItem = index;
    viewport()->update();
}

void SidebarOutlineView::mousePressEvent(QMouseEvent* event)
{
    m_eventModifiers = event->modifiers();
    QTreeView::mousePressEvent(event);
}

void SidebarOutlineView::mouseReleaseEvent(QMouseEvent* event)
{
    m_eventModifiers = event->modifiers();
    QTreeView::mouseReleaseEvent(event);
}

QItemSelectionModel::SelectionFlags SidebarOutlineView::selectionCommand(const QModelIndex& index,
                                                                          const QEvent* event) const
{
    if (event && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease
                  || event->type() == QEvent::MouseMove)) {
        if (!index.isValid())
            return QItemSelectionModel::NoUpdate;
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    }
    return QTreeView::selectionCommand(index, event);
}

void SidebarOutlineView::keyPressEvent(QKeyEvent* event)
{
    m_eventModifiers = event->modifiers();
    std::function<void()>* callback = nullptr;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: callback = &onActivateRow; break;
    case Qt::Key_Right: callback = &onExpandRow; break;
    case Qt::Key_Left: callback = &onCollapseRow; break;
    default: QTreeView::keyPressEvent(event); return;
    }
    event->accept();
    if (*callback)
        (*callback)();
}

void SidebarOutlineView::focusInEvent(QFocusEvent* event)
{
    QTreeView::focusInEvent(event);
    viewport()->update();
}

void SidebarOutlineView::focusOutEvent(QFocusEvent* event)
{
    QTreeView::focusOutEvent(event);
    viewport()->update();
}

void SidebarOutlineView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = selectionModel() && selectionModel()->isSelected(index);
    const QRectF row(0, option.rect.top(), viewport()->width(), option.rect.height());
    SidebarRowView::drawBackground(*painter, row, selected, SidebarRowView::isKeyboardFocused(*this),
        m_activeItem.isValid() && m_activeItem == index);
    // The marks are drawn; the style draws neither selection nor focus.
    QStyleOptionViewItem plain = option;
    plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    QTreeView::drawRow(painter, plain, index);
}

// ---- Drag and drop

QMimeData* SidebarOutlineView::dragData(const QModelIndexList& rows) const
{
    QMimeData* data = model() ? model()->mimeData(rows) : nullptr;
    if (data)
        data->setData(QString::fromLatin1(treeDragFormat), m_dragMark);
    return data;
}

SidebarOutlineView::DragOrigin SidebarOutlineView::dragOrigin(const QMimeData* data) const
{
    const QString format = QString::fromLatin1(treeDragFormat);
    if (!data || !data->hasFormat(format))
        return DragOrigin::elsewhere;
    const QByteArray mark = data->data(format);
    if (mark == m_dragMark)
        return DragOrigin::thisTree;
    return mark.startsWith(processMark()) ? DragOrigin::anotherTree : DragOrigin::elsewhere;
}

void SidebarOutlineView::setDropHighlight(DropHighlight highlight, const QModelIndex& row)
{
    const QPersistentModelIndex kept = highlight == DropHighlight::row ? QPersistentModelIndex(row) : QPersistentModelIndex();
    if (highlight == m_dropHighlight && kept == m_dropRow)
        return;
    m_dropHighlight = highlight;
    m_dropRow = kept;
    viewport()->update();
}

void SidebarOutlineView::startDrag(Qt::DropActions)
{
    QModelIndexList rows;
    for (const QModelIndex& index : selectedIndexes()) {
        if (index.flags().testFlag(Qt::ItemIsDragEnabled))
            rows << index;
    }
    if (rows.isEmpty())
        return;
    QMimeData* data = dragData(rows);
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const QRect row = visualRect(rows.first());
    const QRect picture = QRect(0, row.top(), viewport()->width(), row.height()) & viewport()->rect();
    if (!picture.isEmpty()) {
        drag->setPixmap(viewport()->grab(picture));
        drag->setHotSpot(viewport()->mapFromGlobal(QCursor::pos()) - picture.topLeft());
    }
    // Other programs may only copy, so a drop elsewhere never takes a file
    // out of the folder; the tree's own drops move by themselves.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    setDropHighlight(DropHighlight::none);
}

void SidebarOutlineView::dragEnterEvent(QDragEnterEvent* event)
{
    // Entering is accepted for any file address, so that moves over every
    // row arrive; each move decides whether the drop may happen there.
    if (onValidateDrop && event->mimeData() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void SidebarOutlineView::dragMoveEvent(QDragMoveEvent* event)
{
    validate(event);
    const QPoint at = event->position().toPoint();
    const int margin = autoScrollMargin();
    if (hasAutoScroll() && !viewport()->rect().adjusted(margin, margin, -margin, -margin).contains(at))
        startAutoScroll();
}

void SidebarOutlineView::validate(QDropEvent* event)
{
    const QModelIndex proposed = indexAt(event->position().toPoint());
    const Qt::DropAction action = onValidateDrop ? onValidateDrop(*event, proposed) : Qt::IgnoreAction;
    if (action == Qt::IgnoreAction) {
        setDropHighlight(DropHighlight::none);
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void SidebarOutlineView::dragLeaveEvent(QDragLeaveEvent* event)
{
    stopAutoScroll();
    setDropHighlight(DropHighlight::none);
    event->accept();
}

void SidebarOutlineView::dropEvent(QDropEvent* event)
{
    stopAutoScroll();
    setDropHighlight(DropHighlight::none);
    const std::function<bool(const QDropEvent&, const QModelIndex&)> accept = onAcceptDrop;
    if (accept && accept(*event, indexAt(event->position().toPoint())))
        event->accept();
    else
        event->ignore();
}

void SidebarOutlineView::paintEvent(QPaintEvent* event)
{
    QTreeView::paintEvent(event);
    if (m_dropHighlight == DropHighlight::none)
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor accent = AccentColor::control();
    const double radius = Chrome::pad(6);
    if (m_dropHighlight == DropHighlight::wholeTree) {
        painter.setPen(QPen(accent, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(viewport()->rect()).adjusted(1, 1, -1, -1), radius, radius);
        return;
    }
    const QRect row = m_dropRow.isValid() ? visualRect(m_dropRow) : QRect();
    if (row.isEmpty())
        return;
    QColor tint = accent;
    tint.setAlphaF(0.2f);
    painter.setPen(QPen(accent, 1.5));
    painter.setBrush(tint);
    painter.drawRoundedRect(SidebarRowView::fillRect(QRectF(0, row.top(), viewport()->width(), row.height())).adjusted(0.75, 0.75, -0.75, -0.75),
                            radius, radius);
}

} // namespace morwick
