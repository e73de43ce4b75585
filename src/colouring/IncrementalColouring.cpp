/*
 * Brings the remembered colours of a text up to date after an edit by colouring only a middle part
 * and reusing both ends. `colour` measures what the old and new text share, picks the stop to
 * start from, and hands over to `run`, which asks the callback for one stretch after another until
 * it meets a remembered stop or has enough. `run` builds its outcome apart from the members, and
 * its callers store it only when it succeeds. `confirm` later runs the same loop over the
 * remembered text for stretches that `colour` left in doubt.
 */
#include "colouring/IncrementalColouring.h"

#include "colouring/ColouringChunks.h"

#include <algorithm>
#include <limits>

namespace morwick {

namespace {

// `std::mismatch` gets no end for `b`, so the shorter length bounds the walk: "abcd" and "abX"
// give 2.
int commonPrefix(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    return int(std::mismatch(a.begin(), a.begin() + n, b.begin()).first - a.begin());
}

// The common end of `a` and `b`, at most `limit` units.
int commonSuffix(QStringView a, QStringView b, int limit)
{
    const auto ra = std::make_reverse_iterator(a.end());
    const auto rb = std::make_reverse_iterator(b.end());
    return int(std::mismatch(ra, ra + limit, rb).first - ra);
}

// The first run that ends after `at`.
qsizetype firstEndingAfter(const QList<SyntaxToken>& tokens, qsizetype at)
{
    // The binary search needs runs in text order without overlap. A run that ends exactly at `at`
    // counts as before it, so the result is also the number of runs to keep.
    return std::partition_point(tokens.begin(), tokens.end(), [at](const SyntaxToken& token) { return token.end() <= at; })
        - tokens.begin();
}

} // namespace

// What `run` builds while the members stay as they were. `checkpoints` and `readAhead` go in step:
// entry i of the second tells about the stretch that starts at entry i of the first.
struct IncrementalColouring::Result {
    QList<SyntaxToken> tokens;
    std::vector<Checkpoint> checkpoints;
    std::vector<bool> readAhead;
    bool finished = false;
    bool uncoloured = false;
    int read = 0;
};

std::optional<IncrementalColouring::Result> IncrementalColouring::run(const QString& text, int wanted, size_t kept,
                                                                      int meetFrom, int delta,
                                                                      const ColourChunk& colourChunk) const
{
    const int length = int(text.size());
    Result result;
    // The stop at `kept` is included, hence the + 1, but only the flags of the stretches before
    // it: its own stretch is about to be coloured again and starts as false.
    result.checkpoints.assign(m_checkpoints.begin(), m_checkpoints.begin() + qsizetype(kept) + 1);
    result.readAhead.assign(m_readAhead.begin(), m_readAhead.begin() + qsizetype(kept));
    result.readAhead.push_back(false);
    Checkpoint at = m_checkpoints[kept];
    result.tokens = m_tokens.first(firstEndingAfter(m_tokens, at.emitStart));
    bool met = false;
    while (!result.finished && at.emitStart < wanted) {
        const int stopAt = ColouringChunks::chunkEnd(text, at.offset);
        std::optional<Chunk> chunk = colourChunk(at, stopAt);
        if (!chunk)
            return std::nullopt;
        if (chunk->uncoloured) {
            result.uncoloured = true;
            return result;
        }
        result.readAhead.back() = chunk->readAhead;
        const int end = chunk->stop ? chunk->stop->emitStart : length;
        // Counted from `offset`, not `emitStart`, since the text between the two was already read
        // by the stretch before.
        result.read += (chunk->stop ? chunk->stop->offset : length) - at.offset;
        for (const SyntaxToken& token : std::as_const(chunk->tokens)) {
            // Runs come relative to the stretch's `emitStart` and are cut to the stretch, so none
            // crosses a stop. From 100 to 180, a run at 70 of length 20 would be 170 to 190 and is
            // kept as 170 to 180.
            const qsizetype start = std::max<qsizetype>(at.emitStart + token.location, at.emitStart);
            const qsizetype stop = std::min<qsizetype>(at.emitStart + token.end(), end);
            if (stop > start)
                result.tokens.append(SyntaxToken{start, stop - start, token.kind});
        }
        if (!chunk->stop) {
            result.finished = true;
            break;
        }
        at = *chunk->stop;
        result.checkpoints.push_back(at);
        result.readAhead.push_back(false);
        // The remembered end is joined at most once; stops found after that lie past everything
        // remembered.
        if (met || at.emitStart < meetFrom)
            continue;
        // Where the remembered colouring stopped at the same place in the
        // same state, the rest is as remembered.
        const int oldOffset = at.offset - delta;
        const auto same = std::lower_bound(m_checkpoints.begin(), m_checkpoints.end(), oldOffset,
                                           [](const Checkpoint& point, int offset) { return point.offset < offset; });
        // `emitStart` has to agree as well as the state: the runs taken over begin there, so a
        // difference would leave a gap or colour some text twice.
        if (same == m_checkpoints.end() || same->offset != oldOffset || same->emitStart != at.emitStart - delta
            || same->state != at.state)
            continue;
        met = true;
        for (qsizetype i = firstEndingAfter(m_tokens, same->emitStart); i < m_tokens.size(); ++i) {
            SyntaxToken moved = m_tokens[i];
            moved.location += delta;
            result.tokens.append(moved);
        }
        const size_t sameIndex = size_t(same - m_checkpoints.begin());
        // The stretch from the meeting stop is not coloured again, so its remembered flag replaces
        // the false just pushed.
        result.readAhead.back() = m_readAhead[sameIndex];
        for (size_t point = sameIndex + 1; point < m_checkpoints.size(); ++point) {
            const Checkpoint& old = m_checkpoints[point];
            result.checkpoints.push_back(Checkpoint{old.offset + delta, old.emitStart + delta, old.state, old.steps});
            result.readAhead.push_back(m_readAhead[point]);
        }
        // When the remembered colouring was itself partial, the loop goes on from its last stop if
        // `wanted` lies further.
        result.finished = m_finished;
        at = result.checkpoints.back();
    }
    return result;
}

size_t IncrementalColouring::stopAtOrBefore(int offset) const
{
    const auto after = std::partition_point(m_checkpoints.begin(), m_checkpoints.end(),
                                            [offset](const Checkpoint& point) { return point.offset <= offset; });
    // The search gives the first stop past `offset`, so the one before it is meant: with stops at
    // 0, 1000 and 2000, 1500 gives index 1. A negative offset, as for an edit near the start,
    // gives 0.
    return size_t(std::max<qsizetype>(after - m_checkpoints.begin() - 1, 0));
}

std::optional<QList<SyntaxToken>> IncrementalColouring::colour(const QString& text, int wanted,
                                                               const ColourChunk& colourChunk,
                                                               const FindReach& findReach)
{
    // The first entry must exist before any lookup, as `run` and `stopAtOrBefore` count on it.
    if (m_checkpoints.empty()) {
        m_checkpoints.push_back(Checkpoint{});
        m_readAhead.assign(1, false);
    }
    const int length = int(text.size());
    wanted = std::clamp(wanted, 0, length);
    const QStringView old(m_text);
    const int oldLength = int(old.size());
    const int prefix = commonPrefix(old, text);
    // The limit keeps the two ends from overlapping: from "aa" to "aaa" the prefix is 2, which
    // leaves 0 for the suffix.
    const int suffix = commonSuffix(old, text, std::min(oldLength, length) - prefix);
    const int delta = length - oldLength;
    const bool unchanged = prefix == length && length == oldLength;
    if (unchanged && m_finished) {
        m_lastRead = 0;
        return cutAt(m_tokens, wanted);
    }

    // The pass starts at the last stop far enough before the first changed
    // unit (the text's start when there is none)...
    constexpr int never = std::numeric_limits<int>::max();
    // With the same text, only more of it is wanted: the pass goes on from the last stop, and
    // `never` turns off meeting, as nothing is remembered past it.
    size_t kept = unchanged ? m_checkpoints.size() - 1 : stopAtOrBefore(prefix - editLookahead);
    // ...or later, at the first stretch whose searches may have read up to
    // the change (every stretch reads up to where the next one starts);
    // what lies between the two is left to confirm.
    std::optional<int> leftUnconfirmed;
    if (!unchanged) {
        size_t changed = 0;
        if (findReach) {
            const std::optional<int> reach = findReach(prefix);
            if (!reach)
                return std::nullopt;
            // The - 1 picks the stretch before when the reach falls on a stop: with stops at 0,
            // 2000 and 4000, a reach of 4000 gives the one at 2000.
            changed = *reach > 0 ? stopAtOrBefore(*reach - 1) : 0;
        }
        for (size_t i = 0; i < changed; ++i) {
            if (m_readAhead[i]) {
                changed = i;
                break;
            }
        }
        if (changed >= kept)
            kept = changed;
        else
            leftUnconfirmed = m_checkpoints[changed].offset;
    }
    // In a text of 5000 units with 3000 unchanged at the end, the change ends at 2000 and meeting
    // is allowed from 2256.
    const int meetFrom = unchanged ? never : length - suffix + editLookbehind;
    std::optional<Result> result = run(text, wanted, kept, meetFrom, delta, colourChunk);
    if (!result)
        return std::nullopt;

    if (!unchanged) {
        // What was left to confirm after the edit moves with it.
        if (m_unconfirmedEnd > 0) {
            // A bound inside removed text falls back to the edit's start: with `prefix` 500,
            // `delta` -50 and an end of 520, 470 becomes 500.
            if (m_unconfirmedEnd > prefix)
                m_unconfirmedEnd = std::max(m_unconfirmedEnd + delta, prefix);
            if (m_unconfirmedFrom > prefix)
                m_unconfirmedFrom = std::max(m_unconfirmedFrom + delta, prefix);
        }
        if (leftUnconfirmed) {
            // Joined with what already waits, so one range covers all edits since the last
            // confirmation.
            m_unconfirmedFrom = m_unconfirmedEnd > 0 ? std::min(m_unconfirmedFrom, *leftUnconfirmed) : *leftUnconfirmed;
            m_unconfirmedEnd = std::max(m_unconfirmedEnd, length - suffix);
        }
    }
    m_text = QString(text.constData(), text.size());
    m_lastRead = result->read;
    if (result->uncoloured) {
        // One call over the text would have given no colours at all.
        m_checkpoints.assign(1, Checkpoint{});
        m_readAhead.assign(1, false);
        m_tokens.clear();
        m_finished = true;
        m_unconfirmedEnd = 0;
        return QList<SyntaxToken>();
    }
    m_checkpoints = std::move(result->checkpoints);
    m_readAhead = std::move(result->readAhead);
    m_tokens = result->tokens;
    m_finished = result->finished;
    // The runs past `wanted` stay remembered; the answer ends there.
    return cutAt(std::move(result->tokens), wanted);
}

int IncrementalColouring::confirmationStart() const
{
    return m_unconfirmedEnd > 0 && !m_checkpoints.empty() ? m_checkpoints[stopAtOrBefore(m_unconfirmedFrom)].offset : 0;
}

std::optional<QList<SyntaxToken>> IncrementalColouring::confirm(const ColourChunk& colourChunk)
{
    if (m_unconfirmedEnd <= 0 || m_checkpoints.empty())
        return std::nullopt;
    // Confirming goes no further than what was coloured before, so a partial colouring is not
    // extended to the whole text.
    const int colouredEnd = m_finished ? int(m_text.size()) : m_checkpoints.back().emitStart;
    std::optional<Result> result =
        run(m_text, colouredEnd, stopAtOrBefore(m_unconfirmedFrom), m_unconfirmedEnd, 0, colourChunk);
    // The range stays waiting, so a stopped confirmation can be tried again.
    if (!result)
        return std::nullopt;
    m_unconfirmedEnd = 0;
    m_lastRead = result->read;
    if (result->uncoloured) {
        m_checkpoints.assign(1, Checkpoint{});
        m_readAhead.assign(1, false);
        m_tokens.clear();
        m_finished = true;
        return QList<SyntaxToken>();
    }
    // Compared before the members change. The new stops and flags are stored even when the runs
    // are equal, since the states behind them may differ.
    const bool same = result->tokens == m_tokens;
    m_checkpoints = std::move(result->checkpoints);
    m_readAhead = std::move(result->readAhead);
    m_finished = result->finished;
    if (same)
        return std::nullopt;
    m_tokens = result->tokens;
    return result->tokens;
}

QList<SyntaxToken> IncrementalColouring::cutAt(QList<SyntaxToken> tokens, int wanted)
{
    const qsizetype cut = firstEndingAfter(tokens, wanted);
    if (cut < tokens.size()) {
        if (tokens[cut].location < wanted) {
            // With runs 0 to 4 and 6 to 12, a `wanted` of 8 shortens the second to length 2, while
            // 5 drops it.
            tokens[cut].length = wanted - tokens[cut].location;
            tokens.resize(cut + 1);
        } else {
            tokens.resize(cut);
        }
    }
    return tokens;
}

std::optional<QList<SyntaxToken>> IncrementalColouring::colourFromStart(QStringView text, int wanted,
                                                                        const ColourChunk& colourChunk)
{
    // A fresh object remembers an empty text, so the pass starts at 0 and leaves nothing to
    // confirm.
    IncrementalColouring colouring;
    return colouring.colour(text.toString(), wanted, colourChunk);
}

} // namespace morwick
