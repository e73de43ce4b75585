#pragma once

#include "textmodel/EditPlan.h"
#include "textmodel/Range.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace morwick {

// Case conversions of the selected text, or of the word around each empty
// caret: the string rules, and the plan of one "Convert Case" step over all
// carets.
namespace TextTransforms {

enum class Conversion { upperCase, lowerCase, titleCase, swapCase, lowerCamelCase, upperCamelCase, snakeCase, kebabCase };

// The word around a caret: underscores and alphanumerics (letters, marks and
// numbers), never half of a surrogate pair. None between two non-word units.
std::optional<Range> wordRange(int caret, const QString& text);

// Identifier words: "_", "-" and white space separate, and a capital starts a
// new word after a small letter or before a small letter ("XMLParserError" →
// XML, Parser, Error). Digits stay inside words.
QStringList words(const QString& s);

// The text rule of one conversion.
QString converted(const QString& s, Conversion conversion);

// The plan of a conversion at every caret: empty carets take the word around
// them, the ranges are clamped, sorted and merged, and every range ends up
// selected, changed or not. None when no text would change.
std::optional<EditPlan> convertCase(const QList<Range>& ranges, const QString& text, Conversion conversion);

} // namespace TextTransforms
} // namespace morwick
