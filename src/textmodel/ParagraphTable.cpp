/*
 * Keeps the paragraph starts of a text in a sorted list of blocks and answers lookups by two
 * binary searches, one for the block and one inside it. A lookup by index goes by each block's
 * `first`, a lookup by offset by its `base`, so every change must keep both in step with the
 * starts themselves. An edit gathers the blocks it touches into one, swaps the starts in its
 * window, shifts the later blocks and splits the gathered block again if it grew too large.
 */
#include "textmodel/ParagraphTable.h"
#include "base/LineTerminator.h"

#include <algorithm>

namespace morwick {

// Offset 0 starts a paragraph in any text, even the empty one. The lookups rely on it: there is at
// least one block, and `m_count` is at least 1.
ParagraphTable::ParagraphTable()
{
    m_blocks.push_back(Block{0, 0, {0}});
}

bool ParagraphTable::isStartAt(QStringView text, int p)
{
    // Start 0 is not reported, because it follows no break; the table holds it from construction.
    if (p <= 0 || p > text.size())
        return false;
    const char16_t c = text[p - 1].unicode();
    if (c == u'\n' || isUnicodeLineTerminator(c))
        return true;
    // A CR right before an LF does not end the paragraph yet: in "a\r\nb", 2 is no start but 3 is.
    // Testing for the text's end first keeps `text[p]` in bounds.
    if (c == u'\r')
        return p == text.size() || text[p].unicode() != u'\n';
    return false;
}

void ParagraphTable::reset(QStringView text)
{
    *this = ParagraphTable();
    m_blocks.front().rel.reserve(BlockSize);
    const char16_t* data = reinterpret_cast<const char16_t*>(text.data());
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const char16_t c = data[i];
        if (!isLineTerminator(c))
            continue;
        // CR LF is one break, after its LF.
        if (c != u'\r' || i + 1 >= n || data[i + 1] != u'\n')
            appendStart(i + 1);
    }
}

bool ParagraphTable::operator==(const ParagraphTable& other) const
{
    if (m_count != other.m_count)
        return false;
    // Starts are compared, not blocks, since the same starts may be divided differently after
    // edits than after a reset.
    bool same = true;
    int index = 0;
    forEachStart(0, m_count, [&](int, int start) {
        same = same && start == other.start(index);
        ++index;
    });
    return same;
}

size_t ParagraphTable::blockOfIndex(int index) const
{
    // Finds the first block past the index and steps back one. With blocks whose `first` is 0 and
    // 1024, index 1023 gives block 0 and index 1024 gives block 1.
    auto it = std::upper_bound(m_blocks.begin(), m_blocks.end(), index,
                               [](int i, const Block& b) { return i < b.first; });
    return it == m_blocks.begin() ? 0 : size_t(it - m_blocks.begin() - 1);
}

size_t ParagraphTable::blockOfOffset(int offset) const
{
    auto it = std::upper_bound(m_blocks.begin(), m_blocks.end(), offset,
                               [](int o, const Block& b) { return o < b.base; });
    return it == m_blocks.begin() ? 0 : size_t(it - m_blocks.begin() - 1);
}

int ParagraphTable::start(int index) const
{
    // An index out of range gives the nearest paragraph's start.
    index = std::clamp(index, 0, m_count - 1);
    const Block& b = m_blocks[blockOfIndex(index)];
    return b.base + b.rel[size_t(index - b.first)];
}

int ParagraphTable::countStartsBelow(int x) const
{
    if (x <= 0)
        return 0;
    // Blocks after this one start at x or later, so `first` plus the position inside the block is
    // the whole count. With starts 0, 3 and 5, one lies below 3 and two are at most 3.
    const Block& b = m_blocks[blockOfOffset(x - 1)];
    return b.first + int(std::lower_bound(b.rel.begin(), b.rel.end(), x - b.base) - b.rel.begin());
}

int ParagraphTable::countStartsAtMost(int x) const
{
    if (x < 0)
        return 0;
    const Block& b = m_blocks[blockOfOffset(x)];
    return b.first + int(std::upper_bound(b.rel.begin(), b.rel.end(), x - b.base) - b.rel.begin());
}

int ParagraphTable::indexOf(int offset) const
{
    // The last start at or before the offset owns it; a negative offset falls to paragraph 0.
    return std::max(0, countStartsAtMost(offset) - 1);
}

