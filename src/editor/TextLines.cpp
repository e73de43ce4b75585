#include "editor/TextLines.h"

#include "textmodel/TextStorage.h"
#include "base/LineTerminator.h"

#include <algorithm>

namespace morwick::TextLines {

namespace {

// Lines can be millions of characters long (minified files): the break is
// looked for a block at a time, in a loop the compiler turns into vector
// instructions, and only the block that holds one is read unit by unit.
constexpr int Block = 32;

inline bool blockHasBreak(const char16_t* s)
{
    unsigned any = 0;
    for (int k = 0; k < Block; ++k) {
        any |= unsigned(isLineTerminator(s[k]));
    }
    return any != 0;
}

// The first break at or after `from`, or `length`.
int nextBreak(const char16_t* s, int from, int length)
{
    int i = from;
    while (i + Block <= length && !blockHasBreak(s + i))
        i += Block;
    while (i < length && !isLineTerminator(s[i]))
        ++i;
    return i;
}

// Just after the last break before `to`, or 0.
int afterPreviousBreak(const char16_t* s, int to)
{
    int i = to;
    while (i >= Block && !blockHasBreak(s + i - Block))
        i -= Block;
    while (i > 0 && !isLineTerminator(s[i - 1]))
        --i;
    return i;
}

const char16_t* units(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.constData());
}

} // namespace

int lineStart(const QString& text, int p)
{
    const int length = int(text.size());
    p = std::clamp(p, 0, length);
    // Between CR and LF: the pair is one break, so look back from the CR.
    if (p > 0 && p < length && text[p] == u'\n' && text[p - 1] == u'\r')
        --p;
    return afterPreviousBreak(units(text), p);
}

Span lineAt(const QString& text, int p)
{
    const int length = int(text.size());
    p = std::clamp(p, 0, length);
    const int start = lineStart(text, p);
    int contentsEnd = p;
    if (contentsEnd > 0 && contentsEnd < length && text[contentsEnd] == u'\n' && text[contentsEnd - 1] == u'\r')
        --contentsEnd;
    contentsEnd = nextBreak(units(text), contentsEnd, length);
    int end = contentsEnd;
    if (end < length) {
        ++end;
        if (text[contentsEnd] == u'\r' && end < length && text[end] == u'\n')
            ++end;
    }
    return {start, contentsEnd, end};
}

Span lineAt(const TextStorage& storage, int p)
{
    const int i = storage.paragraphIndex(std::clamp(p, 0, storage.length()));
    return {storage.paragraphStart(i), storage.paragraphContentsEnd(i), storage.paragraphEnd(i)};
}

int lastPosition(Range r)
{
    return r.len > 0 ? r.loc + r.len - 1 : r.loc;
}

Range block(Range r, const QString& text)
{
    const int length = int(text.size());
    const int start = lineAt(text, std::min(r.loc, length)).start;
    const int end = lineAt(text, std::min(lastPosition(r), length)).end;
    return Range::fromBounds(start, std::max(start, end));
}

bool endsWithBreak(Range r, const QString& text)
{
    if (r.len <= 0)
        return false;
    return r.end() > lineAt(text, r.end() - 1).contentsEnd;
}

} // namespace morwick::TextLines
