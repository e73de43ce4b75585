#pragma once

#include "textmodel/Range.h"

#include <QString>

namespace morwick {

// One replacement in a text: `range` (UTF-16 offsets into the text before any
// edit of its list) becomes `replacement`. An insertion has an empty range, a
// deletion an empty replacement.
struct TextEdit {
    Range range;
    QString replacement;

    bool operator==(const TextEdit&) const = default;
};

} // namespace morwick
