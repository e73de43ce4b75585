/*
 * Wraps Qt's document layout so that a request to lay out the whole text can be skipped or turned
 * down. The document reports its changes to the outer layout, which hands edits straight to the
 * inner one and compares a whole request with the settings of the last whole layout. Drawing, hit
 * testing and geometry are answered by the inner layout.
 */
#include "syntax/PreviewDocumentLayout.h"

#include <QTextDocument>
#include <private/qtextdocumentlayout_p.h>

namespace morwick {

// Qt's layout, with its change handler in reach.
class PreviewDocumentLayout::Inner : public QTextDocumentLayout {
public:
    using QTextDocumentLayout::QTextDocumentLayout;
    using QTextDocumentLayout::documentChanged;
};

PreviewDocumentLayout::PreviewDocumentLayout(QTextDocument* document)
    : QAbstractTextDocumentLayout(document), m_inner(new Inner(document))
{
    // Owned here, so that it goes with this layout whatever the order the
    // document takes its children apart in.
    m_inner->setParent(this);
    // Views listen to the layout the document names, which is this one; without these links the
    // inner layout's repaints and size changes would not reach them.
    connect(m_inner, &QAbstractTextDocumentLayout::update, this, &QAbstractTextDocumentLayout::update);
    connect(m_inner, &QAbstractTextDocumentLayout::updateBlock, this, &QAbstractTextDocumentLayout::updateBlock);
    connect(m_inner, &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &QAbstractTextDocumentLayout::documentSizeChanged);
    connect(m_inner, &QAbstractTextDocumentLayout::pageCountChanged, this,
            &QAbstractTextDocumentLayout::pageCountChanged);
}

PreviewDocumentLayout* PreviewDocumentLayout::layOut(QTextDocument& document, double width)
{
    PreviewDocumentLayout* layout = of(&document);
    // Set before a new layout is installed, so that its first pass already has the width. The
    // height of -1 leaves the text unpaged.
    document.setPageSize(QSizeF(width, -1));
    if (!layout) {
        layout = new PreviewDocumentLayout(&document);
        document.setDocumentLayout(layout);
    }
    layout->documentSize(); // lays the whole text out now
    return layout;
}

PreviewDocumentLayout* PreviewDocumentLayout::of(const QTextDocument* document)
{
    return document ? qobject_cast<PreviewDocumentLayout*>(document->documentLayout()) : nullptr;
}

double PreviewDocumentLayout::laidOutWidth() const
{
    return m_settings ? m_settings->width : -1;
}

PreviewDocumentLayout::Settings PreviewDocumentLayout::settings() const
{
    const QTextDocument* text = document();
    const QTextOption option = text->defaultTextOption();
    return Settings{text->pageSize().width(), text->defaultFont(),       option.wrapMode(),      option.alignment(),
                    option.flags(),           option.tabStopDistance(), text->documentMargin()};
}

void PreviewDocumentLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    // Qt asks for a whole layout by reporting all characters as added at 0 and none as removed:
    // (0, 0, 500) for a count of 500.
    const bool whole = from == 0 && charsRemoved == 0 && charsAdded == document()->characterCount();
    if (!whole) {
        m_inner->documentChanged(from, charsRemoved, charsAdded);
        return;
    }
    const Settings now = settings();
    if (m_settings && *m_settings == now)
        return;
    // The refusal is offered only if the width is the sole difference. Going from 600 to 700 with
    // the same font asks onWidthChange(700); if the font changed as well, the text is laid out
    // without asking. On a refusal m_settings keeps 600, so a later request for 600 returns early
    // above, while another for 700 asks again.
    if (m_settings && onWidthChange && document()->characterCount() > largeDocument) {
        Settings sameWidth = now;
        sameWidth.width = m_settings->width;
        if (sameWidth == *m_settings && onWidthChange(now.width))
            return;
    }
    // Recorded before the inner layout runs, so that code reached through its signals already
    // reads the new width.
    m_settings = now;
    ++m_wholeLayouts;
    m_inner->documentChanged(from, charsRemoved, charsAdded);
}

void PreviewDocumentLayout::draw(QPainter* painter, const PaintContext& context)
{
    m_inner->draw(painter, context);
}

int PreviewDocumentLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const
{
    return m_inner->hitTest(point, accuracy);
}

int PreviewDocumentLayout::pageCount() const
{
    return m_inner->pageCount();
}

QSizeF PreviewDocumentLayout::documentSize() const
{
    return m_inner->documentSize();
}

QRectF PreviewDocumentLayout::frameBoundingRect(QTextFrame* frame) const
{
    return m_inner->frameBoundingRect(frame);
}

QRectF PreviewDocumentLayout::blockBoundingRect(const QTextBlock& block) const
{
    return m_inner->blockBoundingRect(block);
}

} // namespace morwick
