/*
 * Turns key, mouse, input method, clipboard and drag events into named commands, selection changes
 * and edits of a text storage, and paints the result. Ordinary edits go through replaceText or
 * replaceTexts: undo and accessibility notes are taken while the old text is still there, then the
 * storage is changed. The storage reports back through textStorageDidProcessEditing, which carries
 * the carets and the marked range to the new offsets and repaints the damaged rows. Between
 * beginGathering and endGathering the same commands only record their edits, caret by caret, and
 * endGathering applies them as one change. Painting and repaint requests use document coordinates,
 * which are widget coordinates plus scrollOffset().
 */
#include "platform/text/TextView.h"

#include "platform/DeferredCalls.h"
#include "platform/SettlingWindow.h"
#include "platform/SpeechSynthesizer.h"
#include "platform/commands/ActionName.h"
#include "platform/commands/MenuItem.h"
#include "platform/text/KeyBindings.h"
#include "platform/text/LayoutManager.h"
#include "platform/textmodel/TextMovement.h"
#include "platform/text/TextScrollView.h"
#include "platform/textmodel/TextStorage.h"
#include "platform/text/TextViewAccessible.h"
#include "platform/text/TextViewDelegate.h"
#include "platform/textmodel/UndoManager.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyleHints>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace morwick {

