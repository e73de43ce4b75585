#pragma once

namespace morwick {

// Where a document opened into a pane goes when the open also activates it:
// in place of the active tab when that tab's document has no unsaved changes
// (the sidebar's file clicks), or right after the active tab (every other
// caller). Without activation both append the tab at the end.
enum class OpenPolicy { replaceCleanActive = 0, insertAfterActive = 1 };

} // namespace morwick
