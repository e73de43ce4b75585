#include "window/OverlayHostView.h"

#include <QChildEvent>

namespace morwick {

OverlayHostView::OverlayHostView(QWidget* parent)
    : QWidget(parent)
{
    updateTransparency();
}

bool OverlayHostView::catchesClicks() const
{
    return !testAttribute(Qt::WA_TransparentForMouseEvents);
}

void OverlayHostView::childEvent(QChildEvent* event)
{
    QWidget::childEvent(event);
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved)
        updateTransparency();
}

bool OverlayHostView::holdsPanel() const
{
    for (QObject* child : children()) {
        if (child->isWidgetType())
            return true;
    }
    return false;
}

void OverlayHostView::setVisible(bool visible)
{
    QWidget::setVisible(visible && holdsPanel());
}

// Qt has no hit-test override for widgets: an empty host is made transparent
// to the mouse instead, which passes clicks to the widgets under it.
void OverlayHostView::updateTransparency()
{
    const bool hasPanel = holdsPanel();
    setAttribute(Qt::WA_TransparentForMouseEvents, !hasPanel);
    if (hasPanel != !isHidden())
        QWidget::setVisible(hasPanel);
}

} // namespace morwick
