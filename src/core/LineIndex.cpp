#include "core/LineIndex.h"

#include "textmodel/ParagraphTable.h"
#include "base/LineTerminator.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace morwick {

bool LineIndex::endsWithTerminator(QStringView text)
{
    return !text.isEmpty() && isLineTerminator(text.back().unicode());
}

qsizetype LineIndex::contentsEnd(qsizetype lineStart, QStringView text)
{
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = std::clamp<qsizetype>(lineStart, 0, n);
    while (i < n && !isLineTerminator(p[i]))
        ++i;
    return i;
}

LineIndex::Starts LineIndex::starts(QStringView text)
{
    Starts table{0};
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (!isLineTerminator(c))
            continue;
        if (c == u'\r' && i + 1 < n && p[i + 1] == u'\n')
            ++i;
        if (i + 1 < n)
            table.push_back(i + 1);
    }
    return table;
}

qsizetype LineIndex::count(QStringView text, const Starts& starts)
{
    return qsizetype(starts.size()) + (endsWithTerminator(text) ? 1 : 0);
}

qsizetype LineIndex::number(qsizetype offset, const Starts& starts)
{
    if (starts.size() <= 1)
        return 1;
    // The last start at or before the offset.
    const auto after = std::upper_bound(starts.begin(), starts.end(), offset);
    if (after == starts.begin())
        return 1;
    return qsizetype(after - starts.begin());
}

LineIndex::LineRange LineIndex::range(qsizetype line, QStringView text, const Starts& starts)
{
    const qsizetype limited = std::clamp<qsizetype>(line, 1, std::max<qsizetype>(1, count(text, starts)));
    if (limited <= qsizetype(starts.size())) {
        const qsizetype start = starts[limited - 1];
        return {start, contentsEnd(start, text) - start};
    }
    return {text.size(), 0};
}

LineIndex::Position LineIndex::position(qsizetype offset, QStringView text, const Starts& starts)
{
    const qsizetype p = std::clamp<qsizetype>(offset, 0, text.size());
    if (p == text.size() && count(text, starts) > qsizetype(starts.size()))
        return {qsizetype(starts.size()) + 1, 1};
    const qsizetype line = number(p, starts);
    const qsizetype start = line - 1 < qsizetype(starts.size()) ? starts[line - 1] : 0;
    return {line, characterCount(start, p - start, text) + 1};
}

LineIndex::Position LineIndex::position(qsizetype offset, QStringView text, const ParagraphTable& paragraphs)
{
    // The table always ends with a paragraph, empty after a final break, so
    // the end of such a text is the start of one more line.
    const qsizetype p = std::clamp<qsizetype>(offset, 0, text.size());
    const int index = paragraphs.indexOf(int(p));
    const qsizetype start = paragraphs.start(index);
    return {qsizetype(index) + 1, characterCount(start, p - start, text) + 1};
}

qsizetype LineIndex::characterCount(qsizetype location, qsizetype length, QStringView text)
{
    const qsizetype start = std::clamp<qsizetype>(location, 0, text.size());
    const qsizetype end = std::clamp<qsizetype>(location + std::max<qsizetype>(length, 0), 0, text.size());
    if (end <= start)
        return 0;
    const qsizetype units = end - start;
    if (units > characterCountLimit)
        return units;
    // Below U+0300 no unit joins the one before it, save a line feed after a
    // carriage return: such a stretch (most lines of code) has as many
    // characters as units, and is counted without the boundary finder.
    const char16_t* const first = text.utf16() + start;
    if (std::all_of(first, first + units, [](char16_t unit) { return unit < 0x300 && unit != u'\r'; }))
        return units;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, reinterpret_cast<const QChar*>(text.utf16() + start),
        units);
    qsizetype characters = 0;
    while (finder.toNextBoundary() > 0)
        ++characters;
    return characters;
}

} // namespace morwick
