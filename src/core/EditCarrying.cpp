/*
 * Maps offsets measured in the unedited text to where they fall once edits or deletions are
 * applied. A range is carried by moving its two ends separately and keeping the length from going
 * below zero. Every edit keeps its unedited location, so the shifts add up in any list order.
 */
#include "core/EditCarrying.h"

#include "textmodel/ParagraphTable.h"

#include <algorithm>

namespace morwick {

namespace {

enum class AtOffset { excluded, included };

// The change in length of the edits before `p` (and at `p` when included).
int shift(int p, const QList<IndentEdit>& edits, AtOffset at)
{
    int s = 0;
    for (const IndentEdit& e : edits) {
        if (e.location < p || (at == AtOffset::included && e.location == p))
            s += int(e.insert.size()) - e.removeLength;
    }
    return s;
}

int lineStartOf(int p, QStringView text)
{
    int i = std::clamp(p, 0, int(text.size()));
    while (i > 0 && !ParagraphTable::isStartAt(text, i))
        --i;
    return i;
}

int move(int p, const QList<IndentEdit>& edits, QStringView text, AtOffset at)
{
    const int own = p + shift(p, edits, at);
    const int line = lineStartOf(std::min(p, int(text.size())), text);
    const int lineFloor = line + shift(line, edits, AtOffset::excluded);
    // Inside a removal the plain shift goes too far back: for p = 6 and an edit at 4 that removes
    // 4 and inserts 1, own is 3, while this floor is 4, where the replacement begins.
    int removalFloor = 0;
    for (const IndentEdit& e : edits) {
        if (e.removeLength > 0 && e.location < p && p < e.location + e.removeLength)
            removalFloor = std::max(removalFloor, e.location + shift(e.location, edits, AtOffset::excluded));
    }
    return std::max({own, lineFloor, removalFloor});
}

} // namespace

Range EditCarrying::throughEdits(Range range, const QList<IndentEdit>& edits, QStringView text)
{
    if (range.len == 0)
        return Range(move(range.loc, edits, text, AtOffset::included), 0);
    const int s = move(range.loc, edits, text, AtOffset::excluded);
    const int e = move(range.end(), edits, text, AtOffset::excluded);
    return Range(s, std::max(0, e - s));
}

Range EditCarrying::throughDeletions(Range range, const QList<Range>& deletions)
{
    const auto moved = [&deletions](int p) {
        int result = p;
        for (const Range& d : deletions) {
            // With 3 to 6 deleted, offset 8 becomes 5, and offset 4 loses just the one place
            // before it and becomes 3.
            if (p >= d.end())
                result -= d.len;
            else if (d.loc < p)
                result -= p - d.loc;
        }
        return result;
    };
    const int s = moved(range.loc);
    const int e = moved(range.end());
    return Range(s, std::max(0, e - s));
}

} // namespace morwick
