/*
 * Colours a text up to a wanted offset while reusing what the previous call remembered: its text,
 * its coloured runs and a checkpoint, meaning offset and script state, for each chunk end.
 * Comparing old and new text shows what the edit touched; colouring restarts at the last
 * checkpoint still valid and goes on chunk by chunk. Once it meets an old checkpoint in the
 * unchanged end with the same state, the remaining runs and checkpoints are moved over instead of
 * computed. The memory is replaced only after every chunk has succeeded.
 */
#include "syntax/IncrementalColouring.h"

#include "syntax/ColouringChunks.h"

#include <algorithm>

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
    // The binary search relies on the runs being in text order. When no run ends after `at`, the
    // result is the list's size.
    return std::partition_point(tokens.begin(), tokens.end(), [at](const SyntaxToken& token) { return token.end() <= at; })
        - tokens.begin();
}

} // namespace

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
    // The limit keeps the two common parts from overlapping. From "aa" to "aaa" the prefix is 2,
    // which leaves 0 for the suffix, and delta is 1.
    const int suffix = commonSuffix(old, text, std::min(oldLength, length) - prefix);
    const int delta = length - oldLength;

    // The last chunk end the edit left in place: the text up to it is
    // unchanged, and that text rather than the text's end decided it.
    auto kept = std::partition_point(m_checkpoints.begin(), m_checkpoints.end(),
                                     [prefix](const Checkpoint& point) { return point.offset <= prefix; })
        - 1;
    if (kept != m_checkpoints.begin() && !ColouringChunks::endsByItsOwnText(old, (kept - 1)->offset, kept->offset))
        --kept;
    std::vector<Checkpoint> checkpoints(m_checkpoints.begin(), kept + 1);
    int at = kept->offset;
    int state = kept->state;
    QList<SyntaxToken> tokens = m_tokens.first(firstEndingAfter(m_tokens, at));
    int read = 0;

    // When the kept checkpoint already reaches `wanted`, nothing is read and the remembered runs
    // answer the call.
    while (at < wanted) {
        const int end = ColouringChunks::chunkEnd(text, at);
        // The chunk is coloured from the state the one before it left. A failure returns before
        // the remembered text, runs and checkpoints are replaced, so they still belong together
        // for the next call.
        std::optional<Chunk> chunk = colourChunk(QStringView(text).sliced(at, end - at), state);
        if (!chunk)
            return std::nullopt;
        read += end - at;
        for (const SyntaxToken& token : std::as_const(chunk->tokens)) {
            // Runs are relative to the chunk and are clipped to it, so none crosses a checkpoint.
            // In a chunk at 2048, a run at -3 of length 5 becomes one at 2048 of length 2.
            const qsizetype start = std::max<qsizetype>(token.location, 0);
            const qsizetype stop = std::min<qsizetype>(token.end(), end - at);
            if (stop > start)
                tokens.append(SyntaxToken{at + start, stop - start, token.kind});
        }
        at = end;
        state = chunk->state;
        checkpoints.push_back(Checkpoint{at, state});

        // In the unchanged end of the text, where a remembered chunk ended
        // in the same state, the rest is as remembered.
        if (at >= length - suffix) {
            // The same place in the old text: after an insertion of 5 units, 6000 was 5995.
            const int oldAt = at - delta;
            const auto same = std::lower_bound(
                m_checkpoints.begin(), m_checkpoints.end(), oldAt,
                [](const Checkpoint& point, int offset) { return point.offset < offset; });
            // Equal offset and equal state are both needed. An edit that opens a comment leaves
            // later text unchanged but alters the state it is coloured in, so the old runs would
            // be wrong there.
            if (same != m_checkpoints.end() && same->offset == oldAt && same->state == state) {
                for (qsizetype i = firstEndingAfter(m_tokens, oldAt); i < m_tokens.size(); ++i) {
                    SyntaxToken moved = m_tokens[i];
                    moved.location += delta;
                    tokens.append(moved);
                }
                for (auto point = same + 1; point != m_checkpoints.end(); ++point)
                    checkpoints.push_back(Checkpoint{point->offset + delta, point->state});
                // Jumps to where the remembered colours stop; if that is short of `wanted`, the
                // loop goes on colouring from there.
                at = checkpoints.back().offset;
                state = checkpoints.back().state;
            }
        }
    }

    m_text = QString(text.constData(), text.size());
    m_checkpoints = std::move(checkpoints);
    // The two lists share their data until `tokens` is changed below, which then detaches it and
    // leaves the remembered runs whole.
    m_tokens = tokens;
    m_lastRead = read;
    // The runs past `wanted` stay remembered; the answer ends there.
    const qsizetype cut = firstEndingAfter(tokens, wanted);
    if (cut < tokens.size()) {
        if (tokens[cut].location < wanted) {
            // With 100 wanted, a run from 90 to 110 is answered with length 10.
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
    // A fresh object remembers nothing, so no earlier result can be reused.
    IncrementalColouring colouring;
    return colouring.colour(text.toString(), wanted, colourChunk);
}

} // namespace morwick
