#include "colouring/IncrementalColouring.h"

#include "colouring/ColouringChunks.h"

#include <algorithm>
#include <limits>

namespace morwick {

namespace {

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
    return std::partition_point(tokens.begin(), tokens.end(), [at](const SyntaxToken& token) { return token.end() <= at; })
        - tokens.begin();
}

} // namespace

struct IncrementalColouring::Result {
    QList<SyntaxToken> tokens;
    std::vector<Checkpoint> checkpoints;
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
    result.checkpoints.assign(m_checkpoints.begin(), m_checkpoints.begin() + qsizetype(kept) + 1);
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
        const int end = chunk->stop ? chunk->stop->emitStart : length;
        result.read += (chunk->stop ? chunk->stop->offset : length) - at.offset;
        for (const SyntaxToken& token : std::as_const(chunk->tokens)) {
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
        if (met || at.emitStart < meetFrom)
            continue;
        // Where the remembered colouring stopped at the same place in the
        // same state, the rest is as remembered.
        const int oldOffset = at.offset - delta;
        const auto same = std::lower_bound(m_checkpoints.begin(), m_checkpoints.end(), oldOffset,
                                           [](const Checkpoint& point, int offset) { return point.offset < offset; });
        if (same == m_checkpoints.end() || same->offset != oldOffset || same->emitStart != at.emitStart - delta
            || same->state != at.state)
            continue;
        met = true;
        for (qsizetype i = firstEndingAfter(m_tokens, same->emitStart); i < m_tokens.size(); ++i) {
            SyntaxToken moved = m_tokens[i];
            moved.location += delta;
            result.tokens.append(moved);
        }
        for (auto point = same + 1; point != m_checkpoints.end(); ++point)
            result.checkpoints.push_back(
                Checkpoint{point->offset + delta, point->emitStart + delta, point->state, point->steps});
        result.finished = m_finished;
        at = result.checkpoints.back();
    }
    return result;
}

std::optional<QList<SyntaxToken>> IncrementalColouring::colour(const QString& text, int wanted,
                                                               const ColourChunk& colourChunk)
{
    if (m_checkpoints.empty())
        m_checkpoints.push_back(Checkpoint{});
    const int length = int(text.size());
    wanted = std::clamp(wanted, 0, length);
    const QStringView old(m_text);
    const int oldLength = int(old.size());
    const int prefix = commonPrefix(old, text);
    const int suffix = commonSuffix(old, text, std::min(oldLength, length) - prefix);
    const int delta = length - oldLength;
    const bool unchanged = prefix == length && length == oldLength;
    if (unchanged && m_finished) {
        m_lastRead = 0;
        return cutAt(m_tokens, wanted);
    }

    // The last stop far enough before the first changed unit; the text's
    // start when there is none.
    constexpr int never = std::numeric_limits<int>::max();
    const int keepUpTo = unchanged ? never : prefix - editLookahead;
    const auto kept = std::max(std::partition_point(m_checkpoints.begin(), m_checkpoints.end(),
                                                    [keepUpTo](const Checkpoint& point) { return point.offset <= keepUpTo; }),
                               m_checkpoints.begin() + 1)
        - 1;
    const int meetFrom = unchanged ? never : length - suffix + editLookbehind;
    std::optional<Result> result =
        run(text, wanted, size_t(kept - m_checkpoints.begin()), meetFrom, delta, colourChunk);
    if (!result)
        return std::nullopt;

    if (!unchanged) {
        // What was kept before the edit was decided on the text before it.
        const int earlier = m_unconfirmedEnd > prefix ? std::max(m_unconfirmedEnd + delta, prefix) : m_unconfirmedEnd;
        m_unconfirmedEnd = std::max(earlier, kept->offset > 0 ? length - suffix : 0);
    }
    m_text = QString(text.constData(), text.size());
    m_lastRead = result->read;
    if (result->uncoloured) {
        // One call over the text would have given no colours at all.
        m_checkpoints.assign(1, Checkpoint{});
        m_tokens.clear();
        m_finished = true;
        m_unconfirmedEnd = 0;
        return QList<SyntaxToken>();
    }
    m_checkpoints = std::move(result->checkpoints);
    m_tokens = result->tokens;
    m_finished = result->finished;
    // The runs past `wanted` stay remembered; the answer ends there.
    return cutAt(std::move(result->tokens), wanted);
}

std::optional<QList<SyntaxToken>> IncrementalColouring::confirm(const ColourChunk& colourChunk)
{
    if (m_unconfirmedEnd <= 0 || m_checkpoints.empty())
        return std::nullopt;
    const int colouredEnd = m_finished ? int(m_text.size()) : m_checkpoints.back().emitStart;
    std::optional<Result> result = run(m_text, colouredEnd, 0, m_unconfirmedEnd, 0, colourChunk);
    if (!result)
        return std::nullopt;
    m_unconfirmedEnd = 0;
    m_lastRead = result->read;
    if (result->uncoloured) {
        m_checkpoints.assign(1, Checkpoint{});
        m_tokens.clear();
        m_finished = true;
        return QList<SyntaxToken>();
    }
    if (result->tokens == m_tokens)
        return std::nullopt;
    m_checkpoints = std::move(result->checkpoints);
    m_tokens = result->tokens;
    m_finished = result->finished;
    return result->tokens;
}

QList<SyntaxToken> IncrementalColouring::cutAt(QList<SyntaxToken> tokens, int wanted)
{
    const qsizetype cut = firstEndingAfter(tokens, wanted);
    if (cut < tokens.size()) {
        if (tokens[cut].location < wanted) {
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
    IncrementalColouring colouring;
    return colouring.colour(text.toString(), wanted, colourChunk);
}

} // namespace morwick
