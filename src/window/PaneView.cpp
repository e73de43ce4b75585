/*
 * Passes commands that reach a pane's root widget on to its controller through a guarded pointer,
 * and answers no once that controller is gone.
 */
#include "window/PaneView.h"

#include "window/PaneViewController.h"

namespace morwick {

PaneView::PaneView(PaneViewController& pane)
    : m_pane(&pane)
{
}

bool PaneView::respondsTo(const QString& action) const
{
    return m_pane && m_pane->respondsTo(action);
}

void PaneView::perform(const QString& action, QObject* sender)
{
    if (m_pane)
        m_pane->perform(action, sender);
}

bool PaneView::validate(MenuItem* item)
{
    return m_pane && m_pane->validate(item);
}

} // namespace morwick
