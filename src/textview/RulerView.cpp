/*
 * Paints a ruler's background, leaves the marks to a subclass, and keeps the scroll view's tiling
 * and the accessible elements in step with changes. Reports of changed elements are gathered
 * behind m_accessibilityUpdatePending into one queued call, which has the accessible interface
 * compare the lists.
 */
#include "textview/RulerView.h"

#include "textview/RulerViewAccessible.h"
#include "textview/TextScrollView.h"
#include "textview/TextView.h"

#include <QAccessible>
#include <QPaintEvent>
#include <QPainter>

namespace morwick {

RulerView::RulerView(TextView* clientView, TextScrollView* scrollView, QWidget* parent)
    : QWidget(parent ? parent : scrollView), m_clientView(clientView), m_scrollView(scrollView)
{
    RulerViewAccessible::install();
    setMouseTracking(true);
    // Qt then does not clear the widget first, so paintEvent() must fill the whole exposed area.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QList<RulerView::AccessibleElement> RulerView::accessibilityChildren() const
{
    return {};
}

void RulerView::accessibilityChildrenMayHaveChanged()
{
    if (m_accessibilityUpdatePending || !QAccessible::isActive())
        return;
    // The layout may still be settling an edit: look once it is done, and
    // once for all the changes of the turn.
    m_accessibilityUpdatePending = true;
    QMetaObject::invokeMethod(this, &RulerView::updateAccessibilityChildren, Qt::QueuedConnection);
}

void RulerView::updateAccessibilityChildren()
{
    // Cleared before listing, so that a change reported meanwhile queues another pass.
    m_accessibilityUpdatePending = false;
    // Accessibility may have been switched off since the call was queued.
    if (!QAccessible::isActive())
        return;
    if (auto* accessible = dynamic_cast<RulerViewAccessible*>(QAccessible::queryAccessibleInterface(this)))
        accessible->update(RulerViewAccessible::Announce::Changes);
}

TextScrollView* RulerView::scrollView() const
{
    // Null once the scroll view is destroyed, so callers check it.
    return static_cast<TextScrollView*>(m_scrollView.data());
}

void RulerView::setScrollView(TextScrollView* view)
{
    m_scrollView = view;
}

void RulerView::setRuleThickness(qreal thickness)
{
    if (thickness == m_thickness)
        return;
    m_thickness = thickness;
    if (TextScrollView* scroll = scrollView())
        scroll->retile();
}

void RulerView::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    update();
}

void RulerView::drawHashMarksAndLabels(QPainter*, const QRectF&) {}

void RulerView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), m_backgroundColor);
    drawHashMarksAndLabels(&painter, QRectF(event->rect()));
}

void RulerView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A taller ruler shows more lines, a shorter one fewer.
    accessibilityChildrenMayHaveChanged();
}

} // namespace morwick
