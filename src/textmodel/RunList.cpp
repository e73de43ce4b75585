/*
 * Stores coloured runs in sorted blocks and keeps them disjoint by clearing a range before
 * anything is put there. Adding and replacing both go through the removal, then place their runs
 * in the block found by binary search. No block may be left without runs, since a block's bounds
 * are read from its first and last run; the methods that drop runs therefore erase a block they
 * empty. Run positions are relative to the block's origin inside the list and absolute at its
 * interface.
 */
#include "textmodel/RunList.h"

#include <algorithm>

namespace morwick {

namespace {
constexpr size_t MaxRuns = 1024;
}

int RunList::runCount() const
{
    int n = 0;
    for (const Block& b : m_blocks)
        n += int(b.runs.size());
    return n;
}

// Reaches from the first run's start to the last run's end, gaps included.
Range RunList::span() const
{
    if (m_blocks.empty())
        return Range::notFound();
    return Range::fromBounds(m_blocks.front().first(), m_blocks.back().last());
}

size_t RunList::blockFor(int position) const
{
    auto it = std::upper_bound(m_blocks.begin(), m_blocks.end(), position,
                               [](int p, const Block& b) { return p < b.first(); });
    // A position before every run gives block 0, and one in a gap gives the block before the gap,
    // so callers must still check whether the block really meets their range.
    return it == m_blocks.begin() ? 0 : size_t(it - m_blocks.begin() - 1);
}

void RunList::add(Range range, QRgb color)
{
    if (range.len <= 0)
        return;
    // After this nothing overlaps the range, so the new run fits between two neighbours and its
    // start alone decides the place.
    remove(range);
    if (m_blocks.empty()) {
        m_blocks.push_back(Block{range.loc, {Run{0, range.len, color}}});
        return;
    }
    const size_t b = blockFor(range.loc);
    Block& block = m_blocks[b];
    // The start can be negative when the run goes in front of the first block: with origin 100, a
    // run at 40 is stored as -60. The origin need not be the first run's start.
    const Run run{range.loc - block.origin, range.end() - block.origin, color};
    auto it = std::lower_bound(block.runs.begin(), block.runs.end(), run.start,
                               [](const Run& r, int s) { return r.start < s; });
    block.runs.insert(it, run);
    split(b);
}

void RunList::split(size_t b)
{
    if (m_blocks[b].runs.size() <= MaxRuns)
        return;
    Block& block = m_blocks[b];
    const size_t half = block.runs.size() / 2;
    Block tail;
    // The tail's origin is its first run's start, so that run begins at 0. Of 1025 runs, 512 stay
    // and 513 move.
    tail.origin = block.origin + block.runs[half].start;
    for (size_t k = half; k < block.runs.size(); ++k) {
        Run r = block.runs[k];
        r.start += block.origin - tail.origin;
        r.end += block.origin - tail.origin;
        tail.runs.push_back(r);
    }
    block.runs.resize(half);
    // Insert last: it can move the blocks in memory, which ends the use of `block`.
    m_blocks.insert(m_blocks.begin() + long(b + 1), std::move(tail));
}

void RunList::remove(Range range)
{
    if (m_blocks.empty() || range.len <= 0)
        return;
    const Range all = span();
    // A range covering everything drops all blocks at once, without a walk over the runs.
    if (range.loc <= all.loc && range.end() >= all.end()) {
        m_blocks.clear();
        return;
    }
    for (size_t b = blockFor(range.loc); b < m_blocks.size();) {
        Block& block = m_blocks[b];
        if (block.first() >= range.end())
            break;
        // Only a block that ends before the range, found because the range starts in a gap, is
        // passed over here.
        if (block.last() <= range.loc) {
            ++b;
            continue;
        }
        const int lo = range.loc - block.origin;
        const int hi = range.end() - block.origin;
        std::vector<Run> kept;
        // One run more than before is possible: removing [3, 5) from a run [0, 10) leaves [0, 3)
        // and [5, 10). Only a single run can stick out on both sides, as runs are disjoint.
        kept.reserve(block.runs.size() + 1);
        for (const Run& r : block.runs) {
            if (r.end <= lo || r.start >= hi) {
                kept.push_back(r);
                continue;
            }
            if (r.start < lo)
                kept.push_back(Run{r.start, lo, r.color});
            if (r.end > hi)
                kept.push_back(Run{hi, r.end, r.color});
        }
        if (kept.empty()) {
            // The next block slides into position b, so b is not advanced.
            m_blocks.erase(m_blocks.begin() + long(b));
            continue;
        }
        block.runs = std::move(kept);
        ++b;
    }
}

void RunList::replace(Range span, const std::vector<Run>& runs)
{
    // With no new runs, replacing is just this removal.
    remove(span);
    if (runs.empty())
        return;
    // Nothing is left inside the span, so the new runs go in one piece into
    // the block the span starts in: after its runs that end by the span's
    // start, before those that start at its end or later. Later blocks
    // start after the span.
    std::vector<Run> merged;
    size_t b = 0;
    if (!m_blocks.empty()) {
        b = blockFor(span.loc);
        const Block& block = m_blocks[b];
        merged.reserve(block.runs.size() + runs.size());
        auto it = block.runs.begin();
        for (; it != block.runs.end() && block.origin + it->end <= span.loc; ++it)
            merged.push_back(Run{block.origin + it->start, block.origin + it->end, it->color});
        merged.insert(merged.end(), runs.begin(), runs.end());
        for (; it != block.runs.end(); ++it)
            merged.push_back(Run{block.origin + it->start, block.origin + it->end, it->color});
        // The block's runs are now in `merged` in absolute positions, so it can go; the blocks
        // built below take its place at b.
        m_blocks.erase(m_blocks.begin() + long(b));
    } else {
        merged = runs;
    }
    // Blocks half full, so that later single runs rarely split one.
    constexpr size_t chunk = MaxRuns / 2;
    std::vector<Block> made;
    made.reserve((merged.size() + chunk - 1) / chunk);
    // Each chunk gets its first run's start as origin. 1200 merged runs give blocks of 512, 512
    // and 176.
    for (size_t from = 0; from < merged.size(); from += chunk) {
        const size_t to = std::min(merged.size(), from + chunk);
        Block block;
        block.origin = merged[from].start;
        block.runs.reserve(to - from);
        for (size_t k = from; k < to; ++k)
            block.runs.push_back(Run{merged[k].start - block.origin, merged[k].end - block.origin, merged[k].color});
        made.push_back(std::move(block));
    }
    m_blocks.insert(m_blocks.begin() + long(b), std::make_move_iterator(made.begin()),
                    std::make_move_iterator(made.end()));
}

void RunList::edit(int loc, int oldLength, int newLength)
{
    const int oldEnd = loc + oldLength;
    const int delta = newLength - oldLength;
    // Starts and ends inside the replaced text map differently, so that a run loses what was
    // replaced. Replacing [5, 10) by 2 units turns [2, 8) into [2, 5) and [7, 12) into [7, 9); a
    // run [6, 8) gets start 7 and end 5 and is dropped. A run reaching past both sides, such as
    // [2, 12), becomes [2, 9) and colours the new text.
    const auto mapStart = [&](int p) { return p < loc ? p : (p >= oldEnd ? p + delta : loc + newLength); };
    const auto mapEnd = [&](int p) { return p <= loc ? p : (p >= oldEnd ? p + delta : loc); };
    for (size_t b = 0; b < m_blocks.size();) {
        Block& block = m_blocks[b];
        if (block.last() <= loc) {
            ++b;
            continue;
        }
        // A block wholly after the edit moves by its origin alone; its runs are not touched.
        if (block.first() >= oldEnd) {
            block.origin += delta;
            ++b;
            continue;
        }
        std::vector<Run> kept;
        kept.reserve(block.runs.size());
        for (const Run& r : block.runs) {
            const int s = mapStart(block.origin + r.start);
            const int e = mapEnd(block.origin + r.end);
            if (e > s)
                kept.push_back(Run{s - block.origin, e - block.origin, r.color});
        }
        if (kept.empty()) {
            m_blocks.erase(m_blocks.begin() + long(b));
            continue;
        }
        block.runs = std::move(kept);
        ++b;
    }
}

void RunList::collect(Range range, std::vector<Run>& out) const
{
    if (m_blocks.empty())
        return;
    for (size_t b = blockFor(range.loc); b < m_blocks.size(); ++b) {
        const Block& block = m_blocks[b];
        if (block.first() >= range.end() && !(range.len == 0 && block.first() == range.loc))
            break;
        const int lo = range.loc - block.origin;
        const int hi = range.end() - block.origin;
        // Disjoint runs sorted by start are sorted by end too, so the first run ending after `lo`
        // can be found by binary search.
        auto it = std::lower_bound(block.runs.begin(), block.runs.end(), lo,
                                   [](const Run& r, int l) { return r.end <= l; });
        for (; it != block.runs.end() && it->start < hi; ++it)
            out.push_back(Run{it->start + block.origin, it->end + block.origin, it->color});
    }
}

} // namespace morwick
