#pragma once

#include "textmodel/Range.h"

#include <QList>
#include <QString>

namespace morwick {

// Visual columns of a text and rectangular (column) selections. A line's
// characters are walked by composed character sequences (a character with
// its combining marks, a surrogate pair), each one column wide, except a tab,
// which advances to the next multiple of the tab width. Used by the mouse's
// column selection and by adding carets above and below.
namespace ColumnSelection {

struct Point {
    int lineStart = 0;
    int column = 0;
    bool operator==(const Point&) const = default;
};

// The line start and the visual column of offset `i` (clamped to the text;
// past the line's contents it counts as the contents end).
Point point(int i, const QString& text, int tabWidth);

// The first character boundary of the line that starts at `lineStart` whose
// column is at least `column`, or the line's contents end when it is shorter.
// A tab that straddles the column is passed over.
int offset(int column, int lineStart, const QString& text, int tabWidth);

// One range per visible line from `a`'s line to `b`'s, between the two
// columns; a line shorter than the lower column gets an empty range at its
// end, and lines that start inside a hidden range get none.
QList<Range> ranges(Point a, Point b, const QString& text, int tabWidth, const QList<Range>& hidden);

} // namespace ColumnSelection
} // namespace morwick
