#include "core/Document.h"

#include "core/AppSettings.h"
#include "core/DocumentChanges.h"
#include "core/DocumentTextView.h"
#include "core/Theme.h"
#include "base/DeferredCalls.h"
#include "platform/NativePath.h"
#include "platform/QtOneShotTimer.h"
#include "textview/LayoutManager.h"
#include "textmodel/TextStorage.h"
#include "textview/Composition.h"
#include "textview/TextView.h"
#include "textmodel/UndoManager.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QUuid>

#include <algorithm>
#include <utility>

namespace morwick {

namespace {

Document::ScratchDiscarder& scratchDiscarder()
{
    static Document::ScratchDiscarder discarder;
    return discarder;
}

// An untitled title waits this long after the last edit.
constexpr int titleDelayMs = 120;
constexpr int titleCharacterLimit = 4000;
constexpr int titleLength = 40;
// The language is guessed from this many UTF-16 units at most.
constexpr int languageSampleLength = 200;

// The offset just past the first `count` user-perceived characters.
// The offset after the first `count` user-perceived characters. The
// boundaries are found in a window at the start of the text, grown only
// while it holds too few, so a huge text costs no more than a short one.
int offsetAfterCharacters(const QString& text, int count)
{
    if (text.size() <= count)
        return int(text.size());
    for (qsizetype window = qsizetype(count) * 4 + 16;; window *= 2) {
        const bool whole = window >= text.size();
        const qsizetype size = whole ? text.size() : window;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.constData(), size);
        int taken = 0;
        qsizetype position = 0;
        while (taken < count) {
            const qsizetype next = finder.toNextBoundary();
            if (next < 0)
                break;
            position = next;
            ++taken;
        }
        // A boundary before the window's end does not depend on what follows it.
        if (taken == count && (whole || position < size))
            return int(position);
        if (whole)
            return int(text.size());
    }
}

} // namespace

Document::Document()
    : Document(TextFollows{})
{
    // Styled from birth: what is typed shows in the editor's font, on its
    // tab stops.
    m_textStorage->setTextAttributes(textAttributes(categoryFont(), m_indentation.width));
}

Document::Document(TextFollows)
    : m_textStorage(std::make_unique<TextStorage>())
    , m_undoManager(std::make_unique<UndoManager>())
    , m_indentation(IndentationStyle::defaultStyle())
{
    m_textStorage->addListener(this);
    useTimers(QtOneShotTimer::make);
    // The observer dies with the document (it is the observer's context).
    connect(&AppSettings::shared(), &AppSettings::editorStyleChanged, this, &Document::editorStyleDidChange);
    // Undo and redo that come back to where the text was saved leave it
    // clean (a composition still open shows other text).
    connect(m_undoManager.get(), &UndoManager::changed, this, [this] {
        if (m_isDirty && m_undoManager->isClean() && !m_undoManager->isUndoing() && !m_undoManager->isRedoing()
            && std::none_of(m_views.begin(), m_views.end(), [](DocumentTextView* view) {
                   return view->textView()->composition().hasMarkedText();
               }))
            setDirty(false);
    });
}

Document::~Document()
{
    // The text goes with the document: what the session kept of it is not
    // needed any more (a closing window or tab keeps its own copy first).
    if (!m_sessionScratchID.isEmpty() && scratchDiscarder())
        scratchDiscarder()(m_sessionScratchID);
    // Views may outlive the document: leave none of them pointing at it.
    const QList<DocumentTextView*> views = std::exchange(m_views, {});
    for (DocumentTextView* view : views) {
        if (view->textView()->delegate() == this)
            view->textView()->setDelegate(nullptr);
        view->setDocument(nullptr);
    }
    m_textStorage->removeListener(this);
}

const QString& Document::sessionScratchID() const
{
    if (m_sessionScratchID.isEmpty())
        m_sessionScratchID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return m_sessionScratchID;
}

void Document::adoptSessionScratchID(const QString& scratchID)
{
    if (m_sessionScratchID.isEmpty())
        m_sessionScratchID = scratchID;
}

void Document::setScratchDiscarder(ScratchDiscarder discarder)
{
    scratchDiscarder() = std::move(discarder);
}