namespace {

using Command = void (TextView::*)();

// Maps action names to member functions, so key bindings and menu items share one dispatch in
// performStandardCommand. An entry that points to a virtual member still reaches a subclass's
// override. Speaking is not in the table; perform, validate and respondsTo treat it separately.
const QHash<QString, Command>& commandTable()
{
    // Built once, on the first call, and shared by all views from then on; it is const, so a
    // command is added by adding a row here.
    static const QHash<QString, Command> table{
        {ActionName::insertTab, &TextView::insertTab},
        {ActionName::insertBacktab, &TextView::insertBacktab},
        {ActionName::insertNewline, &TextView::insertNewline},
        {ActionName::insertLineBreak, &TextView::insertLineBreak},
        {ActionName::deleteBackward, &TextView::deleteBackward},
        {ActionName::deleteForward, &TextView::deleteForward},
        {ActionName::deleteWordBackward, &TextView::deleteWordBackward},
        {ActionName::deleteWordForward, &TextView::deleteWordForward},
        {ActionName::deleteToBeginningOfLine, &TextView::deleteToBeginningOfLine},
        {ActionName::deleteToEndOfLine, &TextView::deleteToEndOfLine},
        {ActionName::cancelOperation, &TextView::cancelOperation},
        {ActionName::copy, &TextView::copy},
        {ActionName::cut, &TextView::cut},
        {ActionName::paste, &TextView::paste},
        {ActionName::delete_, &TextView::deleteSelection},
        {ActionName::selectAll, &TextView::selectAll},
        {ActionName::undo, &TextView::undo},
        {ActionName::redo, &TextView::redo},
        {ActionName::moveLeft, &TextView::moveLeft},
        {ActionName::moveRight, &TextView::moveRight},
        {ActionName::moveUp, &TextView::moveUp},
        {ActionName::moveDown, &TextView::moveDown},
        {ActionName::moveWordLeft, &TextView::moveWordLeft},
        {ActionName::moveWordRight, &TextView::moveWordRight},
        {ActionName::moveToBeginningOfLine, &TextView::moveToBeginningOfLine},
        {ActionName::moveToEndOfLine, &TextView::moveToEndOfLine},
        {ActionName::moveToBeginningOfParagraph, &TextView::moveToBeginningOfParagraph},
        {ActionName::moveToEndOfParagraph, &TextView::moveToEndOfParagraph},
        {ActionName::moveToBeginningOfDocument, &TextView::moveToBeginningOfDocument},
        {ActionName::moveToEndOfDocument, &TextView::moveToEndOfDocument},
        {ActionName::moveLeftAndModifySelection, &TextView::moveLeftAndModifySelection},
        {ActionName::moveRightAndModifySelection, &TextView::moveRightAndModifySelection},
        {ActionName::moveUpAndModifySelection, &TextView::moveUpAndModifySelection},
        {ActionName::moveDownAndModifySelection, &TextView::moveDownAndModifySelection},
        {ActionName::moveWordLeftAndModifySelection, &TextView::moveWordLeftAndModifySelection},
        {ActionName::moveWordRightAndModifySelection, &TextView::moveWordRightAndModifySelection},
        {ActionName::moveToBeginningOfLineAndModifySelection, &TextView::moveToBeginningOfLineAndModifySelection},
        {ActionName::moveToEndOfLineAndModifySelection, &TextView::moveToEndOfLineAndModifySelection},
        {ActionName::moveToBeginningOfParagraphAndModifySelection,
         &TextView::moveToBeginningOfParagraphAndModifySelection},
        {ActionName::moveToEndOfParagraphAndModifySelection, &TextView::moveToEndOfParagraphAndModifySelection},
        {ActionName::moveToBeginningOfDocumentAndModifySelection,
         &TextView::moveToBeginningOfDocumentAndModifySelection},
        {ActionName::moveToEndOfDocumentAndModifySelection, &TextView::moveToEndOfDocumentAndModifySelection},
        {ActionName::pageUp, &TextView::pageUp},
        {ActionName::pageDown, &TextView::pageDown},
        {ActionName::pageUpAndModifySelection, &TextView::pageUpAndModifySelection},
        {ActionName::pageDownAndModifySelection, &TextView::pageDownAndModifySelection},
        {ActionName::scrollPageUp, &TextView::scrollPageUp},
        {ActionName::scrollPageDown, &TextView::scrollPageDown},
        {ActionName::centerSelectionInVisibleArea, &TextView::centerSelectionInVisibleArea},
    };
    return table;
}

// Line breaks in memory are LF: pasted and dropped text is brought to that.
QString withLineFeeds(QString text)
{
    // The pair has to go first. With the lone CR replaced first, "a\r\nb" would become "a\n\nb",
    // one line break too many, instead of "a\nb".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

const QString TextMime = QStringLiteral("text/plain");

// Speaking is the synthesizer's business; the text view says what to read.
// Stopping is the application's, whatever has the keyboard by then.
const QString StartSpeaking = ActionName::startSpeaking;

} // namespace

// Needs a layout manager: it is used here without a check, while textStorage() and the destructor
// do allow for its absence later. A layout manager without a storage is accepted, and then the
// typing attributes keep their default.
TextView::TextView(LayoutManager* layoutManager, QWidget* parent) : QWidget(parent), m_layoutManager(layoutManager)
{
    TextViewAccessible::install();
    // Qt delivers input method events only to widgets with this attribute; setEditable switches it
    // together with editing.
    setAttribute(Qt::WA_InputMethodEnabled);
    // Tells Qt not to erase the widget before a paint, so draw must cover the whole rectangle it
    // is given. drawBackground does that first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    setAcceptDrops(true);
    // Without tracking, move events arrive only while a button is held, which is the only case
    // mouseMoveEvent acts on.
    setMouseTracking(false);
    m_layoutManager->setTextView(this);
    connect(m_layoutManager, &LayoutManager::layoutInvalidated, this, &TextView::layoutChanged);
    if (textStorage())
        m_typingAttributes = textStorage()->textAttributes();

    // Qt gives the time of a full on and off cycle, so the timer runs at half of it: 1000 ms gives
    // a toggle every 500 ms. Zero or a negative value gives interval 0, which restartBlink reads
    // as a caret that does not blink.
    const int flash = QApplication::cursorFlashTime();
    m_blinkTimer.setInterval(flash > 0 ? flash / 2 : 0);
    // A blink repaints only the caret's rectangle, widened by two pixels at the sides and one
    // above and below, not the row or the view.
    connect(&m_blinkTimer, &QTimer::timeout, this, [this] {
        m_caretOn = !m_caretOn;
        setNeedsDisplay(insertionPointRect(selectionHead(), m_affinity).adjusted(-2, -1, 2, 1), true);
    });
    // While the pointer rests outside the view no move events come, so this timer keeps the scroll
    // going, 25 times a second. After a step that really scrolled, the selection is extended to
    // the text now under the unmoved pointer.
    m_autoscrollTimer.setInterval(40);
    connect(&m_autoscrollTimer, &QTimer::timeout, this, [this] {
        if (m_mouseState == MouseState::Selecting && autoscroll(m_lastMousePoint))
            extendMouseSelection(documentPoint(m_lastMousePoint));
    });
    // Single shot, and started again by showFindIndicator: a second find within the second gives
    // the new indicator its full time. When it fires, the range is cleared and the whole view
    // repainted.
    m_findIndicatorTimer.setSingleShot(true);
    m_findIndicatorTimer.setInterval(1000);
    connect(&m_findIndicatorTimer, &QTimer::timeout, this, [this] {
        m_findIndicator = Range::notFound();
        update();
    });
    updateWrapWidth();
}

namespace {

// What undoes a change set of `text`, measured in the edited text: a change
// set again, made in one pass.
QList<TextEdit> inverseEdits(const QString& text, const QList<TextEdit>& edits)
{
    // The edits must be ascending, must not overlap, and `text` must still be the unedited text.
    // For "abcdef" with (1,1) to "XY" and (4,1) to nothing, the result is (1,2) to "b" and, with
    // shift now 1, (5,0) to "e": applied to "aXYcdf" it gives "abcdef" back.
    QList<TextEdit> inverse;
    inverse.reserve(edits.size());
    int shift = 0;
    for (const TextEdit& e : edits) {
        inverse.append(TextEdit{Range(e.range.loc + shift, int(e.replacement.size())), text.mid(e.range.loc, e.range.len)});
        shift += int(e.replacement.size()) - e.range.len;
    }
    return inverse;
}

} // namespace

// A change set being gathered at many carets (see beginGathering).
struct TextView::Gathering {
    // The edits of the carets visited so far, one per caret that edited, in
    // the unedited text, ascending; each clipped so as not to overlap the
    // one before.
    QList<TextEdit> edits;
    // What one caret left behind. Its own frame is the unedited text with this caret's edit alone
    // applied; edits of the other carets are not in it, so endGathering has to translate the
    // offsets.
    struct Visit {
        Range selection;    // where the caret was left, in its own frame
        int edit = -1;      // its entry in `edits`, or -1
        TextEdit own;       // its edit before clipping
    };
    // In the order the carets were visited, also those that edited nothing, so that endGathering
    // returns one range per visit.
    QList<Visit> visits;
    // False until the first gatherAt, which lets finishGatheredCaret be called when there is
    // nothing to finish.
    bool visiting = false;
    // The edit of the caret being visited, joined from all it made.
    TextEdit current;
    // Kept apart from `current` because an empty edit is also an edit: it has an entry in `edits`
    // and the visit refers to it.
    bool hasCurrent = false;
    QString actionName;
    // Name and kind come from the first edit made during the gathering; hasKind keeps later ones
    // from changing them.
    EditKind kind = EditKind::Other;
    bool hasKind = false;
    // Set in place of scrolling during the visits, because the layout still shows the text without
    // the gathered edits. endGathering scrolls once, afterwards.
    bool wantsScroll = false;
    // The carets as they were before the first visit: what the view has
    // again once the visits are over, for the change to carry.
    CaretSet carets;
};

// The connection is cut first, so nothing the layout manager emits while being detached reaches a
// view that is half destroyed. Its back pointer is cleared only if it still names this view, since
// another view may have taken its place.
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

// Hands out a reference, with a static empty string standing in when there is no storage, so it is
// valid either way. Offsets taken from it hold only until the next edit.
const QString& TextView::string() const
{
    static const QString empty;
    return textStorage() ? textStorage()->string() : empty;
}

// The delegate's manager comes first; otherwise the view makes one of its own on the first request
// and keeps it. The result is therefore not null, which callers such as validate and setMarkedText
// rely on. The const_cast is needed because that creation happens in a const method.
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

// Stops input methods from composing into a read-only view. The repaint is needed because the
// insertion point is drawn only in an editable view.
void TextView::setEditable(bool editable)
{
    m_editable = editable;
    setAttribute(Qt::WA_InputMethodEnabled, editable);
    update();
}

void TextView::setWrapsLines(bool wraps)
{
    m_wrapsLines = wraps;
    updateWrapWidth();
    if (m_scrollView)
        m_scrollView->updateScrollBars();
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

// Without focus the colour comes from the palette's inactive group and is made translucent, alpha
// 120 of 255. Since it depends on focus, gaining and losing focus both repaint.
QColor TextView::selectedTextBackgroundColor() const
{
    QColor c = palette().color(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
    if (!hasFocus())
        c.setAlpha(120);
    return c;
}

// The inset is taken off both sides: a view 500 wide with an inset of 10 wraps at 480. The floor
// of 1 keeps the width positive when the view is narrower than its insets. Without wrapping, rows
// are as long as their paragraphs.
void TextView::updateWrapWidth()
{
    if (!m_layoutManager)
        return;
    m_layoutManager->setWrapWidth(m_wrapsLines ? std::max<qreal>(1, width() - 2 * m_inset.width())
                                               : LayoutManager::Unbounded);
}

// The widget itself stays the size of its viewport and draws a window onto the document; this is
// that window's top left corner. Without a scroll view it is the origin, and document and widget
// coordinates are the same.
QPointF TextView::scrollOffset() const
{
    if (!m_scrollView)
        return QPointF(0, 0);
    return QPointF(m_scrollView->horizontalScrollBar()->value(), m_scrollView->verticalScrollBar()->value());
}

QRectF TextView::visibleRect() const
{
    return QRectF(scrollOffset(), QSizeF(size()));
}

// A wrapping view reports its own width, so there is nothing to scroll sideways. Otherwise the
// used width counts, plus the inset on both sides. Without a layout manager the height is 0.
QSizeF TextView::documentSize() const
{
    if (!m_layoutManager)
        return QSizeF(width(), 0);
    const QRectF used = m_layoutManager->usedRect();
    const qreal w = m_wrapsLines ? width() : used.width() + 2 * m_inset.width();
    return QSizeF(w, m_layoutManager->documentHeight() + 2 * m_inset.height());
}

void TextView::layoutChanged()
{
    // A character edit repaints only what it changed, once the storage has
    // told the view about it (textStorageDidProcessEditing).
    TextStorage* storage = textStorage();
    if (!(storage && storage->isProcessingEditing() && m_layoutManager->hasPartialEditDamage()))
        update();
    // One edit can invalidate the layout many times; the flag lets only one scroll bar update wait
    // at a time. It is cleared before the update runs, so an invalidation caused by that update
    // can post another. The scroll view is tested again because it may be gone by then.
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

// Ranges carry no direction, so the anchor has to be chosen here before setCarets takes over.
// Offsets are limited to gatheringLength(), which during a gathering includes the visited caret's
// own edit.
void TextView::setSelectedRanges(const QList<Range>& ranges, Affinity affinity, bool stillSelecting)
{
    const int length = gatheringLength();
    CaretSet carets = CaretSet::selecting(ranges, length);
    // The anchor stays where an extension started; otherwise the range runs forward.
    const Range only = carets.primary().range();
    // With the anchor at 8 and the head at 5, setting the range (5,3) ends at 8, so the caret is
    // rebuilt with anchor 8 and head 5. A later extension then goes on from 5. Without this the
    // anchor would jump to 5.
    if (carets.size() == 1 && only.len > 0 && only.end() == m_carets.selected().anchor)
        carets = CaretSet({CaretSet::Caret{only.end(), only.loc}}, length);
    setCarets(carets, affinity, stillSelecting);
}

void TextView::setCarets(const CaretSet& carets)
{
    setCarets(carets, Affinity::Downstream, false);
}

// Where selection changes from commands and the mouse end up. It stores the carets and, outside a
// gathering, repaints the old and new rows, restarts the blink and announces the change. Setting
// the same carets with the same affinity announces nothing.
void TextView::setCarets(const CaretSet& carets, Affinity affinity, bool stillSelecting)
{
    Q_UNUSED(stillSelecting);
    // The remembered column lives only across vertical commands, for which performStandardCommand
    // sets m_keepGoalX. Down, Down keeps the column of the first caret; Down, Left, Down starts
    // from a new one.
    if (!m_keepGoalX)
        m_goalX = -1;
    if (m_gathering) {
        // The caret being visited, in its own frame; nothing is announced.
        m_carets = carets;
        m_affinity = affinity;
        return;
    }
    // Moving the caret in any way but by typing ends the typing run, so the next typed character
    // begins a new undo step. Step 0 stands for no run.
    if (!m_placingTypingCaret)
        m_typingStep = 0;
    // The old rectangle must be measured before the two assignments below, because
    // selectionRepaintRect places a bare caret by m_affinity. At a wrap the other affinity would
    // give the wrong row and leave the old caret on screen.
    if (carets != m_carets || affinity != m_affinity) {
        // The rows of the old selection and of the new one.
        const QRectF before = selectionRepaintRect(m_carets.selectedRanges());
        // A copy, not a reference: m_carets is overwritten next, and the accessibility events
        // compare the old carets with the new.
        const CaretSet previous = m_carets;
        m_carets = carets;
        m_affinity = affinity;
        setNeedsDisplay(before.united(selectionRepaintRect(m_carets.selectedRanges())));
        restartBlink();
        postSelectionChange(previous);
    }
}

int TextView::selectionAnchor() const
{
    return m_carets.selected().anchor;
}

int TextView::selectionHead() const
{
    return m_carets.selected().head;
}

// The signal goes out at once even in the middle of an edit, when the carets have only been moved
// by the storage's report. Assistive technology is told once, from endOwnEdit, where the carets
// are final.
void TextView::postSelectionChange(const CaretSet& before)
{
    Q_EMIT selectionChanged();
    // An edit of the view's own tells only where its carets end up.
    if (!m_caretsBeforeEdit)
        tellCaretChange(before);
}

// Sends a cursor event for any change, and a selection event only where selected text is
// concerned, before or after. Costs nothing but two comparisons when no accessibility client is
// active or the carets are equal.
void TextView::tellCaretChange(const CaretSet& before)
{
    if (!QAccessible::isActive() || m_carets == before)
        return;
    QAccessibleTextCursorEvent cursor(this, selectionHead());
    QAccessible::updateAccessibility(&cursor);
    // Selected text is what a reader hears of a selection: a caret that
    // only moves selects nothing, and nothing changed for it.
    const auto selectsText = [](const CaretSet& carets) {
        // Only a single empty range counts as selecting nothing; several carets count as a
        // selection even if each is empty.
        const QList<Range> ranges = carets.selectedRanges();
        return !(ranges.size() == 1 && ranges.first().len == 0);
    };
    const bool selects = selectsText(m_carets);
    if (!selects && !selectsText(before))
        return;
    // If only the head and anchor changed places, the selected text is the same and the cursor
    // event is enough. When a selection is given up, `selects` is false and the event still goes
    // out, with equal start and end, so the reader learns that it is gone.
    if (selects && m_carets.selectedRanges() == before.selectedRanges())
        return;
    const Range selected = m_carets.selected().range();
    QAccessibleTextSelectionEvent selection(this, selected.loc, selected.end());
    selection.setCursorPosition(selectionHead());
    QAccessible::updateAccessibility(&selection);
}

// Remembers the carets from before the outermost edit and returns what was remembered already,
// which the caller must hand to endOwnEdit. An edit made inside another one therefore does not
// replace the outer one's starting point.
std::optional<CaretSet> TextView::beginOwnEdit()
{
    const std::optional<CaretSet> outer = m_caretsBeforeEdit;
    if (!outer)
        m_caretsBeforeEdit = m_carets;
    return outer;
}

// Must be called on every way out after beginOwnEdit, also when the edit was refused, or caret
// changes would stay untold from then on. For an inner edit it only puts the outer state back.
void TextView::endOwnEdit(const std::optional<CaretSet>& outer)
{
    const std::optional<CaretSet> before = std::exchange(m_caretsBeforeEdit, outer);
    if (outer || !before)
        return;
    // The edit first, then where the carets went.
    postAccessibleEdits();
    tellCaretChange(*before);
}

namespace {

// How far right an edit that kept the left of its first row (from `top` to
// `bottom`) repaints that row: `right`, or less for text typed at the end
// of a paragraph.
qreal typedRowRight(const TextView& view, const TextChange& change, qreal top, qreal bottom, qreal right,
                    bool keptLeft)
{
    // Text typed at the end of a paragraph, on the row it was typed on,
    // changes nothing right of its own end: the row stays as it was from
    // there on (its background, its band). A row height of room is left
    // for a glyph that reaches past its advance.
    TextStorage* storage = view.textStorage();
    // The narrow repaint holds for one inserted piece only. Several pieces may touch other places,
    // and marked text has an underline of its own to repaint, so both give the full width.
    if (!storage || change.pieces.size() != 1 || view.hasMarkedText())
        return right;
    const TextChange::Piece& piece = change.pieces.front();
    const int end = piece.newLoc + piece.newLength;
    // Replacing or deleting text can leave old glyphs to the right, which must be painted over.
    // The last test guards the paragraph lookup below against an offset outside the storage.
    if (piece.oldLength != 0 || piece.newLength == 0 || end > storage->length())
        return right;
    const int paragraph = storage->paragraphIndex(end);
    // If the paragraph's contents go on after the insertion, the text there has moved right.
    // Hidden text that follows is treated the same way.
    if (storage->paragraphContentsEnd(paragraph) != end
        || (end < storage->length() && view.layoutManager()->isHidden(end)))
        return right;
    if (!keptLeft) {
        // Nothing was kept left of the edit, which may be for text that
        // runs right to left and so sets its rows anywhere: only a short
        // paragraph seen to hold none is narrowed.
        constexpr int Short = 256;
        // The scan below runs for each typed character that gets here, so a paragraph longer than
        // 256 characters takes the full width rather than being read through.
        const int start = storage->paragraphStart(paragraph);
        if (end - start > Short)
            return right;
        const QString& text = storage->string();
        for (int i = start; i < end; ++i) {
            // U+0590 starts the Hebrew block, the first of the right-to-left scripts. Everything
            // from there up is treated as possibly right to left, surrogates included, so a few
            // left-to-right scripts get a wider repaint than they need.
            if (text[i].unicode() >= 0x0590)
                return right;
        }
    }
    // Upstream, so that at a wrap the caret is measured on the row the text was typed on. If it
    // still lies outside the row from `top` to `bottom`, the text has flowed to another row and
    // the narrowing does not apply.
    const QRectF caret = view.insertionPointRect(end, Affinity::Upstream);
    if (caret.isNull() || caret.center().y() < top || caret.center().y() > bottom)
        return right;
    return std::min(right, caret.right() + view.layoutManager()->rowHeight());
}

} // namespace

// Runs for edits from any source: this view, another view on the same storage, or a replayed undo.
// Offsets kept across the edit are moved here. Three characters inserted at 0 take a caret from 5
// to 8. For the view's own edits replaceText sets the final carets after this.
void TextView::textStorageDidProcessEditing(const TextChange& change)
{
    const int length = textStorage() ? textStorage()->length() : 0;
    const CaretSet before = m_carets;
    m_carets = m_carets.mapped(change, length);
    if (!m_markedRange.isNotFound()) {
        const Range marked = change.map(QList<Range>{m_markedRange}).first();
        m_markedRange = marked;
    }
    // The reader hears the edit before the caret that moved with it.
    postAccessibleEdits();
    // Ranges are compared, not carets, so an edit after the selection announces nothing. During an
    // edit of the view's own the signal is sent, but the accessible events wait for endOwnEdit.
    if (m_carets.selectedRanges() != before.selectedRanges())
        postSelectionChange(before);
    caretsDidFollowEdit(change, before);
    repaintEdit(change);
    didFollowEdit(change);
}

// Takes the damage the layout manager gathered for this edit and asks for as few pixels as it
// allows. Without damage information the whole view is painted again.
void TextView::repaintEdit(const TextChange& change)
{
    const std::optional<LayoutManager::EditDamage> damage = m_layoutManager->takeEditDamage();
    m_lastEditMovedRows = !damage || damage->toEnd;
    if (!damage) {
        update();
        return;
    }
    const QRectF visible = visibleRect();
    const qreal top = damage->top + m_inset.height() - 1;
    // When rows below have moved, everything down to the visible bottom is stale. The maximum
    // keeps the height from going negative if the edit lies below the visible part.
    const qreal bottom = damage->toEnd ? std::max(visible.bottom(), top) : damage->bottom + m_inset.height() + 1;
    const QRectF rows(visible.left(), top, visible.width(), bottom - top);
    const QRectF repaint = editRepaintRect(change, rows);
    // A rectangle widened by editRepaintRect, or rows that moved, are painted whole; splitting off
    // the first row is worth doing only for an edit that stays within its rows.
    if (repaint != rows || damage->toEnd) {
        setNeedsDisplay(repaint);
        return;
    }
    // The first row kept its pixels left of the edit (when the edit was far
    // enough along it) and, for text typed at its end, right of what was
    // typed: only the rest of it, and the rows under it that the edit
    // changed, are painted again.
    const qreal keptRight = damage->keptLeft + m_inset.width();
    const bool keptLeft = damage->keptLeft > 0 && keptRight > visible.left();
    const qreal left = keptLeft ? keptRight : visible.left();
    // With inset 4, row height 16 and damage from 32 to 48, top is 35 and both bottoms are 53: the
    // edit stayed in one row, and typedRowRight may narrow it. With damage down to 64 the bottom
    // is 69, so the first row is painted to the visible right edge and the rest separately.
    const qreal firstBottom = std::min(bottom, damage->top + m_layoutManager->rowHeight() + m_inset.height() + 1);
    const qreal right = bottom > firstBottom
        ? visible.right()
        : typedRowRight(*this, change, top, firstBottom, visible.right(), damage->keptLeft > 0);
    setNeedsDisplay(QRectF(left, top, std::max<qreal>(0, right - left), firstBottom - top));
    // Starts two pixels up, inside the first row's rectangle, so glyphs or rounding at the seam
    // between the two rectangles leave no unpainted line.
    if (bottom > firstBottom)
        setNeedsDisplay(QRectF(visible.left(), firstBottom - 2, visible.width(), bottom - firstBottom + 2));
}

// The area to repaint when these ranges gain or lose their highlight. A range with text takes a
// band as wide as the view, from its first row to its last, because a highlight can fill a row to
// its end. A bare caret takes only its own rectangle.
QRectF TextView::selectionRepaintRect(const QList<Range>& ranges) const
{
    const QRectF visible = visibleRect();
    const int length = textStorage() ? textStorage()->length() : 0;
    QRectF area;
    for (Range r : ranges) {
        if (r.isNotFound())
            continue;
        // Callers may pass ranges that are no longer within the text, so both ends are clamped
        // before the layout manager is asked about them.
        r = Range::fromBounds(std::clamp(r.loc, 0, length), std::clamp(r.end(), 0, length));
        if (r.len == 0) {
            area = area.united(insertionPointRect(r.loc, m_affinity).adjusted(-2, -1, 2, 1));
            continue;
        }
        const QRectF first = insertionPointRect(r.loc, Affinity::Downstream);
        const QRectF last = insertionPointRect(r.end(), Affinity::Upstream);
        area = area.united(QRectF(visible.left(), first.top() - 1, visible.width(), last.bottom() - first.top() + 2));
    }
    // Rows outside the view need no repaint. The four pixels of room keep the margins added around
    // a caret at the edge.
    return area.intersected(visible.adjusted(-4, -4, 4, 4));
}

// ---- Edit protocol

void TextView::registerUndoForChange(Range range, const QString& replacement)
{
    // Must run before the storage changes, since the text to bring back is read from it. Nothing
    // is registered when undo is off for the view or disabled in the manager, as it is while text
    // is being composed.
    UndoManager* manager = undoManager();
    TextStorage* storage = textStorage();
    if (!manager || !storage || !m_allowsUndo || !manager->isUndoRegistrationEnabled())
        return;
    QString old = storage->string().mid(range.loc, range.len);
    // The storage holds the composed letters here, but composing registered no undo. Undoing the
    // commit must bring back what stood there before the composition began.
    if (hasMarkedText() && range == m_markedRange)
        old = m_markedOriginal; // the composed text replaces what was there before composing
    // The range the replacement will cover once made: putting "xyz" in place of "ab" at (3,2)
    // gives the inverse (3,3) to "ab".
    const Range inverse(range.loc, int(replacement.size()));
    // The action can outlive the view, the storage and even the manager, so it holds guarded
    // pointers. Without storage or manager it does nothing; without the view replayEdit looks for
    // another.
    QPointer<TextStorage> target(storage);
    QPointer<UndoManager> undo(manager);
    QPointer<TextView> self(this);
    auto action = [target, undo, self, inverse, old] {
        if (target && undo)
            replayEdit(target, undo, self, inverse, old);
    };
    const qsizetype bytes = old.size() * qsizetype(sizeof(QChar));
    // Typed characters join the step of the run they belong to, so one undo takes back the run. If
    // that step's group is still open the action goes into it; if it has closed, the manager is
    // asked to append to it. When that is refused, a new step begins below.
    if (m_editKind == EditKind::Typing && manager->isOnlyImplicitGroupOpen() && m_typingStep != 0) {
        if (manager->currentTopGroupId() == m_typingStep) {
            manager->registerUndo(storage, std::move(action), bytes);
            return;
        }
        // Passed as a copy, because a refusal leaves the action still needed for the registration
        // below.
        if (manager->appendToLastStep(m_typingStep, storage, action, bytes))
            return;
    }
    manager->registerUndo(storage, std::move(action), bytes);
    if (m_editKind == EditKind::Typing) {
        manager->setActionName(tr("Typing"));
        // Remembers which step the next typed character should join. While a group is open its id
        // counts; otherwise the action has already become the last step.
        m_typingStep = manager->currentTopGroupId() ? manager->currentTopGroupId() : manager->lastUndoStepId();
    } else {
        m_typingStep = 0;
    }
}

// Finds the view to carry out a replay, preferably the one that made the edit, but only if it
// still listens to this storage. Otherwise the first text view among the listeners serves, and
// null means the storage must be edited directly.
TextView* TextView::replayingView(TextStorage* storage, const QPointer<TextView>& preferred)
{
    if (preferred && storage->listeners().contains(preferred.data()))
        return preferred;
    for (TextStorageListener* listener : storage->listeners()) {
        if (auto* view = dynamic_cast<TextView*>(listener))
            return view;
    }
    return nullptr;
}

// Carries out one undo or redo. The change goes through replaceText, which registers its own
// inverse; that inverse is what the opposite command later replays.
void TextView::replayEdit(TextStorage* storage, UndoManager* undoManager, QPointer<TextView> preferred, Range range,
                          const QString& text)
{
    TextView* view = replayingView(storage, preferred);
    // Brings the range back inside the text, should the storage have changed in ways the history
    // did not see.
    range = range.intersection(Range(0, storage->length()));
    if (view) {
        // Marked text must be forgotten first. Otherwise registerUndoForChange could take the text
        // from before the composition for the old text of this replay.
        view->unmarkText();
        // The pieces one step restores are selected together when they touch.
        Range restored(range.loc, int(text.size()));
        const Range previous = view->selectedRange();
        // Pieces belong together when the manager's run id is the same. If (3,2) was restored
        // first and (5,2) follows, the first ends where the second starts and both are selected as
        // (3,4). Pieces that do not touch leave only the latest selected.
        if (view->m_replayRun == undoManager->runId()
            && (previous.end() == restored.loc || restored.end() == previous.loc))
            restored = restored.united(previous);
        if (view->replaceText(range, text, QString(), restored)) {
            view->m_replayRun = undoManager->runId();
            view->scrollRangeToVisible(restored);
            return;
        }
    }
    // No view left, or none that takes edits: edit the storage and keep the
    // history going.
    const QString old = storage->string().mid(range.loc, range.len);
    const Range inverse(range.loc, int(text.size()));
    QPointer<TextStorage> target(storage);
    QPointer<UndoManager> undo(undoManager);
    // The view is left out of the action, so the next replay searches the storage's listeners
    // again and uses a view if there is one by then.
    undoManager->registerUndo(
        storage,
        [target, undo, inverse, old] {
            if (target && undo)
                replayEdit(target, undo, nullptr, inverse, old);
        },
        old.size() * qsizetype(sizeof(QChar)));
    storage->replaceCharacters(range, text);
}

// The first half of an edit; on true the caller must change the storage by exactly this range and
// text, then call didChangeText. The order inside matters: undo and the accessible notes both read
// the old text. On false nothing has been recorded.
bool TextView::shouldChangeText(Range range, const QString& replacement)
{
    if (!m_editable || !textStorage())
        return false;
    textWillChange(QList<Range>{range});
    registerUndoForChange(range, replacement);
    noteAccessibleEdits(QList<Range>{range}, QStringList{replacement});
    return true;
}

// The same for many ranges at once, which must be ascending, without overlap, and as many as the
// replacements; a different count is refused. A single range takes the simple path, where typing
// can join the previous step.
bool TextView::shouldChangeText(const QList<Range>& ranges, const QStringList& replacements)
{
    if (!m_editable || !textStorage() || ranges.size() != replacements.size())
        return false;
    textWillChange(ranges);
    if (ranges.size() == 1)
        registerUndoForChange(ranges.first(), replacements.first());
    else
        registerUndoForChangeSet(ranges, replacements);
    noteAccessibleEdits(ranges, replacements);
    return true;
}

void TextView::noteAccessibleEdits(const QList<Range>& ranges, const QStringList& replacements)
{
    if (!QAccessible::isActive() || !textStorage())
        return;
    // Each edit is told where the ones before it left the text, so that
    // the events, taken in order, turn the old text into the new one; each
    // carries its own text alone, however far apart the edits are.
    const QStringView text(textStorage()->string());
    const Range whole(0, int(text.size()));
    int shift = 0;
    for (qsizetype i = 0; i < ranges.size(); ++i) {
        // Taken from the still unedited text. With deletions at (2,1) and (6,1) the second is told
        // at 5, because the first has already shortened the text by one for whoever follows the
        // events.
        const Range range = ranges[i].intersection(whole);
        if (range.isNotFound())
            continue;
        AccessibleEdit edit{range.loc + shift, TextViewAccessible::reportedText(text.mid(range.loc, range.len)),
                            TextViewAccessible::reportedText(replacements[i])};
        shift += int(replacements[i].size()) - range.len;
        // An edit that neither removes nor inserts reported text is not told, but its shift has
        // been counted above.
        if (!edit.removed.isEmpty() || !edit.inserted.isEmpty())
            m_accessibleEdits.append(std::move(edit));
    }
}

void TextView::postAccessibleEdits()
{
    // The list is emptied before the first event goes out, so a call that comes back here while
    // the events are being posted does not post them again.
    const QList<AccessibleEdit> edits = std::exchange(m_accessibleEdits, {});
    for (const AccessibleEdit& edit : edits)
        TextViewAccessible::postTextEdit(this, edit.position, edit.removed, edit.inserted);
}

// One action undoes the whole set in one pass, so all carets come back with a single undo. Like
// the single version, it reads the old text and must run before the edit.
void TextView::registerUndoForChangeSet(const QList<Range>& ranges, const QStringList& replacements)
{
    UndoManager* manager = undoManager();
    TextStorage* storage = textStorage();
    if (!manager || !storage || !m_allowsUndo || !manager->isUndoRegistrationEnabled() || ranges.isEmpty())
        return;
    QList<TextEdit> edits;
    edits.reserve(ranges.size());
    for (qsizetype i = 0; i < ranges.size(); ++i)
        edits.append(TextEdit{ranges[i], replacements[i]});
    const QList<TextEdit> inverse = inverseEdits(storage->string(), edits);
    QPointer<TextStorage> target(storage);
    QPointer<UndoManager> undo(manager);
    QPointer<TextView> self(this);
    manager->registerUndo(storage, [target, undo, self, inverse] {
        if (target && undo)
            replayEdits(target, undo, self, inverse);
    });
    if (m_editKind == EditKind::Typing)
        manager->setActionName(tr("Typing"));
    // A change at many places ends the typing run: later typing does not join this step, even
    // where the step itself is named as typing.
    m_typingStep = 0;
}

// Replays a whole change set, through a view if one takes edits and on the storage otherwise. A
// set of one goes to replayEdit, which can also join touching pieces in the selection.
void TextView::replayEdits(TextStorage* storage, UndoManager* undoManager, QPointer<TextView> preferred,
                           const QList<TextEdit>& edits)
{
    if (edits.size() == 1) {
        replayEdit(storage, undoManager, preferred, edits.first().range, edits.first().replacement);
        return;
    }
    TextView* view = replayingView(storage, preferred);
    if (view && view->isEditable()) {
        view->unmarkText();
        if (view->replaceTexts(edits, QString())) {
            // The first restored piece is selected; the others follow the text.
            const Range restored(edits.first().range.loc, int(edits.first().replacement.size()));
            // replaceTexts places no carets of its own, so the selection is set after it. The
            // first piece's offset holds in the edited text too, because nothing before it
            // changed.
            view->setSelectedRanges(QList<Range>{restored}, Affinity::Downstream, false);
            view->m_replayRun = undoManager->runId();
            view->scrollRangeToVisible(restored);
            return;
        }
    }
    // No view left, or none that takes edits: edit the storage and keep the
    // history going.
    const QList<TextEdit> inverse = inverseEdits(storage->string(), edits);
    QPointer<TextStorage> target(storage);
    QPointer<UndoManager> undo(undoManager);
    undoManager->registerUndo(storage, [target, undo, inverse] {
        if (target && undo)
            replayEdits(target, undo, nullptr, inverse);
    });
    storage->replaceCharacters(edits);
}

void TextView::didChangeText()
{
    // Told as the storage processed them; what it has not processed yet
    // (an edit inside the storage's own batch) is told now, in order.
    postAccessibleEdits();
    Q_EMIT textChanged();
}

// Replaces one range and puts the selection at `selectionAfter`, given in offsets of the edited
// text. Returns false, with text and selection untouched, when there is no storage or the view is
// not editable. While gathering it records the edit instead.
bool TextView::replaceText(Range range, const QString& text, const QString& actionName, Range selectionAfter,
                           EditKind kind)
{
    TextStorage* storage = textStorage();
    if (!storage)
        return false;
    if (m_gathering) {
        if (!m_editable)
            return false;
        Gathering& g = *m_gathering;
        // The range is in the visited caret's own frame, whose length differs from the storage's
        // as soon as this caret has edited.
        range = range.intersection(Range(0, gatheringLength()));
        if (!g.hasKind) {
            g.actionName = actionName;
            g.kind = kind;
            g.hasKind = true;
        }
        if (!g.hasCurrent) {
            g.current = TextEdit{range, text};
            g.hasCurrent = true;
        } else {
            // Join with what this caret already edited: the edit so far
            // covers [cl, cl+cn) of the caret's frame.
            const QStringView old(storage->string());
            // For "abcdef" with "XY" already over (2,1), the frame reads "abXYdef". Deleting (4,1)
            // there gives s 2, e 5, d 1 and the joined text "XYd", which becomes "XY". The edit is
            // then (2,2) to "XY" in the unedited text, and the result is "abXYef".
            const int cl = g.current.range.loc;
            const int cn = int(g.current.replacement.size());
            const int d = cn - g.current.range.len;
            const int s = std::min(cl, range.loc);
            const int e = std::max(cl + cn, range.end());
            QString local = old.mid(s, cl - s).toString() + g.current.replacement
                + old.mid(g.current.range.end(), e - (cl + cn)).toString();
            local.replace(range.loc - s, range.len, text);
            g.current = TextEdit{Range::fromBounds(s, e - d), local};
        }
        // Set after the join, so that gatheringLength() already counts this edit and the new
        // selection is clamped to the right length.
        m_carets = CaretSet::fromRanges(QList<Range>{selectionAfter}, gatheringLength());
        return true;
    }
    range = range.intersection(Range(0, storage->length()));
    const EditKind previous = m_editKind;
    // The kind is in force only while shouldChangeText runs, which is when the undo registration
    // reads it; it is put back before the result is looked at.
    m_editKind = kind;
    const std::optional<CaretSet> outer = beginOwnEdit();
    const bool allowed = shouldChangeText(range, text);
    m_editKind = previous;
    if (!allowed) {
        endOwnEdit(outer);
        return false;
    }
    // The storage may report to textStorageDidProcessEditing from inside this call, which maps the
    // old carets. The selection wanted is therefore set after it, not before.
    storage->replaceCharacters(range, text);
    // Typing is named at registration and only when a new step starts, so it is left out here.
    if (!actionName.isEmpty() && kind != EditKind::Typing)
        undoManager()->setActionName(actionName);
    // Keeps setCarets from taking this move for the user's and ending the typing run, which would
    // give each typed character an undo step of its own.
    m_placingTypingCaret = kind == EditKind::Typing;
    setSelectedRanges(QList<Range>{selectionAfter}, Affinity::Downstream, false);
    m_placingTypingCaret = false;
    endOwnEdit(outer);
    didChangeText();
    return true;
}

// Applies several edits as one change and one undo step. The ranges are in the unedited text,
// ascending and apart. It sets no selection: the carets follow the text, and callers that want
// others set them afterwards. It does not record into a gathering.
bool TextView::replaceTexts(const QList<TextEdit>& edits, const QString& actionName, EditKind kind)
{
    TextStorage* storage = textStorage();
    if (!storage || edits.isEmpty())
        return false;
    QList<Range> ranges;
    QStringList replacements;
    ranges.reserve(edits.size());
    replacements.reserve(edits.size());
    for (const TextEdit& e : edits) {
        ranges.append(e.range.intersection(Range(0, storage->length())));
        replacements.append(e.replacement);
    }
    const EditKind previous = m_editKind;
    m_editKind = kind;
    const std::optional<CaretSet> outer = beginOwnEdit();
    const bool allowed = shouldChangeText(ranges, replacements);
    m_editKind = previous;
    if (!allowed) {
        endOwnEdit(outer);
        return false;
    }
    // The storage gets the same clamped ranges the undo was registered for; with the unclamped
    // ones the inverse could miss the text it has to restore.
    QList<TextEdit> clamped;
    clamped.reserve(edits.size());
    for (qsizetype i = 0; i < ranges.size(); ++i)
        clamped.append(TextEdit{ranges[i], replacements[i]});
    storage->replaceCharacters(clamped);
    if (!actionName.isEmpty() && kind != EditKind::Typing)
        undoManager()->setActionName(actionName);
    endOwnEdit(outer);
    didChangeText();
    return true;
}

// ---- Gathering a change set

int TextView::gatheringLength() const
{
    // Length of the frame the current caret works in. With 100 characters in the storage and an
    // edit that turns 2 of them into 5, it is 103. Outside a gathering it is simply the storage's
    // length.
    const int length = textStorage() ? textStorage()->length() : 0;
    if (!m_gathering || !m_gathering->hasCurrent)
        return length;
    return length + int(m_gathering->current.replacement.size()) - m_gathering->current.range.len;
}

// Starts a gathering, which cannot be nested. The caller then calls gatherAt for each caret, runs
// the command for it, and finishes with endGathering. The storage stays unedited for as long as
// the commands edit through replaceText.
void TextView::beginGathering()
{
    Q_ASSERT(!m_gathering);
    m_gathering = std::make_unique<Gathering>();
    m_gathering->carets = m_carets;
}

// Closes the visit in progress: stores where the caret was left and moves its joined edit into the
// list. Called at the start of the next visit and at the end.
void TextView::finishGatheredCaret()
{
    Gathering& g = *m_gathering;
    if (!g.visiting)
        return;
    Gathering::Visit visit{selectedRange(), -1, {}};
    if (g.hasCurrent) {
        visit.own = g.current;
        TextEdit clipped = g.current;
        // A caret's edit may reach into text an earlier caret already
        // replaced (a word deleted from two carets in it): only the rest is
        // its own.
        const int previousEnd = g.edits.isEmpty() ? 0 : g.edits.last().range.end();
        // If one caret deleted (3,5) and the next (3,7), the second is cut to (8,2), the part the
        // first left over. A deletion wholly inside the earlier one becomes the empty range (8,0).
        // The uncut edit stays in visit.own for translating offsets.
        if (clipped.range.loc < previousEnd)
            clipped.range = Range::fromBounds(previousEnd, std::max(previousEnd, clipped.range.end()));
        g.edits.append(clipped);
        visit.edit = int(g.edits.size()) - 1;
    }
    g.visits.append(visit);
    g.visiting = false;
    g.hasCurrent = false;
}

// Starts the visit of one caret, given in the unedited text. Carets must come in ascending order,
// because finishGatheredCaret compares with the last edit only and the edits are applied as an
// ascending set.
void TextView::gatherAt(Range caret)
{
    Q_ASSERT(m_gathering);
    finishGatheredCaret();
    m_gathering->visiting = true;
    const int length = textStorage() ? textStorage()->length() : 0;
    m_carets = CaretSet::fromRanges(QList<Range>{caret}, length);
    // Each caret has a column of its own; without the reset a vertical move would take the
    // previous caret's.
    m_goalX = -1;
}

// Applies the gathered edits and returns one selection per visit, in the edited text, for the
// caller to set. If the change is refused, the list is empty and the view has its carets from
// before the gathering.
QList<Range> TextView::endGathering()
{
    Q_ASSERT(m_gathering);
    finishGatheredCaret();
    // Taking the gathering out of the member comes first: with it still set, setCarets and
    // scrollRangeToVisible below would go on recording instead of acting.
    const std::unique_ptr<Gathering> g = std::move(m_gathering);
    m_carets = g->carets;
    QList<Range> after;
    after.reserve(g->visits.size());
    // When no caret edited, the selections are already in offsets of the text as it is and need no
    // translation.
    if (g->edits.isEmpty()) {
        for (const Gathering::Visit& v : g->visits)
            after.append(v.selection);
    } else {
        const QString name = g->kind == EditKind::Typing ? tr("Typing") : g->actionName;
        TextChange change;
        change.pieces.reserve(size_t(g->edits.size()));
        // Builds the same pieces the storage is about to apply, with `shift` as the growth so far.
        // Inserting one character at 2 and at 5 gives new positions 2 and 6.
        int shift = 0;
        for (const TextEdit& e : g->edits) {
            const int newLength = int(e.replacement.size());
            change.pieces.push_back(TextChange::Piece{e.range.loc, e.range.len, e.range.loc + shift, newLength});
            shift += newLength - e.range.len;
        }
        if (!replaceTexts(g->edits, name, g->kind))
            return {};
        // Each caret's offsets, from its own frame to the edited text.
        for (const Gathering::Visit& v : g->visits) {
            // With "x" inserted at 2 and 5, the second caret stands at 6 in its own frame. That is
            // past its own text, so p is 5, the end of its range, and the answer is the end of its
            // piece, 7. Plain mapping of 5 could not tell before from after the insertion.
            const auto carry = [&](int q) {
                if (v.edit < 0)
                    return change.map(q);
                const TextEdit& own = v.own;
                const int ownLength = int(own.replacement.size());
                // Up to the start of its own edit a caret's frame agrees with the unedited text,
                // so the general mapping applies.
                if (q <= own.range.loc)
                    return change.map(q);
                const TextChange::Piece& piece = change.pieces[size_t(v.edit)];
                if (q >= own.range.loc + ownLength) {
                    // After its own replacement: the end of it stays after
                    // it, even where the replacement was an insertion.
                    const int p = q - ownLength + own.range.len;
                    return p == own.range.end() ? piece.newLoc + piece.newLength : change.map(p);
                }
                // Inside its own replacement the offset is counted from the piece's start. The
                // clamp covers an edit that was cut short behind an earlier caret's.
                return std::clamp(piece.newLoc + q - own.range.loc, piece.newLoc, piece.newLoc + piece.newLength);
            };
            const int s = carry(v.selection.loc);
            // The end is kept from falling before the start, which the separate translation of the
            // two could otherwise produce.
            after.append(Range::fromBounds(s, std::max(s, carry(v.selection.end()))));
        }
    }
    if (g->wantsScroll && !after.isEmpty())
        scrollRangeToVisible(after.first());
    return after;
}

// ---- Marked text

void TextView::setMarkedText(const QString& text, Range selected, Range replacementRange)
{
    // Puts text being composed into the storage, over `replacementRange`, or else over the earlier
    // marked text, or else over the selection. `selected` is relative to the composed text. Does
    // nothing in a read-only view.
    TextStorage* storage = textStorage();
    if (!storage || !m_editable)
        return;
    Range target = replacementRange;
    if (target.isNotFound())
        target = hasMarkedText() ? m_markedRange : selectedRange();
    target = target.intersection(Range(0, storage->length()));
    // Only the first step of a composition sees the user's own text; later ones would save half
    // composed letters. It is needed to abandon the composition and to undo the commit.
    if (!hasMarkedText())
        m_markedOriginal = storage->string().mid(target.loc, target.len);
    // Text being composed is in the text, so it is told as any edit is.
    noteAccessibleEdits(QList<Range>{target}, QStringList{text});
    // Each composing step replaces the one before and is no step for the user to undo. The commit
    // registers one action for all of them.
    UndoManager* manager = undoManager();
    manager->disableUndoRegistration();
    storage->replaceCharacters(target, text);
    manager->enableUndoRegistration();
    if (text.isEmpty()) {
        m_markedRange = Range::notFound();
    } else {
        m_markedRange = Range(target.loc, int(text.size()));
    }
    // With the text "ka" at 10 and `selected` (1,0), the caret goes to 11. Without a selection it
    // goes behind the text, to 12. The length is cut so that it stays within the composed text.
    const int caret = target.loc + std::clamp(selected.isNotFound() ? int(text.size()) : selected.loc, 0, int(text.size()));
    // Composing does not end a typing run, so a committed word can still join the step of what was
    // typed before it.
    m_placingTypingCaret = true;
    setSelectedRanges(QList<Range>{Range(caret, selected.isNotFound() ? 0 : std::min(selected.len, int(text.size()) - (caret - target.loc)))},
                      Affinity::Downstream, false);
    m_placingTypingCaret = false;
    update();
}

// Leaves the text where it is and only drops the mark and the saved original, so it can no longer
// be taken back as a composition.
void TextView::unmarkText()
{
    if (!hasMarkedText())
        return;
    m_markedRange = Range::notFound();
    m_markedOriginal.clear();
    update();
}

// ---- Commands

void TextView::insertText(const QString& text, Range replacementRange)
{
    // An explicit range wins, then the marked text, then the selection. The mark is dropped only
    // after the replacement, because registerUndoForChange recognises a commit by the range being
    // the marked one.
    Range range = replacementRange;
    if (range.isNotFound())
        range = hasMarkedText() ? m_markedRange : selectedRange();
    if (!replaceText(range, text, QString(), Range(range.loc + int(text.size()), 0), EditKind::Typing))
        return;
    unmarkText();
    scrollRangeToVisible(selectedRange());
}

void TextView::typeText(const QString& text, const QString& actionName)
{
    const Range range = selectedRange();
    // The kind follows from the untranslated name: "Typing" lets the text join the typing run, any
    // other name makes a step of its own.
    const EditKind kind = actionName == QLatin1String("Typing") ? EditKind::Typing : EditKind::Other;
    if (replaceText(range, text, actionName, Range(range.loc + int(text.size()), 0), kind))
        scrollRangeToVisible(selectedRange());
}

void TextView::deleteRange(Range range, const QString& actionName, EditKind kind)
{
    // The deleting commands may arrive with an empty range, for instance at an edge of the text or
    // a row. That must leave no undo step and announce no change.
    if (range.len <= 0)
        return;
    if (replaceText(range, QString(), actionName, Range(range.loc, 0), kind))
        scrollRangeToVisible(selectedRange());
}

// For keys: a command the table does not know is answered with a beep, where perform, used by menu
// items, stays silent.
void TextView::doCommand(const QString& selector)
{
    if (!performStandardCommand(selector))
        QApplication::beep();
}

bool TextView::performStandardCommand(const QString& selector)
{
    const auto it = commandTable().constFind(selector);
    if (it == commandTable().constEnd())
        return false;
    // Vertical commands are known by the start of their name. Only they keep the column, so a new
    // one named otherwise would lose it at each step.
    const bool vertical = selector.startsWith(QLatin1String("moveUp")) || selector.startsWith(QLatin1String("moveDown"))
        || selector.startsWith(QLatin1String("page"));
    // Saved and put back rather than cleared, so a command run from inside another does not end
    // the outer one's hold on the column. Calling moveDown() directly, without the flag, forgets
    // the column after each move.
    const bool keep = m_keepGoalX;
    m_keepGoalX = vertical;
    (this->*it.value())();
    m_keepGoalX = keep;
    return true;
}

bool TextView::respondsTo(const QString& selector) const
{
    return commandTable().contains(selector) || selector == StartSpeaking;
}

void TextView::perform(const QString& action, QObject* sender)
{
    Q_UNUSED(sender);
    if (action == StartSpeaking) {
        startSpeaking();
        return;
    }
    performStandardCommand(action);
}

// Tells whether an item applies now, and for undo and redo also gives it a title naming the step.
// Cut, copy and delete need selected text in the primary range; paste needs text on the clipboard.
// Other names count as enabled if respondsTo knows them.
bool TextView::validate(MenuItem* item)
{
    const QString action = item->actionName();
    const bool hasSelection = selectedRange().len > 0;
    if (action == ActionName::undo) {
        UndoManager* manager = undoManager();
        item->setText(manager->undoMenuItemTitle());
        return m_editable && m_allowsUndo && manager->canUndo();
    }
    if (action == ActionName::redo) {
        UndoManager* manager = undoManager();
        item->setText(manager->redoMenuItemTitle());
        return m_editable && m_allowsUndo && manager->canRedo();
    }
    if (action == ActionName::cut || action == ActionName::delete_)
        return m_editable && hasSelection;
    if (action == ActionName::copy)
        return hasSelection;
    if (action == ActionName::paste) {
        const QMimeData* mime = QApplication::clipboard()->mimeData();
        return m_editable && mime && mime->hasText();
    }
    if (action == ActionName::selectAll)
        return m_selectable && textStorage() && textStorage()->length() > 0;
    if (action == StartSpeaking)
        return textStorage() && textStorage()->length() > 0 && SpeechSynthesizer::shared().isAvailable();
    return respondsTo(action);
}

void TextView::startSpeaking()
{
    SpeechSynthesizer::shared().speak(textToSpeak());
}

QString TextView::textToSpeak() const
{
    const QString& text = string();
    // Empty ranges are left out, so a bare caret means that the whole text is read.
    QList<Range> selections;
    for (const Range& range : selectedRanges()) {
        if (range.len > 0)
            selections.append(range.intersection(Range(0, int(text.size()))));
    }
    // A copy of its own: sharing the storage's string would make the next
    // edit, made while the text is read aloud, copy the whole text.
    if (selections.isEmpty())
        return QString(text.constData(), text.size());
    // Spoken in the order of the text, whatever order the ranges were selected in; a line feed
    // between the pieces keeps their words apart.
    std::sort(selections.begin(), selections.end(), [](Range a, Range b) { return a.loc < b.loc; });
    QStringList pieces;
    for (const Range& range : std::as_const(selections))
        pieces.append(text.mid(range.loc, range.len));
    return pieces.join(u'\n');
}

void TextView::insertTab()
{
    typeText(QStringLiteral("\t"));
}

// Leaves the text alone, yet as an entry of commandTable it counts as handled, so the key gives no
// beep.
void TextView::insertBacktab() {}

void TextView::insertNewline()
{
    typeText(QStringLiteral("\n"));
}

void TextView::insertLineBreak()
{
    // U+2028 is Unicode's line separator, a break distinct from the LF typed by insertNewline.
    typeText(QString(QChar(0x2028)));
}

// Selected text is deleted in place of the character before the caret, not in addition to it. The
// kind is Typing, so correcting a word while writing stays in the same undo step as the writing.
// The other character and word deletions work alike.
void TextView::deleteBackward()
{
    const Range r = selectedRange();
    if (r.len > 0)
        return deleteRange(r, QString(), EditKind::Typing);
    deleteRange(Range::fromBounds(TextMovement::previousCharacter(string(), r.loc), r.loc), QString(), EditKind::Typing);
}

void TextView::deleteForward()
{
    const Range r = selectedRange();
    if (r.len > 0)
        return deleteRange(r, QString(), EditKind::Typing);
    deleteRange(Range::fromBounds(r.loc, TextMovement::nextCharacter(string(), r.loc)), QString(), EditKind::Typing);
}

void TextView::deleteWordBackward()
{
    const Range r = selectedRange();
    if (r.len > 0)
        return deleteRange(r, QString(), EditKind::Typing);
    deleteRange(Range::fromBounds(TextMovement::previousWordStart(string(), r.loc), r.loc), QString(), EditKind::Typing);
}

void TextView::deleteWordForward()
{
    const Range r = selectedRange();
    if (r.len > 0)
        return deleteRange(r, QString(), EditKind::Typing);
    deleteRange(Range::fromBounds(r.loc, TextMovement::nextWordEnd(string(), r.loc)), QString(), EditKind::Typing);
}

// Works on the row as laid out, so in a wrapped paragraph it stops at the wrap. The kind is Other:
// the deletion is an undo step of its own and ends the typing run.
void TextView::deleteToBeginningOfLine()
{
    const Range r = selectedRange();
    if (r.len > 0)
        return deleteRange(r, QString(), EditKind::Other);
    deleteRange(Range::fromBounds(rowStart(r.loc), r.loc), QString(), EditKind::Other);
}

void TextView::deleteToEndOfLine()
{
    const Range r = selectedRange();
    if (r.len > 0)
        return deleteRange(r, QString(), EditKind::Other);
    int end = rowEnd(r.loc);
    // At the end of the row there is nothing left to delete before the break, so the next
    // character goes, usually the break itself. Repeating the command thus joins the following
    // line.
    if (end == r.loc)
        end = TextMovement::nextCharacter(string(), r.loc);
    deleteRange(Range::fromBounds(r.loc, end), QString(), EditKind::Other);
}

// Nothing to cancel here; the entry in the table still makes the key count as handled.
void TextView::cancelOperation() {}

// Joins the selected pieces with line feeds, skipping empty ones. The caller receives a new object
// to pass on; the clipboard and QDrag both take ownership of theirs.
QMimeData* TextView::mimeForSelection() const
{
    QStringList parts;
    for (Range r : m_carets.selectedRanges()) {
        if (r.len > 0)
            parts.append(string().mid(r.loc, r.len));
    }
    auto* mime = new QMimeData;
    mime->setText(parts.join(u'\n'));
    return mime;
}

void TextView::copy()
{
    const bool hasSelection = selectedRange().len > 0;
    if (!hasSelection)
        return;
    QApplication::clipboard()->setMimeData(mimeForSelection());
}

void TextView::cut()
{
    // Copying comes first, since the deletion removes the text it reads. The name is set last
    // because deleteSelection has called its step a deletion.
    copy();
    deleteSelection();
    if (undoManager())
        undoManager()->setActionName(tr("Cut"));
}

// Deletes all selected ranges as one change set, hence one undo step. The caret goes to the start
// of the first range, an offset that no deletion moves because they all lie at or after it.
void TextView::deleteSelection()
{
    QList<Range> ranges;
    for (Range r : m_carets.selectedRanges()) {
        if (r.len > 0)
            ranges.append(r);
    }
    if (ranges.isEmpty() || !textStorage())
        return;
    QList<TextEdit> deletions;
    deletions.reserve(ranges.size());
    for (Range r : ranges)
        deletions.append(TextEdit{r, QString()});
    const int caret = ranges.first().loc;
    if (!replaceTexts(deletions, tr("Delete")))
        return;
    setSelectedRanges(QList<Range>{Range(caret, 0)}, Affinity::Downstream, false);
}

void TextView::pasteText(const QString& text, Range range)
{
    if (replaceText(range, text, tr("Paste"), Range(range.loc + int(text.size()), 0)))
        scrollRangeToVisible(selectedRange());
}

void TextView::paste()
{
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (!mime || !mime->hasText())
        return;
    pasteText(withLineFeeds(mime->text()), selectedRange());
}

void TextView::selectAll()
{
    if (!m_selectable || !textStorage())
        return;
    setSelectedRanges(QList<Range>{Range(0, textStorage()->length())}, Affinity::Downstream, false);
}

void TextView::undo()
{
    if (UndoManager* manager = undoManager(); manager && m_allowsUndo)
        manager->undo();
}

void TextView::redo()
{
    if (UndoManager* manager = undoManager(); manager && m_allowsUndo)
        manager->redo();
}

// ---- Movement

void TextView::moveTo(int position, bool extend, Affinity affinity)
{
    // All the movement commands end here. Without `extend` the selection collapses to the
    // position; with it the anchor stays and only the head moves, so the selection can shrink and
    // turn around the anchor.
    const int length = textStorage() ? textStorage()->length() : 0;
    // A move never stops behind hidden text: the caret would show before it
    // and type after it.
    position = m_layoutManager->caretStop(std::clamp(position, 0, length));
    if (!extend)
        setSelectedRanges(QList<Range>{Range(position, 0)}, affinity, false);
    else
        setCarets(CaretSet({CaretSet::Caret{selectionAnchor(), position}}, length), affinity, false);
    // Only the moving end is brought into view, not the whole selection, which may be longer than
    // the view.
    scrollRangeToVisible(Range(position, 0));
}

// Start of the laid out row that holds the position. The clamp keeps the result from lying after
// the position, so fromBounds in deleteToBeginningOfLine gets its ends in order.
int TextView::rowStart(int position)
{
    Range row;
    m_layoutManager->lineFragmentRect(position, &row);
    return std::clamp(row.loc, 0, position);
}

// End of the visible text in the position's row, before its line break. Not less than the position
// itself, so the deletion to the end of the line gets no reversed range.
int TextView::rowEnd(int position)
{
    Range row;
    m_layoutManager->lineFragmentRect(position, &row);
    int end = row.end();
    const QString& text = string();
    // Stop before the row's line break.
    if (end > row.loc && end <= text.size() && ParagraphTable::isBreakCharacter(text.at(end - 1))) {
        end = end - 1;
        // A CR LF pair is one break: in a row "ab\r\n" starting at 0 the end goes from 4 to 3,
        // then to 2. Stopping at 3 would put the caret between the two characters.
        if (end > row.loc && text.at(end) == u'\n' && text.at(end - 1) == u'\r')
            --end;
    }
    // A row that ends in hidden text ends where its visible text does.
    return std::max(m_layoutManager->caretStop(end), position);
}

// Offset a number of rows above (negative) or below `head`, at the remembered column. The column
// is taken from the caret on the first vertical move only, so passing a short row does not pull
// the later ones to the left.
int TextView::verticalTarget(int head, int rows)
{
    const QRectF caret = m_layoutManager->caretRect(head, m_affinity);
    if (m_goalX < 0)
        m_goalX = caret.x();
    // Aims at the middle of the target row. With rows of 16 and the caret's centre at 24, two rows
    // up gives -8, above the text, and the move goes to offset 0; below the last row it goes to
    // the end.
    const qreal y = caret.center().y() + rows * m_layoutManager->rowHeight();
    if (y < 0)
        return 0;
    if (y >= m_layoutManager->documentHeight())
        return textStorage() ? textStorage()->length() : 0;
    return m_layoutManager->insertionIndex(QPointF(m_goalX, y));
}

// With text selected, left and right only collapse the selection to that side; a character is
// crossed only from a bare caret.
void TextView::moveLeft()
{
    const Range r = selectedRange();
    moveTo(r.len > 0 ? r.loc : TextMovement::previousCharacter(string(), r.loc), false);
}

void TextView::moveRight()
{
    const Range r = selectedRange();
    moveTo(r.len > 0 ? r.end() : TextMovement::nextCharacter(string(), r.end()), false);
}

// Up counts from the start of the selection and down from its end, so the caret leaves the
// selection on the side of the key.
void TextView::moveUp()
{
    const Range r = selectedRange();
    moveTo(verticalTarget(r.loc, -1), false);
}

void TextView::moveDown()
{
    const Range r = selectedRange();
    moveTo(verticalTarget(r.end(), 1), false);
}

void TextView::moveWordLeft()
{
    moveTo(TextMovement::previousWordStart(string(), selectedRange().loc), false);
}

void TextView::moveWordRight()
{
    moveTo(TextMovement::nextWordEnd(string(), selectedRange().end()), false);
}

void TextView::moveToBeginningOfLine()
{
    moveTo(rowStart(selectedRange().loc), false);
}

void TextView::moveToEndOfLine()
{
    // At a wrap one offset is both the end of this row and the start of the next. Upstream shows
    // the caret at the end of this row; with the default it would appear on the row below.
    moveTo(rowEnd(selectedRange().end()), false, Affinity::Upstream);
}

void TextView::moveToBeginningOfParagraph()
{
    TextStorage* s = textStorage();
    moveTo(s ? s->paragraphStart(s->paragraphIndex(selectedRange().loc)) : 0, false);
}

// Goes to the end of the paragraph's contents, before its break, however many rows the paragraph
// is wrapped into.
void TextView::moveToEndOfParagraph()
{
    TextStorage* s = textStorage();
    moveTo(s ? s->paragraphContentsEnd(s->paragraphIndex(selectedRange().end())) : 0, false);
}

void TextView::moveToBeginningOfDocument()
{
    moveTo(0, false);
}

void TextView::moveToEndOfDocument()
{
    moveTo(textStorage() ? textStorage()->length() : 0, false);
}

// The extending moves start from the head, not from an edge of the range. With the anchor at 5 and
// the head at 8, this goes to 7 and the selection shrinks; past 5 it grows the other way.
void TextView::moveLeftAndModifySelection()
{
    moveTo(TextMovement::previousCharacter(string(), selectionHead()), true);
}

void TextView::moveRightAndModifySelection()
{
    moveTo(TextMovement::nextCharacter(string(), selectionHead()), true);
}

void TextView::moveUpAndModifySelection()
{
    moveTo(verticalTarget(selectionHead(), -1), true);
}

void TextView::moveDownAndModifySelection()
{
    moveTo(verticalTarget(selectionHead(), 1), true);
}

void TextView::moveWordLeftAndModifySelection()
{
    moveTo(TextMovement::previousWordStart(string(), selectionHead()), true);
}

void TextView::moveWordRightAndModifySelection()
{
    moveTo(TextMovement::nextWordEnd(string(), selectionHead()), true);
}

void TextView::moveToBeginningOfLineAndModifySelection()
{
    moveTo(rowStart(selectionHead()), true);
}

void TextView::moveToEndOfLineAndModifySelection()
{
    moveTo(rowEnd(selectionHead()), true, Affinity::Upstream);
}

void TextView::moveToBeginningOfParagraphAndModifySelection()
{
    TextStorage* s = textStorage();
    moveTo(s ? s->paragraphStart(s->paragraphIndex(selectionHead())) : 0, true);
}

void TextView::moveToEndOfParagraphAndModifySelection()
{
    TextStorage* s = textStorage();
    moveTo(s ? s->paragraphContentsEnd(s->paragraphIndex(selectionHead())) : 0, true);
}

void TextView::moveToBeginningOfDocumentAndModifySelection()
{
    moveTo(0, true);
}

void TextView::moveToEndOfDocumentAndModifySelection()
{
    moveTo(textStorage() ? textStorage()->length() : 0, true);
}

void TextView::pageUp()
{
    // One row less than fits, so that a row stays as context: 400 pixels with rows of 16 hold 25,
    // and the caret moves 24. A very low view still moves by one.
    const int rows = std::max(1, int(height() / m_layoutManager->rowHeight()) - 1);
    // Taken from the caret before scrolling. The scroll then shifts the page as a whole, and
    // moveTo scrolls further only if the target is still out of view.
    const int target = verticalTarget(selectedRange().loc, -rows);
    scrollPageUp();
    moveTo(target, false);
}

void TextView::pageDown()
{
    const int rows = std::max(1, int(height() / m_layoutManager->rowHeight()) - 1);
    const int target = verticalTarget(selectedRange().end(), rows);
    scrollPageDown();
    moveTo(target, false);
}

void TextView::pageUpAndModifySelection()
{
    const int rows = std::max(1, int(height() / m_layoutManager->rowHeight()) - 1);
    const int target = verticalTarget(selectionHead(), -rows);
    scrollPageUp();
    moveTo(target, true);
}

void TextView::pageDownAndModifySelection()
{
    const int rows = std::max(1, int(height() / m_layoutManager->rowHeight()) - 1);
    const int target = verticalTarget(selectionHead(), rows);
    scrollPageDown();
    moveTo(target, true);
}

// Moves the window alone and leaves the caret. It goes by the view's height less one row, so the
// row at the edge stays on screen.
void TextView::scrollPageUp()
{
    if (m_scrollView)
        m_scrollView->scrollToPoint(scrollOffset() - QPointF(0, height() - m_layoutManager->rowHeight()));
}

void TextView::scrollPageDown()
{
    if (m_scrollView)
        m_scrollView->scrollToPoint(scrollOffset() + QPointF(0, height() - m_layoutManager->rowHeight()));
}

// Puts the middle of the selection at half the view's height and leaves the horizontal position
// alone.
void TextView::centerSelectionInVisibleArea()
{
    if (!m_scrollView)
        return;
    const QRectF r = m_layoutManager->boundingRect(selectedRange()).translated(textContainerOrigin());
    m_scrollView->scrollToPoint(QPointF(scrollOffset().x(), r.center().y() - height() / 2.0));
}

// Scrolls by the least that shows the range, or not at all if it is in view. The layout manager's
// rectangle is moved by the container's origin to compare it with the visible document part.
void TextView::scrollRangeToVisible(Range range)
{
    if (m_gathering) {
        m_gathering->wantsScroll = true;
        return;
    }
    if (!m_scrollView || !textStorage())
        return;
    const QRectF r = m_layoutManager->boundingRect(range).translated(textContainerOrigin());
    const QRectF visible = visibleRect();
    QPointF to = visible.topLeft();
    // For a range in the first row the inset above it is shown too, so the view ends up at the
    // very top. Below, the smaller value wins: with a view of 400, a range from 500 to 1000
    // scrolls to 500, not 600, so a range taller than the view shows its beginning.
    if (r.top() < visible.top())
        to.setY(r.top() - m_inset.height() * (r.top() <= m_inset.height() + 1 ? 1 : 0));
    else if (r.bottom() > visible.bottom())
        to.setY(std::min(r.top(), r.bottom() - visible.height()));
    if (!m_wrapsLines) {
        // Sideways some room is left past the range, 40 pixels or a quarter of a narrow view, so
        // that typing at the edge does not scroll at each character.
        const qreal margin = std::min<qreal>(40, visible.width() / 4);
        if (r.left() < visible.left())
            to.setX(std::max<qreal>(0, r.left() - margin));
        else if (r.right() > visible.right())
            to.setX(r.right() - visible.width() + margin);
    }
    if (to != visible.topLeft())
        m_scrollView->scrollToPoint(to);
}

void TextView::showFindIndicator(Range range)
{
    m_findIndicator = range;
    m_findIndicatorTimer.start();
    update();
}

// ---- Geometry and painting

int TextView::characterIndexForInsertion(const QPointF& point)
{
    return m_layoutManager->insertionIndex(point - textContainerOrigin());
}

QRectF TextView::insertionPointRect(int position, Affinity affinity) const
{
    // The position comes from the layout manager, in its own coordinates, and the width from the
    // view, so a caret drawn in another width is also repainted in that width.
    QRectF r = m_layoutManager->caretRect(position, affinity).translated(textContainerOrigin());
    r.setWidth(insertionPointWidth());
    return r;
}

// Boxes of a range, one for each row inside `clip`, in document coordinates. Used for the
// selection, the underline of marked text and the find indicator.
QList<QRectF> TextView::rangeRects(Range range, const QRectF& clip) const
{
    QList<QRectF> rects;
    TextStorage* storage = textStorage();
    if (!storage || range.len <= 0)
        return rects;
    // Only the rows inside the clip are measured, however long the range.
    const QPointF origin = textContainerOrigin();
    const Range visible = m_layoutManager->characterRange(clip.translated(-origin));
    const Range part = range.intersection(visible);
    if (part.len <= 0 && !(range.contains(visible.loc)))
        return rects;
    int at = part.loc;
    while (at < part.end()) {
        Range row;
        const QRectF rowRect = m_layoutManager->lineFragmentRect(at, &row);
        // At least one character is taken per turn, so a row reported as ending at or before `at`
        // still gives a box.
        const int end = std::min(part.end(), std::max(row.end(), at + 1));
        QRectF box = m_layoutManager->boundingRect(Range::fromBounds(at, end)).translated(origin);
        // The row's height replaces that of the glyphs, so boxes of neighbouring rows meet without
        // gaps.
        box.setTop(rowRect.top() + origin.y());
        box.setHeight(rowRect.height());
        // A selection that goes on past the row's end fills the row.
        if (range.end() > row.end() && m_wrapsLines)
            box.setRight(std::max(box.right(), rowRect.right() + origin.x() - m_layoutManager->lineFragmentPadding()));
        rects.append(box);
        // A row that does not end past `at` would be measured again for ever; the loop stops there
        // instead.
        if (row.end() <= at)
            break;
        at = row.end();
    }
    return rects;
}

void TextView::setNeedsDisplay(const QRectF& rect, bool avoidAdditionalLayout)
{
    Q_UNUSED(avoidAdditionalLayout);
    if (rect.isNull()) {
        return;
    }
    // From document to widget coordinates. The aligned rectangle is rounded outwards, so pixels
    // only partly covered are painted too.
    update(rect.translated(-scrollOffset()).toAlignedRect());
}

// These overloads note what is waiting to be painted before passing the request to QWidget, and
// contentsScrolledBy depends on that record. QWidget's update is not virtual, so a call made
// through a QWidget pointer goes past it.
void TextView::update()
{
    m_awaitingFullPaint = true;
    QWidget::update();
}

void TextView::update(const QRect& rect)
{
    update(QRegion(rect));
}

void TextView::update(const QRegion& region)
{
    // The region is recorded in document coordinates, so that it still names the same text if the
    // view scrolls before the paint. Beyond 16 rectangles the record is given up and the next
    // scroll repaints everything.
    if (region.isEmpty())
        return;
    // A region of many pieces is not worth keeping piece by piece.
    m_awaitingPaint += region.translated(scrollOffset().toPoint());
    if (m_awaitingPaint.rectCount() > 16)
        m_awaitingFullPaint = true;
    QWidget::update(region);
}

void TextView::contentsScrolledBy(int dx, int dy)
{
    // Moving pixels pays only if some stay on screen: a scroll by the full width or height leaves
    // none, and a view that waits for a full paint has none worth keeping.
    if (m_awaitingFullPaint || !isVisible() || std::abs(dx) >= width() || std::abs(dy) >= height()) {
        update();
        return;
    }
    // The pixels on screen move with the text; what comes into view is
    // painted by the scroll, and what waited to be painted is asked for
    // again where it now is (the pixels moved are those of the last paint).
    QWidget::scroll(dx, dy, rect());
    // The record is in document coordinates, so subtracting the new offset finds the place after
    // the scroll: text at 100 with the offset now 40 is at 60. QWidget's own update is called
    // because the region is already recorded.
    if (!m_awaitingPaint.isEmpty())
        QWidget::update(m_awaitingPaint.translated(-scrollOffset().toPoint()) & rect());
}

void TextView::paintEvent(QPaintEvent* event)
{
    // What waited is painted now; a repaint asked for while painting waits
    // for the next paint.
    m_awaitingPaint = QRegion();
    m_awaitingFullPaint = false;
    QPainter painter(this);
    const QPointF offset = scrollOffset();
    // From here on drawing is in document coordinates, and the rectangle handed to draw and
    // drawOverlay is converted to match.
    painter.translate(-offset);
    const QRectF rect = QRectF(event->rect()).translated(offset);
    draw(&painter, rect);
    drawOverlay(&painter, rect);
    SettlingWindow::notePainted(*this, painter, event->region());
}

void TextView::drawBackground(QPainter* painter, const QRectF& rect)
{
    painter->fillRect(rect, m_backgroundColor);
}

// Paints back to front: background, selection, text, underline of marked text, find indicator,
// insertion point. The selection lies under the glyphs, so they keep their colour.
void TextView::draw(QPainter* painter, const QRectF& rect)
{
    drawBackground(painter, rect);
    if (!textStorage())
        return;
    const QPointF origin = textContainerOrigin();
    const QColor selection = selectedTextBackgroundColor();
    for (Range r : m_carets.selectedRanges()) {
        for (const QRectF& box : rangeRects(r, rect))
            painter->fillRect(box, selection);
    }
    m_layoutManager->drawText(painter, rect.translated(-origin), origin);
    if (hasMarkedText()) {
        painter->save();
        painter->setPen(QPen(m_layoutManager->textStorage()->textAttributes().foreground, 1));
        for (const QRectF& box : rangeRects(m_markedRange, rect))
            painter->drawLine(QPointF(box.left(), box.bottom() - 2), QPointF(box.right(), box.bottom() - 2));
        painter->restore();
    }
    if (!m_findIndicator.isNotFound()) {
        painter->save();
        painter->setPen(QPen(QColor(0xd0, 0xa0, 0x00), 2));
        for (const QRectF& box : rangeRects(m_findIndicator, rect))
            painter->drawRoundedRect(box.adjusted(-1, 0, 1, 0), 3, 3);
        painter->restore();
    }
    // The insertion point shows only for an empty primary range in an editable view that has focus
    // or a drag over it. A drop position replaces the caret's and does not blink.
    const Range primary = selectedRange();
    if (primary.len == 0 && m_editable && (hasFocus() || m_dropCaret >= 0)) {
        const int at = m_dropCaret >= 0 ? m_dropCaret : primary.loc;
        const QRectF caret = insertionPointRect(at, m_affinity);
        if (caret.intersects(rect.adjusted(-2, -2, 2, 2)))
            drawInsertionPoint(painter, caret, m_insertionPointColor, m_caretOn || m_dropCaret >= 0);
    } else if (m_dropCaret >= 0) {
        drawInsertionPoint(painter, insertionPointRect(m_dropCaret), m_insertionPointColor, true);
    }
}

void TextView::drawInsertionPoint(QPainter* painter, const QRectF& rect, const QColor& color, bool on)
{
    // Nothing is drawn in the off phase: the background under the caret has just been painted,
    // which is what makes it vanish.
    if (on)
        painter->fillRect(rect, color);
}

void TextView::drawOverlay(QPainter*, const QRectF&) {}

void TextView::appearanceChanged()
{
    update();
}

void TextView::changeEvent(QEvent* event)
{
    // Colours come partly from the palette, so a change of palette, theme or style has to repaint.
    // The event still goes on to QWidget.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange
        || event->type() == QEvent::StyleChange)
        appearanceChanged();
    QWidget::changeEvent(event);
}

void TextView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The new width has to reach the layout first, since it decides the document's height, which
    // the scroll bars are then set by.
    updateWrapWidth();
    if (m_scrollView)
        m_scrollView->updateScrollBars();
}

void TextView::restartBlink()
{
    // The caret is lit at once and the interval starts anew, so it stays visible while it moves.
    // Without focus, or when blinking is off, the timer stays as it is.
    m_caretOn = true;
    if (m_blinkTimer.interval() > 0 && hasFocus())
        m_blinkTimer.start();
}

// ---- Keys

namespace {

// A key that types a character: shortcuts of the application all need Ctrl,
// Alt or Meta, or are keys that type nothing.
bool typesCharacter(const QKeyEvent& key)
{
    // Only the first character is tested for being printable. Text that comes with Ctrl and Alt,
    // as AltGr does on some systems, is not counted here; the last branch of keyDown takes it.
    const QString text = key.text();
    return !text.isEmpty() && text.front().isPrint()
        && !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

// Qt sends a shortcut override before the press of a key; accepting it makes the key come as an
// ordinary press instead of triggering a shortcut. The verdict is kept in m_offeredKey for that
// press.
bool TextView::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // The key is offered to the key equivalents and classified here,
        // once: its press, when it comes, is neither offered nor classified
        // again.
        auto* key = static_cast<QKeyEvent*>(event);
        const bool handled = performKeyEquivalent(key);
        const bool types = !handled && typesCharacter(*key);
        m_offeredKey = OfferedKey{key->key(), key->modifiers(), key->timestamp(), handled, types};
        if (handled) {
            event->accept();
            return true;
        }
        // Typing is text, never a shortcut: taken here, the key is not
        // offered to every widget above the view nor looked up among the
        // shortcuts first.
        if (m_editable && types) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyRelease && m_editable && typesCharacter(*static_cast<QKeyEvent*>(event))) {
        // Nothing above the view reads the release of a typed character.
        event->accept();
        return true;
    }
    // Passed straight to keyPressEvent, because QWidget::event would use the key to move the
    // focus. The same holds for Shift+Tab below.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
        // Tab is text here, not focus movement.
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backtab) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QWidget::event(event);
}

bool TextView::performKeyEquivalent(QKeyEvent*)
{
    // No key equivalents at this level, so the answer is that the key was not handled and it goes
    // on to keyDown.
    return false;
}

// Returns what was decided at the shortcut override, if this is the same key stroke: key,
// modifiers and timestamp must all agree. The offer is removed in either case, so a left over one
// cannot be applied to a later press.
std::optional<TextView::OfferedKey> TextView::takeOfferedKey(const QKeyEvent& event)
{
    std::optional<OfferedKey> offered = std::exchange(m_offeredKey, std::nullopt);
    if (offered
        && (offered->key != event.key() || offered->modifiers != event.modifiers()
            || offered->timestamp != event.timestamp()))
        return std::nullopt;
    return offered;
}

void TextView::keyPressEvent(QKeyEvent* event)
{
    m_currentEventType = QEvent::KeyPress;
    const std::optional<OfferedKey> offered = takeOfferedKey(*event);
    // A press that came without its shortcut override (sent to the view
    // straight) is offered to the key equivalents now.
    if (offered ? offered->handled : performKeyEquivalent(event)) {
        event->accept();
        m_currentEventType = QEvent::None;
        return;
    }
    // Set only for the duration of keyDown, which would otherwise classify the key a second time.
    // After the reset a keyDown called from elsewhere does its own test.
    m_pressTypesCharacter = offered ? offered->typesCharacter : typesCharacter(*event);
    keyDown(event);
    m_pressTypesCharacter.reset();
    m_currentEventType = QEvent::None;
}

// Tries in turn typed text, key bindings, the menu's standard keys and any other printable text,
// and stops at the first that fits.
void TextView::keyDown(QKeyEvent* event)
{
    // A typed character is text: no binding or menu key types one.
    const bool types = m_pressTypesCharacter ? *m_pressTypesCharacter : typesCharacter(*event);
    if (types && m_editable) {
        insertText(event->text(), Range::notFound());
        event->accept();
        return;
    }
    const QString selector = KeyBindings::selector(event);
    if (!selector.isEmpty()) {
        doCommand(selector);
        event->accept();
        return;
    }
    // The menu's standard keys (undo, copy, paste…) never type a character.
    const QString action = types ? QString() : KeyBindings::menuAction(event);
    if (!action.isEmpty()) {
        perform(action, nullptr);
        event->accept();
        return;
    }
    const QString text = event->text();
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Ctrl or Meta without Alt marks a command, whose text must not be inserted. With Alt added it
    // may be a character typed with AltGr, so such text is let through.
    const bool commandKey = (mods & (Qt::ControlModifier | Qt::MetaModifier)) && !(mods & Qt::AltModifier);
    // Surrogates are allowed one by one, because a character outside the basic plane arrives as
    // two of them.
    const bool printable = !text.isEmpty()
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint() || c.isSurrogate(); });
    if (printable && !commandKey && m_editable) {
        insertText(text, Range::notFound());
        event->accept();
        return;
    }
    // An ignored key event goes on to the parent widget, so keys that mean nothing here can still
    // work there.
    event->ignore();
}

