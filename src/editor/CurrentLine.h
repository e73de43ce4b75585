#pragma once

#include "textmodel/Range.h"

#include <QList>

namespace morwick {

class TextStorage;

// The lines that hold the carets, for the current-line band of the view and
// the gutter's current-line mark.
namespace CurrentLine {

// One line range (terminator included) per caret location, without repeats;
// a caret at the end of a text that ends with a line break gets the empty
// line after it.
// The lines come from the storage's paragraph table, so a long line costs
// no more than a short one.
QList<Range> lines(const QList<Range>& ranges, const TextStorage& text);

} // namespace CurrentLine
} // namespace morwick
