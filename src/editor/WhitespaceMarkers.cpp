/*
 * Scans the visible part of each range and records the spaces and tabs found there.
 */
#include "editor/WhitespaceMarkers.h"

#include <algorithm>

namespace morwick::WhitespaceMarkers {

QList<Marker> markers(const QList<Range>& ranges, Range clip, const QString& text)
{
    QList<Marker> result;
    const int length = int(text.size());
    for (Range r : ranges) {
        // Range 2 to 7 with clip 4 to 20 in a text of 6 units scans 4 and 5; an empty overlap
        // scans nothing.
        const int start = std::max({r.loc, clip.loc, 0});
        const int end = std::min({r.end(), clip.end(), length});
        for (int i = start; i < end; ++i) {
            const char16_t unit = text.at(i).unicode();
            if (unit == u' ')
                result.append({i, Kind::space});
            else if (unit == u'\t')
                result.append({i, Kind::tab});
        }
    }
    return result;
}

} // namespace morwick::WhitespaceMarkers
