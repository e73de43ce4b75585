/*
 * Finds caret stops and word extents in UTF-16 text. The word functions walk by whole characters,
 * using the two character steps, and classify the character at each stop; the character steps ask
 * Qt for grapheme boundaries in a small window around the offset. The walks end because each step
 * inside the text makes progress, which the character steps ensure with a fallback of their own.
 */
#include "textmodel/TextMovement.h"

#include "textmodel/ParagraphTable.h"
#include "base/LineTerminator.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace morwick::TextMovement {

namespace {

constexpr int Window = 64;

// Either half of a surrogate pair gives the whole code point, so a backward walk may ask about the
// unit just before its offset. A lone half is returned as it is.
char32_t codePointAt(QStringView text, int offset)
{
    const QChar c = text[offset];
    if (c.isHighSurrogate() && offset + 1 < text.size() && text[offset + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[offset + 1]);
    if (c.isLowSurrogate() && offset > 0 && text[offset - 1].isHighSurrogate())
        return QChar::surrogateToUcs4(text[offset - 1], c);
    return c.unicode();
}

bool isSpace(QStringView text, int offset)
{
    const QChar c = text[offset];
    // Line breaks are left out, so a run of spaces does not grow across lines.
    return (c.isSpace() && !isLineTerminator(c.unicode()));
}

// Grapheme boundaries of a small window of the text around `offset`.
QTextBoundaryFinder finderAround(QStringView text, int offset, int& windowStart)
{
    // The finder counts from `windowStart`: callers subtract it from what they set and add it to
    // what they get. Offset 200 in a long text gives a window from 136 and position 64.
    windowStart = std::max(0, offset - Window);
    // Start the window on a boundary that cannot split a pair.
    if (windowStart > 0 && text[windowStart].isLowSurrogate())
        --windowStart;
    const int windowEnd = std::min(int(text.size()), offset + Window);
    return QTextBoundaryFinder(QTextBoundaryFinder::Grapheme, text.mid(windowStart, windowEnd - windowStart).toString());
}

} // namespace

bool isWordCharacter(QStringView text, int offset)
{
    if (offset < 0 || offset >= text.size())
        return false;
    const char32_t u = codePointAt(text, offset);
    // Non-spacing marks count, so a letter followed by a combining accent does not end the word.
    return u == U'_' || QChar::isLetterOrNumber(u) || QChar::category(u) == QChar::Mark_NonSpacing;
}

int previousCharacter(QStringView text, int offset)
{
    if (offset <= 0)
        return 0;
    offset = std::min(offset, int(text.size()));
    // CRLF is one break.
    if (offset >= 2 && text[offset - 1] == u'\n' && text[offset - 2] == u'\r')
        return offset - 2;
    int start = 0;
    QTextBoundaryFinder finder = finderAround(text, offset, start);
    finder.setPosition(offset - start);
    const qsizetype p = finder.toPreviousBoundary();
    // Without a boundary before the offset, step one unit, or two over a pair, so that callers'
    // loops still advance.
    if (p < 0 || start + p >= offset)
        return text[offset - 1].isLowSurrogate() && offset >= 2 ? offset - 2 : offset - 1;
    return int(start + p);
}

int nextCharacter(QStringView text, int offset)
{
    const int length = int(text.size());
    if (offset >= length)
        return length;
    offset = std::max(offset, 0);
    // Here too CRLF is one step: from 0 in "\r\n" the result is 2.
    if (offset + 1 < length && text[offset] == u'\r' && text[offset + 1] == u'\n')
        return offset + 2;
    int start = 0;
    QTextBoundaryFinder finder = finderAround(text, offset, start);
    finder.setPosition(offset - start);
    const qsizetype p = finder.toNextBoundary();
    if (p < 0 || start + p <= offset)
        return text[offset].isHighSurrogate() && offset + 1 < length ? offset + 2 : offset + 1;
    return int(start + p);
}

int previousWordStart(QStringView text, int offset)
{
    offset = std::clamp(offset, 0, int(text.size()));
    // Skip what separates words, line breaks included, then the word itself. In "foo, bar", 5 goes
    // back over the space and comma to 3, then to 0.
    while (offset > 0 && !isWordCharacter(text, offset - 1))
        offset = previousCharacter(text, offset);
    while (offset > 0 && isWordCharacter(text, offset - 1))
        offset = previousCharacter(text, offset);
    return offset;
}

int nextWordEnd(QStringView text, int offset)
{
    const int length = int(text.size());
    offset = std::clamp(offset, 0, length);
    // The mirror walk: in "foo, bar", 3 moves on to 5 and ends at 8.
    while (offset < length && !isWordCharacter(text, offset))
        offset = nextCharacter(text, offset);
    while (offset < length && isWordCharacter(text, offset))
        offset = nextCharacter(text, offset);
    return offset;
}

Range wordRange(QStringView text, int index)
{
    const int length = int(text.size());
    if (length == 0)
        return Range(0, 0);
    // An index at or past the end takes the last character's word.
    index = std::clamp(index, 0, length - 1);
    if (text[index].isLowSurrogate() && index > 0)
        --index;
    // Widens from the character at `index` in both directions while `same` holds for the
    // neighbour's first unit. The bounds are tested before `same`, because isSpace() does not
    // check them.
    const auto grow = [&](auto&& same) {
        int s = index;
        int e = nextCharacter(text, index);
        while (s > 0) {
            const int p = previousCharacter(text, s);
            if (!same(p))
                break;
            s = p;
        }
        while (e < length && same(e))
            e = nextCharacter(text, e);
        return Range::fromBounds(s, e);
    };
    if (isWordCharacter(text, index))
        return grow([&](int i) { return isWordCharacter(text, i); });
    if (isSpace(text, index))
        return grow([&](int i) { return isSpace(text, i); });
    // Anything else, such as punctuation or a line break, stands alone: index 3 in "foo, bar"
    // gives [3, 4), while index 1 gives [0, 3).
    return Range::fromBounds(index, nextCharacter(text, index));
}

} // namespace morwick::TextMovement
