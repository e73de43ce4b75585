/*
 * Turns a text view's mouse events into selections, primary-selection pastes and text drags.
 * press(), move() and release() filter the buttons, count clicks and call the view's mouseDown(),
 * mouseDragged() and mouseUp(), whose work is done by down(), dragged() and up(). A left press in
 * selectable text sets m_state to Selecting, where dragging joins the range under the pointer to
 * m_anchorRange, or to PendingTextDrag, where the selection stays until the pointer has moved far
 * enough to start a drag. On the receiving side, dragMove() places m_dropCaret, and drop() clears
 * it before it handles files or text.
 */
#include "textview/MouseSelection.h"

#include "platform/NativePath.h"

#include "textview/LayoutManager.h"
#include "textview/SelectionMime.h"
#include "textview/StandardCommands.h"
#include "textview/TextScrollView.h"
#include "textview/TextView.h"
#include "textmodel/CaretSet.h"
#include "textmodel/EditPlan.h"
#include "textmodel/TextMovement.h"
#include "textmodel/TextStorage.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <cstdlib>

namespace morwick {

MouseSelection::MouseSelection(TextView& view) : m_view(view)
{
    useTimers(view.timers());
}

void MouseSelection::useTimers(const OneShotTimers& timers)
{
    // Read before the old timer is replaced, so that a scroll under way carries on with the new
    // one.
    const bool scrolling = m_autoscrollTimer && m_autoscrollTimer->isActive();
    m_autoscrollTimer = timers();
    // A step every 40 ms while the pointer is held outside the view.
    m_autoscrollTimer->onTimeout = [this] {
        // The timer fires once per start, so it is armed again first; it keeps stepping, even when
        // nothing scrolls, until dragged() or up() stops it.
        m_autoscrollTimer->start(autoscrollMilliseconds);
        // m_lastPoint is in widget coordinates: mapped again after each scroll, a pointer held
        // still reaches further text.
        if (m_state == State::Selecting && autoscroll(m_lastPoint))
            extendSelection(m_view.documentPoint(m_lastPoint));
    };
    if (scrolling)
        m_autoscrollTimer->start(autoscrollMilliseconds);
}

int MouseSelection::countClick(int previous, bool doubleClick, std::optional<qint64> sinceLast, const QPointF& moved,
                               int interval, int dragDistance)
{
    if (doubleClick)
        return 2;
    // From 1 this gives 2, from 2 it gives 3, and from 3 it gives 3 % 3 + 1 = 1. A quick press
    // after a double click so counts three.
    if (sinceLast && *sinceLast < interval && std::abs(moved.x()) + std::abs(moved.y()) < dragDistance)
        return previous % 3 + 1;
    return 1;
}

Range MouseSelection::rangeForGranularity(int index, Granularity granularity) const
{
    TextStorage* storage = m_view.textStorage();
    if (!storage)
        return Range(0, 0);
    switch (granularity) {
    case Granularity::Character:
        return Range(index, 0);
    case Granularity::Word:
        // An index at the end of the text is taken back to the last character; in empty text the
        // inner maximum keeps it at 0 rather than -1.
        return TextMovement::wordRange(storage->string(), std::min(index, std::max(0, storage->length() - 1)));
    case Granularity::Line:
        return storage->paragraphRange(storage->paragraphIndex(index));
    }
    return Range(index, 0);
}

bool MouseSelection::press(QMouseEvent* event)
{
    m_view.m_currentEventType = event->type();
    if (event->button() == Qt::MiddleButton) {
        // Paste the primary selection where the pointer is.
        QClipboard* clipboard = QApplication::clipboard();
        if (m_view.isEditable() && clipboard->supportsSelection()) {
            // Converted before it is measured, as the caret is placed at `at` plus the length of
            // the text inserted.
            const QString text = StandardCommands::withLineFeeds(clipboard->text(QClipboard::Selection));
            if (!text.isEmpty()) {
                const int at = m_view.characterIndexForInsertion(m_view.documentPoint(event->position()));
                if (m_view.replaceText(Range(at, 0), text, TextView::tr("Paste"), Range(at + int(text.size()), 0)))
                    m_view.scrollRangeToVisible(m_view.selectedRange());
            }
        }
        // A middle press is taken even when nothing could be pasted.
        event->accept();
        return true;
    }
    if (event->button() != Qt::LeftButton)
        return false;
    // The timer is invalid until the first left press, which therefore has no time since the last.
    const std::optional<qint64> sinceLast
        = m_lastClick.isValid() ? std::optional<qint64>(m_lastClick.elapsed()) : std::nullopt;
    // Uses the time and place of the previous press, so both are replaced only after this; down()
    // reads the count, so it comes before mouseDown().
    m_clickCount = countClick(m_clickCount, event->type() == QEvent::MouseButtonDblClick, sinceLast,
                              event->position() - m_pressPoint, QApplication::doubleClickInterval(),
                              QApplication::startDragDistance());
    m_lastClick.start();
    m_pressPoint = event->position();
    m_view.mouseDown(event);
    m_view.m_currentEventType = QEvent::None;
    return true;
}

void MouseSelection::move(QMouseEvent* event)
{
    // A move event names no button of its own, so the buttons held down are tested instead.
    if (!(event->buttons() & Qt::LeftButton))
        return;
    m_view.m_currentEventType = QEvent::MouseMove;
    m_view.mouseDragged(event);
    m_view.m_currentEventType = QEvent::None;
}

void MouseSelection::release(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_view.m_currentEventType = QEvent::MouseButtonRelease;
    m_view.mouseUp(event);
    m_view.m_currentEventType = QEvent::None;
}

void MouseSelection::down(QMouseEvent* event)
{
    // Focus is taken before the checks below, so a view whose text cannot be selected gets it too.
    m_view.setFocus(Qt::MouseFocusReason);
    TextStorage* storage = m_view.textStorage();
    if (!m_view.isSelectable() || !storage)
        return;
    const QPointF point = m_view.documentPoint(event->position());
    const int index = m_view.characterIndexForInsertion(point);
    m_lastPoint = event->position();
    // A plain single press on selected text may begin a drag of it, so the selection is left alone
    // until dragged() or up() decides. The end of a range is outside it: with [5, 9) selected,
    // index 8 waits and index 9 starts a new selection.
    if (m_clickCount == 1 && !(event->modifiers() & Qt::ShiftModifier)) {
        for (Range r : m_view.carets().selectedRanges()) {
            if (r.len > 0 && index >= r.loc && index < r.end() && m_view.isEditable()) {
                m_state = State::PendingTextDrag;
                return;
            }
        }
    }
    m_state = State::Selecting;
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
        // A word is found from the character under the pointer, in the container's coordinates; an
        // insertion index is a gap between characters, and at a word's edge it would not tell
        // which side was clicked.
        const int character = m_view.layoutManager()->characterIndex(point - m_view.textContainerOrigin());
        m_anchorRange = rangeForGranularity(character, Granularity::Word);
    } else {
        m_anchorRange = rangeForGranularity(index, m_granularity);
    }
    if ((event->modifiers() & Qt::ShiftModifier) && m_clickCount == 1) {
        // Extend from the fixed end of the current selection.
        const int anchor = m_view.selectionAnchor();
        // An empty anchor range at the fixed end makes later drags extend from there too.
        m_anchorRange = Range(anchor, 0);
        m_view.setCarets(CaretSet({CaretSet::Caret{anchor, index}}, storage->length()), Affinity::Downstream, true);
        return;
    }
    // The last argument is true while the button is held; up() sets the same carets again with
    // false.
    m_view.setCarets(CaretSet::fromRanges(QList<Range>{m_anchorRange}, storage->length()), Affinity::Downstream, true);
}

