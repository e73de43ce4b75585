#pragma once

#include "platform/OneShotTimer.h"
#include "platform/commands/Responder.h"
#include "textmodel/CaretSet.h"
#include "textmodel/EditPlan.h"
#include "textview/LayoutManager.h"
#include "textmodel/TextStorageListener.h"
#include "textmodel/Range.h"
#include "textmodel/TextAttributes.h"
#include "textmodel/TextChange.h"
#include "textmodel/TextEdit.h"
#include "textview/CaretBlink.h"
#include "textview/Composition.h"
#include "textview/KeyboardLoan.h"

#include <QColor>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QSizeF>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMenu;

namespace morwick {

class EditUndo;
class FindIndicator;
class MouseSelection;
class TextScrollView;
class TextStorage;
class TextViewDelegate;
class TextViewPart;
class UndoManager;

// The text view of one pane: one view of a shared TextStorage through its
// own LayoutManager. It owns its carets (one CaretSet: every caret and
// selection), its marked (input-method) text (Composition), what it
// registers for undo (EditUndo) and its caret blink; it owns neither the
// storage, the layout manager nor the undo manager (its delegate's).
//
// Coordinates: "document" coordinates have their origin at the top left of
// the whole text, insets included; the widget shows the part at
// visibleRect(). The text container starts at textContainerOrigin().
//
// Every edit of the view's own is a plan (EditPlan) that apply() makes, in
// one place: checked by shouldChangeText (which refuses when the view is not
// editable and registers the inverse for undo), made as one change to the
// storage, then didChangeText; its carets are set once and told once. Every
// caret change goes through the virtual setCarets(carets, placement); the
// storage's edit hook carries the whole caret set through every edit,
// whoever made it.
//
// Commands are named by their selectors ("moveLeft:"), reached through
// doCommand(selector) from the key table and perform(action) from menus:
// the view's parts (TextViewPart) are offered each first, then the standard
// commands (StandardCommands), which act at every caret as their table says.
class TextView : public QWidget, public Responder, public TextStorageListener {
    Q_OBJECT
public:
    // `layoutManager` may already be attached to a storage; the view becomes
    // its text view. The view does not own it.
    explicit TextView(LayoutManager* layoutManager, QWidget* parent = nullptr);
    ~TextView() override;

    // ---- State
    TextStorage* textStorage() const;
    LayoutManager* layoutManager() const { return m_layoutManager; }
    const QString& string() const;
    TextAttributes typingAttributes() const { return m_typingAttributes; }
    void setTypingAttributes(const TextAttributes& attributes) { m_typingAttributes = attributes; }
    TextViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(TextViewDelegate* delegate) { m_delegate = delegate; }
    UndoManager* undoManager() const;

    bool isEditable() const { return m_editable; }
    void setEditable(bool editable);
    bool isSelectable() const { return m_selectable; }
    void setSelectable(bool selectable) { m_selectable = selectable; }
    bool allowsUndo() const { return m_allowsUndo; }
    void setAllowsUndo(bool allows) { m_allowsUndo = allows; }

    // Lines wrap at the view's width less the insets (the text container
    // tracks the view's width), or not at all.
    bool wrapsLines() const { return m_wrapsLines; }
    void setWrapsLines(bool wraps);

    QSizeF textContainerInset() const { return m_inset; }
    void setTextContainerInset(const QSizeF& inset);
    QPointF textContainerOrigin() const { return QPointF(m_inset.width(), m_inset.height()); }

    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);
    QColor insertionPointColor() const { return m_insertionPointColor; }
    void setInsertionPointColor(const QColor& color);
    QColor selectedTextBackgroundColor() const;
    qreal insertionPointWidth() const { return 1; }

    TextScrollView* enclosingScrollView() const { return m_scrollView; }
    // The shown part of the document.
    QRectF visibleRect() const;
    QPointF scrollOffset() const;
    // The size of the whole document, insets included.
    QSizeF documentSize() const;
    QPointF documentPoint(const QPointF& widgetPoint) const { return widgetPoint + scrollOffset(); }
    QPointF widgetPoint(const QPointF& documentPoint) const { return documentPoint - scrollOffset(); }

