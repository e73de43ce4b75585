#pragma once

#include "colouring/SyntaxKind.h"

#include <QtGlobal>

namespace morwick {

// One coloured run: a range of the highlighted text in UTF-16 units and its
// kind. A highlighter result lists tokens in ascending order; they never
// overlap and are never empty.
struct SyntaxToken {
    qsizetype location = 0;
    qsizetype length = 0;
    SyntaxKind kind = SyntaxKind::keyword;

    qsizetype end() const { return location + length; }
    friend bool operator==(const SyntaxToken&, const SyntaxToken&) = default;
};

} // namespace morwick
