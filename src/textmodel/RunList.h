#pragma once

#include "textmodel/Range.h"

#include <QRgb>

#include <vector>

namespace morwick {

// One temporary attribute's coloured runs: sorted, disjoint ranges, each
// with a colour. Runs are kept in blocks whose runs are relative to a block
// origin, so an edit adjusts the runs it touches and shifts the origins of
// the later blocks. Clearing everything is one step.
class RunList {
public:
    struct Run {
        int start = 0;
        int end = 0;
        QRgb color = 0;
    };

    bool isEmpty() const { return m_blocks.empty(); }
    int runCount() const;
    void clear() { m_blocks.clear(); }
    // Colours `range`, replacing whatever it had.
    void add(Range range, QRgb color);
    void remove(Range range);
    // Replaces whatever `span` had with `runs`: sorted, disjoint, non-empty
    // and inside `span`, in absolute positions. One pass over the block the
    // span starts in, however many runs it brings.
    void replace(Range span, const std::vector<Run>& runs);
    // Carries the runs through the replacement of [loc, loc+oldLength) by
    // newLength characters. Text inserted at a run's edge takes no colour.
    void edit(int loc, int oldLength, int newLength);
    // Appends the runs that meet `range` (unclipped, in order) to `out`.
    void collect(Range range, std::vector<Run>& out) const;
    // The covered span of all runs; NotFound when empty.
    Range span() const;

private:
    struct Block {
        int origin = 0;
        std::vector<Run> runs; // relative to origin
        int first() const { return origin + runs.front().start; }
        int last() const { return origin + runs.back().end; }
    };
    size_t blockFor(int position) const; // last block whose first run starts <= position
    void split(size_t b);

    std::vector<Block> m_blocks;
};

} // namespace morwick
