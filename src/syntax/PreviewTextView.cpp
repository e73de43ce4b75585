/*
 * Shows a rendered Markdown document and draws, hit-tests and scrolls it in the coordinates of the
 * document's layout. layoutGeometry() measures the view, prepare() lays a document out for that
 * measure, and showRendered() swaps it in, hands back the old one and has the new layout ask for
 * another when the measure no longer holds. Painting puts boxes and rules under the text that
 * QTextBrowser then draws. Viewport points become document points by adding the scroll offset,
 * while the positions given to callers count from below the top inset.
 */
#include "syntax/PreviewTextView.h"

#include "core/Document.h"
#include "core/Theme.h"
#include "platform/commands/ActionName.h"
#include "platform/Workspace.h"
#include "platform/commands/MenuItem.h"
#include "textmodel/UndoManager.h"
#include "syntax/MarkdownRenderer.h"
#include "syntax/PreviewDocumentLayout.h"
#include "syntax/PreviewTextAccessible.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include <cmath>

namespace morwick {

namespace {

// Where a block's lines are placed from: its lines' x and y count from the
// corner of its bounding rectangle.
QPointF blockOrigin(const QTextDocument& document, const QTextBlock& block)
{
    return document.documentLayout()->blockBoundingRect(block).topLeft();
}

} // namespace

PreviewTextView::PreviewTextView(QWidget* parent)
    : QTextBrowser(parent)
{
    setReadOnly(true);
    // With this off a click does not load the target into the view; it arrives as anchorClicked,
    // which is handled below.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Tab and Shift+Tab walk the links (then leave the view), and Return
    // follows the link walked to.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::LinksAccessibleByMouse
                            | Qt::LinksAccessibleByKeyboard);
    setFocusPolicy(Qt::StrongFocus);
    PreviewTextAccessible::install();
    setWordWrapMode(wrapMode);
    // Moves must arrive with no button held, or mouseMoveEvent could not change the pointer on
    // hover.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    // Links of the web and mail open in the desktop's applications; other
    // schemes (local files, scripts) are not followed from a document.
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
        const QString scheme = url.scheme().toLower();
        if (scheme == u"http" || scheme == u"https" || scheme == u"mailto")
            Workspace::openUrl(url);
    });
}

// Members are destroyed before the base class, so m_shown would be gone while QTextBrowser still
// pointed to it.
PreviewTextView::~PreviewTextView()
{
    // The view must stop using the document before it goes.
    setDocument(nullptr);
}

PreviewTextView::Geometry PreviewTextView::layoutGeometry() const
{
    // The viewport is the view's contents less the vertical scroll bar
    // while it shows; a scroll bar drawn over the text takes no width.
    const int width = std::max(1, contentsRect().width());
    const bool overlaid = style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, verticalScrollBar());
    const int bar = overlaid ? 0 : verticalScrollBar()->sizeHint().width();
    // A contents width of 600 with a bar of 15 gives 600 and 585; with an overlaid bar both are
    // 600. Each value is at least 1, even for a view without a size yet.
    return Geometry{width, std::max(1, width - bar), std::max(1, contentsRect().height())};
}

void PreviewTextView::prepare(QTextDocument& document, const Geometry& geometry)
{
    // The insets are margins of the root frame, so they count in the document's size and must be
    // set before it is laid out.
    QTextFrameFormat root = document.rootFrame()->frameFormat();
    root.setLeftMargin(horizontalInset);
    root.setRightMargin(horizontalInset);
    root.setTopMargin(verticalInset);
    root.setBottomMargin(verticalInset);
    document.rootFrame()->setFrameFormat(root);
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(wrapMode);
    document.setDefaultTextOption(option);
    // A text taller than the view has the scroll bar beside it.
    PreviewDocumentLayout* layout = PreviewDocumentLayout::layOut(document, geometry.narrowWidth);
    // Laid out again at full width when the narrow layout fits the height. For 600, 585 and 400, a
    // text 380 high ends at width 600 and one 900 high stays at 585. showRendered() later reads
    // the width to tell which it was.
    if (geometry.narrowWidth != geometry.width && layout->documentSize().height() <= geometry.height)
        PreviewDocumentLayout::layOut(document, geometry.width);
    // The lines keep their places; the fonts they were shaped with belong to
    // this thread, so the thread that draws them finds its own.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (QTextLayout* lines = block.layout())
            lines->setFont(lines->font());
    }
}