void MouseSelection::extendSelection(const QPointF& point)
{
    const int index = m_view.characterIndexForInsertion(point);
    Range here = Range(index, 0);
    if (m_granularity == Granularity::Word) {
        here = rangeForGranularity(m_view.layoutManager()->characterIndex(point - m_view.textContainerOrigin()),
                                   Granularity::Word);
    } else if (m_granularity == Granularity::Line) {
        here = rangeForGranularity(index, Granularity::Line);
    }
    // The range first pressed stays selected whichever way the drag goes. With the word [10, 15)
    // pressed, dragging to [20, 24) gives anchor 10 and head 24; dragging back to [2, 5) moves the
    // anchor to the word's far end, 15, and the head to 2.
    const Range joined = m_anchorRange.united(here);
    const int anchor = here.loc < m_anchorRange.loc ? m_anchorRange.end() : m_anchorRange.loc;
    const int head = anchor == joined.end() ? joined.loc : joined.end();
    m_view.setCarets(CaretSet({CaretSet::Caret{anchor, head}}, (m_view.textStorage() ? m_view.textStorage()->length() : 0)),
                     Affinity::Downstream, true);
}

void MouseSelection::dragged(QMouseEvent* event)
{
    m_lastPoint = event->position();
    if (m_state == State::PendingTextDrag) {
        // Smaller movements count as part of a click, which up() turns into a caret.
        if ((event->position() - m_pressPoint).manhattanLength() >= QApplication::startDragDistance())
            startTextDrag();
        return;
    }
    if (m_state != State::Selecting)
        return;
    // Extends at once; the timer then goes on scrolling while the pointer rests outside, where no
    // more move events arrive.
    extendSelection(m_view.documentPoint(event->position()));
    if (!m_view.rect().contains(event->position().toPoint()))
        m_autoscrollTimer->start(autoscrollMilliseconds);
    else
        m_autoscrollTimer->stop();
}

