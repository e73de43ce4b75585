#pragma once

#include "platform/text/Range.h"
#include "platform/text/RunList.h"

#include <vector>

namespace morwick {

// Where a new colouring pass has to repaint. The runs painted last were
// made for the text as it was then (`paintedLength` long); the view's runs
// have since moved with every edit, and the edits since all lie inside
// `edited` (positions in the text now; not found when there were none).
// Outside the returned span the painted runs, moved with the edits, are
// already the fresh ones, so only the span is painted again: a pass after
// a keystroke costs what changed, not the length of the text coloured.
namespace ColourRepaint {

// An empty range when nothing differs; otherwise a span of the text now
// (`length` long) that holds every fresh run that differs, every painted
// run that differs (moved with the edits) and every edit.
Range span(const std::vector<RunList::Run>& painted, int paintedLength, const std::vector<RunList::Run>& fresh,
           int length, Range edited);

} // namespace ColourRepaint

} // namespace morwick
