#pragma once

#include "textmodel/Range.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace morwick {

class SpellChecker;

// Which runs of a text are words a dictionary should be asked about. A word
// is a run of letters (with their combining marks, and apostrophes between
// two letters: "don't"). Runs that are names rather than words are left
// alone: those holding digits or underscores ("utf8", "max_len"), capitals
// after the first letter ("camelCase", "HTTP"), single letters, and runs
// joined by ".", "/", "@" or "\" to more of the same kind (file names,
// addresses, escapes) or that follow "$", "%" or "&" (variables, formats,
// entities).
namespace SpellingWords {

// The words inside `within` of `text`. A run that `within` cuts at either
// end is not a word of it.
QList<Range> words(QStringView text, Range within);

// The words of `words(text, within)` that `checker` finds misspelled.
QList<Range> misspellings(QStringView text, Range within, SpellChecker& checker);

} // namespace SpellingWords

} // namespace morwick
