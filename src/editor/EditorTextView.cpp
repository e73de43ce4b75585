/*
 * Ties the editor's parts to one text view and passes the view's events on to them. The
 * constructor makes and attaches the parts; make() adds a layout manager and registers the view
 * with a document, and makeScrollView() then puts it in a scroll view with a gutter. Typed text
 * goes through TypingRules, whose plan apply() carries out. Followed edits may set a flag, which
 * is read once the carets settle, when the gutter and then the owner are told. Steps that concern
 * the scroll view are skipped while there is none.
 */
#include "editor/EditorTextView.h"

#include "core/AppSettings.h"
#include "core/Document.h"
#include "core/Theme.h"
#include "editor/BookmarksPart.h"
#include "editor/CaretCommandsPart.h"
#include "editor/CaretDecorationsPart.h"
#include "editor/EditorScrollView.h"
#include "editor/FoldingPart.h"
#include "editor/IndentGuidesPart.h"
#include "editor/KeyChordsPart.h"
#include "editor/LineCommandsPart.h"
#include "editor/LineNumberRulerView.h"
#include "editor/SpellingPart.h"
#include "editor/SyntaxColouringPart.h"
#include "editor/TypingPart.h"
#include "editor/TypingRules.h"
#include "editor/WhitespaceMarkersPart.h"
#include "textview/LayoutManager.h"
#include "textmodel/TextStorage.h"

#include <utility>

