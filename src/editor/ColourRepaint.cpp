/*
 * Narrows a repaint by stripping the runs that two sorted lists share at the front and at the
 * back, then spanning what is left of either.
 */
#include "editor/ColourRepaint.h"

#include <algorithm>

namespace morwick::ColourRepaint {

namespace {

bool same(const RunList::Run& a, const RunList::Run& b)
{
    return a.start == b.start && a.end == b.end && a.color == b.color;
}

} // namespace

Range span(const std::vector<RunList::Run>& onScreen, const std::vector<RunList::Run>& fresh)
{
    const size_t m = onScreen.size();
    const size_t n = fresh.size();
    size_t head = 0;
    while (head < m && head < n && same(onScreen[head], fresh[head]))
        ++head;
    size_t tail = 0;
    // Counting head in both bounds keeps a run already matched at the front from being matched
    // again at the back.
    while (head + tail < m && head + tail < n && same(onScreen[m - 1 - tail], fresh[n - 1 - tail]))
        ++tail;
    const bool screenDiffers = head < m - tail;
    const bool freshDiffers = head < n - tail;
    if (!screenDiffers && !freshDiffers)
        return Range(0, 0);
    // A list with nothing left may have no element at head, so each is indexed only when it
    // differs.
    int start = screenDiffers ? onScreen[head].start : fresh[head].start;
    int end = screenDiffers ? onScreen[m - 1 - tail].end : fresh[n - 1 - tail].end;
    if (screenDiffers && freshDiffers) {
        start = std::min(start, fresh[head].start);
        end = std::max(end, fresh[n - 1 - tail].end);
    }
    return Range::fromBounds(start, end);
}

} // namespace morwick::ColourRepaint
