#pragma once

#include "terminal/TerminalLine.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace morwick {

// Finding text in a terminal's rows: a literal search that ignores case, one
// row at a time (a match never spans two rows), and stepping from match to
// match with wrap-around.
namespace TerminalFind {

// A place in the terminal: a row counted over everything the terminal ever
// showed, and a column.
struct Position {
    qint64 line = 0;
    int column = 0;
    auto operator<=>(const Position&) const = default;
};

struct Match {
    Position start;
    int columns = 0; // how many grid columns the match covers
    bool operator==(const Match&) const = default;
};

// The offsets (in UTF-16 units of `text`) of the non-overlapping matches of
// `needle` in `text`, left to right; none for an empty needle.
std::vector<qsizetype> offsetsIn(QStringView text, QStringView needle);

// The matches of `needle` in the row `line` (as TerminalLine::toString()
// spells it), in grid columns.
std::vector<Match> matchesInRow(const TerminalLine& row, qint64 line, QStringView needle);

// The first match after `from` (or, with `backwards`, the last before it),
// wrapping around the ends; none when `matches` is empty. `matches` is
// sorted.
std::optional<std::size_t> step(const std::vector<Match>& matches, const Position& from, bool backwards);

// The text the find field takes from a selection: its first line; none when
// that is blank.
std::optional<QString> searchStringFromSelection(const QString& selection);

} // namespace TerminalFind

} // namespace morwick
