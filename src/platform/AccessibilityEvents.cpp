/*
 * Routes each event to the listener if one is set, otherwise to Qt while its accessibility is
 * active.
 */
#include "platform/AccessibilityEvents.h"

namespace morwick {

namespace {

AccessibilityEvents::Listener& listener()
{
    static AccessibilityEvents::Listener current;
    return current;
}

} // namespace

bool AccessibilityEvents::listening()
{
    return listener() || QAccessible::isActive();
}

void AccessibilityEvents::post(QAccessibleEvent& event)
{
    // Called through a copy, so a listener that replaces itself during the call isn't destroyed
    // while running.
    if (const Listener current = listener()) {
        current(event);
        return;
    }
    if (QAccessible::isActive())
        QAccessible::updateAccessibility(&event);
}

AccessibilityEvents::Listener AccessibilityEvents::setListener(Listener replacement)
{
    return std::exchange(listener(), std::move(replacement));
}

} // namespace morwick
