// Hidden text (folds): the layout keeps no copy of the hidden ranges but
// asks its delegate for those of the span it lays out; carets stop at the
// start of hidden text, and a fold that comes or goes gives the paragraphs
// it covers their new heights.

#include "textview/LayoutManager.h"

#include "textview/LayoutManagerDelegate.h"
#include "textmodel/TextStorage.h"

#include <algorithm>

namespace morwick {

namespace {

// Sorts and joins overlapping or touching ranges.
std::vector<Range> merged(const QList<Range>& ranges)
{
    std::vector<Range> out(ranges.begin(), ranges.end());
    std::sort(out.begin(), out.end(), [](Range a, Range b) { return a.loc < b.loc; });
    std::vector<Range> joined;
    for (Range r : out) {
        if (r.len <= 0)
            continue;
        if (!joined.empty() && r.loc <= joined.back().end())
            joined.back() = joined.back().united(r);
        else
            joined.push_back(r);
    }
    return joined;
}

} // namespace

QList<Range> LayoutManager::hiddenIn(Range range) const
{
    if (!m_delegate)
        return {};
    return m_delegate->hiddenRanges(this, range);
}

std::vector<Range> LayoutManager::mergedHiddenIn(Range range) const
{
    return merged(hiddenIn(range));
}

bool LayoutManager::isHidden(int index) const
{
    if (!m_delegate || index < 0)
        return false;
    const QList<Range> ranges = hiddenIn(Range(index, 1));
    return std::any_of(ranges.begin(), ranges.end(), [index](Range r) { return r.contains(index); });
}

int LayoutManager::caretStop(int position) const
{
    if (!m_delegate || position <= 0)
        return position;
    bool ends = false;
    for (Range r : hiddenIn(Range(position - 1, 1))) {
        if (r.loc < position && position < r.end())
            return position;
        ends = ends || r.end() == position;
    }
    return ends ? resolveVisible(position) : position;
}

int LayoutManager::resolveVisible(int position) const
{
    // A caret position inside a hidden run, or at its end, is shown at the
    // run's start.
    for (int guard = 0; guard < 64 && position > 0 && m_delegate; ++guard) {
        int to = position;
        for (Range r : hiddenIn(Range(position - 1, 1))) {
            if (r.loc < position && position <= r.end())
                to = std::min(to, r.loc);
        }
        if (to == position)
            break;
        position = to;
    }
    return position;
}

void LayoutManager::invalidateLayout(Range range)
{
    if (!m_storage)
        return;
    const int length = m_storage->length();
    range = range.intersection(Range(0, length));
    const int n = m_storage->paragraphCount();
    const int p0 = m_storage->paragraphIndex(range.loc);
    const int p1 = std::min(n - 1, m_storage->paragraphIndex(range.end()) + 1);
    dropCached(p0, p1);
    // New heights: paragraphs wholly hidden take no room; the others keep an
    // estimate until they are laid out again.
    const int from = m_storage->paragraphStart(p0);
    const int to = m_storage->paragraphEnd(p1);
    const std::vector<Range> hidden = mergedHiddenIn(Range::fromBounds(std::max(0, from - 1), to));
    const auto covered = [&hidden](int a, int b) {
        if (b <= a)
            return true;
        auto it = std::upper_bound(hidden.begin(), hidden.end(), a, [](int x, Range r) { return x < r.loc; });
        if (it == hidden.begin())
            return false;
        --it;
        return it->loc <= a && it->end() >= b;
    };
    const QString& text = m_storage->string();
    std::vector<int> starts;
    starts.reserve(size_t(p1 - p0 + 2));
    m_storage->paragraphs().forEachStart(p0, p1 - p0 + 1, [&starts](int, int s) { starts.push_back(s); });
    starts.push_back(m_storage->paragraphEnd(p1));
    for (int i = p0; i <= p1; ++i) {
        const int start = starts[size_t(i - p0)];
        const int end = starts[size_t(i - p0 + 1)];
        int contentsEnd = end;
        if (i + 1 < n) {
            contentsEnd = end - 1;
            if (end - start >= 2 && text.at(end - 1) == u'\n' && text.at(end - 2) == u'\r')
                contentsEnd = end - 2;
        }
        const bool joins = i > 0 && covered(start - 1, start);
        float h = estimatedHeight(end - start);
        if (covered(start, end) && end > start)
            h = 0;
        else if (joins && covered(start, contentsEnd))
            h = 0;
        heights().setHeight(i, h);
    }
    // Hidden parts change a line's width: it is measured again when laid out.
    if (!m_widthsStale) {
        m_widths.replace(p0, p1 - p0 + 1, p1 - p0 + 1);
        reportWidth();
    }
    Q_EMIT layoutInvalidated();
}

} // namespace morwick
