#pragma once

#include "textmodel/Range.h"

#include <QString>

namespace morwick {

// One match of a folder search, ready to show: where it lies in the searched
// text, its line and a short, display-ready copy of that line.
struct SearchMatch {
    // The match in the whole searched text (UTF-16).
    Range range;
    // 1-based line of the match's start.
    int lineNumber = 1;
    // The line without its terminator and indentation, cut to at most 300
    // units around the match with "…" where it was cut.
    QString lineText;
    // The match inside `lineText`. A match that begins on a line terminator
    // has an empty range that may lie past the end of `lineText`.
    Range rangeInLine;

    bool operator==(const SearchMatch&) const = default;
};

} // namespace morwick
