#pragma once

#include "app/SessionRecord.h"

#include <optional>

namespace morwick {

// Cuts a window's record to a number of tabs, so that a session of tens of
// thousands of tabs opens a bounded part at a time. The part that opens
// keeps the window's frame, folder, sidebar and pane tree; its panes keep
// their first tabs, in pane order, up to the bound (a pane past it opens
// empty), and each keeps its active tab where it was kept. The tabs cut off
// go, in the same order, into one more record of the window with a single
// pane, which the caller keeps in the session to open later.
namespace WindowRecordCut {

struct Parts {
    SessionRecord::Window kept;
    std::optional<SessionRecord::Window> rest; // none when nothing was cut
};

int tabCount(const SessionRecord::Window& window);
Parts cut(const SessionRecord::Window& window, int tabLimit);

// A record of one pane holding `tabs`, made after `like` (its frame,
// folder and sidebar).
SessionRecord::Window holding(const SessionRecord::Window& like, const QList<SessionRecord::Tab>& tabs);

} // namespace WindowRecordCut

} // namespace morwick
