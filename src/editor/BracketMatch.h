#pragma once

#include "textmodel/Range.h"

#include <QList>
#include <QString>

#include <optional>

namespace morwick {

// Bracket matching: the bracket next to a caret and its partner. Only the
// bracket's own kind is counted (a ")" finds its "(" across an unbalanced
// "["), nothing is skipped (brackets in strings and comments count), and
// the search reads at most `searchLimit` units on either side, so a bracket
// in a huge file costs one bounded scan.
namespace BracketMatch {

struct Kind {
    char16_t open = 0;
    char16_t close = 0;
    bool operator==(const Kind&) const = default;
};

struct Match {
    Range bracket;
    std::optional<Range> partner;
    bool operator==(const Match&) const = default;
};

inline constexpr int searchLimit = 500'000;
inline constexpr int chunkSize = 4'096;

// The auto-pair rows whose two characters differ and are one unit each:
// ( ) [ ] { }, in the auto-pair table's order.
const QList<Kind>& kinds();

// The offset of the bracket that matches the one at `i`.
std::optional<int> partner(int i, const QString& text);

// The bracket before the caret, else the one after it, with its partner.
std::optional<Match> match(int caret, const QString& text);

// The matches of the empty carets, without repeats.
QList<Match> matches(const QList<Range>& ranges, const QString& text);

} // namespace BracketMatch
} // namespace morwick
