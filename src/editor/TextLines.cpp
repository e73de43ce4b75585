#include "editor/TextLines.h"

#include <algorithm>

namespace morwick::TextLines {

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

Span lineAt(const QString& text, int p)
{
    const int length = int(text.size());
    p = std::clamp(p, 0, length);
    int start = p;
    // Between CR and LF: the pair is one break, so look back from the CR.
    if (start > 0 && start < length && text[start] == u'\n' && text[start - 1] == u'\r')
        --start;
    while (start > 0 && !isLineBreak(text[start - 1]))
        --start;
    int contentsEnd = p;
    if (contentsEnd > 0 && contentsEnd < length && text[contentsEnd] == u'\n' && text[contentsEnd - 1] == u'\r')
        --contentsEnd;
    while (contentsEnd < length && !isLineBreak(text[contentsEnd]))
        ++contentsEnd;
    int end = contentsEnd;
    if (end < length) {
        ++end;
        if (text[contentsEnd] == u'\r' && end < length && text[end] == u'\n')
            ++end;
    }
    return {start, contentsEnd, end};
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
