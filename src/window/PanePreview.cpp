/*
 * Draws a pane's Markdown preview and keeps it in step with the source. A timer, an appearance or
 * relayout callback, or a checkbox edit leads to render, which hands a copy of the text to the
 * shared queue and receives the finished QTextDocument in a callback. A generation number decides
 * which result is shown, and the text it was drawn from is kept so that later clicks can be
 * checked against it. Reading positions travel as fractional line numbers, found through heading
 * anchors in the preview and through layout rectangles in an editor.
 */
#include "window/PanePreview.h"

#include "core/Document.h"
#include "core/LineIndex.h"
#include "editor/EditorTextView.h"
#include "textview/LayoutManager.h"
#include "textview/TextScrollView.h"
#include "textmodel/TextStorage.h"
#include "textview/TextView.h"
#include "syntax/MarkdownRenderer.h"
#include "syntax/PreviewRenderQueue.h"
#include "syntax/PreviewTextView.h"
#include "syntax/SymbolIndex.h"

#include <QFocusEvent>
#include <QTextDocument>

#include <cmath>

namespace morwick {

namespace {

// Tells the pane when the preview takes the focus.
class FocusWatcher : public QObject {
public:
    FocusWatcher(QObject* parent, std::function<void()> focused) : QObject(parent), m_focused(std::move(focused)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn && m_focused)
            m_focused();
        // The event is only observed: the base filter returns false, so the view still handles its
        // own focus change.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_focused;
};

} // namespace

PanePreview::PanePreview(QObject* parent, const OneShotTimers& timers) : QObject(parent), m_refresh(timers())
{
    m_refresh->onTimeout = [this] {
        // The document is asked for when the timer fires, not when it was started, so a tab switch
        // during the delay refreshes the new tab's document or nothing.
        Document* document = previewedDocument ? previewedDocument() : nullptr;
        if (!document)
            return;
        if (canPreview(*document))
            render(*document, false);
        else if (onRefreshDrawing)
            onRefreshDrawing();
    };
}

PanePreview::~PanePreview()
{
    // A view placed in a container is deleted by that container; one that was never placed, or was
    // taken out, has no other owner.
    if (m_view && !m_view->parent())
        delete m_view.data();
}

bool PanePreview::canPreview(const Document& document)
{
    return !document.assetKind() && document.filePath() && MarkdownRenderer::isMarkdownPath(*document.filePath());
}

bool PanePreview::hasView() const
{
    return !m_view.isNull();
}

PreviewTextView* PanePreview::view()
{
    if (!m_view) {
        m_view = new PreviewTextView;
        m_view->hide();
        m_view->onToggleTask = [this](int, bool isChecked, int sourceOffset) { toggleTask(sourceOffset, isChecked); };
        m_view->onAppearanceChange = [this] { renderAgain(); };
        m_view->onRelayoutNeeded = [this] { renderAgain(); };
        m_view->installEventFilter(new FocusWatcher(m_view, [this] {
            if (onFocus)
                onFocus();
        }));
    }
    return m_view;
}

void PanePreview::renderAgain()
{
    Document* document = previewedDocument ? previewedDocument() : nullptr;
    if (document && canPreview(*document))
        render(*document, false);
}

void PanePreview::render(Document& document, bool fresh, std::optional<double> scrollToLine)
{
    view()->setPreviewedDocument(&document);
    // If two renders take numbers 5 and 6, result 5 no longer matches m_generation when it arrives
    // and goes back to the queue, while 6 is shown.
    const quint64 generation = ++m_generation;
    // Fresh and the line outlive a superseded render: a fresh request followed by a plain one
    // before any result arrives still starts from the top.
    m_pendingFresh = m_pendingFresh || fresh;
    if (scrollToLine)
        m_pendingLine = scrollToLine;
    // Set to 1 rather than counted up, because a superseded result returns early without lowering
    // it; the newest result sets it back to 0.
    m_rendering = 1;
    // A copy of its own: a snapshot that shared the storage's buffer would
    // make the next keystroke copy the whole text before it can edit it.
    const QString& current = document.textStorage()->string();
    const QString text(current.constData(), current.size());
    // The document can be destroyed while the render is under way; the callback then finds this
    // pointer null and drops the result.
    QPointer<Document> source(&document);
    // One reading of the geometry serves both the preparation of the document and its display, so
    // the two agree even if the view is resized in between.
    const PreviewTextView::Geometry geometry = m_view->layoutGeometry();
    PreviewRenderQueue::shared().render(
        this, text, MarkdownRenderer::Style::current(),
        [geometry](QTextDocument& rendered) { PreviewTextView::prepare(rendered, geometry); },
        [this, generation, text, source, geometry](std::unique_ptr<QTextDocument> rendered) {
            if (generation != m_generation || !m_view || !source) {
                PreviewRenderQueue::shared().dispose(std::move(rendered));
                return;
            }
            m_rendering = 0;
            m_renderedText = text;
            m_renderedDocument = source;
            const bool fresh = std::exchange(m_pendingFresh, false);
            const std::optional<double> line = std::exchange(m_pendingLine, std::nullopt);
            show(std::move(rendered), fresh, line, geometry);
        });
}

void PanePreview::show(std::unique_ptr<QTextDocument> rendered, bool fresh, std::optional<double> line,
                       const PreviewTextView::Geometry& geometry)
{
    // The new document has to be in the view before scrolling, since scrollToLine reads the
    // heading positions from the view's current document.
    PreviewRenderQueue::shared().dispose(m_view->showRendered(std::move(rendered), fresh, geometry));
    if (line && m_renderedDocument)
        scrollToLine(*m_renderedDocument, *line);
}

void PanePreview::scheduleRefresh()
{
    if (previewedDocument && previewedDocument())
        m_refresh->start(refreshDelayMs);
}

void PanePreview::cancelRefresh()
{
    m_refresh->stop();
}

void PanePreview::toggleTask(int sourceOffset, bool expectedChecked)
{
    Document* document = previewedDocument ? previewedDocument() : nullptr;
    if (!document || document != m_renderedDocument)
        return;
    const QString& text = document->textStorage()->string();
    // Offsets hold only for the text the preview was drawn from; a click on
    // a preview that is behind the source waits for the next render.
    if (text != m_renderedText || sourceOffset < 1 || sourceOffset + 1 >= text.size())
        return;
    // The offset is that of the character between the brackets: in "- [x] a" it is 3, with the
    // brackets at 2 and 4. The range check above keeps both neighbours inside the text.
    if (text[sourceOffset - 1] != u'[' || text[sourceOffset + 1] != u']')
        return;
    const QChar state = text[sourceOffset];
    const bool checked = state == u'x' || state == u'X';
    if ((!checked && state != u' ') || checked != expectedChecked)
        return;
    // One character replaces one character, so the offsets of the other tasks stay valid.
    const QList<Document::Replacement> replacement{
        {Range(sourceOffset, 1), checked ? QStringLiteral(" ") : QStringLiteral("x")}};
    if (!document->applyReplacements(replacement, QStringLiteral("Toggle Task")))
        return;
    // The edit may have started the delayed refresh through the editor's edit callback; the render
    // below makes it superfluous.
    cancelRefresh();
    render(*document, false);
}

// Lists the headings twice, by pixel position in the preview and by line in the source, and lets
// PreviewScrollSync pair them. The line count and the used height go along as the extent of the
// two sides.
QList<PreviewScrollSync::Anchor> PanePreview::anchors(Document& document)
{
    if (!m_view || !m_view->document())
        return {};
    QList<PreviewScrollSync::PreviewHeading> preview;
    for (const MarkdownRenderer::Heading& heading : MarkdownRenderer::headings(*m_view->document()))
        preview.append({m_view->characterTop(heading.position), heading.level});
    const QString& text = document.textStorage()->string();
    QList<PreviewScrollSync::SourceHeading> source;
    for (const Symbol& symbol : SymbolIndex::markdownSymbols(text))
        source.append({symbol.line, symbol.depth + 1});
    const qsizetype lines = LineIndex::count(text, document.lineStarts());
    return PreviewScrollSync::anchors(source, preview, lines, m_view->usedHeight());
}

double PanePreview::topLine(Document& document)
{
    if (!m_view)
        return 1;
    return PreviewScrollSync::lineForY(m_view->visibleTop(), anchors(document));
}

void PanePreview::scrollToLine(Document& document, double line)
{
    if (!m_view)
        return;
    m_view->scrollToY(PreviewScrollSync::yForLine(line, anchors(document)));
}

namespace {

// The line table of the text a view shows: its document's when it shows one.
LineIndex::Starts previewedLineStarts(TextView& view)
{
    const auto* editor = qobject_cast<EditorTextView*>(&view);
    const Document* document = editor ? editor->document() : nullptr;
    // The document's own line table fits only while the view shows that document's storage;
    // otherwise the table is computed from the view's text.
    if (document && document->textStorage() == view.textStorage())
        return document->lineStarts();
    return LineIndex::starts(view.string());
}

QRectF lineRect(TextView& view, qsizetype line)
{
    LayoutManager* layout = view.layoutManager();
    if (!layout)
        return {};
    const QString& text = view.string();
    const LineIndex::Starts starts = previewedLineStarts(view);
    const LineIndex::LineRange range = LineIndex::range(line, text, starts);
    // An empty range has no characters to bound, so the line fragment at its start supplies the
    // rectangle.
    if (range.length == 0)
        return layout->lineFragmentRect(int(range.location));
    return layout->boundingRect(Range(int(range.location), int(range.length)));
}

} // namespace

double PanePreview::topLine(TextView& view)
{
    LayoutManager* layout = view.layoutManager();
    if (!layout)
        return 1;
    // Layout coordinates begin below the container inset, so the inset is taken off here and added
    // again in scroll.
    const double y = view.visibleRect().top() - view.textContainerInset().height();
    if (y <= 0)
        return 1;
    const int index = layout->characterIndex(QPointF(0, y));
    const qsizetype n = LineIndex::number(index, previewedLineStarts(view));
    const QRectF r = lineRect(view, n);
    if (r.height() <= 0)
        return double(n);
    return double(n) + std::clamp((y - r.top()) / r.height(), 0.0, 1.0);
}

void PanePreview::scroll(TextView& view, double line)
{
    TextScrollView* scrollView = view.enclosingScrollView();
    if (!scrollView)
        return;
    const qsizetype n = std::max<qsizetype>(1, qsizetype(std::floor(line)));
    const QRectF r = lineRect(view, n);
    // The inverse of topLine: 7.25 with the same rectangle gives 100 + 0.25 × 40 = 110.
    const double y = r.top() + (line - double(n)) * r.height();
    // Near the first line the view goes to 0 rather than to the inset, so the margin above the
    // text stays visible.
    const double target = y < 1 ? 0 : y + view.textContainerInset().height();
    scrollView->scrollToPoint(QPointF(scrollView->visibleOrigin().x(), target));
}

} // namespace morwick
