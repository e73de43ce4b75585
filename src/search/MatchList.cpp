/*
 * Finds matches by position and steps through them by index. The bisections rely on the list being
 * sorted and free of overlaps, which lets them search by a match's start or by its end; -1 stands
 * for no match.
 */
#include "search/MatchList.h"

#include <algorithm>

namespace morwick {

int MatchList::currentIndex(const Matches& matches, int caret)
{
    if (matches.empty())
        return -1;
    const auto it = std::lower_bound(matches.begin(), matches.end(), caret,
                                     [](const Range& match, int at) { return match.loc < at; });
    // With matches starting at 5 and 20, caret 8 gives index 1 and caret 25 wraps to 0.
    return it == matches.end() ? 0 : int(it - matches.begin());
}

int MatchList::reanchored(const Matches& matches, int caret, bool forward)
{
    if (matches.empty())
        return -1;
    if (forward)
        return currentIndex(matches, caret);
    // Matches do not overlap, so their ends ascend with their starts.
    const auto it = std::upper_bound(matches.begin(), matches.end(), caret,
                                     [](int at, const Range& match) { return at < match.end(); });
    // The search finds the first match ending after the caret, so the one before it is wanted. For
    // 2–5 and 8–10, caret 8 gives index 0; caret 3 wraps to 1.
    return it == matches.begin() ? int(matches.size()) - 1 : int(it - matches.begin()) - 1;
}

int MatchList::stepped(int count, int current, bool forward)
{
    if (count <= 0)
        return -1;
    const bool valid = current >= 0 && current < count;
    if (forward)
        return valid ? (current + 1) % count : 0;
    // Adding count keeps the remainder from going negative: from 0 of 5, 4 % 5 gives 4.
    return valid ? (current - 1 + count) % count : count - 1;
}

std::pair<int, int> MatchList::intersecting(const Matches& matches, Range window)
{
    if (window.len < 1 || matches.empty())
        return {0, 0};
    const auto lo = std::upper_bound(matches.begin(), matches.end(), window.loc,
                                     [](int at, const Range& match) { return at < match.end(); });
    const auto hi = std::lower_bound(matches.begin(), matches.end(), window.end(),
                                     [](const Range& match, int at) { return match.loc < at; });
    if (lo >= hi)
        return {0, 0};
    return {int(lo - matches.begin()), int(hi - matches.begin())};
}

QString MatchList::countText(int currentIndex, qsizetype count)
{
    if (count <= 0)
        return QStringLiteral("No results");
    const qsizetype position = currentIndex >= 0 && currentIndex < count ? currentIndex + 1 : 1;
    return QString::number(position) + QStringLiteral(" of ") + QString::number(count);
}

} // namespace morwick