// ---- Input methods

void TextView::inputMethodEvent(QInputMethodEvent* event)
{
    if (!m_editable) {
        event->ignore();
        return;
    }
    // One event may carry both strings. The commit is handled first and ends the old composition;
    // the preedit then starts a new one at the caret behind it.
    const QString commit = event->commitString();
    const QString preedit = event->preeditString();
    if (!commit.isEmpty()) {
        // The commit replaces the marked text while it is still marked.
        insertText(commit, Range::notFound());
    } else if (preedit.isEmpty() && hasMarkedText()) {
        // Composition abandoned: the text from before it comes back.
        const Range marked = m_markedRange;
        const QString original = m_markedOriginal;
        // Noted before the storage changes, since the removed text is read from it. Undo stays
        // out: the text returns to what it was, and composing had registered nothing.
        noteAccessibleEdits(QList<Range>{marked}, QStringList{original});
        UndoManager* manager = undoManager();
        manager->disableUndoRegistration();
        textStorage()->replaceCharacters(marked, original);
        manager->enableUndoRegistration();
        unmarkText();
        setSelectedRange(Range(marked.loc + int(original.size()), 0));
    }
    if (!preedit.isEmpty()) {
        // The caret stands behind the preedit unless the input method sends a cursor attribute,
        // which counts from the preedit's start.
        int cursor = int(preedit.size());
        for (const QInputMethodEvent::Attribute& a : event->attributes()) {
            if (a.type == QInputMethodEvent::Cursor)
                cursor = a.start;
        }
        setMarkedText(preedit, Range(cursor, 0), Range::notFound());
    } else {
        unmarkText();
    }
    event->accept();
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    TextStorage* storage = textStorage();
    const Range selection = selectedRange();
    // Cursor and anchor are given relative to this offset, because the surrounding text handed out
    // below begins here. For a paragraph starting at 120, a head at 130 is reported as 10.
    const int paragraphStart = storage ? storage->paragraphStart(storage->paragraphIndex(selection.loc)) : 0;
    switch (query) {
    case Qt::ImEnabled:
        return m_editable;
    case Qt::ImCursorRectangle:
        return insertionPointRect(selectionHead(), m_affinity).translated(-scrollOffset()).toAlignedRect();
    case Qt::ImFont:
        return storage ? storage->textAttributes().font : font();
    case Qt::ImCursorPosition:
        return selectionHead() - paragraphStart;
    case Qt::ImAnchorPosition:
        return selectionAnchor() - paragraphStart;
    case Qt::ImSurroundingText: {
        if (!storage)
            return QString();
        const int index = storage->paragraphIndex(selection.loc);
        // At most 4096 characters are handed out, so a very long paragraph is not copied whole for
        // each query.
        const int end = std::min(storage->paragraphContentsEnd(index), paragraphStart + 4096);
        return storage->string().mid(paragraphStart, end - paragraphStart);
    }
    case Qt::ImCurrentSelection:
        return string().mid(selection.loc, std::min(selection.len, 4096));
    case Qt::ImHints:
        return int(Qt::ImhMultiLine | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    default:
        return QWidget::inputMethodQuery(query);
    }
}

// ---- Focus

void TextView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The keyboard is back, so a loan is over before the view becomes first responder again.
    endKeyboardLoan();
    becomeFirstResponder();
}

