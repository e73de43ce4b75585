#pragma once

#include <QString>
#include <QStringView>

namespace morwick {

// How a text to be read aloud is cut into the pieces a speech engine is
// handed one after the other. An engine makes the sound of a whole piece
// before it plays any of it, so a piece is kept to a sentence or so: the
// first sound of a long text comes at once, and the pause between two
// pieces falls where a reader pauses anyway. Finding a piece looks at a
// stretch of bounded length after its start, never at the rest of the text.
namespace SpeechPieces {

// The longest piece, in UTF-16 code units.
constexpr int maximumLength = 400;

// A piece of a text: [start, end).
struct Piece {
    int start = 0;
    int end = 0;
    bool isEmpty() const { return start >= end; }
};

// The piece that follows `from`: the white space there is skipped, then
// the piece runs to the end of the first sentence. A single line break does
// not end a sentence (prose is often wrapped by hand); a blank line does. A
// sentence longer than maximumLength is cut after the last white space
// within that length, else at the length (never between the two halves of
// a surrogate pair). An empty piece at the end of the text when only white
// space is left.
Piece next(const QString& text, int from);

// Whether a piece has anything for a voice to say: a letter or a digit.
bool hasWords(QStringView piece);

} // namespace SpeechPieces

} // namespace morwick
