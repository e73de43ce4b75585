#include "editor/EditorTextView.h"

#include "core/AppSettings.h"
#include "core/Document.h"
#include "core/Theme.h"
#include "editor/EditorScrollView.h"
#include "editor/LineNumberRulerView.h"
#include "editor/BookmarksPart.h"
#include "editor/CaretCommandsPart.h"
#include "editor/CaretDecorationsPart.h"
#include "editor/FoldingPart.h"
#include "editor/IndentGuidesPart.h"
#include "editor/KeyChordsPart.h"
#include "editor/LineCommandsPart.h"
#include "editor/SpellingPart.h"
#include "editor/TypingPart.h"
#include "editor/TypingRules.h"
#include "editor/WhitespaceMarkersPart.h"
#include "textview/LayoutManager.h"
#include "textmodel/TextStorage.h"
#include "textmodel/UndoManager.h"
#include "editor/ColourRepaint.h"
#include "syntax/BackgroundHighlighter.h"
#include "syntax/ColouringExtent.h"
#include "colouring/SyntaxHighlighter.h"

#include <QHash>
#include <QTimer>

#include <utility>

namespace morwick {

namespace {

const DynamicColor& syntaxColor(SyntaxKind kind)
{
    switch (kind) {
    case SyntaxKind::keyword:
        return Theme::Syntax::keyword();
    case SyntaxKind::string:
        return Theme::Syntax::string();
    case SyntaxKind::comment:
        return Theme::Syntax::comment();
    case SyntaxKind::number:
        return Theme::Syntax::number();
    case SyntaxKind::type:
        return Theme::Syntax::type();
    case SyntaxKind::attribute:
        return Theme::Syntax::attribute();
    }
    return Theme::Syntax::keyword();
}

} // namespace

EditorTextView::EditorTextView(LayoutManager* layoutManager, QWidget* parent) : TextView(layoutManager, parent)
{
    m_folding = std::make_unique<FoldingPart>(*this);
    m_spellingPart = std::make_unique<SpellingPart>(*this);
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
             m_spellingPart.get(), m_indentGuides.get(), m_whitespaceMarkers.get(), m_folding.get(),
             m_caretDecorations.get(), m_lineCommands.get(), m_caretCommands.get(), m_bookmarks.get(),
             m_keyChords.get(), m_typing.get(), m_cursors.get()})
        attachPart(*part);
    makeHighlightTimer();
}

void EditorTextView::useTimers(const OneShotTimers& timers)
{
    TextView::useTimers(timers);
    makeHighlightTimer();
    m_cursors->useTimers(timers);
}

void EditorTextView::makeHighlightTimer()
{
    const bool pending = m_pendingHighlight && m_pendingHighlight->isActive();
    m_pendingHighlight = timers()();
    m_pendingHighlight->onTimeout = [this] { applySyntaxHighlighting(); };
    if (pending)
        m_pendingHighlight->start(highlightDelayMilliseconds);
}

EditorTextView::~EditorTextView()
{
    if (m_document)
        m_document->forgetView(this);
    m_pendingHighlight->stop();
    // A pass still colouring this view's text would only be thrown away.
    BackgroundHighlighter::forget(this);
    disconnect(m_styleConnection);
    // The parts refer back to the view; they go first.
    for (TextViewPart* part : QList<TextViewPart*>(parts()))
        detachPart(*part);
}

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
    scrollView->setHasHorizontalScroller(!wrap);
    setWrapsLines(wrap);
    update();
}

void EditorTextView::applyLineNumberSetting()
{
    if (TextScrollView* scrollView = enclosingScrollView()) {
        scrollView->setRulersVisible(AppSettings::lineNumbers());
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

void EditorTextView::colouringFollowsEdit(const TextChange& change)
{
    // Any colours still being computed describe the text before this edit.
    ++m_textGeneration;
    // The end of the colours moves with the text (a whole coloured text
    // stays whole); a text replaced as a whole has no colours yet.
    if (const TextStorage* storage = textStorage(); storage && !change.isEmpty()) {
        const int length = storage->length();
        const int oldLength = length - change.changeInLength();
        const TextChange::Piece& first = change.pieces.front();
        if (first.oldLoc == 0 && first.oldLength == oldLength)
            m_colouredEnd = 0;
        else if (m_colouredEnd >= oldLength)
            m_colouredEnd = length;
        else
            m_colouredEnd = std::min(change.map(m_colouredEnd), length);
    }
    setNeedsSyntaxHighlighting();
}

QList<Range> EditorTextView::caretRanges() const
{
    return carets().ranges();
}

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
        TextAttributes attributes = storage->textAttributes();
        attributes.foreground = Theme::editorText().current();
        storage->setTextAttributes(attributes);
        TextAttributes typing = typingAttributes();
        typing.foreground = attributes.foreground;
        setTypingAttributes(typing);
    }
    if (auto* scrollView = enclosingScrollView())
        scrollView->setBackgroundColor(Theme::editorSurface().current());
    applySyntaxHighlighting();
}

