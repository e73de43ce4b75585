#pragma once

#include <QList>
#include <QString>

namespace morwick {

// Where the indent guides of a line go: at every tab stop inside its
// indentation. A blank line continues the guides of the shallower of its two
// neighbouring blocks, found within a bounded number of lines each way.
namespace IndentGuides {

// How many lines a blank line looks up and down for its neighbours.
inline constexpr int neighbourLimit = 500;

// A line holding only spaces and tabs, or nothing.
bool isBlankLine(int lineStart, const QString& text);

// The width a blank line's guides use: the smaller indentation width of the
// nearest non-blank line above and the nearest one below, each looked for
// within `limit` lines; 0 when either is missing.
int surroundingIndentWidth(int lineStart, const QString& text, int tabWidth, int limit);

// The guide columns of an indentation width: 0, tabWidth, 2 × tabWidth, …
// below the width; none when either is not positive.
QList<int> columns(int width, int tabWidth);

} // namespace IndentGuides
} // namespace morwick
