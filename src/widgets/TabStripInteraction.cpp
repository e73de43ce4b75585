/*
 * Turns pointer positions into decisions about tabs, reading the strip through the Geometry
 * callbacks at each step. press records the tab, the point and the grab offset; dragToBegin
 * measures later points against them and reports the tab once; release ends the press. Hover and
 * the menu's tab are kept separately, so a press or release does not change them.
 */
#include "widgets/TabStripInteraction.h"

#include <QLineF>

#include <utility>

namespace morwick {

TabStripInteraction::TabStripInteraction(Geometry geometry, SecondClick secondClick)
    : m_geometry(std::move(geometry))
    , m_secondClick(secondClick)
{
}

std::optional<int> TabStripInteraction::tabAt(const QPointF& point) const
{
    const int count = m_geometry.tabCount();
    for (int i = 0; i < count; ++i) {
        if (m_geometry.tabRect(i).contains(point))
            return i;
    }
    return std::nullopt;
}

bool TabStripInteraction::updateHover(const QPointF& point)
{
    const std::optional<int> index = tabAt(point);
    const bool close = index && m_geometry.closeBox(*index).contains(point);
    if (index == m_hoveredIndex && close == m_hoveredClose)
        return false;
    m_hoveredIndex = index;
    m_hoveredClose = close;
    return true;
}

bool TabStripInteraction::clearHover()
{
    if (!m_hoveredIndex && !m_hoveredClose)
        return false;
    m_hoveredIndex.reset();
    m_hoveredClose = false;
    return true;
}

TabStripInteraction::Outcome TabStripInteraction::press(const QPointF& point, Button button, int clickCount)
{
    const std::optional<int> index = tabAt(point);
    if (button == Button::middle)
        return index ? Outcome{Action::closeTab, *index} : Outcome{};
    if (button != Button::left)
        return {};
    // Dropped before the cases below, so a press on the bare strip, on a close box or an ignored
    // second click leaves no tab held. A middle press has returned by now and leaves a held tab as
    // it is.
    release();
    const bool repeated = clickCount > 1 && m_secondClick == SecondClick::ignored;
    if (!index)
        return {repeated ? Action::doubleClickStrip : Action::pressStrip, -1};
    // Tested before the repeated click is dropped, so a second click on a close box still closes a
    // tab.
    if (m_geometry.showsCloseBox(*index) && m_geometry.closeBox(*index).contains(point))
        return {Action::closeTab, *index};
    if (repeated)
        return {};
    m_pressedIndex = *index;
    m_pressPoint = point;
    m_grabOffset = point - m_geometry.tabRect(*index).topLeft();
    return {Action::selectTab, *index};
}

std::optional<int> TabStripInteraction::dragToBegin(const QPointF& point)
{
    if (!m_pressedIndex || m_dragging)
        return std::nullopt;
    // Tabs may have gone since the press, so the index is checked again. The distance is a
    // straight line: 3 across and 3 down is about 4.24 and starts a drag, while exactly 4 does
    // not.
    if (*m_pressedIndex >= m_geometry.tabCount() || QLineF(m_pressPoint, point).length() <= dragThreshold)
        return std::nullopt;
    m_dragging = true;
    return m_pressedIndex;
}

void TabStripInteraction::release()
{
    m_pressedIndex.reset();
    m_dragging = false;
}

int TabStripInteraction::insertionIndex(const QPointF& point) const
{
    const int count = m_geometry.tabCount();
    for (int i = 0; i < count; ++i) {
        if (point.x() < m_geometry.tabRect(i).center().x())
            return i;
    }
    return count;
}

std::optional<int> TabStripInteraction::reorderTarget(int from, int slot)
{
    // Slots are counted with the dragged tab still in place. Tab 1 stays put for slots 1 and 2;
    // dropped into slot 4 it lands at index 3, because taking it out shifts the later tabs down by
    // one.
    if (slot == from || slot == from + 1)
        return std::nullopt;
    return from < slot ? slot - 1 : slot;
}

std::optional<int> TabStripInteraction::openMenu(const QPointF& point)
{
    const std::optional<int> index = tabAt(point);
    if (index)
        m_menuIndex = index;
    return index;
}

} // namespace morwick
