#pragma once

#include <cstddef>
#include <vector>

namespace morwick {

// The measured widths of a view's paragraphs laid out without wrapping, for
// the widest line the horizontal scroller covers. A paragraph has a width
// once it has been measured, and loses it when an edit changes it or takes
// it away; the paragraphs after an edit keep theirs, moved with it. So the
// widest width is that of the widest line measured so far that is still in
// the text, without a pass over the paragraphs.
//
// Widths live in blocks of about a thousand paragraphs, each holding only
// its measured paragraphs (sorted by place) and its widest width; an edit
// costs its blocks plus one pass over the block starts, and the widest
// width is found again from the blocks' own when the widest one goes.
class WidthIndex {
public:
    WidthIndex();

    // `count` paragraphs, none measured.
    void reset(int count);
    // The paragraphs [first, first+oldCount) become `newCount` paragraphs
    // not yet measured; those after them keep their widths.
    void replace(int first, int oldCount, int newCount);
    // The paragraph's measured width; 0 leaves it unmeasured.
    void set(int index, float width);

    int count() const { return m_count; }
    // The paragraph's width; 0 when not measured.
    float width(int index) const;
    // The widest measured width; 0 when none is measured.
    float widest() const;
    // How many paragraphs have a width (for tests).
    int measuredCount() const;

private:
    struct Entry {
        int offset = 0; // in the block
        float width = 0;
    };
    struct Block {
        int size = 0;
        std::vector<Entry> entries; // sorted by offset
        mutable float widest = 0;
        mutable bool widestKnown = true;
    };
    static float widestOf(const Block& block);
    std::size_t blockOf(int index) const;
    int firstOf(std::size_t block) const;
    void ensureFirsts() const;
    void invalidateFrom(std::size_t block) const;
    // The entries of [from, from+count) of the block go; those after move
    // back by `count`.
    void removeFrom(Block& block, int from, int count);
    void split(std::size_t block);

    std::vector<Block> m_blocks;
    int m_count = 0;
    mutable std::vector<int> m_firsts;
    mutable std::size_t m_valid = 0; // blocks whose first is known
    mutable float m_widest = 0;
    mutable bool m_widestKnown = true;
};

} // namespace morwick
