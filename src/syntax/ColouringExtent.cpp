/*
 * Decides, by arithmetic on offsets alone, how far to colour and when to colour further.
 */
#include "syntax/ColouringExtent.h"

#include <algorithm>

namespace morwick::ColouringExtent {

namespace {

int readAhead(int visibleLength)
{
    return std::max(visibleLength, minimumReadAhead);
}

} // namespace

Pass pass(QStringView text, int wanted)
{
    const int length = int(text.size());
    const Pass whole{length, length};
    // What would be left after the pass's line is short: one pass for all.
    if (wanted >= length - 2 * lookahead)
        return whole;
    // With 20000 units and 5000 wanted, the search starts at 9096; a break at 9100 gives a pass
    // that reads 9101 and keeps 5000.
    const int lineBreak = int(text.indexOf(u'\n', wanted + lookahead));
    if (lineBreak < 0 || lineBreak + 1 >= length - lookahead)
        return whole;
    return Pass{lineBreak + 1, std::max(wanted, 0)};
}

int wantedEnd(int visibleEnd, int visibleLength, int colouredEnd)
{
    return std::max(visibleEnd + readAhead(visibleLength), colouredEnd);
}

bool needsMore(int visibleEnd, int visibleLength, int colouredEnd)
{
    // Half the read-ahead is the trigger, so a pass that has just reached the full distance is not
    // followed at once by another. With 8192 ahead, more is asked for when fewer than 4096
    // coloured units remain.
    return visibleEnd + readAhead(visibleLength) / 2 > colouredEnd;
}

int extendedEnd(int visibleEnd, int visibleLength, int colouredEnd)
{
    return std::max(visibleEnd + readAhead(visibleLength), 2 * colouredEnd);
}

} // namespace morwick::ColouringExtent
