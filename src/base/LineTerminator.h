#pragma once

namespace morwick {

// The units that end a line: LF, CR (CR LF being one break, which a reader
// of a text handles by looking at the next unit), NEL (U+0085), LINE
// SEPARATOR (U+2028) and PARAGRAPH SEPARATOR (U+2029). Every reader of lines
// asks here. Written without short-circuits so that a loop over a block of
// units can test them all at once.
constexpr bool isLineTerminator(char32_t c)
{
    return (c == u'\n') | (c == u'\r') | (c == 0x0085) | ((c & ~char32_t(1)) == 0x2028);
}

// The terminators beyond ASCII: NEL, LINE SEPARATOR and PARAGRAPH SEPARATOR.
constexpr bool isUnicodeLineTerminator(char32_t c)
{
    return (c == 0x0085) | ((c & ~char32_t(1)) == 0x2028);
}

} // namespace morwick
