#pragma once

#include "colouring/SyntaxToken.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

namespace morwick {

// The colours of one text as it changes, kept between passes so that a pass
// after an edit colours what the edit changed rather than the whole text.
//
// The script reads the whole text but colours it a stretch at a time: it
// stops once it has read past a chunk end (ColouringChunks) and reports the
// complete state it stopped in, from which the next stretch goes on exactly
// as one call over the whole text would have. So a colouring from the start,
// stretch by stretch, is the colouring of one call. The colouring remembers
// the text it last coloured, every place the script stopped with the state
// there, and the runs. A pass compares the new text with the remembered one:
// - the colours are kept up to the last stop at least `editLookahead` units
//   before the first changed unit (what the script decided before it may
//   have looked a little past it), and colouring goes on from there;
// - once the script stops in the unchanged end of the text, `editLookbehind`
//   units past the change, where it stopped in the remembered colouring in
//   the same state, everything after it is as remembered, moved by the
//   edit's change in length.
// Most of what a grammar decides at a place depends on the text a short way
// past it, but not all: a pattern may read on without bound (a return type
// spanning many lines before the parenthesis that makes it a function's, a
// quoted key whose "=" comes far below, a tag that counts as one when its
// closing tag comes anywhere later), so an edit may change colours further
// before it than `editLookahead`. Given a way to find how far back a
// search of the script can have read up to the edit (FindReach), a pass
// starts at the stretch the first such search was in when that is near
// the edit, and its colours are exact at once. Otherwise (or without the
// way) the pass after an edit stays short all the same, and the stretches
// from that first one on are left to confirm: once edits pause, `confirm`
// colours the text from there up to where the remembered colouring is
// right again, so that the colours then equal one call's for every
// grammar. A stretch in which the grammar read the text itself, past where
// its patterns read (`Chunk::readAhead`), may have read anything after it:
// a pass never keeps it unconfirmed across an edit after it.
class IncrementalColouring {
public:
    // How far before an edit the colours are coloured again, and how far
    // past it the script must have read before it meets the remembered
    // colouring.
    static constexpr int editLookahead = 1024;
    static constexpr int editLookbehind = 256;

    // Where the script stopped: it goes on at `offset` in `state`, having
    // read the text from `emitStart` up to `offset` without colouring it
    // yet; `steps` is its count of steps so far, which it carries on. The
    // state is the script's key for it (empty: the state a text starts
    // in); states with the same key go on alike, and a key names its state
    // to any highlighter with the same script.
    struct Checkpoint {
        int offset = 0;
        int emitStart = 0;
        QString state;
        int steps = 0;
    };

    // What the script gives for one stretch: the runs from the stretch's
    // `emitStart`, and where it stopped (none: it read the text to its end).
    // `uncoloured`: the script gave up on the text, which then has no
    // colours at all, as one call would have given none.
    // `readAhead`: the grammar read the text itself in the stretch, past
    // where its patterns read.
    struct Chunk {
        QList<SyntaxToken> tokens;
        std::optional<Checkpoint> stop;
        bool uncoloured = false;
        bool readAhead = false;
    };
    // Colours the text from `from`, stopping once past `stopAt`; nothing
    // when the pass stops (abandoned, or the script failed).
    using ColourChunk = std::function<std::optional<Chunk>(const Checkpoint& from, int stopAt)>;
    // The earliest place from which a search of the script could read up
    // to `at` in the text (`at` when there is none; 0 when it cannot tell);
    // nothing when the pass stops.
    using FindReach = std::function<std::optional<int>(int at)>;
    // Both, for one text.
    struct Colourers {
        ColourChunk colourChunk;
        FindReach findReach;
    };

    // The runs of `text` up to `wanted` (all of it when that is past its
    // end), cut there. `colourChunk` colours this text, and `findReach`
    // (when given) reads how far back the edit can matter in it. Nothing
    // when a chunk gives nothing; what is remembered then stays as it was.
    std::optional<QList<SyntaxToken>> colour(const QString& text, int wanted, const ColourChunk& colourChunk,
                                             const FindReach& findReach = {});

    // The same, from the text's start, remembering nothing.
    static std::optional<QList<SyntaxToken>> colourFromStart(QStringView text, int wanted,
                                                             const ColourChunk& colourChunk);

    // Whether an edit since the last confirmation kept colours from before
    // it that a pattern reading on past the edit may have decided.
    bool needsConfirming() const { return m_unconfirmedEnd > 0; }

    // Colours the remembered text again from the first stretch an edit
    // since the last confirmation may have changed, up to where the script
    // meets the remembered colouring past every such edit, and keeps the
    // result. The runs when they changed, nothing when they did not (or the
    // pass stopped).
    std::optional<QList<SyntaxToken>> confirm(const ColourChunk& colourChunk);
    // Where the next confirmation starts colouring (0 when nothing waits).
    int confirmationStart() const;

    // The text last coloured.
    const QString& text() const { return m_text; }

    // The runs up to `wanted`, the last one cut there.
    static QList<SyntaxToken> cutAt(QList<SyntaxToken> tokens, int wanted);

    // How many units the script read in the last pass.
    int lastReadLength() const { return m_lastRead; }

private:
    // Colours `text` from `kept` (an index into the remembered stops),
    // meeting the remembered colouring of `old` (whose length differs by
    // `delta`) once past `meetFrom`; nothing when a chunk gives nothing.
    struct Result;
    std::optional<Result> run(const QString& text, int wanted, size_t kept, int meetFrom, int delta,
                              const ColourChunk& colourChunk) const;
    // The last stop at or before `offset` (the text's start when none).
    size_t stopAtOrBefore(int offset) const;

    // The text last coloured (a copy of its own, so that the owner's next
    // edit never has to copy it), the stops of the script in it (the first
    // entry is the text's start), for each stop whether the stretch from it
    // read ahead (false while it is not coloured), the runs up to the last
    // stop's `emitStart`, or the whole text's when `m_finished`.
    QString m_text;
    std::vector<Checkpoint> m_checkpoints;
    std::vector<bool> m_readAhead;
    QList<SyntaxToken> m_tokens;
    bool m_finished = false;
    // What edits since the last confirmation may have changed: the
    // stretches from the one at `m_unconfirmedFrom` up to the end of the
    // changed stretch of every such edit (0: nothing to confirm).
    int m_unconfirmedFrom = 0;
    int m_unconfirmedEnd = 0;
    int m_lastRead = 0;
};

} // namespace morwick
