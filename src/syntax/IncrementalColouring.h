#pragma once

#include "syntax/SyntaxToken.h"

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
// The script colours a text chunk by chunk (ColouringChunks), each chunk
// starting in the state the one before it ended in. The colouring remembers
// the text it last coloured, every chunk's end and the state there, and the
// runs. A pass compares the new text with the remembered one:
// - the chunks before the first changed unit keep their runs and states,
//   and colouring starts at the chunk that unit is in;
// - once a chunk ends in the unchanged end of the text, at a place where a
//   remembered chunk ended in the same state, everything after it is as
//   remembered, moved by the edit's change in length.
// The runs are always those a colouring from the text's start would give.
class IncrementalColouring {
public:
    // The state a text starts in.
    static constexpr int startState = -1;

    // What the script gives for one chunk: the runs, from the chunk's start,
    // and the state the chunk ended in.
    struct Chunk {
        QList<SyntaxToken> tokens;
        int state = startState;
    };
    // Colours one chunk that starts in `state`; nothing when the pass stops
    // (abandoned, or the script failed).
    using ColourChunk = std::function<std::optional<Chunk>(QStringView chunk, int state)>;

    // The runs of `text` up to `wanted` (all of it when that is past its
    // end), cut there. Nothing when a chunk gives nothing; what is
    // remembered then stays as it was.
    std::optional<QList<SyntaxToken>> colour(const QString& text, int wanted, const ColourChunk& colourChunk);

    // The same, from the text's start, remembering nothing.
    static std::optional<QList<SyntaxToken>> colourFromStart(QStringView text, int wanted,
                                                             const ColourChunk& colourChunk);

    // How many units the script was given in the last pass.
    int lastReadLength() const { return m_lastRead; }

private:
    struct Checkpoint {
        int offset = 0;
        int state = startState;
    };

    // The text last coloured (a copy of its own, so that the owner's next
    // edit never has to copy it), the end of each of its coloured chunks
    // with the state there (the first entry is the text's start), and the
    // runs up to the last of them.
    QString m_text;
    std::vector<Checkpoint> m_checkpoints;
    QList<SyntaxToken> m_tokens;
    int m_lastRead = 0;
};

} // namespace morwick
