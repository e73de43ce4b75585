/*
 * Keeps a long list of heights in blocks, so that finding the offset of an index, or the index at
 * an offset, need not add up the whole list. A block whose heights are all equal stores one value
 * and its size; others store a list. Each block has its total, and the tops and first indexes of
 * the blocks are running sums, rebuilt by ensureSums() when a lookup needs them. Whatever changes
 * a block must therefore mark the sums from there on as stale, and count up m_changes, which voids
 * the cached ends that indexAt() searches.
 */
#include "textview/HeightIndex.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace morwick {

namespace {
constexpr int BlockSize = 1024;
}

HeightIndex::HeightIndex()
{
    // At least one block is kept, even when empty, since append() takes the last one without
    // asking.
    m_blocks.push_back(Block{});
}

// Writes the shared height out as a list, so that single entries can differ.
void HeightIndex::materialize(Block& b)
{
    if (b.isUniform())
        b.heights.assign(size_t(b.size), b.uniform);
}

void HeightIndex::retotal(Block& b)
{
    // A block whose heights have become all the same gives its list up.
    if (!b.heights.empty()) {
        const float first = b.heights.front();
        if (std::all_of(b.heights.begin(), b.heights.end(), [first](float h) { return h == first; })) {
            b.uniform = first;
            // Assigning a new vector lets the memory go; clear() would keep the capacity.
            b.heights = std::vector<float>();
        }
    }
    b.total = b.isUniform() ? double(b.size) * double(b.uniform)
                            : std::accumulate(b.heights.begin(), b.heights.end(), 0.0);
}

void HeightIndex::clear()
{
    ++m_changes;
    m_blocks.assign(1, Block{});
    m_count = 0;
    m_valid = 0;
}

// Fills the last block up to BlockSize before opening another: 2500 equal heights on an empty
// index make blocks of 1024, 1024 and 452, none with a list.
void HeightIndex::append(float height, int count)
{
    ++m_changes;
    invalidateFrom(m_blocks.size() - 1);
    while (count > 0) {
        if (m_blocks.back().size >= BlockSize) {
            m_blocks.push_back(Block{});
        }
        Block& b = m_blocks.back();
        const int n = std::min(count, BlockSize - b.size);
        // An empty block may still carry a height from before; it takes the new one, so equal
        // heights stay without a list.
        if (b.size == 0) {
            b.heights.clear();
            b.uniform = height;
        }
        if (b.isUniform() && height == b.uniform) {
            b.size += n;
            b.total = double(b.size) * double(b.uniform);
        } else {
            materialize(b);
            b.heights.insert(b.heights.end(), size_t(n), height);
            b.size += n;
            for (int k = 0; k < n; ++k)
                b.total += double(height);
        }
        m_count += n;
        count -= n;
    }
}

void HeightIndex::reset(const std::vector<float>& heights)
{
    clear();
    for (float h : heights)
        append(h);
}

void HeightIndex::ensureSums() const
{
    if (m_valid >= m_blocks.size() && m_tops.size() == m_blocks.size())
        return;
    m_tops.resize(m_blocks.size());
    m_firsts.resize(m_blocks.size());
    // Only the stale tail is summed again: with m_valid at 3, blocks 0 to 2 keep their sums and
    // block 3 starts at the top of block 2 plus its total.
    size_t k = std::min(m_valid, m_blocks.size());
    double top = k == 0 ? 0 : m_tops[k - 1] + m_blocks[k - 1].total;
    int first = k == 0 ? 0 : m_firsts[k - 1] + m_blocks[k - 1].size;
    for (; k < m_blocks.size(); ++k) {
        m_tops[k] = top;
        m_firsts[k] = first;
        top += m_blocks[k].total;
        first += m_blocks[k].size;
    }
    m_valid = m_blocks.size();
}

size_t HeightIndex::blockOf(int index) const
{
    ensureSums();
    // Finds the last block that starts at or before index: with firsts 0, 1024 and 2048, index
    // 1500 stops at 2048 and steps back to block 1.
    auto it = std::upper_bound(m_firsts.begin(), m_firsts.end(), index);
    size_t b = it == m_firsts.begin() ? 0 : size_t(it - m_firsts.begin() - 1);
    // Skip back over empty blocks, which share their first with the next one.
    while (b > 0 && m_blocks[b].size == 0)
        --b;
    return b;
}

float HeightIndex::height(int index) const
{
    if (index < 0 || index >= m_count)
        return 0;
    const size_t b = blockOf(index);
    return m_blocks[b].at(size_t(index - m_firsts[b]));
}

void HeightIndex::setHeight(int index, float height)
{
    if (index < 0 || index >= m_count)
        return;
    const size_t b = blockOf(index);
    Block& block = m_blocks[b];
    const size_t k = size_t(index - m_firsts[b]);
    const float old = block.at(k);
    if (old == height)
        return;
    ++m_changes;
    materialize(block);
    block.heights[k] = height;
    // Adjusts the total by the difference instead of adding up the block. The block keeps its list
    // even if its heights are equal again, until retotal() next looks at it.
    block.total += double(height) - double(old);
    // The block's own top and first index do not move, so only the blocks after it are stale.
    invalidateFrom(b + 1);
}