void TextView::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // Leaving the window or opening a popup keeps the view the window's
    // first responder.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) {
        // The caret stops blinking, and the repaint shows the selection in its inactive colour,
        // but resignFirstResponder is not called.
        m_blinkTimer.stop();
        update();
        return;
    }
    // The application's focus widget is already the one taking the keyboard.
    if (isKeyboardLent() && borrowerHolds(QApplication::focusWidget()))
        watchKeyboardLoan();
    else
        endKeyboardLoan();
    resignFirstResponder();
}

// Declares that `borrower` is about to take the keyboard on the view's behalf. Ignored unless the
// view has focus, as there is then nothing to lend.
void TextView::lendKeyboard(QWidget* borrower)
{
    if (borrower && hasFocus())
        m_keyboardBorrower = borrower;
}

// The loan covers the borrower and the widgets inside it, so focus may move among them.
bool TextView::borrowerHolds(const QWidget* widget) const
{
    return m_keyboardBorrower && widget && (widget == m_keyboardBorrower || m_keyboardBorrower->isAncestorOf(widget));
}

void TextView::watchKeyboardLoan()
{
    // One connection is enough, however often focus leaves the view during the loan.
    if (m_keyboardLoanWatch)
        return;
    m_keyboardLoanWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Back here (focusInEvent ends the loan), out of the window, or still
        // with the borrower: the loan goes on.
        if (!now || now == this || now->window() != window() || borrowerHolds(now))
            return;
        // Focus went to some other widget of this window, so the loan ends and the view resigns
        // now.
        endKeyboardLoan();
        resignFirstResponder();
    });
}