ParagraphChange ParagraphTable::replace(QStringView text, int loc, int oldLength, int newLength)
{
    const int delta = newLength - oldLength;
    const int oldEnd = loc + oldLength;
    // Only starts whose neighbouring characters changed can appear or vanish:
    // those in [loc, oldEnd] of the old text and [loc, loc+newLength] of the new.
    const int a = countStartsBelow(std::max(loc, 1));
    // Starts with indexes in [a, z) are dropped and found anew. Start 0 is always counted in `a`,
    // so `a - 1` is a valid index.
    const int z = std::max(a, countStartsAtMost(oldEnd));
    std::vector<int> added;
    for (int p = std::max(loc, 1); p <= loc + newLength; ++p) {
        if (isStartAt(text, p))
            added.push_back(p);
    }

    // Taking the block of the last start that stays, rather than of the first one dropped, means
    // `rel[0]` survives the erase and the block's base remains right.
    const size_t b = blockOfIndex(a - 1);
    const size_t e = z > a ? blockOfIndex(z - 1) : b;
    Block& block = m_blocks[b];
    for (size_t k = b + 1; k <= e; ++k) {
        for (int r : m_blocks[k].rel)
            block.rel.push_back(m_blocks[k].base + r - block.base);
    }
    if (e > b)
        m_blocks.erase(m_blocks.begin() + long(b + 1), m_blocks.begin() + long(e + 1));

    Block& target = m_blocks[b];
    const size_t la = size_t(a - target.first);
    const size_t lz = size_t(z - target.first);
    // Shift first, while `lz` still points at the first start after the window; the erase below
    // moves the positions.
    for (size_t k = lz; k < target.rel.size(); ++k)
        target.rel[k] += delta;
    target.rel.erase(target.rel.begin() + long(la), target.rel.begin() + long(lz));
    std::vector<int> rel(added.size());
    for (size_t k = 0; k < added.size(); ++k)
        rel[k] = added[k] - target.base;
    // Order holds: the start before `la` is below the window, and the shifted ones lie beyond loc
    // + newLength.
    target.rel.insert(target.rel.begin() + long(la), rel.begin(), rel.end());

    const int removed = z - a;
    const int countDelta = int(added.size()) - removed;
    for (size_t k = b + 1; k < m_blocks.size(); ++k) {
        m_blocks[k].base += delta;
        m_blocks[k].first += countDelta;
    }
    m_count += countDelta;
    splitIfLarge(b);
    // The paragraph the edit begins in counts on both sides. Inserting "x\n" at 3 in "ab\ncd"
    // drops start 3, adds 3 and 5, and gives {0, 2, 3}.
    return ParagraphChange{a - 1, removed + 1, int(added.size()) + 1};
}

ParagraphChange ParagraphTable::pieceChange(const ParagraphTable& old, int oldLoc, int oldLength, int newLoc,
                                            int newLength) const
{
    // The starts before a piece are those of the new text (the pieces before
    // it are made); the ones it removed are those of the old text inside it.
    const int a = countStartsBelow(std::max(newLoc, 1));
    // Both windows begin at 1 or later, as in replace(), so start 0 is neither added nor removed.
    const int added = std::max(0, countStartsAtMost(newLoc + newLength) - a);
    const int removed = std::max(0, old.countStartsAtMost(oldLoc + oldLength) - old.countStartsBelow(std::max(oldLoc, 1)));
    return ParagraphChange{a - 1, removed + 1, added + 1};
}

void ParagraphTable::splitIfLarge(size_t b)
{
    if (m_blocks[b].rel.size() <= MaxBlockSize)
        return;
    // The block is cut into parts of BlockSize, the last taking the rest: 2500 starts become 1024,
    // 1024 and 452. Each part is rebased on its own first start, so `rel[0]` is 0 again. Later
    // blocks need no change, as no start is added or lost.
    Block whole = std::move(m_blocks[b]);
    std::vector<Block> parts;
    for (size_t k = 0; k < whole.rel.size(); k += BlockSize) {
        const size_t end = std::min(whole.rel.size(), k + BlockSize);
        Block part{whole.base + whole.rel[k], whole.first + int(k), {}};
        part.rel.reserve(BlockSize);
        for (size_t j = k; j < end; ++j)
            part.rel.push_back(whole.rel[j] - whole.rel[k]);
        parts.push_back(std::move(part));
    }
    m_blocks[b] = std::move(parts[0]);
    m_blocks.insert(m_blocks.begin() + long(b + 1), std::make_move_iterator(parts.begin() + 1),
                    std::make_move_iterator(parts.end()));
}

} // namespace morwick