// The sum of the heights before index; an index at or past the end gives the total height.
double HeightIndex::top(int index) const
{
    if (index <= 0)
        return 0;
    if (index >= m_count)
        return total();
    const size_t b = blockOf(index);
    const Block& block = m_blocks[b];
    const size_t k = size_t(index - m_firsts[b]);
    double y = m_tops[b];
    if (block.isUniform())
        return y + double(k) * double(block.uniform);
    const auto& hs = block.heights;
    // Sum from the nearer end of the block.
    if (k < hs.size() / 2) {
        for (size_t j = 0; j < k; ++j)
            y += double(hs[j]);
    } else {
        // Coming from the bottom, entry 990 of 1000 takes 10 subtractions instead of 990
        // additions.
        y += block.total;
        for (size_t j = k; j < hs.size(); ++j)
            y -= double(hs[j]);
    }
    return y;
}

const std::vector<double>& HeightIndex::endsOf(size_t b) const
{
    const Block& block = m_blocks[b];
    // The ends of one block are cached, so repeated lookups in it need only a binary search. The
    // block, its top and the change count must all match; the returned list holds until the next
    // call for another block or after a change.
    if (m_endsChanges != m_changes || m_endsBlock != b || m_endsTop != m_tops[b]) {
        m_ends.clear();
        double y = m_tops[b];
        for (float h : block.heights) {
            y += double(h);
            m_ends.push_back(y);
        }
        m_endsChanges = m_changes;
        m_endsBlock = b;
        m_endsTop = m_tops[b];
    }
    return m_ends;
}

double HeightIndex::total() const
{
    ensureSums();
    return m_blocks.empty() ? 0 : m_tops.back() + m_blocks.back().total;
}

// A height covers its top but not its bottom: with heights of 20, y 40 is index 2, not 1. A y
// below all the text gives the last index that has some height.
int HeightIndex::indexAt(double y) const
{
    if (m_count == 0)
        return 0;
    ensureSums();
    // Above the text is the text's first paragraph of some height, as at 0.
    y = std::max(y, 0.0);
    auto it = std::upper_bound(m_tops.begin(), m_tops.end(), y);
    size_t b = it == m_tops.begin() ? 0 : size_t(it - m_tops.begin() - 1);
    // Blocks of no height share their top with the next: take the last
    // block at this top that has some height.
    while (b > 0 && m_blocks[b].total <= 0)
        --b;
    double top = m_tops[b];
    const Block& block = m_blocks[b];
    int last = -1;
    if (block.isUniform()) {
        if (block.uniform > 0 && block.size > 0) {
            const double h = block.uniform;
            // For a block at top 100 with heights of 20, y 145 gives floor(2.25) = 2, which spans
            // 140 to 160. The clamp turns a y past the block into its last entry; the loops below
            // mend a quotient that rounding put one off.
            int k = int(std::clamp(std::floor((y - top) / h), 0.0, double(block.size - 1)));
            // The same boundaries as summing the heights one by one.
            while (k > 0 && top + double(k) * h > y)
                --k;
            while (k + 1 < block.size && top + double(k + 1) * h <= y)
                ++k;
            return m_firsts[b] + k;
        }
    } else {
        const auto& hs = block.heights;
        // The first paragraph that ends below y: the loop below finds the
        // same one, but for a y above the block.
        const std::vector<double>& ends = endsOf(b);
        // A zero height shares its end with the one before and is passed over: heights 10, 0, 5
        // from top 0 have ends 10, 10, 15, so y 10 finds index 2.
        const auto end = std::upper_bound(ends.begin(), ends.end(), y);
        if (end != ends.end() && hs[size_t(end - ends.begin())] > 0)
            return m_firsts[b] + int(end - ends.begin());
        for (size_t j = 0; j < hs.size(); ++j) {
            if (hs[j] > 0) {
                // Remembered for a y at or past the block's bottom, where no entry ends below y
                // and the last one with height is the answer.
                last = m_firsts[b] + int(j);
                if (top + double(hs[j]) > y)
                    return last;
            }
            top += double(hs[j]);
        }
    }
    if (last >= 0)
        return last;
    // Nothing of height in this block: search backwards.
    for (size_t k = b; k-- > 0;) {
        const Block& earlier = m_blocks[k];
        if (earlier.isUniform()) {
            if (earlier.uniform > 0 && earlier.size > 0)
                return m_firsts[k] + earlier.size - 1;
            continue;
        }
        for (size_t j = earlier.heights.size(); j-- > 0;) {
            if (earlier.heights[j] > 0)
                return m_firsts[k] + int(j);
        }
    }
    // No height was found up to here, as when all are zero; the block's first index is used, kept
    // within the list.
    return std::clamp(m_firsts[b], 0, m_count - 1);
}

