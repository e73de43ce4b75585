#pragma once

#include <QStringView>

namespace morwick {

// Where a colouring pass cuts a text. The script colours a text one chunk at
// a time, each chunk going on in the state (the open comment, string or
// block) that the one before it ended in. A chunk is at least
// `chunkLength` units and ends at a line's end, so its end depends only on
// the text from its start to that line's end: an edit leaves the chunks
// before it where they were, and a re-colouring can start at the chunk the
// edit is in rather than at the text's start.
namespace ColouringChunks {

constexpr int chunkLength = 2048;

// The end of the chunk that starts at `start`: just past the first line
// break at or after `start + chunkLength - 1`, or the end of the text.
int chunkEnd(QStringView text, int start);

// Whether the chunk of `text` from `start` to `end` ended at a line break
// rather than at the text's end, so that it ends there whatever follows.
bool endsAtLineBreak(QStringView text, int start, int end);

} // namespace ColouringChunks

} // namespace morwick
