#pragma once

#include <QStringView>

namespace morwick {

// How much of a text a colouring pass reads. The editor colours what its
// window shows and a little beyond, not the whole text at once: the script
// works from the start to the end of what it is given, so colouring a long
// file's first screen would otherwise cost as much as colouring all of it.
//
// The colours of a prefix are the whole text's colours for that prefix, but
// for the last stretch: a construct the script recognises by what follows
// it (a name before "(", a keyword whose word goes on) may be cut by the
// prefix's end. A pass therefore keeps the colours up to an end `lookahead`
// units before the end of what it reads. (The background worker colours
// whole chunks, which end at line ends fixed by the text, and reads only as
// far as the chunk that holds the kept end.)
namespace ColouringExtent {

// How far past the end that must be right a pass reads.
constexpr int lookahead = 4096;
// The least that is coloured past what the window shows, so that scrolling
// a little finds its colours ready.
constexpr int minimumReadAhead = 8192;

struct Pass {
    // The pass reads the text's first `readEnd` units...
    int readEnd = 0;
    // ...and keeps the colours of the first `keptEnd` (the whole pass when
    // it reads the whole text).
    int keptEnd = 0;

    bool coversWholeText(int length) const { return readEnd >= length; }
    bool operator==(const Pass&) const = default;
};

// The pass that gets the colours of `text` right up to `wanted`; the whole
// text when what would be left unread is short.
Pass pass(QStringView text, int wanted);

// Up to where colours must be right when the window shows text up to
// `visibleEnd`, `visibleLength` units of it: what it shows, one more
// window's worth (at least minimumReadAhead), and never less than what is
// already coloured (`colouredEnd`), which an edit keeps right.
int wantedEnd(int visibleEnd, int visibleLength, int colouredEnd);

// Whether a window showing text up to `visibleEnd` has come near enough to
// the end of the colours (`colouredEnd`) to colour further.
bool needsMore(int visibleEnd, int visibleLength, int colouredEnd);

// Up to where colours must be right when the window nears their end: at
// least twice as far as now, so that scrolling through a long file colours
// its start a few times rather than once per screen.
int extendedEnd(int visibleEnd, int visibleLength, int colouredEnd);

} // namespace ColouringExtent

} // namespace morwick
