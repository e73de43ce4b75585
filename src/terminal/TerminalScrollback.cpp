#include "terminal/TerminalScrollback.h"

#include <algorithm>
#include <utility>

namespace morwick {

void TerminalScrollback::straighten()
{
    if (m_head == 0)
        return;
    std::rotate(m_slots.begin(), m_slots.begin() + std::ptrdiff_t(m_head), m_slots.end());
    m_head = 0;
}

std::size_t TerminalScrollback::setLimit(int lines)
{
    m_limit = std::max(lines, 0);
    const std::size_t limit = std::size_t(m_limit);
    straighten();
    // Unused places after the rows go first, then the oldest rows.
    m_slots.resize(m_size);
    std::size_t dropped = 0;
    if (m_size > limit) {
        dropped = m_size - limit;
        m_slots.erase(m_slots.begin(), m_slots.begin() + std::ptrdiff_t(dropped));
        m_size = limit;
    }
    return dropped;
}

TerminalLine& TerminalScrollback::pushSlot(bool& dropped)
{
    dropped = false;
    if (m_size < m_slots.size()) {
        TerminalLine& line = m_slots[slot(m_size++)];
        line.clear();
        return line;
    }
    if (m_slots.size() < std::size_t(m_limit)) {
        straighten();
        // All the places at once: growing by doubling would move every row
        // (and fault in fresh pages) in one go in the middle of a flood.
        if (m_slots.capacity() < std::size_t(m_limit))
            m_slots.reserve(std::size_t(m_limit));
        m_slots.emplace_back();
        ++m_size;
        return m_slots.back();
    }
    // Full: the oldest row's place.
    TerminalLine& line = m_slots[m_head];
    // No division per row of a flood.
    if (++m_head == m_slots.size())
        m_head = 0;
    dropped = true;
    line.clear();
    return line;
}

TerminalLine TerminalScrollback::takeBack()
{
    TerminalLine line = std::move(m_slots[slot(m_size - 1)]);
    --m_size;
    return line;
}

void TerminalScrollback::clear()
{
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_head = 0;
    m_size = 0;
}

} // namespace morwick