    // ---- Carets and selection
    const CaretSet& carets() const { return m_carets; }
    // The selected text (every caret that selects some, else the primary
    // caret) and the first of it.
    Range selectedRange() const { return m_carets.selected().range(); }
    QList<Range> selectedRanges() const { return m_carets.selectedRanges(); }
    Affinity selectionAffinity() const { return m_affinity; }
    void setSelectedRange(Range range);
    void setSelectedRanges(const QList<Range>& ranges);
    // The ranges as the carets (CaretSet::selecting); a single range that
    // ends where the selection was anchored keeps that anchor.
    void setSelectedRanges(const QList<Range>& ranges, Affinity affinity, bool stillSelecting);
    void setCarets(const CaretSet& carets);
    void setCarets(const CaretSet& carets, Affinity affinity, bool stillSelecting)
    {
        setCarets(carets, CaretUpdate{affinity, stillSelecting, nullptr, false});
    }
    // How carets are placed: `toldFrom` are the carets assistive technology
    // last heard of when an edit carried them here unannounced; typing goes
    // on through carets a typing edit placed.
    struct CaretUpdate {
        Affinity affinity = Affinity::Downstream;
        bool stillSelecting = false;
        const CaretSet* toldFrom = nullptr;
        bool continuesTyping = false;
    };
    // The funnel of every caret change.
    virtual void setCarets(const CaretSet& carets, const CaretUpdate& placement);

    // The text attributes a screen reader is told at `offset`, in the
    // accessibility form ("invalid:spelling;"), and the run around the
    // offset that has them (set to the whole text when there are none).
    // A plain text view has none.
    virtual QString accessibleAttributes(int offset, Range* run) const;
    // What the layout's delegate hides (folds) changed outside an edit:
    // assistive technology hears the text that came or went.
    void hiddenTextChanged();
    // The hidden runs as assistive technology last heard of them, kept by
    // TextViewAccessible as it tells their changes.
    std::vector<Range>& hiddenRunsToldToReader() { return m_hiddenRunsTold; }

    // ---- Edit protocol
    bool shouldChangeText(Range range, const QString& replacement);
    bool shouldChangeText(const QList<Range>& ranges, const QStringList& replacements);
    virtual void didChangeText();
    // Makes a command's plan, the one way the view edits its text: every
    // edit checked and registered for undo as one step named after the plan
    // (typing joins the typing before it; a composition is no step), made as
    // one change to the storage (the inverse is one change too), the carets
    // set once where the plan puts them and told once, then the scroll the
    // plan asks for. A plan without edits only places the carets; one without
    // carets leaves them where the edit carried them. False when refused:
    // the view is not editable or has no text.
    bool apply(const EditPlan& plan);
    // One edit as a plan, selecting `selectionAfter`; false when refused.
    bool replaceText(Range range, const QString& text, const QString& actionName, Range selectionAfter,
                     EditPlan::Kind kind = EditPlan::Kind::other);
    // A change set as a plan: every edit (ascending, disjoint, measured in
    // the current text), the carets left where it carries them; false when
    // refused.
    bool replaceTexts(const QList<TextEdit>& edits, const QString& actionName,
                      EditPlan::Kind kind = EditPlan::Kind::other);

    // ---- Marked text (input methods): a composition shows at every caret.
    Composition& composition() { return *m_composition; }
    const Composition& composition() const { return *m_composition; }
    // Ends a composition the platform's way, before anything that would
    // act on the text behind it (an undo or redo, a save, a command, a
    // click, a caret key, a focus change, a menu, an edit of another's):
    // the input method commits what it composes, or else the marked text is
    // kept as it shows; either way it is typing, which undo takes back out,
    // and the input method forgets it. Nothing without a composition.
    void endComposition();

    // ---- Commands
    // Types `text` at every caret.
    virtual void insertText(const QString& text);
    // Performs a command of the key bindings ("moveLeft:"): the parts are
    // offered it first, then the standard commands (StandardCommands); a
    // beep when nothing performs it.
    void doCommand(const QString& selector);
    bool respondsTo(const QString& selector) const override;
    void perform(const QString& action, QObject* sender) override;
    bool validate(MenuItem* item) override;

    // ---- What commands are made of
    // Every caret moved to where `target` puts its head, its selection
    // extended from its anchor or not; the first caret is scrolled into view.
    void moveCarets(const std::function<int(const CaretSet::Caret&)>& target, bool extend,
                    Affinity affinity = Affinity::Downstream);
    // moveCarets for a move by rows: with one caret, the x it started from
    // is kept over the moves that follow; several carets each keep their own.
    void moveCaretsByRows(int rows, bool extend);
    // Where the row holding `position` starts, and where its visible text
    // ends (before its line break).
    int rowStart(int position);
    int rowEnd(int position);

    void scrollRangeToVisible(Range range);
    // The ring that flashes around a found range: a part of every view.
    FindIndicator& findIndicator() { return *m_findIndicator; }