// ---- Focus, Escape, selection and text changes

bool EditorTextView::becomeFirstResponder()
{
    if (!TextView::becomeFirstResponder())
        return false;
    if (onDidBecomeFocused) {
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

void EditorTextView::setCarets(const CaretSet& carets, const CaretUpdate& placement)
{
    TextView::setCarets(m_folding->placingCaretsOutsideFolds(carets), placement);
}

// ---- Following edits of the text, whoever made them

void EditorTextView::didFollowEdit(const TextChange& change)
{
    colouringFollowsEdit(change);
    m_gutterFollowsWholeEdit
        = m_gutterFollowsWholeEdit || lastEditMovedRows() || !m_indentGuides->lastEditKeptIndentation();
}

void EditorTextView::caretsDidSettle(bool afterEdits)
{
    if (!afterEdits) {
        if (onSelectionChange) {
            const auto callback = onSelectionChange;
            callback();
        }
        return;
    }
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

int EditorTextView::characterIndexForInsertion(const QPointF& point)
{
    const int index = TextView::characterIndexForInsertion(point);
    if (const auto hiding = m_folding->outermostFold(index))
        return hiding->loc;
    return index;
}

QList<Range> EditorTextView::hiddenRanges(const LayoutManager*, Range range) const
{
    return m_folding->hiddenRanges(range);
}

QString EditorTextView::accessibleAttributes(int offset, Range* run) const
{
    return m_spellingPart->accessibleAttributes(offset, run);
}

// ---- Typing: the editor's rules at every caret

TypingRules::Options EditorTextView::typingOptions() const
{
    TypingRules::Options options;
    options.autoPair = AppSettings::autoPair();
    options.indentation = indentationStyle();
    if (AppSettings::automaticSpellingCorrection())
        options.correction = [this](Range word) { return m_spellingPart->guess(word); };
    return options;
}

void EditorTextView::insertText(const QString& text)
{
    if (apply(TypingRules::typing(string(), carets(), text, typingOptions())))
        composition().unmark();
}

// ---- Drawing

void EditorTextView::draw(QPainter* painter, const QRectF& rect)
{
    TextView::draw(painter, rect);
    colourFurtherWhenShown();
}

QRectF EditorTextView::insertionPointBand(const QRectF& rect) const
{
    if (!layoutManager())
        return rect;
    const qreal lineHeight = LayoutManager::defaultLineHeight(viewFont());
    if (rect.height() > lineHeight)
        return QRectF(rect.left(), rect.top(), rect.width(), lineHeight);
    return rect;
}

void EditorTextView::drawInsertionPoint(QPainter* painter, const QRectF& rect, const QColor& color, bool on)
{
    if (rect.width() > 0)
        m_systemInsertionPointWidth = rect.width();
    // With several carets the caret controller draws every one of them.
    if (carets().size() >= 2)
        return;
    TextView::drawInsertionPoint(painter, insertionPointBand(rect), color, on);
}

// ---- Syntax colouring

std::optional<QString> EditorTextView::syntaxLanguage() const
{
    if (!AppSettings::syntaxHighlighting() || !m_document)
        return std::nullopt;
    return m_document->syntaxIdentifier();
}

void EditorTextView::setNeedsSyntaxHighlighting()
{
    // Restarting the timer cancels the pass it was waiting to run.
    m_pendingHighlight->start(highlightDelayMilliseconds);
}

void EditorTextView::applySyntaxHighlighting()
{
    if (!layoutManager())
        return;
    m_spellingPart->syntaxMayHaveChanged();
    const quint64 request = ++m_highlightRequest;
    const std::optional<QString> language = syntaxLanguage();
    // A text the highlighter would refuse is not handed to it either: the
    // snapshot would make the next keystroke copy the whole text.
    if (!language || string().size() > SyntaxHighlighter::maximumLength) {
        m_colouringStopsShort = false;
        m_colouredEnd = 0;
        // The colouring the worker remembers for this view is of no more use.
        BackgroundHighlighter::forget(this);
        paintSyntaxTokens({});
        return;
    }
    if (!isVisible()) {
        // A view not on screen yet is coloured once its pane has placed it:
        // at once when it is shown then, or else (a background tab) when it
        // is first shown. Requests of one turn are one.
        m_highlightWhenShown = false;
        if (m_highlightTurnPosted)
            return;
        m_highlightTurnPosted = true;
        QPointer<EditorTextView> self(this);
        QTimer::singleShot(0, this, [self] {
            if (!self)
                return;
            self->m_highlightTurnPosted = false;
            const std::optional<QString> language = self->syntaxLanguage();
            if (!language || self->string().size() > SyntaxHighlighter::maximumLength)
                return;
            if (self->m_coloursOnlyWhenShown && !self->isVisible()) {
                self->m_highlightWhenShown = true;
                return;
            }
            self->requestSyntaxHighlighting(self->m_highlightRequest, *language);
        });
        return;
    }
    requestSyntaxHighlighting(request, *language);
}

void EditorTextView::showEvent(QShowEvent* event)
{
    TextView::showEvent(event);
    if (m_highlightWhenShown) {
        m_highlightWhenShown = false;
        applySyntaxHighlighting();
    }
}

void EditorTextView::requestSyntaxHighlighting(quint64 request, const QString& language, std::optional<int> wanted)
{
    // The text is tokenised on the highlighter's worker thread; the runs are
    // painted only if this is still the latest request and the text has not
    // changed since. Only as much of the text is read as the window shows
    // and a little beyond: the rest is coloured as the window nears it.
    const QString& text = string();
    if (!wanted) {
        const Range shown = shownCharacters();
        wanted = ColouringExtent::wantedEnd(shown.end(), shown.len, m_colouredEnd);
    }
    const ColouringExtent::Pass pass = ColouringExtent::pass(text, *wanted);
    m_requestedColourEnd = pass.keptEnd;
    m_colouringStopsShort = !pass.coversWholeText(int(text.size()));
    const quint64 generation = m_textGeneration;
    QPointer<EditorTextView> self(this);
    BackgroundHighlighter::shared().highlight(
        this, text, language,
        [self, request, generation] {
            return self && self->m_highlightRequest == request && self->m_textGeneration == generation;
        },
        [self, keptEnd = pass.keptEnd](QList<SyntaxToken> tokens) {
            if (!self)
                return;
            self->m_colouredEnd = keptEnd;
            self->paintSyntaxTokens(tokens);
        },
        pass);
}

Range EditorTextView::shownCharacters()
{
    LayoutManager* layout = layoutManager();
    const QRectF visible = visibleRect();
    if (!layout || visible.isEmpty())
        return Range(0, 0);
    return layout->characterRange(visible);
}

void EditorTextView::colourFurtherWhenShown()
{
    // An edit's re-colouring, or one waiting for the view to be placed,
    // covers what is shown when it runs.
    if (!m_colouringStopsShort || m_pendingHighlight->isActive() || m_highlightTurnPosted || m_highlightWhenShown)
        return;
    const Range shown = shownCharacters();
    const int known = std::max(m_colouredEnd, m_requestedColourEnd);
    if (!ColouringExtent::needsMore(shown.end(), shown.len, known))
        return;
    const std::optional<QString> language = syntaxLanguage();
    if (!language)
        return;
    requestSyntaxHighlighting(++m_highlightRequest, *language,
                              ColouringExtent::extendedEnd(shown.end(), shown.len, known));
}

void EditorTextView::paintSyntaxTokens(const QList<SyntaxToken>& tokens)
{
    LayoutManager* layout = layoutManager();
    if (!layout)
        return;
    const int length = textStorage() ? textStorage()->length() : 0;
    m_spellingPart->syntaxRunsDidChange(tokens);
    if (!m_isSyntaxColored && tokens.isEmpty())
        return;
    std::vector<RunList::Run> fresh;
    fresh.reserve(size_t(tokens.size()));
    QHash<SyntaxKind, QRgb> colours;
    for (const SyntaxToken& token : tokens) {
        if (token.end() > length || token.length <= 0)
            continue;
        auto it = colours.find(token.kind);
        if (it == colours.end())
            it = colours.insert(token.kind, syntaxColor(token.kind).current().rgba());
        fresh.push_back(RunList::Run{int(token.location), int(token.end()), *it});
    }
    // Only where the new runs differ from those on screen (moved with the
    // edits since) is anything painted again.
    std::vector<RunList::Run> onScreen;
    layout->collectTemporaryAttribute(LayoutManager::TemporaryAttribute::Foreground, Range(0, length), onScreen);
    const Range span = ColourRepaint::span(onScreen, fresh);
    if (span.len > 0) {
        const auto first = std::lower_bound(fresh.begin(), fresh.end(), span.loc,
                                            [](const RunList::Run& run, int at) { return run.end <= at; });
        std::vector<RunList::Run> inside;
        for (auto it = first; it != fresh.end() && it->start < span.end(); ++it)
            inside.push_back(RunList::Run{std::max(it->start, span.loc), std::min(it->end, span.end()), it->color});
        layout->replaceTemporaryAttribute(LayoutManager::TemporaryAttribute::Foreground, span, inside);
    }
    m_isSyntaxColored = !fresh.empty();
    Q_EMIT syntaxHighlightingApplied();
}

} // namespace morwick
