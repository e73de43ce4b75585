/*
 * Installs an empty update handler and restores the one it replaced, so instances must nest.
 */
#include "platform/QuietAccessibility.h"

namespace morwick {

QuietAccessibility::QuietAccessibility()
    : m_previous(QAccessible::installUpdateHandler([](QAccessibleEvent*) {}))
{
}

QuietAccessibility::~QuietAccessibility()
{
    QAccessible::installUpdateHandler(m_previous);
}

} // namespace morwick