    // ---- Painting and geometry (document coordinates)
    virtual int characterIndexForInsertion(const QPointF& point);
    // The caret rectangle at a caret position (insertionPointWidth wide).
    QRectF insertionPointRect(int position, Affinity affinity = Affinity::Downstream) const;
    // The document-coordinate rectangles of a range within `clip`: on each
    // row it covers, one for each visual run of its glyphs (a row that the
    // range goes on past is filled to its end).
    QList<QRectF> rangeRects(Range range, const QRectF& clip) const;
    void setNeedsDisplay(const QRectF& rect, bool avoidAdditionalLayout = false);
    // Repaints, recorded until the next paint, so that a scroll can move the
    // pixels already painted and repaint only what comes into view and what
    // still waits to be painted (these hide QWidget's own).
    void update();
    void update(const QRect& rect);
    void update(const QRegion& region);
    // The base draws the background, the parts' decorations under the
    // text, the selection, the text with its temporary attributes, the
    // marked-text underline, the insertion point and the parts' decorations
    // over the text.
    void draw(QPainter* painter, const QRectF& rect);
    void drawBackground(QPainter* painter, const QRectF& rect);
    virtual void drawInsertionPoint(QPainter* painter, const QRectF& rect, const QColor& color, bool on);
    virtual void appearanceChanged();

    // ---- Events and focus
    // Set by the owner: files dropped on the view (their paths), which open
    // rather than being typed as their names. Without it they are text.
    std::function<void(const QStringList& paths)> onDropFiles;
    // Selecting with the mouse and dragging text (MouseSelection).
    virtual void mouseDown(QMouseEvent* event);
    virtual void mouseDragged(QMouseEvent* event);
    virtual void mouseUp(QMouseEvent* event);
    // Scrolls toward an event outside the visible area; true when it scrolled.
    bool autoscroll(const QPointF& widgetPoint);
    QEvent::Type currentEventType() const { return m_currentEventType; }
    // The context menu; the base offers Cut, Copy, Paste and Select All.
    virtual QMenu* menu(QContextMenuEvent* event);
    void keyDown(QKeyEvent* event);
    // Runs before menu shortcuts, offering the key to the parts; true when
    // one took it.
    virtual bool performKeyEquivalent(QKeyEvent* event);
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    // An overlay that takes the keyboard only to hand it back (a palette, a
    // go-to field) borrows it from the view that has it (KeyboardLoan).
    KeyboardLoan& keyboardLoan() { return *m_keyboardLoan; }
    bool isFirstResponderOfWindow() const;
    bool isWindowKey() const;

    // The view's delays (the caret's blink, and what a subclass adds) run
    // on timers from `timers`: Qt's unless a test runs a clock of its own.
    virtual void useTimers(const OneShotTimers& timers);
    const OneShotTimers& timers() const { return m_timers; }
    // Whether the caret shows now, and whether it blinks.
    const CaretBlink& caretBlink() const { return *m_caretBlink; }

    // ---- Parts: what is added to the view from outside (TextViewPart).
    // The view calls them in the order they were attached; the caller owns
    // each and detaches it before it goes.
    void attachPart(TextViewPart& part);
    void detachPart(TextViewPart& part);
    const QList<TextViewPart*>& parts() const { return m_parts; }

    // The view's edit hook: the storage calls it for each character edit,
    // whoever made it, at two points of the one announcement. Before any
    // layout manager lays the edit out, what the layout asks of the view's
    // parts (its folds) follows the edit first (editWillBeLaidOut); once
    // the layout has it, the view carries the carets and the marked text
    // through every piece of it, repaints what it changed, and then its
    // parts and its subclass follow the edit once (editFollowed,
    // didFollowEdit). What waits for the carets (caretsSettled) comes once
    // the view that made the edits places them after it, or else once the
    // edits of the turn are made; either comes before the view is painted.
    void textStorageWillLayOutEdit(const TextChange& change) override;
    void textStorageDidProcessEditing(const TextChange& change) override;
    void textStorageDidChangeTextColor() override { update(); }
    // Whether the parts have still to hear, with the carets placed, of the
    // edits of this turn.
    bool isEditFollowUpPending() const { return m_editFollowUpPending; }
    Kind listenerKind() const override { return Kind::View; }

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

Q_SIGNALS:
    void selectionChanged();
    void textChanged();

protected:
    // Last in the view's edit hook, once per storage edit, after the
    // carets, the repaint and the parts followed it.
    virtual void didFollowEdit(const TextChange& change) { Q_UNUSED(change); }
    // After the parts heard that the carets settled (see caretsSettled).
    virtual void caretsDidSettle(bool afterEdits) { Q_UNUSED(afterEdits); }
    // The rows that show the selection `ranges` (the caret's rectangle for
    // an empty one), within the visible rectangle; what a selection change
    // repaints.
    QRectF selectionRepaintRect(const QList<Range>& ranges) const;
public:
    // Whether the last edit moved or re-measured rows below the edited
    // ones (or changed the whole layout): what sits beside the rows, such
    // as line numbers, has to be drawn again.
    bool lastEditMovedRows() const { return m_lastEditMovedRows; }
protected:

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class TextScrollView;
    // The mouse sets the event type a caret change comes from, and drops
    // and drags text as the view's own edits.
    friend class MouseSelection;
    // An undo step is replayed through a view of the storage, which keeps
    // the step it last replayed.
    friend class EditUndo;