void MouseSelection::up(QMouseEvent* event)
{
    // Stopped whatever the state, so no step can follow the release.
    m_autoscrollTimer->stop();
    if (m_state == State::PendingTextDrag) {
        // A click inside the selection that never became a drag.
        const int index = m_view.characterIndexForInsertion(m_view.documentPoint(event->position()));
        m_state = State::Idle;
        m_view.setSelectedRanges(QList<Range>{Range(index, 0)}, Affinity::Downstream, false);
        return;
    }
    // After a text drag the state is already Idle, and a release changes nothing here.
    if (m_state == State::Selecting) {
        m_state = State::Idle;
        m_view.setCarets(m_view.carets(), m_view.selectionAffinity(), false);
        QClipboard* clipboard = QApplication::clipboard();
        // An empty selection leaves the primary selection as it was.
        const Range selected = m_view.selectedRange();
        if (clipboard->supportsSelection() && selected.len > 0)
            clipboard->setText(m_view.string().mid(selected.loc, selected.len), QClipboard::Selection);
    }
}

bool MouseSelection::autoscroll(const QPointF& widgetPoint)
{
    TextScrollView* scrollView = m_view.enclosingScrollView();
    if (!scrollView)
        return false;
    // The step is the distance the pointer is outside, so scrolling speeds up further away: in a
    // view 400 high, y = 430 scrolls down by 30 and y = -12 up by 12.
    QPointF delta(0, 0);
    if (widgetPoint.y() < 0)
        delta.setY(widgetPoint.y());
    else if (widgetPoint.y() > m_view.height())
        delta.setY(widgetPoint.y() - m_view.height());
    // Wrapped lines are not scrolled sideways.
    if (!m_view.wrapsLines()) {
        if (widgetPoint.x() < 0)
            delta.setX(widgetPoint.x());
        else if (widgetPoint.x() > m_view.width())
            delta.setX(widgetPoint.x() - m_view.width());
    }
    if (delta.isNull())
        return false;
    const QPointF before = m_view.scrollOffset();
    scrollView->scrollToPoint(before + delta);
    // Compares the offsets rather than trusting the request: at the end of the text nothing moves,
    // and the timer then has no selection to extend.
    return m_view.scrollOffset() != before;
}

// ---- Drag and drop

void MouseSelection::startTextDrag()
{
    // Reset before exec(), which handles events until the drag ends and may bring this view's own
    // drop() into play.
    m_state = State::Idle;
    // Taken now, since a drop inside this view changes the selection.
    const Range source = m_view.selectedRange();
    auto* drag = new QDrag(&m_view);
    drag->setMimeData(mimeForSelection(m_view.selectedRanges(), m_view.string()));
    // The view, and this with it, may be gone once the drag is over.
    const QPointer<TextView> view(&m_view);
    // Text that cannot be edited is offered for copying only, as a move would have to remove it.
    const Qt::DropAction result
        = drag->exec(m_view.isEditable() ? Qt::CopyAction | Qt::MoveAction : Qt::CopyAction, Qt::MoveAction);
    if (!view)
        return;
    // A move to another widget takes the text away here; a move inside this
    // view was done by the drop.
    if (result == Qt::MoveAction && drag->target() != &m_view && m_view.isEditable())
        m_view.deleteRange(source, TextView::tr("Drag"));
}

