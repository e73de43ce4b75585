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

// Qt has no hit-test override for widgets: an empty host is made transparent
// to the mouse instead, which passes clicks to the widgets under it.
void OverlayHostView::updateTransparency()
{
    bool hasPanel = false;
    for (QObject* child : children()) {
        if (child->isWidgetType()) {
            hasPanel = true;
            break;
        }
    }
    setAttribute(Qt::WA_TransparentForMouseEvents, !hasPanel);
}

} // namespace morwick
