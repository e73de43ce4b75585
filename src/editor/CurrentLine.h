#pragma once

#include "platform/text/Range.h"

#include <QList>
#include <QString>

namespace morwick {

// The lines that hold the carets, for the current-line band of the view and
// the gutter's current-line mark.
namespace CurrentLine {

// One line range (terminator included) per caret location, without repeats;
// a caret at the end of a text that ends with a line break gets the empty
// line after it.
QList<Range> lines(const QList<Range>& ranges, const QString& text);

} // namespace CurrentLine
} // namespace morwick
