/*
 * Cuts a text into colouring chunks at line breaks, and tells whether a given chunk's end was
 * fixed by such a break.
 */
#include "syntax/ColouringChunks.h"

namespace morwick::ColouringChunks {

int chunkEnd(QStringView text, int start)
{
    // A chunk starting at 0 searches from 2047, so a break exactly there gives the end 2048, the
    // shortest full chunk.
    const qsizetype from = qsizetype(start) + chunkLength - 1;
    if (from >= text.size())
        return int(text.size());
    const qsizetype lineBreak = text.indexOf(u'\n', from);
    return lineBreak < 0 ? int(text.size()) : int(lineBreak + 1);
}

bool endsAtLineBreak(QStringView text, int start, int end)
{
    return end >= 1 && end <= text.size() && qsizetype(end) - 1 >= qsizetype(start) + chunkLength - 1
        && text[end - 1] == u'\n';
}

} // namespace morwick::ColouringChunks
