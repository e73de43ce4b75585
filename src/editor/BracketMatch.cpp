/*
 * Finds the bracket beside a caret and scans the text for its partner. matches runs match on each
 * empty caret; match picks the bracket and hands its offset to partner, which scans forward from
 * an opener or backward from a closer while counting nesting depth. Apart from the kinds table,
 * built once from the auto-pair rows, nothing is kept between calls, so offsets hold only for the
 * text passed in.
 */
#include "editor/BracketMatch.h"

#include "editor/AutoPair.h"

#include <algorithm>

namespace morwick::BracketMatch {

namespace {

const Kind* kindOpening(char16_t c)
{
    for (const Kind& k : kinds()) {
        if (k.open == c)
            return &k;
    }
    return nullptr;
}

const Kind* kindClosing(char16_t c)
{
    for (const Kind& k : kinds()) {
        if (k.close == c)
            return &k;
    }
    return nullptr;
}

bool isBracket(char16_t c)
{
    return kindOpening(c) || kindClosing(c);
}

} // namespace

const QList<Kind>& kinds()
{
    static const QList<Kind> table = [] {
        QList<Kind> result;
        for (const AutoPair::Pair& pair : AutoPair::pairs()) {
            // A quote opens and closes with the same character, so a scan could not tell its
            // direction or its depth.
            if (pair.open != pair.close)
                result.append(Kind{pair.open.unicode(), pair.close.unicode()});
        }
        return result;
    }();
    return table;
}

std::optional<int> partner(int i, const QString& text)
{
    const int length = int(text.size());
    if (i < 0 || i >= length)
        return std::nullopt;
    const char16_t c = text[i].unicode();
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    if (const Kind* kind = kindOpening(c)) {
        const int stop = int(std::min<qint64>(qint64(i) + searchLimit + 1, length));
        // Counts the openers still waiting, this one included. In "(a(b))" from 0 it rises to 2 at
        // offset 2, falls to 1 at 4 and reaches 0 at 5, the partner.
        int depth = 1;
        // Read chunk by chunk, so the scan is bounded however long the text.
        for (int chunk = i + 1; chunk < stop; chunk += chunkSize) {
            const int chunkEnd = std::min(chunk + chunkSize, stop);
            for (int at = chunk; at < chunkEnd; ++at) {
                if (units[at] == c)
                    ++depth;
                else if (units[at] == kind->close && --depth == 0)
                    return at;
            }
        }
        return std::nullopt;
    }
    if (const Kind* kind = kindClosing(c)) {
        if (i == 0)
            return std::nullopt;
        const int low = std::max(0, i - searchLimit);
        int depth = 1;
        // chunkEnd is exclusive: from i = 10000 the chunks are 5904 to 9999, 1808 to 5903 and 0 to
        // 1807.
        for (int chunkEnd = i; chunkEnd > low; chunkEnd -= chunkSize) {
            const int chunk = std::max(low, chunkEnd - chunkSize);
            for (int at = chunkEnd - 1; at >= chunk; --at) {
                if (units[at] == c)
                    ++depth;
                else if (units[at] == kind->open && --depth == 0)
                    return at;
            }
        }
    }
    return std::nullopt;
}

std::optional<Match> match(int caret, const QString& text)
{
    const int length = int(text.size());
    int bracket = -1;
    // The bracket before the caret wins: in "()" with the caret at 1, the one at 0 is taken.
    if (caret - 1 >= 0 && caret - 1 < length && isBracket(text[caret - 1].unicode()))
        bracket = caret - 1;
    else if (caret >= 0 && caret < length && isBracket(text[caret].unicode()))
        bracket = caret;
    if (bracket < 0)
        return std::nullopt;
    Match result{Range(bracket, 1), std::nullopt};
    if (const auto other = partner(bracket, text))
        result.partner = Range(*other, 1);
    return result;
}

QList<Match> matches(const QList<Range>& ranges, const QString& text)
{
    QList<Match> result;
    for (Range r : ranges) {
        if (r.len != 0)
            continue;
        // Carets on both sides of one bracket give equal matches, kept once; carets at the two
        // ends of a pair give two, with bracket and partner swapped.
        if (const auto m = match(r.loc, text); m && !result.contains(*m))
            result.append(*m);
    }
    return result;
}

} // namespace morwick::BracketMatch
