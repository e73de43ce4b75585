// The text view's construction, its wiring to the layout manager and the
// storage, its state, and the one funnel every caret change goes through.

#include "textview/TextView.h"

#include "base/DeferredCalls.h"
#include "platform/QtOneShotTimer.h"
#include "textview/EditUndo.h"
#include "textview/LayoutManager.h"
#include "textview/MouseSelection.h"
#include "textview/TextScrollView.h"
#include "textmodel/TextStorage.h"
#include "textview/TextViewAccessible.h"
#include "textview/TextViewDelegate.h"
#include "textview/FindIndicator.h"
#include "textview/TextViewPart.h"
#include "textmodel/UndoManager.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <utility>

namespace morwick {

TextView::TextView(LayoutManager* layoutManager, QWidget* parent) : QWidget(parent), m_layoutManager(layoutManager)
{
    m_timers = QtOneShotTimer::make;
    m_caretBlink = std::make_unique<CaretBlink>(m_timers, [this] {
        const qreal margin = rowRepaintMargin();
        setNeedsDisplay(insertionPointRect(selectionHead(), m_affinity).adjusted(-2, -margin, 2, margin), true);
    });
    m_keyboardLoan = std::make_unique<KeyboardLoan>(*this, [this] { resignFirstResponder(); });
    m_mouse = std::make_unique<MouseSelection>(*this);
    m_composition = std::make_unique<Composition>(*this);
    m_editUndo = std::make_unique<EditUndo>(*this);

    TextViewAccessible::install();
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    setAcceptDrops(true);
    setMouseTracking(false);
    m_layoutManager->setTextView(this);
    connect(m_layoutManager, &LayoutManager::layoutInvalidated, this, &TextView::layoutChanged);
    connect(m_layoutManager, &LayoutManager::attributesChanged, this, &TextView::attributesChanged);
    connect(m_layoutManager, &LayoutManager::usedWidthChanged, this, &TextView::updateScrollersSoon);
    if (textStorage())
        m_typingAttributes = textStorage()->textAttributes();

    m_findIndicator = std::make_unique<FindIndicator>(*this);
    attachPart(*m_findIndicator);
    updateWrapWidth();
}

void TextView::useTimers(const OneShotTimers& timers)
{
    m_timers = timers;
    m_caretBlink->useTimers(m_timers);
    m_mouse->useTimers(m_timers);
    m_findIndicator->useTimers(m_timers);
}

TextView::~TextView()
{
    if (m_layoutManager) {
        disconnect(m_layoutManager, nullptr, this, nullptr);
        if (m_layoutManager->textView() == this)
            m_layoutManager->setTextView(nullptr);
    }
}

TextStorage* TextView::textStorage() const
{
    return m_layoutManager ? m_layoutManager->textStorage() : nullptr;
}

const QString& TextView::string() const
{
    static const QString empty;
    return textStorage() ? textStorage()->string() : empty;
}

UndoManager* TextView::undoManager() const
{
    if (m_delegate) {
        if (UndoManager* manager = m_delegate->undoManager(const_cast<TextView*>(this)))
            return manager;
    }
    if (!m_ownUndoManager)
        const_cast<TextView*>(this)->m_ownUndoManager = new UndoManager(const_cast<TextView*>(this));
    return m_ownUndoManager;
}

void TextView::setEditable(bool editable)
{
    m_editable = editable;
    setAttribute(Qt::WA_InputMethodEnabled, editable);
    update();
}

void TextView::setWrapsLines(bool wraps)
{
    // A caret in sight stays in sight, wherever its row goes.
    const bool caretInSight = wraps != m_wrapsLines && m_scrollView && textStorage()
        && visibleRect().intersects(insertionPointRect(selectionHead(), m_affinity).adjusted(-1, 0, 1, 0));
    m_wrapsLines = wraps;
    updateWrapWidth();
    if (m_scrollView)
        m_scrollView->updateScrollBars();
    if (caretInSight)
        scrollRangeToVisible(Range(selectionHead(), 0));
}

void TextView::setTextContainerInset(const QSizeF& inset)
{
    m_inset = inset;
    updateWrapWidth();
    update();
}

void TextView::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    update();
}

void TextView::setInsertionPointColor(const QColor& color)
{
    m_insertionPointColor = color;
    update();
}

