#include "editor/ColourRepaint.h"

#include <algorithm>
#include <climits>

namespace morwick::ColourRepaint {

namespace {

bool same(const RunList::Run& a, const RunList::Run& b, int shift)
{
    return a.start + shift == b.start && a.end + shift == b.end && a.color == b.color;
}

} // namespace

Range span(const std::vector<RunList::Run>& painted, int paintedLength, const std::vector<RunList::Run>& fresh,
           int length, Range edited)
{
    const bool wasEdited = edited.loc != Range::notFound().loc;
    const int editStart = wasEdited ? edited.loc : INT_MAX;
    const int editEnd = wasEdited ? edited.end() : INT_MIN;
    const int shift = length - paintedLength;
    const size_t m = painted.size();
    const size_t n = fresh.size();
    // Runs wholly before every edit have not moved.
    size_t head = 0;
    while (head < m && head < n && painted[head].end <= editStart && same(painted[head], fresh[head], 0))
        ++head;
    // Runs wholly after every edit have moved by the change in length.
    size_t tail = 0;
    while (head + tail < m && head + tail < n) {
        const RunList::Run& before = painted[m - 1 - tail];
        if (before.start + shift < editEnd || !same(before, fresh[n - 1 - tail], shift))
            break;
        ++tail;
    }
    int start = editStart;
    int end = editEnd;
    if (head < m - tail) {
        start = std::min(start, painted[head].start);
        end = std::max(end, painted[m - 1 - tail].end + shift);
    }
    if (head < n - tail) {
        start = std::min(start, fresh[head].start);
        end = std::max(end, fresh[n - 1 - tail].end);
    }
    if (start == INT_MAX)
        return Range(0, 0);
    start = std::clamp(start, 0, length);
    end = std::clamp(end, start, length);
    return Range::fromBounds(start, end);
}

} // namespace morwick::ColourRepaint
