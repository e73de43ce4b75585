#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace morwick {

// The heights of a view's paragraphs, for y <-> paragraph look-ups. Heights
// live in blocks of about a thousand with a running total per block; the
// tops of the blocks are summed lazily from the first block that changed,
// so an edit costs its block plus one pass over the block totals, never a
// pass over the paragraphs.
//
// A block whose paragraphs all have the same height (every block of a text
// shown unwrapped, and most blocks of code shown wrapped) holds that height
// once instead of one per paragraph: a file of a million lines costs a few
// thousand blocks, and the table is made again on a resize without touching
// memory per line. A block gets its own heights only when one of them
// differs.
class HeightIndex {
public:
    HeightIndex();

    // Replaces everything with `heights`.
    void reset(const std::vector<float>& heights);
    // Empties the table, to be filled again with append().
    void clear();
    // Adds `count` paragraphs of `height` at the end.
    void append(float height, int count = 1);
    // Replaces the heights [first, first+oldCount) with `heights`.
    void replace(int first, int oldCount, const std::vector<float>& heights);

    int count() const { return m_count; }
    float height(int index) const;
    void setHeight(int index, float height);
    // The y of the paragraph's top.
    double top(int index) const;
    // The paragraph whose extent [top, top+height) holds y: paragraphs of no
    // height are never returned unless all are; y past the end gives the
    // last paragraph of some height.
    int indexAt(double y) const;
    double total() const;

    // How many blocks hold a height per paragraph (for tests and benchmarks).
    int detailedBlockCount() const;

private:
    struct Block {
        std::vector<float> heights; // empty while every height is `uniform`
        int size = 0;
        float uniform = 0;
        double total = 0;

        bool isUniform() const { return heights.empty(); }
        float at(std::size_t k) const { return heights.empty() ? uniform : heights[k]; }
    };
    void ensureSums() const;
    std::size_t blockOf(int index) const;
    void invalidateFrom(std::size_t block) { m_valid = std::min(m_valid, block); }
    static void materialize(Block& b);
    static void retotal(Block& b);
    void rebalance(std::size_t block);

    // The ends of the paragraphs of one detailed block, summed from its top
    // one by one, for a binary search; made again after any change.
    const std::vector<double>& endsOf(std::size_t block) const;

    std::vector<Block> m_blocks;
    int m_count = 0;
    unsigned long long m_changes = 0;
    mutable std::vector<double> m_ends;
    mutable std::size_t m_endsBlock = 0;
    mutable double m_endsTop = 0;
    mutable unsigned long long m_endsChanges = ~0ULL;
    mutable std::vector<double> m_tops;
    mutable std::vector<int> m_firsts;
    mutable std::size_t m_valid = 0; // blocks whose top and first are known
};

} // namespace morwick