// Swaps oldCount heights from first for the new ones, with both numbers cut to the list. Very
// large changes rebuild everything, a change that keeps a uniform block uniform alters only its
// size, and the rest edits the list of one block.
void HeightIndex::replace(int first, int oldCount, const std::vector<float>& heights)
{
    ++m_changes;
    first = std::clamp(first, 0, m_count);
    oldCount = std::clamp(oldCount, 0, m_count - first);
    // Past 4096 heights removed or added, one pass over everything replaces merging block after
    // block and splitting the result.
    if (oldCount > BlockSize * 4 || int(heights.size()) > BlockSize * 4) {
        // A large change: rebuild from a flat copy.
        std::vector<float> all;
        all.reserve(size_t(m_count - oldCount) + heights.size());
        for (const Block& b : m_blocks) {
            if (b.isUniform())
                all.insert(all.end(), size_t(b.size), b.uniform);
            else
                all.insert(all.end(), b.heights.begin(), b.heights.end());
        }
        all.erase(all.begin() + first, all.begin() + first + oldCount);
        all.insert(all.begin() + first, heights.begin(), heights.end());
        reset(all);
        return;
    }
    // blockOf() also brings the sums up to date, which the use of m_firsts below relies on; that
    // is why it is called even when first is the end of the list.
    size_t b = m_count == 0 ? 0 : blockOf(std::min(first, m_count - 1));
    if (first == m_count && m_count > 0)
        b = m_blocks.size() - 1;
    const int k0 = first - (m_count == 0 ? 0 : m_firsts[b]);
    const int delta = int(heights.size()) - oldCount;
    Block& block = m_blocks[b];
    // Inside one block of equal heights, with new heights of the same: the
    // block only changes its size.
    if (block.isUniform() && k0 + oldCount <= block.size) {
        // An empty block has no height of its own to keep, so it takes the first new one.
        const float uniform = block.size > 0 || heights.empty() ? block.uniform : heights.front();
        if (std::all_of(heights.begin(), heights.end(), [uniform](float h) { return h == uniform; })) {
            block.uniform = uniform;
            block.size += delta;
            m_count += delta;
            retotal(block);
            invalidateFrom(b);
            rebalance(b);
            return;
        }
    }
    // Merge the blocks the removed heights span into block b.
    materialize(m_blocks[b]);
    // With k0 1000, oldCount 100 and a block of 1024, the range ends at 1100, so the next block is
    // joined on. The removed heights then lie in one list and can be erased in one go.
    while (k0 + oldCount > m_blocks[b].size && b + 1 < m_blocks.size()) {
        Block& next = m_blocks[b + 1];
        materialize(next);
        m_blocks[b].heights.insert(m_blocks[b].heights.end(), next.heights.begin(), next.heights.end());
        m_blocks[b].size += next.size;
        m_blocks.erase(m_blocks.begin() + long(b + 1));
    }
    auto& hs = m_blocks[b].heights;
    hs.erase(hs.begin() + k0, hs.begin() + k0 + oldCount);
    hs.insert(hs.begin() + k0, heights.begin(), heights.end());
    m_blocks[b].size = int(hs.size());
    m_count += delta;
    // Sums the edited list afresh, and drops it if its heights are now all equal.
    retotal(m_blocks[b]);
    invalidateFrom(b);
    rebalance(b);
}

void HeightIndex::rebalance(size_t b)
{
    // A block may grow to 2048 before it is split, so small insertions do not split it each time.
    // An empty block goes, unless it is the only one.
    if (m_blocks[b].size <= 2 * BlockSize) {
        if (m_blocks[b].size == 0 && m_blocks.size() > 1)
            m_blocks.erase(m_blocks.begin() + long(b));
        invalidateFrom(b);
        return;
    }
    Block whole = std::move(m_blocks[b]);
    std::vector<Block> parts;
    // Cuts at every 1024 heights: a block of 2500 becomes 1024, 1024 and 452.
    for (int k = 0; k < whole.size; k += BlockSize) {
        Block p;
        p.size = std::min(whole.size - k, BlockSize);
        p.uniform = whole.uniform;
        if (!whole.isUniform())
            p.heights.assign(whole.heights.begin() + k, whole.heights.begin() + k + p.size);
        // Gives each part its own total, and lets a part whose heights are equal drop its list
        // even where the whole block needed one.
        retotal(p);
        parts.push_back(std::move(p));
    }
    // The first part takes the old block's place and the others follow it, which keeps the order
    // of the heights.
    m_blocks[b] = std::move(parts[0]);
    m_blocks.insert(m_blocks.begin() + long(b + 1), std::make_move_iterator(parts.begin() + 1),
                    std::make_move_iterator(parts.end()));
    invalidateFrom(b);
}

// Counts the blocks that hold a list, the ones whose memory grows with their heights.
int HeightIndex::detailedBlockCount() const
{
    return int(std::count_if(m_blocks.begin(), m_blocks.end(), [](const Block& b) { return !b.isUniform(); }));
}

} // namespace morwick
