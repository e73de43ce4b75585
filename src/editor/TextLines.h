#pragma once

#include "textmodel/Range.h"

#include <QChar>
#include <QString>

namespace morwick {

class TextStorage;

// Lines of a text as the editing rules see them. Line breaks are LF, CR,
// CR LF (one break), NEL, LINE SEPARATOR and PARAGRAPH SEPARATOR; the text
// after a final line break is an empty last line whose start, content end and
// end all equal the text's length.
namespace TextLines {

struct Span {
    int start = 0;       // first character of the line
    int contentsEnd = 0; // before the line break
    int end = 0;         // after the line break

    Range range() const { return Range::fromBounds(start, end); }
    Range contents() const { return Range::fromBounds(start, contentsEnd); }
    bool endsWithBreak() const { return end > contentsEnd; }
    bool operator==(const Span&) const = default;
};

// The line that holds offset `p` (clamped to 0…length). An offset between the
// CR and the LF of a CR LF pair belongs to the line the pair ends.
Span lineAt(const QString& text, int p);
// The start of that line alone, without looking for its end.
int lineStart(const QString& text, int p);
// The same from the storage's paragraph table, without reading the line: the
// look-up for paths that run on every keystroke or paint.
Span lineAt(const TextStorage& storage, int p);

// location + length − 1 for a selection, the location for an empty range: a
// selection that ends exactly at a line start does not reach that line.
int lastPosition(Range r);

// The whole lines a range covers, from the start of the line at its location
// to the end (after the break) of the line at its last position.
Range block(Range r, const QString& text);

// Whether a piece of text ends with a line break: the part of `r` after the
// content end of the line holding its last character is not empty.
bool endsWithBreak(Range r, const QString& text);

} // namespace TextLines
} // namespace morwick