// Taking the handle out of the member while disconnecting leaves it empty, which is what
// watchKeyboardLoan tests before it connects again.
void TextView::endKeyboardLoan()
{
    m_keyboardBorrower = nullptr;
    if (m_keyboardLoanWatch)
        disconnect(std::exchange(m_keyboardLoanWatch, {}));
}

bool TextView::becomeFirstResponder()
{
    // The whole view is repainted, not just the caret, because the selection's colour depends on
    // focus too.
    restartBlink();
    update();
    return true;
}

bool TextView::resignFirstResponder()
{
    m_blinkTimer.stop();
    update();
    return true;
}

bool TextView::isFirstResponderOfWindow() const
{
    // A window remembers its focus widget while it is inactive, so this can be true without the
    // view having the keyboard; isWindowKey tests the other half.
    return window() && window()->focusWidget() == this;
}

bool TextView::isWindowKey() const
{
    return window() && window()->isActiveWindow();
}

// ---- Mouse

Range TextView::rangeForGranularity(int index, Granularity granularity) const
{
    TextStorage* storage = textStorage();
    if (!storage)
        return Range(0, 0);
    switch (granularity) {
    case Granularity::Character:
        return Range(index, 0);
    case Granularity::Word:
        // Index 10 in a text of 10 characters names no character, so the last one, 9, is used: a
        // double click behind the text selects its last word.
        return TextMovement::wordRange(storage->string(), std::min(index, std::max(0, storage->length() - 1)));
    case Granularity::Line:
        // A line here is the whole paragraph, not the laid out row.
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
        // A primary selection exists only on platforms such as X11; elsewhere supportsSelection is
        // false and the middle button does nothing.
        if (m_editable && clipboard->supportsSelection()) {
            const QString text = withLineFeeds(clipboard->text(QClipboard::Selection));
            if (!text.isEmpty()) {
                const int at = characterIndexForInsertion(documentPoint(event->position()));
                pasteText(text, Range(at, 0));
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
    // Qt reports the second press as a double click. A further press soon enough and near enough
    // counts up, 2 to 3, and the one after that gives 3 % 3 + 1, which is 1, so the cycle starts
    // again.
    if (event->type() == QEvent::MouseButtonDblClick)
        m_clickCount = 2;
    else if (m_lastClick.isValid() && m_lastClick.elapsed() < interval
             && std::abs(delta.x()) + std::abs(delta.y()) < QApplication::startDragDistance())
        m_clickCount = m_clickCount % 3 + 1;
    else
        m_clickCount = 1;
    m_lastClick.start();
    // Set after the distance test, which needs the previous press. Later it is the point from
    // which mouseDragged measures whether a text drag begins.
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
    // A plain click on selected text changes nothing yet: it may begin a drag of that text.
    // mouseDragged or mouseUp decides, and collapsing the selection here would leave nothing to
    // drag.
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
    // For a word the character under the pointer counts, not the gap between characters where a
    // caret would go; at the edge of a word that gap may belong to the neighbour.
    if (m_granularity == Granularity::Word) {
        const int character = m_layoutManager->characterIndex(point - textContainerOrigin());
        m_mouseAnchorRange = rangeForGranularity(character, Granularity::Word);
    } else {
        m_mouseAnchorRange = rangeForGranularity(index, m_granularity);
    }
    if ((event->modifiers() & Qt::ShiftModifier) && m_clickCount == 1) {
        // Extend from the fixed end of the current selection.
        const int anchor = selectionAnchor();
        // The range dragged from shrinks to the old anchor, so moving on with the button held
        // extends from there too.
        m_mouseAnchorRange = Range(anchor, 0);
        setCarets(CaretSet({CaretSet::Caret{anchor, index}}, gatheringLength()), Affinity::Downstream, true);
        return;
    }
    setCarets(CaretSet::fromRanges(QList<Range>{m_mouseAnchorRange}, gatheringLength()), Affinity::Downstream, true);
}

// Joins the unit first clicked with the one under the pointer, and keeps the first one selected in
// both directions.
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
    // With the word (10,4) clicked and the pointer on (3,4), the anchor is 14 and the head 3. With
    // the pointer on (20,5) the anchor is 10 and the head 25. A fixed anchor at 10 would lose the
    // first word when dragging back.
    const int anchor = here.loc < m_mouseAnchorRange.loc ? m_mouseAnchorRange.end() : m_mouseAnchorRange.loc;
    const int head = anchor == joined.end() ? joined.loc : joined.end();
    setCarets(CaretSet({CaretSet::Caret{anchor, head}}, gatheringLength()), Affinity::Downstream, true);
}

void TextView::mouseDragged(QMouseEvent* event)
{
    m_lastMousePoint = event->position();
    if (m_mouseState == MouseState::PendingTextDrag) {
        // Below the system's drag distance the press may still be a click with an unsteady hand.
        if ((event->position() - m_pressPoint).manhattanLength() >= QApplication::startDragDistance())
            startTextDrag();
        return;
    }
    if (m_mouseState != MouseState::Selecting)
        return;
    extendMouseSelection(documentPoint(event->position()));
    // Outside the view the timer takes over the scrolling; back inside it must stop, or the text
    // would run on under the pointer.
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
        // Sets the same carets with stillSelecting now false. Since they are unchanged, setCarets
        // repaints and announces nothing for it.
        setCarets(m_carets, m_affinity, false);
        QClipboard* clipboard = QApplication::clipboard();
        // Where there is a primary selection it is filled when the selecting ends, not at each
        // move, ready for the middle button.
        if (clipboard->supportsSelection() && selectedRange().len > 0)
            clipboard->setText(string().mid(selectedRange().loc, selectedRange().len), QClipboard::Selection);
    }
}

// Scrolls by as much as the pointer is outside, so 30 pixels above the view scrolls 30 up and
// farther out goes faster. True only if the offset really changed; at the document's edge the
// caller then leaves the selection alone.
bool TextView::autoscroll(const QPointF& widgetPoint)
{
    if (!m_scrollView)
        return false;
    QPointF delta(0, 0);
    if (widgetPoint.y() < 0)
        delta.setY(widgetPoint.y());
    else if (widgetPoint.y() > height())
        delta.setY(widgetPoint.y() - height());
    if (!m_wrapsLines) {
        if (widgetPoint.x() < 0)
            delta.setX(widgetPoint.x());
        else if (widgetPoint.x() > width())
            delta.setX(widgetPoint.x() - width());
    }
    if (delta.isNull())
        return false;
    const QPointF before = scrollOffset();
    m_scrollView->scrollToPoint(before + delta);
    return scrollOffset() != before;
}

// Builds a new menu, whose items are enabled by the state at this moment, so it is meant to be
// shown at once and not kept. contextMenuEvent has it deleted when it closes.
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
    // popup returns at once while the menu is still open, which is why the menu is left to delete
    // itself.
    m->popup(event->globalPos());
}