    void setScrollView(TextScrollView* view) { m_scrollView = view; }
    // The scroll offset changed by (dx, dy) pixels: the view's pixels move
    // by that much where they can, and the rest is painted again.
    void contentsScrolledBy(int dx, int dy);
    void repaintEdit(const TextChange& change);
    // How far above and below a row its repaint reaches: nowhere while rows
    // fall on whole device pixels, so the rows beside it are not drawn (but
    // for glyphs of theirs that reach into it); a point where they don't, so
    // a pixel two rows share is drawn with both.
    qreal rowRepaintMargin() const;
    // How far past the rows of `range` a repaint of them reaches: as for any
    // row, or a row further when the glyphs of its first or last paragraph
    // may reach past their rows.
    qreal rowsRepaintMargin(Range range) const;
    qreal editRepaintMargin(const TextChange& change) const;
    void layoutChanged();
    void attributesChanged(Range range);
    void updateScrollersSoon();
    bool m_lastEditMovedRows = true;
    // What waits to be painted, in document coordinates, or the whole view.
    QRegion m_awaitingPaint;
    bool m_awaitingFullPaint = false;
    void updateWrapWidth();
    // shouldChangeText for an edit of `kind`: typing joins the undo step of
    // the typing before it, and a composition registers nothing.
    bool shouldChangeText(const QList<Range>& ranges, const QStringList& replacements, EditPlan::Kind kind);
    // The marked text stays as it shows, recorded as typing (its undo brings
    // back what the composition replaced), each caret after it; the input
    // method forgets its composition. No edit is made.
    void keepComposition();
    // After the carets were set, or carried by an edit, from `before`: the
    // parts hear of it, and of the edits of the turn when those waited.
    void caretsDidChange(const CaretSet& before, bool stillSelecting);
    // A selector's standard command, whatever the parts would do.
    bool performStandardCommand(const QString& selector);
    // Offers `action` to the parts in turn; whether one performed it.
    bool performPartCommand(const QString& action);
    void finishFollowingEdits();
    void deleteRange(Range range, const QString& actionName);
    int selectionHead() const;
    int selectionAnchor() const;
    int verticalTarget(int head, int rows, qreal goalX);

    QPointer<LayoutManager> m_layoutManager;
    TextViewDelegate* m_delegate = nullptr;
    UndoManager* m_ownUndoManager = nullptr;
    TextScrollView* m_scrollView = nullptr;
    TextAttributes m_typingAttributes;

    bool m_editable = true;
    bool m_selectable = true;
    bool m_allowsUndo = true;
    bool m_wrapsLines = true;
    QSizeF m_inset{0, 0};
    QColor m_backgroundColor = Qt::white;
    QColor m_insertionPointColor = Qt::black;

    CaretSet m_carets;
    Affinity m_affinity = Affinity::Downstream;
    qreal m_goalX = -1; // the x that vertical moves keep to
    bool m_keepGoalX = false;

    // The input method's marked text, and what the view's edits register
    // for undo.
    std::unique_ptr<Composition> m_composition;
    std::unique_ptr<EditUndo> m_editUndo;
    // While apply() makes a plan's edits: the edit hook carries the carets
    // without telling anyone, for the plan places them and tells once.
    bool m_applying = false;

    OneShotTimers m_timers;
    std::unique_ptr<CaretBlink> m_caretBlink;
    std::unique_ptr<KeyboardLoan> m_keyboardLoan;
    std::unique_ptr<MouseSelection> m_mouse;
    QEvent::Type m_currentEventType = QEvent::None;
    // The key last offered to the key equivalents as a shortcut override,
    // until its press comes: whether they took it, and whether it types a
    // character.
    struct OfferedKey {
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        quint64 timestamp = 0;
        bool handled = false;
        bool typesCharacter = false;
    };
    std::optional<OfferedKey> takeOfferedKey(const QKeyEvent& event);
    std::optional<OfferedKey> m_offeredKey;
    // While a press is handled: whether it types a character.
    std::optional<bool> m_pressTypesCharacter;

    std::unique_ptr<FindIndicator> m_findIndicator;
    bool m_layoutUpdatePending = false;
    QList<TextViewPart*> m_parts;
    bool m_editFollowUpPending = false;
    std::vector<Range> m_hiddenRunsTold;
};

} // namespace morwick