std::unique_ptr<QTextDocument> PreviewTextView::showRendered(std::unique_ptr<QTextDocument> rendered, bool fresh,
                                                             const Geometry& geometry)
{
    // Read before the swap, since setting another document can move the scroll bar.
    const int offset = verticalScrollBar()->value();
    if (PreviewDocumentLayout* layout = PreviewDocumentLayout::of(rendered.get())) {
        // The geometry is captured by value, so a later width change is compared with what this
        // document was prepared for. True is returned only once the owner has been asked for a new
        // layout.
        layout->onWidthChange = [this, geometry](double) {
            if (!onRelayoutNeeded || layoutGeometry() == geometry)
                return false;
            onRelayoutNeeded();
            return true;
        };
    }
    // The view still points to this document until setDocument() below, so it is kept alive here.
    // The callback is replaced because the old one holds this view, and the caller may keep the
    // document longer than the view lives.
    std::unique_ptr<QTextDocument> old = std::move(m_shown);
    if (old) {
        // Leaving: its layout no longer matters.
        if (PreviewDocumentLayout* layout = PreviewDocumentLayout::of(old.get()))
            layout->onWidthChange = [](double) { return true; };
    }
    m_shown = std::move(rendered);
    // The scroll bar is shown or hidden as the new text needs before the
    // view takes it, so that the text is not laid out again at the other
    // width on the way.
    PreviewDocumentLayout* layout = PreviewDocumentLayout::of(m_shown.get());
    // The policy is forced only if the bar takes width and the view still has the size the
    // document was prepared for; after a resize the prepared width says nothing about the bar.
    const bool barMatters = geometry.narrowWidth != geometry.width && layoutGeometry() == geometry;
    if (layout && barMatters) {
        // prepare() leaves the narrow width in place just when the text is taller than the view.
        // If both widths were equal this could not tell, which barMatters rules out.
        const bool tall = layout->laidOutWidth() == geometry.narrowWidth;
        setVerticalScrollBarPolicy(tall ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    }
    setDocument(m_shown.get());
    if (layout && barMatters)
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    if (fresh) {
        // A new cursor stands at position 0 without a selection, so the caret and selection of the
        // old text are dropped.
        QTextCursor cursor(m_shown.get());
        setTextCursor(cursor);
        verticalScrollBar()->setValue(0);
    } else {
        // Laid out already, unless the width changed on the way and the
        // text is short enough to be laid out again here.
        m_shown->documentLayout()->documentSize();
        // The scroll bar cuts a value beyond its range, so a text that became shorter is shown at
        // its end.
        verticalScrollBar()->setValue(offset);
    }
    viewport()->update();
    return old;
}

std::optional<int> PreviewTextView::characterIndex(const QPoint& viewportPoint) const
{
    const QTextDocument* text = document();
    if (!text || text->isEmpty())
        return std::nullopt;
    const QPointF point = QPointF(viewportPoint) + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const int hit = text->documentLayout()->hitTest(point, Qt::FuzzyHit);
    // The hit is the nearest caret position, which in the right half of a glyph is the one after
    // it. A point in the right half of character 7 can give 8, and 7 is then found as the second
    // candidate.
    for (const int candidate : {hit, hit - 1}) {
        // A miss gives -1, and the document's count includes the final paragraph separator, which
        // is not a character to hit.
        if (candidate < 0 || candidate >= text->characterCount() - 1)
            continue;
        const QTextBlock block = text->findBlock(candidate);
        if (!block.isValid() || !block.layout())
            continue;
        const int inBlock = candidate - block.position();
        // A block's length includes its separator, which has no glyph.
        if (inBlock >= block.length() - 1)
            continue;
        const QTextLine line = block.layout()->lineForTextPosition(inBlock);
        if (!line.isValid())
            continue;
        const QPointF origin = blockOrigin(*text, block);
        const double x1 = line.cursorToX(inBlock);
        const double x2 = line.cursorToX(inBlock + 1);
        // In right-to-left text the next caret lies to the left, hence the minimum and the
        // absolute width. The fuzzy hit also answers for points beside the text, so the glyph must
        // really contain the point.
        const QRectF glyph(origin.x() + std::min(x1, x2), origin.y() + line.y(), std::abs(x2 - x1), line.height());
        if (glyph.contains(point))
            return candidate;
    }
    return std::nullopt;
}

double PreviewTextView::characterTop(int position) const
{
    const QTextDocument* text = document();
    const QTextBlock block = text->findBlock(position);
    if (!block.isValid())
        return 0;
    const QRectF bounds = text->documentLayout()->blockBoundingRect(block);
    // The block's top serves if the position has no line.
    double top = bounds.top();
    if (const QTextLayout* layout = block.layout()) {
        const QTextLine line = layout->lineForTextPosition(position - block.position());
        if (line.isValid())
            top = blockOrigin(*text, block).y() + line.y();
    }
    // Layout coordinates include the top inset: a line at 114 has its top at 100 for the caller.
    return top - verticalInset;
}

double PreviewTextView::usedHeight() const
{
    const QTextDocument* text = document();
    text->documentLayout()->pageCount(); // lays the whole text out
    // Both insets are taken off, so a document 528 high has 500 of text.
    return std::max(0.0, text->documentLayout()->documentSize().height() - 2 * verticalInset);
}

double PreviewTextView::visibleTop() const
{
    // The inverse of the shift in scrollToY(); at the very top the result is -14, as the inset is
    // in view.
    return verticalScrollBar()->value() - verticalInset;
}

void PreviewTextView::scrollToY(double y)
{
    // A target within the first unit goes to 0 so that the top inset shows; from there on, 100
    // becomes 114.
    const double target = y < 1 ? 0 : y + verticalInset;
    // Qt lays text out as it is needed, and the scroll bar's maximum grows with it. The hit test
    // one viewport below the target comes first, or the maximum read next could be too small.
    if (target > 0)
        document()->documentLayout()->hitTest(QPointF(0, target + viewport()->height()), Qt::FuzzyHit);
    verticalScrollBar()->setValue(int(std::lround(std::clamp(target, 0.0, double(verticalScrollBar()->maximum())))));
}

void PreviewTextView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (const std::optional<int> index = characterIndex(event->position().toPoint())) {
            if (const std::optional<MarkdownRenderer::Task> task = MarkdownRenderer::task(*index, *document())) {
                // The press is accepted even without a handler, so a click on a checkbox does not
                // start a selection.
                if (onToggleTask)
                    onToggleTask(task->ordinal, task->isChecked, task->sourceOffset);
                event->accept();
                return;
            }
        }
    }
    QTextBrowser::mousePressEvent(event);
}

