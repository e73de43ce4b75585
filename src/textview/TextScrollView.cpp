#include "textview/TextScrollView.h"

#include "textview/LayoutManager.h"
#include "textview/RulerView.h"
#include "textview/TextScrollViewAccessible.h"
#include "textview/TextView.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace morwick {

TextScrollView::TextScrollView(QWidget* parent) : QAbstractScrollArea(parent)
{
    TextScrollViewAccessible::install();
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

TextScrollView::~TextScrollView()
{
    // The text view outlives this part of the scroll view: QWidget's
    // destructor clears the focus through the proxy, and the children go
    // after that. Unlink the text first, so that the focus leaving it (and
    // anything the text view does then) never reaches a scroll view that is
    // half gone; the text view is destroyed with the focus it still holds.
    setFocusProxy(nullptr);
    if (m_documentView && m_documentView->m_scrollView == this)
        m_documentView->setScrollView(nullptr);
}

void TextScrollView::setDocumentView(TextView* view)
{
    m_documentView = view;
    if (!view)
        return;
    setViewport(view);
    // Focus given to the scroll view (by the tab chain or a pane) goes to the
    // text. Qt has just made the viewport hand its focus to the scroll area;
    // undo that first, or the proxies would form a loop and the scroll area
    // would stay the focus widget.
    view->setFocusProxy(nullptr);
    setFocusProxy(view);
    view->setScrollView(this);
    retile();
}

bool TextScrollView::viewportEvent(QEvent* event)
{
    // The text view handles its own events; only the wheel scrolls here.
    switch (event->type()) {
    case QEvent::Wheel: {
        // Shift turns the wheel sideways, as across this desktop; the bar
        // then steps as for a plain turn.
        auto* wheel = static_cast<QWheelEvent*>(event);
        const bool scrollsSideways = m_hasHorizontalScroller && m_documentView && !m_documentView->wrapsLines();
        if (scrollsSideways && (wheel->modifiers() & Qt::ShiftModifier) && wheel->angleDelta().x() == 0
            && wheel->pixelDelta().x() == 0) {
            QWheelEvent sideways(wheel->position(), wheel->globalPosition(), wheel->pixelDelta().transposed(),
                                 wheel->angleDelta().transposed(), wheel->buttons(),
                                 wheel->modifiers() & ~Qt::ShiftModifier, wheel->phase(), wheel->inverted(),
                                 wheel->source());
            QCoreApplication::sendEvent(horizontalScrollBar(), &sideways);
            event->setAccepted(sideways.isAccepted());
            return true;
        }
        return QAbstractScrollArea::viewportEvent(event);
    }
    case QEvent::Resize:
    case QEvent::Move:
        // The viewport also changes size without the scroll view resizing
        // (a scroller appears, a layout settles): the ruler follows it.
        placeRuler();
        updateScrollBars();
        return false;
    default:
        return false;
    }
}

QPointF TextScrollView::visibleOrigin() const
{
    return QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QSizeF TextScrollView::visibleSize() const
{
    return QSizeF(viewport()->size());
}

void TextScrollView::scrollToPoint(const QPointF& point)
{
    updateScrollBars();
    horizontalScrollBar()->setValue(std::max(0, int(std::round(point.x()))));
    verticalScrollBar()->setValue(std::max(0, int(std::round(point.y()))));
}

void TextScrollView::setHasHorizontalScroller(bool has)
{
    m_hasHorizontalScroller = has;
    setHorizontalScrollBarPolicy(has ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    updateScrollBars();
}

void TextScrollView::setHasVerticalScroller(bool has)
{
    m_hasVerticalScroller = has;
    setVerticalScrollBarPolicy(has ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    updateScrollBars();
}

void TextScrollView::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    update();
}

void TextScrollView::setVerticalRuler(RulerView* ruler)
{
    if (m_ruler && m_ruler != ruler)
        m_ruler->hide();
    m_ruler = ruler;
    if (ruler) {
        ruler->setParent(this);
        ruler->setScrollView(this);
    }
    retile();
}

void TextScrollView::setRulersVisible(bool visible)
{
    m_rulersVisible = visible;
    retile();
}

void TextScrollView::retile()
{
    const bool showRuler = m_rulersVisible && m_ruler;
    const int thickness = showRuler ? int(std::ceil(m_ruler->ruleThickness())) : 0;
    setViewportMargins(thickness, 0, 0, 0);
    if (m_ruler)
        m_ruler->setVisible(showRuler);
    placeRuler();
    updateScrollBars();
    setShownRuler(showRuler ? m_ruler.data() : nullptr);
}

void TextScrollView::setShownRuler(RulerView* ruler)
{
    if (ruler == m_shownRuler)
        return;
    const bool announcing = QAccessible::isActive();
    // The ruler that goes is announced while still listed, the one that
    // comes once it is.
    if (RulerView* gone = m_shownRuler; gone && announcing) {
        QAccessibleEvent event(gone, QAccessible::ObjectDestroyed);
        QAccessible::updateAccessibility(&event);
    }
    m_shownRuler = ruler;
    if (ruler && announcing) {
        QAccessibleEvent event(ruler, QAccessible::ObjectCreated);
        QAccessible::updateAccessibility(&event);
    }
}

void TextScrollView::placeRuler()
{
    if (!m_ruler || !m_rulersVisible)
        return;
    const int thickness = int(std::ceil(m_ruler->ruleThickness()));
    const QRect vp = viewport()->geometry();
    m_ruler->setGeometry(vp.left() - thickness, vp.top(), thickness, vp.height());
    m_ruler->raise();
}

void TextScrollView::updateScrollBars()
{
    if (!m_documentView || m_updatingScrollBars)
        return;
    m_updatingScrollBars = true;
    const bool horizontal = m_hasHorizontalScroller && !m_documentView->wrapsLines();
    // The lines in view are measured first, so that the sideways range
    // covers them from the first frame (the widest line measured anywhere
    // counts too).
    if (horizontal) {
        m_documentView->layoutManager()->ensureLayoutForRect(
            m_documentView->visibleRect().translated(-m_documentView->textContainerOrigin()));
    }
    const QSizeF doc = m_documentView->documentSize();
    const QSize vp = viewport()->size();
    QScrollBar* v = verticalScrollBar();
    v->setRange(0, std::max(0, int(std::ceil(doc.height())) - vp.height()));
    v->setPageStep(std::max(1, vp.height()));
    v->setSingleStep(std::max(1, int(m_documentView->layoutManager()->rowHeight())));
    QScrollBar* h = horizontalScrollBar();
    h->setRange(0, horizontal ? std::max(0, int(std::ceil(doc.width())) - vp.width()) : 0);
    h->setPageStep(std::max(1, vp.width()));
    h->setSingleStep(20);
    m_updatingScrollBars = false;
}

void TextScrollView::scrollContentsBy(int dx, int dy)
{
    if (m_documentView)
        m_documentView->contentsScrolledBy(dx, dy);
    // The ruler beside the text shows its rows: a sideways scroll leaves it
    // as it is.
    if (m_ruler && dy != 0)
        m_ruler->update();
    Q_EMIT boundsDidChange();
}

void TextScrollView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    retile();
}

void TextScrollView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_backgroundColor);
}

} // namespace morwick
