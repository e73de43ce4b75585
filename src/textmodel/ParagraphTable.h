#pragma once

#include <QStringView>

#include <vector>

namespace morwick {

// Which paragraphs one edit replaced: the paragraphs [first, first+oldCount)
// of the old text became [first, first+newCount) of the new one; every later
// paragraph kept its text and moved by newCount - oldCount.
struct ParagraphChange {
    int first = 0;
    int oldCount = 0;
    int newCount = 0;
};

// The paragraph starts of a text, kept in blocks of about a thousand starts,
// each block holding its starts relative to its first one. An edit touches
// the starts inside its own window and shifts the bases of the later blocks,
// never the starts of the whole text.
//
// A paragraph ends after a line break: LF, CR, CRLF (one break), U+0085,
// U+2028 or U+2029. There is always one more paragraph than breaks, so a
// text ending in a break, and the empty text, end with an empty paragraph.
class ParagraphTable {
public:
    ParagraphTable();

    // Rebuilds the table from the whole text.
    void reset(QStringView text);
    // Adds a paragraph start after the last one: a table made start by start
    // while its text is read, without a pass of its own over the text.
    // `start` must be above the last start.
    void appendStart(int start)
    {
        Block& last = m_blocks.back();
        if (last.rel.size() < BlockSize) {
            last.rel.push_back(start - last.base);
        } else {
            Block block{start, m_count, {}};
            block.rel.reserve(BlockSize);
            block.rel.push_back(0);
            m_blocks.push_back(std::move(block));
        }
        ++m_count;
    }
    // Whether both tables hold the same starts.
    bool operator==(const ParagraphTable& other) const;
    // Updates the table after the characters [loc, loc+oldLength) of the old
    // text were replaced by newLength characters; `text` is the new text.
    ParagraphChange replace(QStringView text, int loc, int oldLength, int newLength);
    // What replace() would have answered for one piece of a change set
    // (front to back), with this table already made from the whole new text
    // and `old` the table of the old text.
    ParagraphChange pieceChange(const ParagraphTable& old, int oldLoc, int oldLength, int newLoc, int newLength) const;

    int count() const { return m_count; }
    int start(int index) const;
    // The paragraph that holds `offset`; the text length gives the last one.
    int indexOf(int offset) const;

    // Whether a paragraph starts at `p` in `text` (a break ends just before p).
    static bool isStartAt(QStringView text, int p);

    // Calls f(index, start) for the paragraphs [first, first+n) in order.
    template<typename F>
    void forEachStart(int first, int n, F&& f) const
    {
        if (n <= 0)
            return;
        size_t b = blockOfIndex(first);
        int k = first - m_blocks[b].first;
        for (int i = first; i < first + n; ++i) {
            while (k >= int(m_blocks[b].rel.size())) {
                ++b;
                k = 0;
            }
            f(i, m_blocks[b].base + m_blocks[b].rel[size_t(k)]);
            ++k;
        }
    }

    int blockCount() const { return int(m_blocks.size()); }

private:
    static constexpr size_t BlockSize = 1024;
    static constexpr size_t MaxBlockSize = 2 * BlockSize;

    struct Block {
        int base = 0;  // absolute offset of the first start (rel[0] == 0)
        int first = 0; // index of the first start
        std::vector<int> rel;
    };
    size_t blockOfIndex(int index) const;
    size_t blockOfOffset(int offset) const; // last block whose base <= offset
    int countStartsBelow(int x) const;
    int countStartsAtMost(int x) const;
    void splitIfLarge(size_t b);

    std::vector<Block> m_blocks;
    int m_count = 1;
};

} // namespace morwick
