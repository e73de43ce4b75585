/*
 * Scans a text line by line for the place where a chunk may end. Both public functions put the
 * same test to a line, one searching forward from a start, the other checking a given end, so
 * their answers agree.
 */
#include "colouring/ColouringChunks.h"

#include <algorithm>

namespace morwick::ColouringChunks {

namespace {

// Whether a chunk from `start` may end after the line from `lineStart` up to
// its line break at `lineBreak`.
bool endsChunk(QStringView text, int start, int lineStart, int lineBreak)
{
    const int length = lineBreak + 1 - start;
    if (length >= maximumLength)
        return true;
    if (length < minimumLength)
        return false;
    // FNV-1a over the line's units.
    quint32 hash = 2166136261u;
    for (int i = lineStart; i < lineBreak; ++i) {
        hash ^= text[i].unicode();
        hash *= 16777619u;
    }
    // A hash of 0x1000 shifts to 16 and ends the chunk; 0x1100 shifts to 17 and does not.
    return (hash >> 8) % lineShare == 0;
}

} // namespace

int chunkEnd(QStringView text, int start)
{
    const int size = int(text.size());
    int lineStart = start;
    while (lineStart < size) {
        const qsizetype lineBreak = text.indexOf(u'\n', lineStart);
        if (lineBreak < 0)
            return size;
        if (endsChunk(text, start, lineStart, int(lineBreak)))
            return int(lineBreak) + 1;
        lineStart = int(lineBreak) + 1;
    }
    return size;
}

bool endsByItsOwnText(QStringView text, int start, int end)
{
    if (end < 1 || end > text.size() || end <= start || text[end - 1] != u'\n')
        return false;
    // The search starts before the break at end - 1; with end 1 it would start at -1, which Qt
    // takes as the last character.
    const qsizetype previousBreak = end >= 2 ? text.lastIndexOf(u'\n', end - 2) : -1;
    const int lineStart = std::max(start, int(previousBreak + 1));
    return endsChunk(text, start, lineStart, end - 1);
}

} // namespace morwick::ColouringChunks
