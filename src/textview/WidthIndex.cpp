/*
 * Keeps a sparse set of line widths in step with inserted and removed paragraphs and answers the
 * widest without reading every entry each time. A lookup goes from a paragraph index through
 * blockOf() to a block, then by binary search to an entry stored by its offset there. replace()
 * changes block sizes and so makes later block starts stale, while set() changes only entries. The
 * starts and the widest widths, per block and overall, are caches that const methods rebuild when
 * next asked.
 */
#include "textview/WidthIndex.h"

#include <algorithm>
#include <iterator>

namespace morwick {

namespace {

constexpr int WidthBlockSize = 1024;

} // namespace

// At least one block exists even with no paragraphs, so replace() has a last block to insert into.
WidthIndex::WidthIndex()
{
    m_blocks.push_back(Block{});
}

void WidthIndex::reset(int count)
{
    m_blocks.clear();
    m_count = std::max(0, count);
    for (int left = m_count; left > 0; left -= WidthBlockSize) {
        Block block;
        block.size = std::min(left, WidthBlockSize);
        m_blocks.push_back(std::move(block));
    }
    if (m_blocks.empty())
        m_blocks.push_back(Block{});
    m_valid = 0;
    m_widest = 0;
    m_widestKnown = true;
}

// m_valid counts the leading blocks whose starts still hold, so the sums resume there rather than
// at block 0. The size comparison also catches a change in the number of blocks. Sizes 1024, 1024
// and 452 give starts 0, 1024 and 2048.
void WidthIndex::ensureFirsts() const
{
    if (m_valid >= m_blocks.size() && m_firsts.size() == m_blocks.size())
        return;
    m_firsts.resize(m_blocks.size());
    std::size_t k = std::min(m_valid, m_blocks.size());
    int first = k == 0 ? 0 : m_firsts[k - 1] + m_blocks[k - 1].size;
    for (; k < m_blocks.size(); ++k) {
        m_firsts[k] = first;
        first += m_blocks[k].size;
    }
    m_valid = m_blocks.size();
}

void WidthIndex::invalidateFrom(std::size_t block) const
{
    m_valid = std::min(m_valid, block);
}

int WidthIndex::firstOf(std::size_t block) const
{
    ensureFirsts();
    return m_firsts[block];
}

std::size_t WidthIndex::blockOf(int index) const
{
    ensureFirsts();
    // This finds the first block that starts after the index; the one before it holds the index.
    // With starts 0, 1024 and 2048, index 1024 falls in block 1.
    const auto it = std::upper_bound(m_firsts.begin(), m_firsts.end(), index);
    return it == m_firsts.begin() ? 0 : std::size_t(it - m_firsts.begin() - 1);
}

float WidthIndex::widestOf(const Block& block)
{
    if (!block.widestKnown) {
        block.widest = 0;
        for (const Entry& entry : block.entries)
            block.widest = std::max(block.widest, entry.width);
        block.widestKnown = true;
    }
    return block.widest;
}

void WidthIndex::removeFrom(Block& block, int from, int count)
{
    if (count <= 0)
        return;
    const auto byOffset = [](const Entry& entry, int offset) { return entry.offset < offset; };
    const auto begin = std::lower_bound(block.entries.begin(), block.entries.end(), from, byOffset);
    const auto end = std::lower_bound(begin, block.entries.end(), from + count, byOffset);
    // Removing an entry as wide as a cached maximum puts that maximum in doubt, so it is only
    // marked unknown here and worked out when next needed.
    for (auto it = begin; it != end; ++it) {
        if (block.widestKnown && it->width >= block.widest)
            block.widestKnown = false;
        if (m_widestKnown && it->width >= m_widest)
            m_widestKnown = false;
    }
    const auto after = block.entries.erase(begin, end);
    for (auto it = after; it != block.entries.end(); ++it)
        it->offset -= count;
    block.size -= count;
}

void WidthIndex::replace(int first, int oldCount, int newCount)
{
    first = std::clamp(first, 0, m_count);
    oldCount = std::clamp(oldCount, 0, m_count - first);
    newCount = std::max(0, newCount);
    if (oldCount == 0 && newCount == 0)
        return;
    // No block holds index m_count, so an insertion at the end goes to the last block, at an
    // offset equal to its size.
    const std::size_t b = first == m_count ? m_blocks.size() - 1 : blockOf(first);
    const int at = first - firstOf(b);
    // The replaced paragraphs go, from block b on.
    int remaining = oldCount;
    std::size_t last = b;
    // Only block b starts at `at`; later blocks lose paragraphs from their beginning. With blocks
    // of 1024, replacing 1500 paragraphs from index 1000 takes 24, then 1024, then 452.
    for (int from = at; remaining > 0 && last < m_blocks.size(); ++last, from = 0) {
        const int here = std::min(remaining, m_blocks[last].size - from);
        removeFrom(m_blocks[last], from, here);
        remaining -= here;
    }
    // The new ones come in where they were.
    Block& block = m_blocks[b];
    const auto byOffset = [](const Entry& entry, int offset) { return entry.offset < offset; };
    for (auto it = std::lower_bound(block.entries.begin(), block.entries.end(), at, byOffset); it != block.entries.end(); ++it)
        it->offset += newCount;
    block.size += newCount;
    m_count += newCount - oldCount;
    // Blocks the removal emptied go (one stays when all are empty).
    for (std::size_t k = std::min(last, m_blocks.size()); k-- > b;) {
        // Going backwards keeps the block numbers still to be visited right after an erase.
        if (m_blocks[k].size == 0 && m_blocks.size() > 1)
            m_blocks.erase(m_blocks.begin() + std::ptrdiff_t(k));
    }
    invalidateFrom(b);
    if (b < m_blocks.size() && m_blocks[b].size > 2 * WidthBlockSize)
        split(b);
}

void WidthIndex::split(std::size_t b)
{
    Block whole = std::move(m_blocks[b]);
    std::vector<Block> parts;
    for (int start = 0; start < whole.size; start += WidthBlockSize) {
        Block part;
        part.size = std::min(whole.size - start, WidthBlockSize);
        // The parts' maxima must be found again, but the overall one stands, since splitting loses
        // no width.
        part.widestKnown = false;
        parts.push_back(std::move(part));
    }
    // In a block of 2500, the entry at offset 2100 goes to the third part at offset 52. Taking the
    // entries in order keeps each part sorted.
    for (const Entry& entry : whole.entries) {
        Block& part = parts[std::size_t(entry.offset / WidthBlockSize)];
        part.entries.push_back(Entry{entry.offset % WidthBlockSize, entry.width});
    }
    m_blocks[b] = std::move(parts.front());
    m_blocks.insert(m_blocks.begin() + std::ptrdiff_t(b + 1), std::make_move_iterator(parts.begin() + 1),
                    std::make_move_iterator(parts.end()));
    invalidateFrom(b);
}

void WidthIndex::set(int index, float width)
{
    if (index < 0 || index >= m_count)
        return;
    width = std::max(0.0f, width);
    const std::size_t b = blockOf(index);
    Block& block = m_blocks[b];
    const int offset = index - m_firsts[b];
    const auto it = std::lower_bound(block.entries.begin(), block.entries.end(), offset,
                                     [](const Entry& entry, int at) { return entry.offset < at; });
    const bool present = it != block.entries.end() && it->offset == offset;
    const float old = present ? it->width : 0;
    if (old == width)
        return;
    if (width > 0 && present)
        it->width = width;
    else if (width > 0)
        block.entries.insert(it, Entry{offset, width});
    else
        block.entries.erase(it);
    // A width that reaches the cached maximum replaces it, and lowering the widest entry makes it
    // unknown. With a maximum of 300, changing 300 to 200 marks it unknown, while changing 150 to
    // 200 leaves it alone.
    if (block.widestKnown) {
        if (width >= block.widest)
            block.widest = width;
        else if (old >= block.widest)
            block.widestKnown = false;
    }
    if (m_widestKnown) {
        if (width >= m_widest)
            m_widest = width;
        else if (old >= m_widest)
            m_widestKnown = false;
    }
}

float WidthIndex::width(int index) const
{
    if (index < 0 || index >= m_count)
        return 0;
    const std::size_t b = blockOf(index);
    const Block& block = m_blocks[b];
    const int offset = index - m_firsts[b];
    const auto it = std::lower_bound(block.entries.begin(), block.entries.end(), offset,
                                     [](const Entry& entry, int at) { return entry.offset < at; });
    return it != block.entries.end() && it->offset == offset ? it->width : 0;
}

float WidthIndex::widest() const
{
    if (!m_widestKnown) {
        m_widest = 0;
        for (const Block& block : m_blocks)
            m_widest = std::max(m_widest, widestOf(block));
        m_widestKnown = true;
    }
    return m_widest;
}

int WidthIndex::measuredCount() const
{
    int measured = 0;
    for (const Block& block : m_blocks)
        measured += int(block.entries.size());
    return measured;
}

} // namespace morwick
