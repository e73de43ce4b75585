#pragma once

#include <vector>

namespace morwick {

// Which bookmarks a reload keeps. A reload replaces the whole text at once,
// so the bookmarks go through the rule of one replacement covering the old
// text: a bookmark at the very start stays with the text before it, one at
// the very end (the empty last line after a final line break) moves to the
// end of the new text, and every other line was inside the replaced text and
// loses its bookmark, whether or not its own text changed. Pure.
class ReloadBookmarks {
public:
    // The offsets in the new text of the bookmarks (line starts of the old
    // text, ascending) that survive replacing `oldLength` characters by
    // `newLength`; the document puts them back on line starts.
    static std::vector<int> carried(const std::vector<int>& bookmarks, int oldLength, int newLength);
};

} // namespace morwick