void PreviewTextView::mouseMoveEvent(QMouseEvent* event)
{
    // The base class sets pointer shapes of its own, so it runs first and the shape chosen here is
    // the one that stays.
    QTextBrowser::mouseMoveEvent(event);
    Qt::CursorShape shape = Qt::IBeamCursor;
    if (const std::optional<int> index = characterIndex(event->position().toPoint())) {
        QTextCursor cursor(document());
        // charFormat() describes the character before the cursor, so the cursor goes one past the
        // character pointed at.
        cursor.setPosition(*index + 1);
        const QTextCharFormat format = cursor.charFormat();
        if (format.hasProperty(MarkdownRenderer::taskProperty) || format.isAnchor())
            shape = Qt::PointingHandCursor;
    }
    viewport()->setCursor(shape);
}

void PreviewTextView::paintEvent(QPaintEvent* event)
{
    {
        // The painter must end before the base class opens its own on the same viewport, which is
        // what the inner block is for. Boxes painted first lie under the text.
        QPainter painter(viewport());
        paintBoxes(painter, event->rect());
    }
    QTextBrowser::paintEvent(event);
}

// Inline code sits on a rounded box as tall as the code font, one per line
// the code spans; a quote paragraph has its rule on the left.
void PreviewTextView::paintBoxes(QPainter& painter, const QRect& area)
{
    const QTextDocument* text = document();
    if (!text || text->isEmpty())
        return;
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // From here on everything is drawn in document coordinates, and the area to repaint is shifted
    // to match.
    painter.translate(-scroll);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF visible = QRectF(area).translated(scroll);
    const QColor fill = Theme::codeBlockFill().current();
    const QColor rule = Theme::quoteRule().current();
    const int first = text->documentLayout()->hitTest(visible.topLeft(), Qt::FuzzyHit);
    // A hit test that finds nothing gives -1, and the walk then starts with the first block.
    for (QTextBlock block = text->findBlock(std::max(0, first)); block.isValid(); block = block.next()) {
        const QRectF bounds = text->documentLayout()->blockBoundingRect(block);
        if (bounds.top() > visible.bottom())
            break;
        if (bounds.bottom() < visible.top() || !block.layout())
            continue;
        const QPointF origin = blockOrigin(*text, block);
        const QVariant ruleWidth = block.blockFormat().property(MarkdownRenderer::quoteRuleProperty);
        // The property's value is the width of the rule, and its presence marks the block as a
        // quote.
        if (ruleWidth.isValid()) {
            const double w = ruleWidth.toDouble();
            painter.fillRect(QRectF(origin.x(), bounds.top(), w, bounds.height()), rule);
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.boolProperty(MarkdownRenderer::inlineCodeProperty))
                continue;
            const QFont font = format.font();
            const QFontMetricsF metrics(font);
            // A font sized in pixels reports a point size of -1; 12 stands in for it.
            const double size = font.pointSizeF() > 0 ? font.pointSizeF() : 12;
            const double v = std::max(1.0, MarkdownRenderer::roundPoints(0.1 * size));
            const double r = std::max(2.0, MarkdownRenderer::roundPoints(0.2 * size));
            const double h = 1;
            // Lines count their text from the start of the block, so the fragment's document
            // position is made relative to it.
            const int start = fragment.position() - block.position();
            const int end = start + fragment.length();
            for (int l = 0; l < block.layout()->lineCount(); ++l) {
                const QTextLine line = block.layout()->lineAt(l);
                const int from = std::max(start, line.textStart());
                const int to = std::min(end, line.textStart() + line.textLength());
                if (from >= to)
                    continue;
                const double x1 = line.cursorToX(from);
                const double x2 = line.cursorToX(to);
                const double lineLeft = origin.x() + line.x();
                const double a = origin.x() + std::min(x1, x2) - h;
                const double x = std::max(a, lineLeft);
                // The box reaches h past the text on both sides but not left of the line, and what
                // is cut there comes off the width so that the right edge holds. With the line at
                // 10 and text from 10 to 50, the box starts at 10 and is 41 wide, ending at 51.
                const double width = std::abs(x2 - x1) + 2 * h - (a < lineLeft ? lineLeft - a : 0);
                const double baseline = origin.y() + line.y() + line.ascent();
                // Measured from the baseline with the code font's own metrics, so taller text on
                // the same line does not stretch the box.
                const QRectF box(x, baseline - metrics.ascent() - v, width, metrics.ascent() + metrics.descent() + 2 * v);
                QPainterPath path;
                path.addRoundedRect(box, r, r);
                painter.fillPath(path, fill);
            }
        }
    }
}

