/*
 * Turns match ranges in a whole text into rows for display. For each range matches() bisects the
 * line starts, strips the line break and the indentation, and hands the rest to clipped(), which
 * shortens a long line around the match. Ranges stay relative to the whole text until clipped()
 * makes them relative to the line it returns.
 */
#include "search/ProjectSearch.h"

#include "core/LineIndex.h"
#include "search/SearchQuery.h"
#include "base/LineTerminator.h"

#include <algorithm>

namespace morwick::ProjectSearch {

namespace {

const QChar ellipsis(0x2026);

} // namespace

std::pair<QString, Range> clipped(Range line, Range match, QStringView text)
{
    const int offset = match.loc - line.loc;
    if (line.len <= clipWidth) {
        // A match may run past its line: 8 units at offset 10 of a 14-unit line keep 4. One that
        // starts in the stripped line break gets 0, not a negative length.
        const int length = std::max(0, std::min(match.len, line.len - offset));
        return {text.mid(line.loc, line.len).toString(), Range(offset, length)};
    }
    // Keeps 100 units before the match, yet slides back near the end to stay full. In a line of
    // 1000, offset 500 starts at 400, and offset 950 starts at 700.
    int start = offset - 100 < 0 ? 0 : std::min(offset - 100, line.len - clipWidth);
    int length = std::min(clipWidth, line.len - start);
    // Neither end of the window may fall between the two halves of a
    // surrogate pair: the window gives up the half it would cut.
    const auto splitsPair = [&](int at) {
        return at > 0 && at < line.len && QChar::isHighSurrogate(text[line.loc + at - 1].unicode())
            && QChar::isLowSurrogate(text[line.loc + at].unicode());
    };
    // Moves only while it is still before the match, so the match keeps its first unit.
    if (splitsPair(start) && start < offset) {
        ++start;
        --length;
    }
    if (splitsPair(start + length))
        --length;
    QString clippedText;
    clippedText.reserve(length + 2);
    const bool leading = start > 0;
    const bool trailing = start + length < line.len;
    if (leading)
        clippedText.append(ellipsis);
    clippedText.append(text.mid(line.loc + start, length));
    if (trailing)
        clippedText.append(ellipsis);
    const int location = offset - start + (leading ? 1 : 0);
    const int matchLength = std::max(0, std::min(match.len, int(clippedText.size()) - location));
    return {clippedText, Range(location, matchLength)};
}

QList<SearchMatch> matches(const SearchQuery& query, const QString& text, qsizetype limit)
{
    const SearchQuery::Matches found = query.matches(text, limit);
    QList<SearchMatch> result;
    if (found.ranges.empty())
        return result;
    const LineIndex::Starts starts = LineIndex::starts(text);
    const QStringView units(text);
    const int textLength = int(text.size());
    result.reserve(qsizetype(found.ranges.size()));
    for (const Range& range : found.ranges) {
        size_t low = 0;
        size_t high = starts.size() - 1;
        // Finds the last line start at or before the match. The middle rounds up because low = mid
        // would otherwise loop forever once low and high are neighbours.
        while (low < high) {
            const size_t mid = (low + high + 1) / 2;
            if (range.loc < starts[mid])
                high = mid - 1;
            else
                low = mid;
        }
        int lineStart = int(starts[low]);
        int lineEnd = low + 1 < starts.size() ? int(starts[low + 1]) : textLength;
        while (lineEnd > lineStart && isLineTerminator(units[lineEnd - 1].unicode()))
            --lineEnd;
        // Trimming stops at the match, so a search for spaces keeps its match inside the line.
        const int indentLimit = std::min(lineEnd, range.loc);
        while (lineStart < indentLimit && (units[lineStart] == u' ' || units[lineStart] == u'\t'))
            ++lineStart;
        auto [lineText, rangeInLine] = clipped(Range::fromBounds(lineStart, std::max(lineStart, lineEnd)), range, units);
        result.append(SearchMatch{range, int(low) + 1, std::move(lineText), rangeInLine});
    }
    return result;
}

} // namespace morwick::ProjectSearch
