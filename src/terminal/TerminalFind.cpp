/*
 * Finds a needle in the text of a row and steps through the matches. matchesInRow gets the offsets
 * from offsetsIn and maps them to grid columns; step then works on a sorted list of such matches.
 * Nothing is kept between calls.
 */
#include "terminal/TerminalFind.h"

#include <algorithm>

namespace morwick {

namespace TerminalFind {

std::vector<qsizetype> offsetsIn(QStringView text, QStringView needle)
{
    std::vector<qsizetype> offsets;
    if (needle.isEmpty())
        return offsets;
    qsizetype from = 0;
    while (true) {
        const qsizetype found = text.indexOf(needle, from, Qt::CaseInsensitive);
        if (found < 0)
            break;
        offsets.push_back(found);
        // Going on after the whole match keeps matches apart: "aa" in "aaaa" is found at 0 and 2,
        // not at 1. An empty needle would never advance here, hence the early return.
        from = found + needle.size();
    }
    return offsets;
}

std::vector<Match> matchesInRow(const TerminalLine& row, qint64 line, QStringView needle)
{
    std::vector<Match> matches;
    const QString text = row.toString();
    const std::vector<qsizetype> offsets = offsetsIn(text, needle);
    if (offsets.empty())
        return matches;
    for (const qsizetype offset : offsets) {
        const int start = row.columnAtOffset(int(offset));
        const int end = row.columnAtOffset(int(offset + needle.size()));
        // A match covers at least one column, even if both its ends map to the same one.
        matches.push_back(Match{Position{line, start}, std::max(1, end - start)});
    }
    return matches;
}

std::optional<std::size_t> step(const std::vector<Match>& matches, const Position& from, bool backwards)
{
    if (matches.empty())
        return std::nullopt;
    // A match starting exactly at the position is passed over both ways. With starts at columns 2,
    // 5 and 9 of one line, going from 5 gives index 0 backwards and 2 forwards; from 9 forwards it
    // wraps to 0.
    if (backwards) {
        const auto it = std::lower_bound(matches.begin(), matches.end(), from,
            [](const Match& match, const Position& position) { return match.start < position; });
        return it == matches.begin() ? matches.size() - 1 : std::size_t(it - matches.begin()) - 1;
    }
    const auto it = std::upper_bound(matches.begin(), matches.end(), from,
        [](const Position& position, const Match& match) { return position < match.start; });
    return it == matches.end() ? 0 : std::size_t(it - matches.begin());
}

std::optional<QString> searchStringFromSelection(const QString& selection)
{
    const QString first = selection.section(QLatin1Char('\n'), 0, 0);
    if (first.trimmed().isEmpty())
        return std::nullopt;
    // Trimming serves only the test for blankness; spaces around the text are kept.
    return first;
}

} // namespace TerminalFind

} // namespace morwick