void PreviewTextView::changeEvent(QEvent* event)
{
    QTextBrowser::changeEvent(event);
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange
         || event->type() == QEvent::StyleChange)
        && onAppearanceChange)
        onAppearanceChange();
}

bool PreviewTextView::focusNextPrevChild(bool next)
{
    const QTextCursor before = textCursor();
    const bool handled = QTextBrowser::focusNextPrevChild(next);
    // The link moved to becomes the selection without a word to anyone: a
    // reader is told of the selection and the caret, as a text's are, and
    // hears the link.
    const QTextCursor now = textCursor();
    // The key may also have moved the focus out of the view, or left the selection as it was;
    // neither is a move to a link.
    const bool toALink = hasFocus() && now.hasSelection()
                         && (now.anchor() != before.anchor() || now.position() != before.position());
    if (toALink && QAccessible::isActive()) {
        QAccessibleTextSelectionEvent selected(this, now.selectionStart(), now.selectionEnd());
        // The caret can be at either end of the selection, so its position is given separately.
        selected.setCursorPosition(now.position());
        QAccessible::updateAccessibility(&selected);
        QAccessibleTextCursorEvent caret(this, now.position());
        QAccessible::updateAccessibility(&caret);
    }
    return handled;
}

bool PreviewTextView::respondsTo(const QString& action) const
{
    return action == ActionName::undo || action == ActionName::redo || action == ActionName::copy || action == ActionName::selectAll;
}

void PreviewTextView::perform(const QString& action, QObject* sender)
{
    Q_UNUSED(sender);
    // Copy and Select All act on the view and work without a document. Undo and Redo need one, and
    // m_document is a QPointer that turns null when the document is deleted, so they then do
    // nothing.
    if (action == ActionName::copy) {
        copy();
    } else if (action == ActionName::selectAll) {
        selectAll();
    } else if (m_document) {
        if (action == ActionName::undo)
            m_document->undoManager()->undo();
        else if (action == ActionName::redo)
            m_document->undoManager()->redo();
    }
}

bool PreviewTextView::validate(MenuItem* item)
{
    const QString action = item->actionName();
    if (action == ActionName::copy)
        return textCursor().hasSelection();
    if (action == ActionName::selectAll)
        return document() && !document()->isEmpty();
    // Actions from here on are disabled without a document, including those that would reach the
    // base class below.
    if (!m_document)
        return false;
    UndoManager* manager = m_document->undoManager();
    if (action == ActionName::undo) {
        // The title is set even when there is nothing to undo, so a disabled item does not keep an
        // old one.
        item->setText(manager->undoMenuItemTitle());
        return manager->canUndo();
    }
    if (action == ActionName::redo) {
        item->setText(manager->redoMenuItemTitle());
        return manager->canRedo();
    }
    return Responder::validate(item);
}

} // namespace morwick