QString Document::standardizedPath(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

void Document::postDidChange()
{
    Q_EMIT didChange();
    Q_EMIT DocumentChanges::shared().documentDidChange(this);
}

void Document::setDirty(bool dirty)
{
    // A preview holds no text of its file: it has nothing to save.
    if (m_assetKind)
        dirty = false;
    m_dirtyAnnouncementPending = false;
    // Where the history stands is the text saved (or read) now; a document
    // marked changed without an edit has no clean state left in it.
    if (dirty)
        m_undoManager->forgetClean();
    else
        m_undoManager->markClean();
    if (m_isDirty == dirty)
        return;
    m_isDirty = dirty;
    // Saved, reverted or changes not saved: the kept unsaved text is over.
    if (!dirty && !m_sessionScratchID.isEmpty() && scratchDiscarder())
        scratchDiscarder()(m_sessionScratchID);
    postDidChange();
}

QString Document::displayName() const
{
    if (m_filePath)
        return NativePath::displayed(QFileInfo(*m_filePath).fileName());
    return m_untitledTitle.value_or(m_untitledName);
}

// ---- Views

void Document::adoptView(DocumentTextView* view)
{
    if (!view || m_views.contains(view))
        return;
    m_views.append(view);
    view->setDocument(this);
    view->configureForMorwick();
    view->textView()->setDelegate(this);
    if (LayoutManagerDelegate* delegate = view->layoutManagerDelegate())
        view->textView()->layoutManager()->setDelegate(delegate);
    view->applySyntaxHighlighting();
}

void Document::forgetView(DocumentTextView* view)
{
    m_views.removeOne(view);
}

UndoManager* Document::undoManager(TextView*)
{
    return m_undoManager.get();
}

void Document::didProcessEditing(TextStorage* storage, EditMask mask, Range, int)
{
    if (!mask.testFlag(EditAction::Characters))
        return;
    m_cachedLineStarts.reset();
    m_cachedLineStartsLength = 0;
    // Each view follows the edit itself, from the storage (folds, colours,
    // carets, gutter); the document carries only what is the document's.
    if (!m_isApplyingBatch)
        adjustBookmarks(storage->processingChange());
    // The flag is set now, so that nothing that runs before the deferred work
    // (a save, a session write) can see an edited buffer as clean; only its
    // announcement waits for the edit to finish.
    if (!m_isLoadingProgrammatically && !m_isDirty) {
        m_isDirty = true;
        m_dirtyAnnouncementPending = true;
    }
    if (!m_afterEditScheduled) {
        m_afterEditScheduled = true;
        DeferredCalls::post(this, [this] { runAfterEditWork(); });
    }
    Q_EMIT DocumentChanges::shared().textDidChange(this);
}

void Document::runAfterEditWork()
{
    m_afterEditScheduled = false;
    if (m_dirtyAnnouncementPending) {
        m_dirtyAnnouncementPending = false;
        postDidChange();
    }
    if (!m_filePath)
        setNeedsTitleUpdate();
}

// ---- Styling

TextAttributes Document::textAttributes(const QFont& font, int tabWidth)
{
    TextAttributes attributes;
    attributes.font = font;
    attributes.foreground = Theme::editorText().current();
    attributes.lineSpacing = AppSettings::lineSpacing(font);
    attributes.tabInterval = tabWidth * QFontMetricsF(font).horizontalAdvance(QLatin1Char('0'));
    return attributes;
}

QFont Document::categoryFont() const
{
    return AppSettings::font(AppSettings::category(m_filePath));
}

void Document::refreshStyling()
{
    const QFont font = categoryFont();
    const TextAttributes attributes = textAttributes(font, m_indentation.width);
    m_textStorage->setTextAttributes(attributes);
    for (DocumentTextView* view : textViews()) {
        view->textView()->setFont(font);
        view->textView()->setTypingAttributes(attributes);
        view->setNeedsSyntaxHighlighting();
    }
}

void Document::editorStyleDidChange()
{
    if (m_indentationOrigin == IndentationOrigin::unset) {
        const IndentationStyle fresh = IndentationStyle::defaultStyle();
        if (fresh != m_indentation) {
            m_indentation = fresh;
            postDidChange();
        }
    }
    m_textStorage->setTextAttributes(textAttributes(categoryFont(), m_indentation.width));
}

// ---- Whole-buffer edits

void Document::endCompositions()
{
    const bool replaying = m_undoManager->isUndoing() || m_undoManager->isRedoing();
    for (DocumentTextView* view : textViews()) {
        TextView* textView = view->textView();
        if (replaying)
            textView->composition().takeBack();
        else
            textView->endComposition();
    }
}

bool Document::applyReplacements(const QList<Replacement>& replacements, const QString& actionName)
{
    if (replacements.isEmpty())
        return false;
    endCompositions();
    const QString& text = m_textStorage->string();
    const int length = int(text.size());
    // Every range is checked before anything changes: one out of bounds,
    // out of order or overlapping its predecessor refuses the whole list.
    int previousEnd = 0;
    for (const Replacement& r : replacements) {
        if (r.range.loc < previousEnd || r.range.len < 0 || r.range.end() > length)
            return false;
        previousEnd = r.range.end();
    }

    QList<Replacement> inverse;
    inverse.reserve(replacements.size());
    int shift = 0;
    for (const Replacement& r : replacements) {
        inverse.append({Range(r.range.loc + shift, int(r.text.size())), text.mid(r.range.loc, r.range.len)});
        shift += int(r.text.size()) - r.range.len;
    }

    std::vector<int> carried;
    carried.reserve(m_bookmarks.size());
    for (int bookmark : m_bookmarks) {
        if (const std::optional<int> moved = adjusted(bookmark, replacements))
            carried.push_back(*moved);
    }

    // One pass over the text, however many replacements there are.
    QList<TextEdit> edits;
    edits.reserve(replacements.size());
    for (const Replacement& r : replacements)
        edits.append(TextEdit{r.range, r.text});
    m_isApplyingBatch = true;
    m_textStorage->replaceCharacters(edits);
    m_isApplyingBatch = false;

    setBookmarks(std::move(carried));

    qsizetype kept = 0;
    for (const Replacement& r : inverse)
        kept += r.text.size() * qsizetype(sizeof(QChar));
    m_undoManager->registerUndo(this, [this, inverse, actionName] { applyReplacements(inverse, actionName); }, kept);
    m_undoManager->setActionName(actionName);
    return true;
}

std::optional<int> Document::adjusted(int offset, const QList<Replacement>& replacements)
{
    int shift = 0;
    for (const Replacement& r : replacements) {
        if (offset < r.range.end()) {
            if (r.range.loc < offset)
                return std::nullopt;
            return offset + shift;
        }
        shift += int(r.text.size()) - r.range.len;
    }
    return offset + shift;
}

// ---- Language

std::optional<QString> Document::syntaxIdentifier() const
{
    if (m_syntaxChoice)
        return m_syntaxChoice->identifier();
    return SyntaxLanguage::identifier(m_filePath, m_textStorage->string().left(languageSampleLength));
}

void Document::setSyntax(const SyntaxLanguage::Choice& choice)
{
    if (m_syntaxChoice == choice)
        return;
    m_syntaxChoice = choice;
    for (DocumentTextView* view : textViews())
        view->applySyntaxHighlighting();
    postDidChange();
}

// ---- Untitled title

std::optional<QString> Document::firstLineTitle(const QString& text)
{
    const QString head = text.left(offsetAfterCharacters(text, titleCharacterLimit));
    int start = 0;
    const int length = int(head.size());
    while (start <= length) {
        const int end = int(LineIndex::contentsEnd(start, head));
        const QString line = head.mid(start, end - start).trimmed();
        if (!line.isEmpty()) {
            const int cut = offsetAfterCharacters(line, titleLength);
            if (cut >= line.size())
                return line;
            return line.left(cut).trimmed() + QChar(0x2026);
        }
        if (end >= length)
            break;
        start = (head[end] == u'\r' && end + 1 < length && head[end + 1] == u'\n') ? end + 2 : end + 1;
    }
    return std::nullopt;
}

void Document::useTimers(const OneShotTimers& timers)
{
    const bool waiting = m_pendingTitleUpdate && m_pendingTitleUpdate->isActive();
    m_pendingTitleUpdate = timers();
    m_pendingTitleUpdate->onTimeout = [this] { updateUntitledTitle(); };
    if (waiting)
        m_pendingTitleUpdate->start(titleDelayMs);
}

void Document::setNeedsTitleUpdate()
{
    m_pendingTitleUpdate->start(titleDelayMs);
}

void Document::updateUntitledTitle()
{
    if (m_filePath)
        return;
    const std::optional<QString> title = firstLineTitle(m_textStorage->string());
    if (title == m_untitledTitle)
        return;
    m_untitledTitle = title;
    postDidChange();
}

// ---- Line starts

const LineIndex::Starts& Document::lineStarts() const
{
    const int length = m_textStorage->length();
    if (!m_cachedLineStarts || m_cachedLineStartsLength != length) {
        // The storage keeps its paragraph starts up to date with every edit,
        // so the table is copied from there without reading the text.
        const ParagraphTable& paragraphs = m_textStorage->paragraphs();
        LineIndex::Starts starts;
        starts.reserve(size_t(paragraphs.count()));
        paragraphs.forEachStart(0, paragraphs.count(), [&](int index, int start) {
            if (index == 0 || start < length)
                starts.push_back(start);
        });
        m_cachedLineStarts = std::move(starts);
        m_cachedLineStartsLength = length;
    }
    return *m_cachedLineStarts;
}

} // namespace morwick
