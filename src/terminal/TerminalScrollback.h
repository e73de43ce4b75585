#pragma once

#include "terminal/TerminalLine.h"

#include <cstddef>
#include <iterator>
#include <vector>

namespace morwick {

// The rows that scrolled off a terminal, oldest first, up to a limit. A ring
// of rows: once full, a new row takes the place (and the storage) of the
// oldest, so a flood of output allocates nothing per row.
class TerminalScrollback {
public:
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const TerminalLine& operator[](std::size_t index) const { return m_slots[slot(index)]; }
    const TerminalLine& back() const { return (*this)[m_size - 1]; }

    int limit() const { return m_limit; }
    // Keeps at most `lines` rows (the newest); returns how many went.
    std::size_t setLimit(int lines);

    // The row to fill as the newest, emptied of its text; when the ring is
    // full it is the oldest row's place and `dropped` is set. Not for a
    // limit of 0.
    TerminalLine& pushSlot(bool& dropped);
    // Takes the newest row out.
    TerminalLine takeBack();
    void clear();

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TerminalLine;
        using difference_type = std::ptrdiff_t;
        using pointer = const TerminalLine*;
        using reference = const TerminalLine&;
        const_iterator(const TerminalScrollback* owner, std::size_t index) : m_owner(owner), m_index(index) {}
        reference operator*() const { return (*m_owner)[m_index]; }
        pointer operator->() const { return &(*m_owner)[m_index]; }
        const_iterator& operator++()
        {
            ++m_index;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_index == other.m_index; }

    private:
        const TerminalScrollback* m_owner;
        std::size_t m_index;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_size}; }

private:
    std::size_t slot(std::size_t index) const { return (m_head + index) % m_slots.size(); }
    // The rows in order from slot 0, the ring no longer wrapped.
    void straighten();

    std::vector<TerminalLine> m_slots;
    std::size_t m_head = 0; // slot of the oldest row
    std::size_t m_size = 0;
    int m_limit = 10000;
};

} // namespace morwick