// ---- Drag and drop

void TextView::startTextDrag()
{
    m_mouseState = MouseState::Idle;
    // Remembered before the drag, because the selection may have changed by the time exec returns.
    const Range source = selectedRange();
    auto* drag = new QDrag(this);
    drag->setMimeData(mimeForSelection());
    // exec runs an event loop of its own, in which the view may be destroyed; the members may be
    // touched only after this pointer has been tested.
    QPointer<TextView> self(this);
    const Qt::DropAction result = drag->exec(m_editable ? Qt::CopyAction | Qt::MoveAction : Qt::CopyAction,
                                             Qt::MoveAction);
    if (!self)
        return;
    // A move to another widget takes the text away here; a move inside this
    // view was done by the drop.
    if (result == Qt::MoveAction && drag->target() != this && m_editable)
        deleteRange(source, tr("Drag"), EditKind::Other);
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
    // Marks where a drop would go; draw shows it as a steady caret. The text scrolls too while the
    // pointer is outside the view's edges.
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
    const QString text = withLineFeeds(event->mimeData()->text());
    int at = characterIndexForInsertion(documentPoint(event->position()));
    const bool inside = event->source() == this;
    const Range source = selectedRange();
    if (inside && event->dropAction() == Qt::MoveAction) {
        // Dropping the text onto itself, edges included, moves nothing. It is accepted all the
        // same, and no undo step is made.
        if (at >= source.loc && at <= source.end()) {
            event->acceptProposedAction();
            update();
            return;
        }
        UndoManager* manager = undoManager();
        // A move is a deletion and an insertion; the group makes them one undo step.
        manager->beginUndoGrouping();
        if (replaceText(source, QString(), QString(), Range(source.loc, 0))) {
            // Removing the source moves everything behind it. Taking "bc" at (1,2) out of "abcdef"
            // turns a drop at 5 into 3, and the insertion gives "adebcf".
            if (at > source.loc)
                at -= source.len;
            replaceText(Range(at, 0), text, tr("Drag"), Range(at, int(text.size())));
        }
        manager->endUndoGrouping();
    } else {
        // A copy, or text from elsewhere: nothing is removed, and the inserted text is left
        // selected as after a move.
        replaceText(Range(at, 0), text, tr("Drag"), Range(at, int(text.size())));
    }
    event->acceptProposedAction();
    update();
}

} // namespace morwick
