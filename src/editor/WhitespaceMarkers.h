#pragma once

#include "textmodel/Range.h"

#include <QList>
#include <QString>

namespace morwick {

// Where the editor shows spaces and tabs: inside the selected text only, a
// dot for each space and a line across each tab. Other white space (line
// breaks, no-break spaces) shows nothing.
namespace WhitespaceMarkers {

enum class Kind { space, tab };

struct Marker {
    int location = 0; // UTF-16 offset of the character
    Kind kind = Kind::space;
    bool operator==(const Marker&) const = default;
};

// The markers of each range clipped to `clip`, range by range in the given
// order, ascending within each range.
QList<Marker> markers(const QList<Range>& ranges, Range clip, const QString& text);

} // namespace WhitespaceMarkers
} // namespace morwick
