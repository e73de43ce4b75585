#pragma once

#include "textmodel/Range.h"
#include "textmodel/RunList.h"

#include <vector>

namespace morwick {

// Where a new colouring pass has to repaint: the colour runs on screen have
// moved with every edit since the last pass, so they already match the
// fresh runs wherever the edits changed no colour. Only the span from the
// first run that differs to the last one is painted again, so a pass after
// a keystroke costs what changed, not the length of the text coloured.
namespace ColourRepaint {

// An empty range when the two lists are the same; otherwise the smallest
// span that holds every run of either list that the other lacks. Both
// lists are sorted, disjoint runs of the same text.
Range span(const std::vector<RunList::Run>& onScreen, const std::vector<RunList::Run>& fresh);

} // namespace ColourRepaint

} // namespace morwick
