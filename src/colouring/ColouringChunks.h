#pragma once

#include <QStringView>

namespace morwick {

// Where a colouring pass cuts a text. The script colours a text one chunk at
// a time, each chunk going on in the state (the open comment, string or
// block) that the one before it ended in.
//
// A chunk ends at the end of a line, and which line depends only on the
// chunk's text: the first line at least `minimumLength` units in whose
// text is one of about one in `lineShare` (a hash of its characters
// decides), or else the first line that reaches `maximumLength`, or the
// text's end. So an edit leaves the chunks before it where they were, and
// the chunks after it end where they ended before, moved by the edit, from
// the first such line past it on: a re-colouring starts at the chunk the
// edit is in and meets the earlier colouring again soon after the edit.
namespace ColouringChunks {

constexpr int minimumLength = 256;
constexpr int maximumLength = 4096;
constexpr unsigned lineShare = 16;

// The end of the chunk that starts at `start`: just past the line break
// that ends it, or the end of the text.
int chunkEnd(QStringView text, int start);

// Whether the chunk of `text` from `start` to `end` ended where it did
// because of its own text, so that it ends there whatever follows it (and
// not because the text ended).
bool endsByItsOwnText(QStringView text, int start, int end);

} // namespace ColouringChunks

} // namespace morwick
