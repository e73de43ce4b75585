/*
 * Keeps a long run of heights in blocks of about 1024, each with its total, so that finding an
 * item's top or the item at a y adds up a few blocks' worth of numbers, not the whole run. The
 * tops and first indices of the blocks are running sums made on demand: edits mark them stale from
 * some block on, and look-ups go through ensureSums() before reading them. m_valid counts the
 * leading blocks whose sums still hold.
 */
#include "platform/text/HeightIndex.h"

#include <algorithm>
#include <numeric>

namespace morwick {

namespace {
constexpr size_t BlockSize = 1024;
}

HeightIndex::HeightIndex()
{
    m_blocks.push_back(Block{});
}

void HeightIndex::retotal(Block& b)
{
    // The 0.0 makes the sum run in double; a float or int start would lose precision.
    b.total = std::accumulate(b.heights.begin(), b.heights.end(), 0.0);
}

void HeightIndex::reset(std::vector<float> heights)
{
    m_blocks.clear();
    m_count = int(heights.size());
    for (size_t k = 0; k < heights.size(); k += BlockSize) {
        Block b;
        b.heights.assign(heights.begin() + long(k), heights.begin() + long(std::min(heights.size(), k + BlockSize)));
        retotal(b);
        m_blocks.push_back(std::move(b));
    }
    // One empty block stays, since replace() indexes a block even when there are no heights.
    if (m_blocks.empty())
        m_blocks.push_back(Block{});
    m_valid = 0;
}

// Takes up the sums at the first stale block: with m_valid 3, block 3 starts at the top of block 2
// plus its total, and blocks 0 to 2 are not visited.
void HeightIndex::ensureSums() const
{
    // The size test matters after the last block was erased: m_valid may then equal the block
    // count while the sums still hold an entry too many, which total() would read as the last.
    if (m_valid >= m_blocks.size() && m_tops.size() == m_blocks.size())
        return;
    m_tops.resize(m_blocks.size());
    m_firsts.resize(m_blocks.size());
    size_t k = std::min(m_valid, m_blocks.size());
    double top = k == 0 ? 0 : m_tops[k - 1] + m_blocks[k - 1].total;
    int first = k == 0 ? 0 : m_firsts[k - 1] + int(m_blocks[k - 1].heights.size());
    for (; k < m_blocks.size(); ++k) {
        m_tops[k] = top;
        m_firsts[k] = first;
        top += m_blocks[k].total;
        first += int(m_blocks[k].heights.size());
    }
    m_valid = m_blocks.size();
}

// Finds the first block that starts after `index` and steps back one: with firsts 0, 1024 and
// 2048, index 1500 stops at block 2 and gives block 1.
size_t HeightIndex::blockOf(int index) const
{
    ensureSums();
    auto it = std::upper_bound(m_firsts.begin(), m_firsts.end(), index);
    size_t b = it == m_firsts.begin() ? 0 : size_t(it - m_firsts.begin() - 1);
    // Skip back over empty blocks, which share their first with the next one.
    while (b > 0 && m_blocks[b].heights.empty())
        --b;
    return b;
}

float HeightIndex::height(int index) const
{
    if (index < 0 || index >= m_count)
        return 0;
    const size_t b = blockOf(index);
    return m_blocks[b].heights[size_t(index - m_firsts[b])];
}

void HeightIndex::setHeight(int index, float height)
{
    if (index < 0 || index >= m_count)
        return;
    const size_t b = blockOf(index);
    float& h = m_blocks[b].heights[size_t(index - m_firsts[b])];
    if (h == height)
        return;
    m_blocks[b].total += double(height) - double(h);
    h = height;
    // Block b's own top and first index do not depend on its heights, so only the blocks after it
    // go stale.
    invalidateFrom(b + 1);
}

double HeightIndex::top(int index) const
{
    if (index <= 0)
        return 0;
    if (index >= m_count)
        return total();
    const size_t b = blockOf(index);
    const auto& hs = m_blocks[b].heights;
    const size_t k = size_t(index - m_firsts[b]);
    double y = m_tops[b];
    // Sum from the nearer end of the block.
    if (k < hs.size() / 2) {
        for (size_t j = 0; j < k; ++j)
            y += double(hs[j]);
    } else {
        // From the block's bottom upwards: for item 900 of 1000, the last 100 heights are taken
        // off instead of 900 added.
        y += m_blocks[b].total;
        for (size_t j = k; j < hs.size(); ++j)
            y -= double(hs[j]);
    }
    return y;
}

double HeightIndex::total() const
{
    ensureSums();
    return m_blocks.empty() ? 0 : m_tops.back() + m_blocks.back().total;
}

// An item covers its top but not its bottom, and items of no height are passed over: with heights
// 10, 0 and 20, y 10 gives item 2, and so does y 35, past the end.
int HeightIndex::indexAt(double y) const
{
    if (m_count == 0)
        return 0;
    ensureSums();
    auto it = std::upper_bound(m_tops.begin(), m_tops.end(), y);
    size_t b = it == m_tops.begin() ? 0 : size_t(it - m_tops.begin() - 1);
    // Blocks of no height share their top with the next: take the last
    // block at this top that has some height.
    while (b > 0 && m_blocks[b].total <= 0)
        --b;
    double top = m_tops[b];
    const auto& hs = m_blocks[b].heights;
    int last = -1;
    for (size_t j = 0; j < hs.size(); ++j) {
        if (hs[j] > 0) {
            last = m_firsts[b] + int(j);
            if (top + double(hs[j]) > y)
                return last;
        }
        top += double(hs[j]);
    }
    // Reached when y is past the last item, or when rounding in the totals puts it just below this
    // block's own sum.
    if (last >= 0)
        return last;
    // Nothing of height in this block: search backwards.
    for (size_t k = b; k-- > 0;) {
        const auto& h2 = m_blocks[k].heights;
        for (size_t j = h2.size(); j-- > 0;) {
            if (h2[j] > 0)
                return m_firsts[k] + int(j);
        }
    }
    return std::clamp(m_firsts[b], 0, m_count - 1);
}

// A small change is made inside one block, after joining to it any blocks the removed heights
// reach into; rebalance() then restores the block sizes.
void HeightIndex::replace(int first, int oldCount, const std::vector<float>& heights)
{
    first = std::clamp(first, 0, m_count);
    oldCount = std::clamp(oldCount, 0, m_count - first);
    if (oldCount > int(BlockSize) * 4 || int(heights.size()) > int(BlockSize) * 4) {
        // A large change: rebuild from a flat copy.
        std::vector<float> all;
        all.reserve(size_t(m_count - oldCount) + heights.size());
        for (const Block& b : m_blocks)
            all.insert(all.end(), b.heights.begin(), b.heights.end());
        all.erase(all.begin() + first, all.begin() + first + oldCount);
        all.insert(all.begin() + first, heights.begin(), heights.end());
        reset(std::move(all));
        return;
    }
    size_t b = m_count == 0 ? 0 : blockOf(std::min(first, m_count - 1));
    if (first == m_count && m_count > 0)
        b = m_blocks.size() - 1;
    // Merge the blocks the removed heights span into block b.
    int k0 = first - (m_count == 0 ? 0 : m_firsts[b]);
    // With k0 1000 and 100 heights to remove from a block of 1024, 1100 is past its end, so the
    // next block is joined on first.
    while (k0 + oldCount > int(m_blocks[b].heights.size()) && b + 1 < m_blocks.size()) {
        auto& next = m_blocks[b + 1].heights;
        m_blocks[b].heights.insert(m_blocks[b].heights.end(), next.begin(), next.end());
        m_blocks.erase(m_blocks.begin() + long(b + 1));
    }
    auto& hs = m_blocks[b].heights;
    hs.erase(hs.begin() + k0, hs.begin() + k0 + oldCount);
    hs.insert(hs.begin() + k0, heights.begin(), heights.end());
    m_count += int(heights.size()) - oldCount;
    retotal(m_blocks[b]);
    invalidateFrom(b);
    rebalance(b);
}

// Splits a block only once it passes 2048 heights, so that typing near the limit does not split it
// each time: 2500 become 1024, 1024 and 452. An emptied block is erased unless it is the only one.
void HeightIndex::rebalance(size_t b)
{
    if (m_blocks[b].heights.size() <= 2 * BlockSize) {
        if (m_blocks[b].heights.empty() && m_blocks.size() > 1)
            m_blocks.erase(m_blocks.begin() + long(b));
        invalidateFrom(b);
        return;
    }
    std::vector<float> whole = std::move(m_blocks[b].heights);
    std::vector<Block> parts;
    for (size_t k = 0; k < whole.size(); k += BlockSize) {
        Block p;
        p.heights.assign(whole.begin() + long(k), whole.begin() + long(std::min(whole.size(), k + BlockSize)));
        retotal(p);
        parts.push_back(std::move(p));
    }
    m_blocks[b] = std::move(parts[0]);
    m_blocks.insert(m_blocks.begin() + long(b + 1), std::make_move_iterator(parts.begin() + 1),
                    std::make_move_iterator(parts.end()));
    invalidateFrom(b);
}

} // namespace morwick
