// The text view's mouse: selecting by character, word and line, the
// primary-selection paste, the context menu, and dragging text in and out.

#include "textview/TextView.h"

#include "platform/commands/ActionName.h"
#include "platform/commands/MenuItem.h"
#include "textview/LayoutManager.h"
#include "textview/StandardCommands.h"
#include "textmodel/TextMovement.h"
#include "textmodel/TextStorage.h"
#include "textmodel/UndoManager.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMenu>
#include <QMimeData>

#include <algorithm>
#include <cstdlib>

namespace morwick {

Range TextView::rangeForGranularity(int index, Granularity granularity) const
{
    TextStorage* storage = textStorage();
    if (!storage)
        return Range(0, 0);
    switch (granularity) {
    case Granularity::Character:
        return Range(index, 0);
    case Granularity::Word:
        return TextMovement::wordRange(storage->string(), std::min(index, std::max(0, storage->length() - 1)));
    case Granularity::Line:
        return storage->paragraphRange(storage->paragraphIndex(index));
    }
    return Range(index, 0);
}

void TextView::mousePressEvent(QMouseEvent* event)
{
    m_currentEventType = event->type();
    if (event->button() == Qt::MiddleButton) {
        // Paste the primary selection where the pointer is.
        QClipboard* clipboard = QApplication::clipboard();
        if (m_editable && clipboard->supportsSelection()) {
            const QString text = StandardCommands::withLineFeeds(clipboard->text(QClipboard::Selection));
            if (!text.isEmpty()) {
                const int at = characterIndexForInsertion(documentPoint(event->position()));
                if (replaceText(Range(at, 0), text, tr("Paste"), Range(at + int(text.size()), 0)))
                    scrollRangeToVisible(selectedRange());
            }
        }
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int interval = QApplication::doubleClickInterval();
    const QPointF delta = event->position() - m_pressPoint;
    if (event->type() == QEvent::MouseButtonDblClick)
        m_clickCount = 2;
    else if (m_lastClick.isValid() && m_lastClick.elapsed() < interval
             && std::abs(delta.x()) + std::abs(delta.y()) < QApplication::startDragDistance())
        m_clickCount = m_clickCount % 3 + 1;
    else
        m_clickCount = 1;
    m_lastClick.start();
    m_pressPoint = event->position();
    mouseDown(event);
    m_currentEventType = QEvent::None;
}

void TextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends the second press of a double click as its own event.
    mousePressEvent(event);
}

void TextView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    m_currentEventType = QEvent::MouseMove;
    mouseDragged(event);
    m_currentEventType = QEvent::None;
}

void TextView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_currentEventType = QEvent::MouseButtonRelease;
    mouseUp(event);
    m_currentEventType = QEvent::None;
}

void TextView::mouseDown(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (!m_selectable || !textStorage())
        return;
    const QPointF point = documentPoint(event->position());
    const int index = characterIndexForInsertion(point);
    m_lastMousePoint = event->position();
    if (m_clickCount == 1 && !(event->modifiers() & Qt::ShiftModifier)) {
        for (Range r : m_carets.selectedRanges()) {
            if (r.len > 0 && index >= r.loc && index < r.end() && m_editable) {
                m_mouseState = MouseState::PendingTextDrag;
                return;
            }
        }
    }
    m_mouseState = MouseState::Selecting;
    switch (m_clickCount) {
    case 2:
        m_granularity = Granularity::Word;
        break;
    case 3:
        m_granularity = Granularity::Line;
        break;
    default:
        m_granularity = Granularity::Character;
        break;
    }
    if (m_granularity == Granularity::Word) {
        const int character = m_layoutManager->characterIndex(point - textContainerOrigin());
        m_mouseAnchorRange = rangeForGranularity(character, Granularity::Word);
    } else {
        m_mouseAnchorRange = rangeForGranularity(index, m_granularity);
    }
    if ((event->modifiers() & Qt::ShiftModifier) && m_clickCount == 1) {
        // Extend from the fixed end of the current selection.
        const int anchor = selectionAnchor();
        m_mouseAnchorRange = Range(anchor, 0);
        setCarets(CaretSet({CaretSet::Caret{anchor, index}}, (textStorage() ? textStorage()->length() : 0)), Affinity::Downstream, true);
        return;
    }
    setCarets(CaretSet::fromRanges(QList<Range>{m_mouseAnchorRange}, (textStorage() ? textStorage()->length() : 0)), Affinity::Downstream, true);
}

void TextView::extendMouseSelection(const QPointF& point)
{
    const int index = characterIndexForInsertion(point);
    Range here = Range(index, 0);
    if (m_granularity == Granularity::Word) {
        here = rangeForGranularity(m_layoutManager->characterIndex(point - textContainerOrigin()), Granularity::Word);
    } else if (m_granularity == Granularity::Line) {
        here = rangeForGranularity(index, Granularity::Line);
    }
    const Range joined = m_mouseAnchorRange.united(here);
    const int anchor = here.loc < m_mouseAnchorRange.loc ? m_mouseAnchorRange.end() : m_mouseAnchorRange.loc;
    const int head = anchor == joined.end() ? joined.loc : joined.end();
    setCarets(CaretSet({CaretSet::Caret{anchor, head}}, (textStorage() ? textStorage()->length() : 0)), Affinity::Downstream, true);
}

