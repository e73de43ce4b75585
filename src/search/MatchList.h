#pragma once

#include "textmodel/Range.h"

#include <QString>

#include <utility>
#include <vector>

namespace morwick {

// Rules over a search's matches: sorted, non-empty, non-overlapping UTF-16
// ranges. Every lookup bisects, so it costs the logarithm of the count.
namespace MatchList {

using Matches = std::vector<Range>;

// The current match for a caret: the first match starting at or after it,
// else the first match (wrapping); -1 without matches. A match that holds
// the caret but starts before it is not chosen.
int currentIndex(const Matches& matches, int caret);

// Where stepping goes after the caret moved: forward, the first match
// starting at or after the caret (0 when none); backward, the last match
// ending at or before it (the last match when none). -1 without matches.
int reanchored(const Matches& matches, int caret, bool forward);

// One step from `current` with wrap-around; an invalid current index goes
// to the first (forward) or the last (backward) match. -1 without matches.
int stepped(int count, int current, bool forward);

// The indices [first, second) of the matches that overlap `window`; (0, 0)
// for an empty window or no matches.
std::pair<int, int> intersecting(const Matches& matches, Range window);

// The count label: "3 of 12" (no digit grouping); the position is the
// current index + 1, or 1 when the index is invalid. "No results" without
// matches.
QString countText(int currentIndex, qsizetype count);

} // namespace MatchList

} // namespace morwick
