#include "core/ReloadBookmarks.h"

namespace morwick {

std::vector<int> ReloadBookmarks::carried(const std::vector<int>& bookmarks, int oldLength, int newLength)
{
    std::vector<int> kept;
    for (int bookmark : bookmarks) {
        // At or past the end of the replaced range: behind the new text
        // (in an empty text this is also the first line).
        if (bookmark >= oldLength)
            kept.push_back(newLength);
        // At its start: stays with the (empty) text before it.
        else if (bookmark <= 0)
            kept.push_back(0);
    }
    return kept;
}

} // namespace morwick
