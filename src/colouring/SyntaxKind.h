#pragma once

namespace morwick {

// The kind of a coloured run of source text. Each kind has one theme colour.
enum class SyntaxKind { keyword, string, comment, number, type, attribute };

} // namespace morwick