namespace morwick {

// A part is made before those that take it by reference: folding before indent guides, caret
// decorations and caret commands, spelling before colouring, line commands before typing. Members
// are destroyed in the reverse of their order in the header, so a new part that refers to another
// must be declared after it as well as made after it.
EditorTextView::EditorTextView(LayoutManager* layoutManager, QWidget* parent) : TextView(layoutManager, parent)
{
    m_folding = std::make_unique<FoldingPart>(*this);
    m_spellingPart = std::make_unique<SpellingPart>(*this);
    m_colouring = std::make_unique<SyntaxColouringPart>(*this, *m_spellingPart, timers());
    m_indentGuides = std::make_unique<IndentGuidesPart>(*this, *m_folding);
    m_whitespaceMarkers = std::make_unique<WhitespaceMarkersPart>(*this);
    m_caretDecorations = std::make_unique<CaretDecorationsPart>(*this, *m_folding);
    m_lineCommands = std::make_unique<LineCommandsPart>(*this);
    m_caretCommands = std::make_unique<CaretCommandsPart>(*this, *m_folding);
    m_bookmarks = std::make_unique<BookmarksPart>(*this);
    m_keyChords = std::make_unique<KeyChordsPart>(*this);
    m_typing = std::make_unique<TypingPart>(*this, *m_lineCommands);
    m_cursors = std::make_unique<MultiCursorController>(this, timers());
    // The order in which they draw over the text and hear of changes: the
    // extra carets are drawn last, over everything else.
    for (TextViewPart* part : std::initializer_list<TextViewPart*>{
             m_spellingPart.get(), m_colouring.get(), m_indentGuides.get(), m_whitespaceMarkers.get(), m_folding.get(),
             m_caretDecorations.get(), m_lineCommands.get(), m_caretCommands.get(), m_bookmarks.get(),
             m_keyChords.get(), m_typing.get(), m_cursors.get()})
        attachPart(*part);
}

// The colouring part and the caret controller were handed timers() when they were made, so a
// replacement has to be passed on to both as well as to the base.
void EditorTextView::useTimers(const OneShotTimers& timers)
{
    TextView::useTimers(timers);
    m_colouring->useTimers(timers);
    m_cursors->useTimers(timers);
}

EditorTextView::~EditorTextView()
{
    // The pointer is weak: it is null when the document was destroyed first, and then there is
    // nothing to leave.
    if (m_document)
        m_document->forgetView(this);
    // applyEditorStyle() uses the parts. QObject would drop this connection by itself, but only
    // after the members are gone.
    disconnect(m_styleConnection);
    // The parts refer back to the view; they go first, and the layout
    // (which outlives them a moment) no longer asks the folds.
    for (TextViewPart* part : QList<TextViewPart*>(parts()))
        detachPart(*part);
    // Cleared only while the folding part is the delegate, so that a delegate set by someone else
    // stays in place.
    if (LayoutManager* layout = layoutManager(); layout && layout->delegate() == m_folding.get())
        layout->setDelegate(nullptr);
}

// The order matters: the layout manager listens to the storage before the view is built on it, and
// the view owns the layout manager before the document learns of the view.
EditorTextView* EditorTextView::make(Document& document)
{
    auto* layoutManager = new LayoutManager();
    document.textStorage()->addListener(layoutManager);
    auto* view = new EditorTextView(layoutManager);
    // Deleting the layout manager with the view detaches it from the
    // storage, so a closed tab is no longer on the text.
    layoutManager->setParent(view);
    document.adoptView(view);
    return view;
}

EditorTextView* EditorTextView::from(DocumentTextView* view)
{
    // Gives null both for a null view and for a document view whose text view is of another class.
    return view ? dynamic_cast<EditorTextView*>(view->textView()) : nullptr;
}

EditorScrollView* EditorTextView::makeScrollView(EditorTextView* view)
{
    auto* scrollView = new EditorScrollView();
    scrollView->setHasVerticalScroller(true);
    scrollView->setHasHorizontalScroller(false);
    scrollView->setBackgroundColor(Theme::editorSurface().current());
    scrollView->setFrameShape(QFrame::NoFrame);
    scrollView->setDocumentView(view);
    scrollView->setVerticalRuler(new LineNumberRulerView(view, scrollView));
    // These come last because both return without effect until the view has an enclosing scroll
    // view, and the line-number setting also looks for the ruler set just above.
    view->applyWrapSetting();
    view->applyLineNumberSetting();
    return scrollView;
}

MultiCursorController& EditorTextView::cursors()
{
    return *m_cursors;
}

const MultiCursorController& EditorTextView::cursors() const
{
    return *m_cursors;
}

int EditorTextView::tabWidth() const
{
    // A width of 0 or less counts as 1, so callers can divide by the result or step by it.
    return std::max(1, indentationStyle().width);
}

QFont EditorTextView::viewFont() const
{
    if (TextStorage* storage = textStorage())
        return storage->textAttributes().font;
    const std::optional<QString> path = m_document ? m_document->filePath() : std::nullopt;
    return AppSettings::font(AppSettings::category(path));
}

IndentationStyle EditorTextView::indentationStyle() const
{
    return m_document ? m_document->indentation() : IndentationStyle::defaultStyle();
}

// ---- Configuration

Document* EditorTextView::document() const
{
    return m_document;
}

// Setting the same document again does not make it forget the view, but the signal is still
// disconnected and connected anew, so one change of the bookmarks never reaches the gutter twice.
// Null leaves the view without a document and without a connection.
void EditorTextView::setDocument(Document* document)
{
    if (m_document) {
        // A view that leaves its document is none of its views any more.
        if (m_document != document)
            m_document->forgetView(this);
        disconnect(m_document, &Document::bookmarksChanged, this, nullptr);
    }
    m_document = document;
    if (!document)
        return;
    // The gutter shows the bookmarks.
    connect(document, &Document::bookmarksChanged, this, [this] {
        // The gutter is looked up at each signal and not captured, so the connection may be made
        // before the view has a scroll view, as it can be in make().
        if (TextScrollView* scrollView = enclosingScrollView()) {
            if (auto* gutter = qobject_cast<LineNumberRulerView*>(scrollView->verticalRuler()))
                gutter->bookmarksDidChange();
        }
    });
}

void EditorTextView::configureForMorwick()
{
    setAllowsUndo(true);
    applyTypingAttributes();
    // Dropping the earlier connection first keeps a single one however often this method runs; on
    // the first call there is none, which disconnect() tolerates.
    disconnect(m_styleConnection);
    m_styleConnection = connect(&AppSettings::shared(), &AppSettings::editorStyleChanged, this,
                                &EditorTextView::applyEditorStyle);
    setBackgroundColor(Theme::editorSurface().current());
    setInsertionPointColor(Theme::editorText().current());
    setTextContainerInset(QSizeF(10, 14));
}

void EditorTextView::applyTypingAttributes()
{
    const std::optional<QString> path = m_document ? m_document->filePath() : std::nullopt;
    const QFont font = AppSettings::font(AppSettings::category(path));
    const int tabWidth = m_document ? m_document->indentation().width : AppSettings::tabWidth();
    setTypingAttributes(Document::textAttributes(font, tabWidth));
}

// Runs at each editorStyleChanged. The typing attributes come first and the colours after the wrap
// and gutter settings; the current line and brackets are refreshed last.
void EditorTextView::applyEditorStyle()
{
    applyTypingAttributes();
    applyWrapSetting();
    applyLineNumberSetting();
    applySyntaxHighlighting();
    m_caretDecorations->refresh();
}

void EditorTextView::applyWrapSetting()
{
    TextScrollView* scrollView = enclosingScrollView();
    if (!scrollView)
        return;
    const bool wrap = AppSettings::wordWrap();
    // The rows change while the scroller that reaches their ends is there,
    // so that a caret in sight is kept in sight.
    if (wrap) {
        setWrapsLines(true);
        scrollView->setHasHorizontalScroller(false);
    } else {
        scrollView->setHasHorizontalScroller(true);
        setWrapsLines(false);
    }
    update();
}

void EditorTextView::applyLineNumberSetting()
{
    if (TextScrollView* scrollView = enclosingScrollView()) {
        scrollView->setRulersVisible(AppSettings::lineNumbers());
        // The gutter is refreshed even when it has just been hidden.
        if (auto* gutter = qobject_cast<LineNumberRulerView*>(scrollView->verticalRuler()))
            gutter->refresh();
    }
}

void EditorTextView::refreshLineNumberRuler()
{
    if (TextScrollView* scrollView = enclosingScrollView()) {
        if (auto* gutter = qobject_cast<LineNumberRulerView*>(scrollView->verticalRuler()))
            gutter->refresh();
    }
}

QList<Range> EditorTextView::caretRanges() const
{
    return carets().ranges();
}

// An empty list is ignored, so a caller cannot leave the view without a caret this way.
void EditorTextView::setCaretRanges(const QList<Range>& ranges)
{
    if (ranges.isEmpty())
        return;
    const CaretSet carets = CaretSet::fromRanges(ranges, textStorage() ? textStorage()->length() : 0);
    // A single range is a selection, which keeps the anchor of an extension
    // that ends where it ends.
    if (carets.size() == 1)
        setSelectedRanges(carets.ranges());
    else
        setCarets(carets);
}

void EditorTextView::appearanceChanged()
{
    TextView::appearanceChanged();
    setBackgroundColor(Theme::editorSurface().current());
    setInsertionPointColor(Theme::editorText().current());
    // Plain text takes the appearance's text colour, like every other colour.
    if (TextStorage* storage = textStorage()) {
        // The attributes are copied, changed in the colour alone and set back, which keeps the
        // font and the other attributes. The typing attributes need the same colour, or the next
        // characters typed would still carry the earlier one.
        TextAttributes attributes = storage->textAttributes();
        attributes.foreground = Theme::editorText().current();
        storage->setTextAttributes(attributes);
        TextAttributes typing = typingAttributes();
        typing.foreground = attributes.foreground;
        setTypingAttributes(typing);
    }
    if (auto* scrollView = enclosingScrollView())
        scrollView->setBackgroundColor(Theme::editorSurface().current());
    // Comes after the plain text colour is set, so that the syntax colours are worked out for the
    // new appearance on top of it.
    applySyntaxHighlighting();
}

// ---- Focus, Escape, selection and text changes

bool EditorTextView::becomeFirstResponder()
{
    if (!TextView::becomeFirstResponder())
        return false;
    if (onDidBecomeFocused) {
        // A copy is called because the callback may assign onDidBecomeFocused, which would
        // otherwise destroy the function while it runs. The other callbacks below are called the
        // same way.
        const auto callback = onDidBecomeFocused;
        callback();
    }
    return true;
}

bool EditorTextView::resignFirstResponder()
{
    // An overlay that borrowed the keyboard hands it back to this view: the
    // carets wait for it, so that a command run from the overlay acts at
    // every one of them.
    if (carets().size() >= 2 && !keyboardLoan().isLent())
        setCarets(carets().collapsed());
    return TextView::resignFirstResponder();
}

// The folding part sees the carets before the base stores them, so no caret is kept at a place it
// would have moved.
void EditorTextView::setCarets(const CaretSet& carets, const CaretUpdate& placement)
{
    TextView::setCarets(m_folding->placingCaretsOutsideFolds(carets), placement);
}

// ---- Following edits of the text, whoever made them

void EditorTextView::didFollowEdit(const TextChange& change)
{
    Q_UNUSED(change);
    // Gathers over all edits of a turn: if the first moves rows and the second does not, the flag
    // stays set, and caretsDidSettle() still has the whole gutter drawn again.
    m_gutterFollowsWholeEdit
        = m_gutterFollowsWholeEdit || lastEditMovedRows() || !m_indentGuides->lastEditKeptIndentation();
}

// A turn ends in one report only: onSelectionChange when the carets alone changed, otherwise the
// gutter and then onTextEdited. An owner that follows the caret must therefore listen to both
// callbacks.
void EditorTextView::caretsDidSettle(bool afterEdits)
{
    if (!afterEdits) {
        if (onSelectionChange) {
            const auto callback = onSelectionChange;
            callback();
        }
        return;
    }
    // Reading and clearing in one step lets the next turn start from false, even when there is no
    // gutter to tell.
    const bool whole = std::exchange(m_gutterFollowsWholeEdit, false);
    if (TextScrollView* scrollView = enclosingScrollView()) {
        if (auto* gutter = qobject_cast<LineNumberRulerView*>(scrollView->verticalRuler()))
            gutter->textDidChange(whole);
    }
    if (onTextEdited) {
        const auto callback = onTextEdited;
        callback();
    }
}

// A point over folded text gives the start of the outermost fold. With a fold at 120 and another
// inside it at 130, index 135 becomes 120; 130 would itself be hidden.
int EditorTextView::characterIndexForInsertion(const QPointF& point)
{
    const int index = TextView::characterIndexForInsertion(point);
    if (const auto hiding = m_folding->outermostFold(index))
        return hiding->loc;
    return index;
}

LayoutManagerDelegate* EditorTextView::layoutManagerDelegate()
{
    return m_folding.get();
}

QString EditorTextView::accessibleAttributes(int offset, Range* run) const
{
    return m_spellingPart->accessibleAttributes(offset, run);
}

// ---- Typing: the editor's rules at every caret

TypingRules::Options EditorTextView::typingOptions() const
{
    // Built afresh at each call, so a changed setting counts from the next character. The two
    // spelling functions capture the view and must not be kept beyond its life; they are left
    // unset when automatic correction is off.
    TypingRules::Options options;
    options.autoPair = AppSettings::autoPair();
    options.indentation = indentationStyle();
    if (AppSettings::automaticSpellingCorrection()) {
        options.correction = [this](Range word) { return m_spellingPart->guess(word); };
        options.typingAt = [this](int caret) { return m_spellingPart->isTypingAt(caret); };
    }
    return options;
}

// The rules only plan the edits from the text and the carets; apply() makes them. The composition
// keeps its mark when apply() returns false.
void EditorTextView::insertText(const QString& text)
{
    if (apply(TypingRules::typing(string(), carets(), text, typingOptions())))
        composition().unmark();
}

// ---- Drawing

QRectF EditorTextView::insertionPointBand(const QRectF& rect) const
{
    // Only a taller rectangle is cut, and from the top: with a line height of 18, one of height 30
    // becomes 18 high, while one of 16 stays as it is.
    if (!layoutManager())
        return rect;
    const qreal lineHeight = LayoutManager::defaultLineHeight(viewFont());
    if (rect.height() > lineHeight)
        return QRectF(rect.left(), rect.top(), rect.width(), lineHeight);
    return rect;
}

void EditorTextView::drawInsertionPoint(QPainter* painter, const QRectF& rect, const QColor& color, bool on)
{
    // With several carets the caret controller draws every one of them.
    if (carets().size() >= 2)
        return;
    TextView::drawInsertionPoint(painter, insertionPointBand(rect), color, on);
}

// ---- Syntax colouring

void EditorTextView::setNeedsSyntaxHighlighting()
{
    m_colouring->setNeeded();
}

void EditorTextView::applySyntaxHighlighting()
{
    m_colouring->apply();
}

void EditorTextView::showEvent(QShowEvent* event)
{
    TextView::showEvent(event);
    m_colouring->viewShown();
}

} // namespace morwick
