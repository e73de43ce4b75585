#pragma once

#include "textmodel/Range.h"

#include <QStringView>

namespace morwick {

// Where carets go inside a text: by user-perceived character (never between
// the halves of a surrogate pair or before a combining mark) and by word.
// Every function looks only at a bounded window around the offset, so its
// cost never grows with the text.
namespace TextMovement {

// The previous and next character boundary.
int previousCharacter(QStringView text, int offset);
int nextCharacter(QStringView text, int offset);
// The start of the word before the offset, and the end of the word after it.
int previousWordStart(QStringView text, int offset);
int nextWordEnd(QStringView text, int offset);
// The word (or run of spaces, or single other character) at the character
// `index`, for double-click selection.
Range wordRange(QStringView text, int index);
// Whether the character at `offset` belongs to words (letters, digits, "_").
bool isWordCharacter(QStringView text, int offset);

} // namespace TextMovement

} // namespace morwick