void TextView::mouseDragged(QMouseEvent* event)
{
    m_lastMousePoint = event->position();
    if (m_mouseState == MouseState::PendingTextDrag) {
        if ((event->position() - m_pressPoint).manhattanLength() >= QApplication::startDragDistance())
            startTextDrag();
        return;
    }
    if (m_mouseState != MouseState::Selecting)
        return;
    extendMouseSelection(documentPoint(event->position()));
    if (!rect().contains(event->position().toPoint()))
        m_autoscrollTimer.start();
    else
        m_autoscrollTimer.stop();
}

void TextView::mouseUp(QMouseEvent* event)
{
    m_autoscrollTimer.stop();
    if (m_mouseState == MouseState::PendingTextDrag) {
        // A click inside the selection that never became a drag.
        const int index = characterIndexForInsertion(documentPoint(event->position()));
        m_mouseState = MouseState::Idle;
        setSelectedRanges(QList<Range>{Range(index, 0)}, Affinity::Downstream, false);
        return;
    }
    if (m_mouseState == MouseState::Selecting) {
        m_mouseState = MouseState::Idle;
        setCarets(m_carets, m_affinity, false);
        QClipboard* clipboard = QApplication::clipboard();
        if (clipboard->supportsSelection() && selectedRange().len > 0)
            clipboard->setText(string().mid(selectedRange().loc, selectedRange().len), QClipboard::Selection);
    }
}

QMenu* TextView::menu(QContextMenuEvent*)
{
    auto* menu = new QMenu(this);
    // Each item travels the responder walk when triggered, like any menu item.
    const auto add = [this, menu](const QString& title, const QString& action) {
        auto* item = new MenuItem(title, action, menu);
        item->setEnabled(validate(item));
        menu->addAction(item);
    };
    add(tr("Cut"), ActionName::cut);
    add(tr("Copy"), ActionName::copy);
    add(tr("Paste"), ActionName::paste);
    menu->addSeparator();
    add(tr("Select All"), ActionName::selectAll);
    return menu;
}

void TextView::contextMenuEvent(QContextMenuEvent* event)
{
    m_currentEventType = QEvent::ContextMenu;
    QMenu* m = menu(event);
    m_currentEventType = QEvent::None;
    if (!m)
        return;
    m->setAttribute(Qt::WA_DeleteOnClose);
    m->popup(event->globalPos());
}

// ---- Drag and drop

void TextView::startTextDrag()
{
    m_mouseState = MouseState::Idle;
    const Range source = selectedRange();
    auto* drag = new QDrag(this);
    drag->setMimeData(StandardCommands::selectionMime(*this));
    QPointer<TextView> self(this);
    const Qt::DropAction result = drag->exec(m_editable ? Qt::CopyAction | Qt::MoveAction : Qt::CopyAction,
                                             Qt::MoveAction);
    if (!self)
        return;
    // A move to another widget takes the text away here; a move inside this
    // view was done by the drop.
    if (result == Qt::MoveAction && drag->target() != this && m_editable)
        deleteRange(source, tr("Drag"));
}

void TextView::dragEnterEvent(QDragEnterEvent* event)
{
    if (m_editable && event->mimeData()->hasText())
        event->acceptProposedAction();
}

void TextView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!m_editable || !event->mimeData()->hasText())
        return;
    m_dropCaret = characterIndexForInsertion(documentPoint(event->position()));
    autoscroll(event->position());
    update();
    event->acceptProposedAction();
}

void TextView::dragLeaveEvent(QDragLeaveEvent*)
{
    m_dropCaret = -1;
    update();
}

void TextView::dropEvent(QDropEvent* event)
{
    m_dropCaret = -1;
    if (!m_editable || !event->mimeData()->hasText() || !textStorage())
        return;
    const QString text = StandardCommands::withLineFeeds(event->mimeData()->text());
    int at = characterIndexForInsertion(documentPoint(event->position()));
    const bool inside = event->source() == this;
    const Range source = selectedRange();
    if (inside && event->dropAction() == Qt::MoveAction) {
        if (at >= source.loc && at <= source.end()) {
            event->acceptProposedAction();
            update();
            return;
        }
        // One step: the text leaves its place and arrives at the drop, which
        // it selects.
        const TextEdit removal{source, QString()};
        const TextEdit arrival{Range(at, 0), text};
        EditPlan plan;
        plan.actionName = tr("Drag");
        plan.edits = at < source.loc ? QList<TextEdit>{arrival, removal} : QList<TextEdit>{removal, arrival};
        plan.carets.append(EditPlan::Caret{Range(), at < source.loc ? 0 : 1, 0, int(text.size())});
        apply(plan);
    } else {
        replaceText(Range(at, 0), text, tr("Drag"), Range(at, int(text.size())));
    }
    event->acceptProposedAction();
    update();
}

} // namespace morwick