QColor TextView::selectedTextBackgroundColor() const
{
    QColor c = palette().color(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
    if (!hasFocus())
        c.setAlpha(120);
    return c;
}

void TextView::updateWrapWidth()
{
    if (!m_layoutManager)
        return;
    m_layoutManager->setWrapWidth(m_wrapsLines ? std::max<qreal>(1, width() - 2 * m_inset.width())
                                               : LayoutManager::Unbounded);
}

void TextView::layoutChanged()
{
    // A character edit repaints only what it changed, once the view follows
    // it (textStorageDidProcessEditing).
    const TextStorage* storage = textStorage();
    const bool followingEdit = storage && storage->isProcessingEditing() && !storage->processingChange().isEmpty();
    if (!(followingEdit && m_layoutManager->hasPartialEditDamage()))
        update();
    updateScrollersSoon();
}

// Colours change no row's place: only the rows that hold them are painted
// again.
void TextView::attributesChanged(Range range)
{
    const auto [top, bottom] = m_layoutManager->paragraphsExtent(range);
    const QRectF visible = visibleRect();
    const qreal margin = rowsRepaintMargin(range);
    const QRectF rows(visible.left(), top + m_inset.height() - margin, visible.width(), bottom - top + 2 * margin);
    setNeedsDisplay(rows.intersected(visible));
}

// Once per turn, however many changes came: lines measured while painting
// widen the scrollers' range as much as an edit does.
void TextView::updateScrollersSoon()
{
    if (m_scrollView && !m_layoutUpdatePending) {
        m_layoutUpdatePending = true;
        DeferredCalls::post(this, [this] {
            m_layoutUpdatePending = false;
            if (m_scrollView)
                m_scrollView->updateScrollBars();
        });
    }
}

// ---- Selection

void TextView::setSelectedRange(Range range)
{
    setSelectedRanges(QList<Range>{range}, Affinity::Downstream, false);
}

void TextView::setSelectedRanges(const QList<Range>& ranges)
{
    setSelectedRanges(ranges, Affinity::Downstream, false);
}

void TextView::setSelectedRanges(const QList<Range>& ranges, Affinity affinity, bool stillSelecting)
{
    const int length = textStorage() ? textStorage()->length() : 0;
    CaretSet carets = CaretSet::selecting(ranges, length);
    // The anchor stays where an extension started; otherwise the range runs forward.
    const Range only = carets.primary().range();
    if (carets.size() == 1 && only.len > 0 && only.end() == m_carets.selected().anchor)
        carets = CaretSet({CaretSet::Caret{only.end(), only.loc}}, length);
    setCarets(carets, affinity, stillSelecting);
}

void TextView::setCarets(const CaretSet& carets)
{
    setCarets(carets, Affinity::Downstream, false);
}

void TextView::setCarets(const CaretSet& carets, const CaretUpdate& placement)
{
    const CaretSet was = m_carets;
    if (!m_keepGoalX)
        m_goalX = -1;
    // Typing goes on through the carets a typing edit places; any other
    // caret change ends it.
    if (!placement.continuesTyping)
        m_editUndo->endTyping();
    const Affinity affinity = placement.affinity;
    const CaretSet* untold = placement.toldFrom;
    if (carets != m_carets || affinity != m_affinity) {
        // The rows of the old selection and of the new one.
        const QRectF before = selectionRepaintRect(m_carets.selectedRanges());
        const CaretSet previous = m_carets;
        m_carets = carets;
        m_affinity = affinity;
        setNeedsDisplay(before.united(selectionRepaintRect(m_carets.selectedRanges())));
        m_caretBlink->restart(hasFocus());
        // Announced: the signal, then what assistive technology is told.
        Q_EMIT selectionChanged();
        TextViewAccessible::postCaretChange(this, untold ? *untold : previous);
    } else if (untold && m_carets.selectedRanges() != untold->selectedRanges()) {
        // Carried through an edit to where it places them: the change is
        // the edit's, told now.
        Q_EMIT selectionChanged();
        TextViewAccessible::postCaretChange(this, *untold);
    }
    caretsDidChange(was, placement.stillSelecting);
}

void TextView::caretsDidChange(const CaretSet& before, bool stillSelecting)
{
    for (TextViewPart* part : m_parts)
        part->caretsChanged(before, stillSelecting);
    // Carets placed after an edit (by the view that made it, say) settle
    // with the edit, once.
    if (m_editFollowUpPending) {
        finishFollowingEdits();
        return;
    }
    for (TextViewPart* part : m_parts)
        part->caretsSettled(false);
    caretsDidSettle(false);
}

void TextView::finishFollowingEdits()
{
    m_editFollowUpPending = false;
    for (TextViewPart* part : m_parts)
        part->caretsSettled(true);
    caretsDidSettle(true);
}

void TextView::attachPart(TextViewPart& part)
{
    if (!m_parts.contains(&part))
        m_parts.append(&part);
}

void TextView::detachPart(TextViewPart& part)
{
    m_parts.removeAll(&part);
}

void TextView::textStorageWillLayOutEdit(const TextChange& change)
{
    for (TextViewPart* part : m_parts)
        part->editWillBeLaidOut(change);
}

int TextView::selectionAnchor() const
{
    return m_carets.selected().anchor;
}

int TextView::selectionHead() const
{
    return m_carets.selected().head;
}

QString TextView::accessibleAttributes(int offset, Range* run) const
{
    Q_UNUSED(offset);
    *run = Range(0, int(string().size()));
    return QString();
}

void TextView::hiddenTextChanged()
{
    TextViewAccessible::postHiddenTextChange(this);
}

void TextView::textStorageDidProcessEditing(const TextChange& change)
{
    const int length = textStorage() ? textStorage()->length() : 0;
    const CaretSet before = m_carets;
    m_carets = m_carets.mapped(change, length);
    m_composition->followEdit(change);
    // The reader hears the edit before the caret that moved with it.
    TextViewAccessible::postStorageEdit(this, change);
    // A plan of the view's own places its carets once the edit is made, and
    // tells of them then.
    if (!m_applying) {
        if (m_carets.selectedRanges() != before.selectedRanges()) {
            Q_EMIT selectionChanged();
            TextViewAccessible::postCaretChange(this, before);
        }
        // One caret follows an edit quietly; many carets that moved are
        // heard of like any other change of them.
        if (before.size() >= 2 && m_carets != before)
            caretsDidChange(before, false);
    }
    repaintEdit(change);
    for (TextViewPart* part : m_parts)
        part->editFollowed(change);
    didFollowEdit(change);
    if (m_editFollowUpPending)
        return;
    // What waits for the carets hears of the edit once they are placed: by
    // the view that made it, or else once the edits of this turn are made.
    m_editFollowUpPending = true;
    DeferredCalls::post(this, [this] {
        if (m_editFollowUpPending)
            finishFollowingEdits();
    });
}

} // namespace morwick
