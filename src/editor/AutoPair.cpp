/*
 * Decides what a typed bracket or quote does: step over a closer, insert a pair or wrap the
 * selection. action() only describes the edit and the selection after it, or returns nothing when
 * the character gets no special treatment. The table from pairs() drives the lookups, while
 * emptyPair() and opensBlock() examine the characters on both sides of a bare caret.
 */
#include "editor/AutoPair.h"

namespace morwick::AutoPair {

const QList<Pair>& pairs()
{
    static const QList<Pair> table{
        {u'(', u')', {u')', u']', u'}', u';'}},
        {u'[', u']', {u')', u']', u'}', u';'}},
        {u'{', u'}', {u')', u']', u'}'}},
        {u'"', u'"', {u')', u']', u'}', u'>'}},
        {u'\'', u'\'', {u')', u']', u'}', u'>'}},
    };
    return table;
}

std::optional<Pair> opener(QChar c)
{
    for (const Pair& pair : pairs()) {
        if (pair.open == c)
            return pair;
    }
    return std::nullopt;
}

std::optional<Pair> closer(QChar c)
{
    for (const Pair& pair : pairs()) {
        if (pair.close == c)
            return pair;
    }
    return std::nullopt;
}

std::optional<QChar> next(int offset, const QString& text)
{
    if (offset < 0 || offset >= text.size())
        return std::nullopt;
    const QChar c = text.at(offset);
    if (c.isSurrogate())
        return std::nullopt;
    return c;
}

// The end of the text and white space allow any pair; otherwise the pair's own list decides, so
// "(" before ";" pairs but "{" before ";" does not.
bool nextAllows(const Pair& pair, int offset, const QString& text)
{
    if (offset < 0 || offset >= text.size())
        return true;
    const QChar c = text.at(offset);
    if (c.isSurrogate())
        return false;
    // Only these four count as white space here.
    if (c == u'\t' || c == u'\n' || c == u'\r' || c == u' ')
        return true;
    return pair.followers.contains(c);
}

// Consulted for quotes alone. A letter, digit, mark or underscore before the caret blocks pairing,
// so the apostrophe in don't stays single, as does a third quote typed after two.
bool prevAllows(const Pair& pair, int offset, const QString& text)
{
    if (offset < 1 || offset - 1 >= text.size())
        return true;
    const QChar c = text.at(offset - 1);
    if (c.isSurrogate())
        return true;
    if (c == pair.open || c == u'_')
        return false;
    return !(c.isLetterOrNumber() || c.isMark());
}

std::optional<Action> action(const QString& typed, Range selection, const QString& text)
{
    // Every character of the table is one UTF-16 unit, so any other keystroke
    // (several characters, a composed character, an emoji) is typed as is.
    if (typed.size() != 1)
        return std::nullopt;
    if (selection.loc < 0 || selection.len < 0 || selection.end() > text.size())
        return std::nullopt;
    const QChar c = typed.at(0);
    const int at = selection.loc;
    if (selection.len < 1) {
        // Must come before the opener test: a quote is both opener and closer, and typing one in
        // front of its twin moves past it.
        if (const auto row = closer(c); row && next(at, text) == row->close)
            return StepOver{at + 1};
        const auto row = opener(c);
        if (!row || !nextAllows(*row, at, text))
            return std::nullopt;
        if (row->open == row->close && !prevAllows(*row, at, text))
            return std::nullopt;
        return Insert{Range(at, 0), QString(row->open) + row->close, Range(at + 1, 0)};
    }
    const auto row = opener(c);
    if (!row)
        return std::nullopt;
    // Wrapping skips the neighbour tests and keeps the text selected: "(" typed over three
    // characters at offset 2 leaves them selected at 3.
    return Insert{selection, QString(row->open) + text.mid(selection.loc, selection.len) + row->close,
                  Range(at + 1, selection.len)};
}

// With the caret at 1 in "()" the result is offset 0, length 2, covering both characters.
std::optional<Range> emptyPair(Range selection, const QString& text)
{
    const int at = selection.loc;
    if (selection.len != 0 || at <= 0 || at >= text.size())
        return std::nullopt;
    const auto before = next(at - 1, text);
    const auto after = next(at, text);
    if (!before || !after)
        return std::nullopt;
    for (const Pair& pair : pairs()) {
        if (pair.open == *before && pair.close == *after)
            return Range(at - 1, 2);
    }
    return std::nullopt;
}

bool opensBlock(Range selection, const QString& text)
{
    const int at = selection.loc;
    return selection.len == 0 && at > 0 && at < text.size() && text.at(at - 1) == u'{' && text.at(at) == u'}';
}

} // namespace morwick::AutoPair