QStringList MouseSelection::droppedFiles(const QMimeData& data) const
{
    if (!m_view.onDropFiles || !data.hasUrls())
        return {};
    QStringList paths;
    for (const QUrl& url : data.urls()) {
        // One address that is not a local file turns down the whole drag as files; the callers
        // then go on to treat it as text.
        if (!url.isLocalFile())
            return {};
        paths.append(NativePath::localPath(url));
    }
    return paths;
}

void MouseSelection::dragEnter(QDragEnterEvent* event)
{
    // Files open, wherever they are dropped: no drop caret shows.
    if (!droppedFiles(*event->mimeData()).isEmpty()) {
        // Copy is answered whatever was proposed, so that the source does not take the files as
        // moved and remove them.
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    if (m_view.isEditable() && event->mimeData()->hasText())
        event->acceptProposedAction();
}

void MouseSelection::dragMove(QDragMoveEvent* event)
{
    if (!droppedFiles(*event->mimeData()).isEmpty()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    if (!m_view.isEditable() || !event->mimeData()->hasText())
        return;
    // Found before the scroll below; the next move event places it again.
    m_dropCaret = m_view.characterIndexForInsertion(m_view.documentPoint(event->position()));
    autoscroll(event->position());
    m_view.update();
    event->acceptProposedAction();
}

void MouseSelection::dragLeave()
{
    m_dropCaret = -1;
    m_view.update();
}

void MouseSelection::drop(QDropEvent* event)
{
    // Cleared on every path, since a drop ends the drag without a leave event.
    m_dropCaret = -1;
    if (const QStringList paths = droppedFiles(*event->mimeData()); !paths.isEmpty()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        m_view.update();
        // The owner may close this view as the files open: called last.
        const auto open = m_view.onDropFiles;
        // Calls the local copy, which lives on even if the view and its own onDropFiles are
        // destroyed during the call.
        open(paths);
        return;
    }
    if (!m_view.isEditable() || !event->mimeData()->hasText() || !m_view.textStorage())
        return;
    const QString text = StandardCommands::withLineFeeds(event->mimeData()->text());
    int at = m_view.characterIndexForInsertion(m_view.documentPoint(event->position()));
    const bool inside = event->source() == &m_view;
    const Range source = m_view.selectedRange();
    if (inside && event->dropAction() == Qt::MoveAction) {
        // Both ends count as inside: text moved to its own start or end would land where it
        // already is.
        if (at >= source.loc && at <= source.end()) {
            event->acceptProposedAction();
            m_view.update();
            return;
        }
        // One step: the text leaves its place and arrives at the drop, which
        // it selects.
        const TextEdit removal{source, QString()};
        const TextEdit arrival{Range(at, 0), text};
        EditPlan plan;
        plan.actionName = TextView::tr("Drag");
        // The edits are listed in text order, with positions as they are before either is made.
        // With [5, 9) dragged to 20 the removal comes first and the arrival stays at 20; dragged
        // to 2, the arrival comes first.
        plan.edits = at < source.loc ? QList<TextEdit>{arrival, removal} : QList<TextEdit>{removal, arrival};
        // Names the arrival by its index in the list, 0 or 1 as ordered above, and selects it from
        // 0 to its length.
        plan.carets.append(EditPlan::Caret{Range(), at < source.loc ? 0 : 1, 0, int(text.size())});
        m_view.apply(plan);
    } else {
        // A copy, or text from elsewhere, removes nothing here: it is inserted and selected.
        m_view.replaceText(Range(at, 0), text, TextView::tr("Drag"), Range(at, int(text.size())));
    }
    event->acceptProposedAction();
    m_view.update();
}

} // namespace morwick
