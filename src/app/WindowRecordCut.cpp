/*
 * Splits one window record in two by walking its pane tree depth first with a shared count of tabs
 * still allowed. The input is left unchanged: the cut works on a copy.
 */
#include "app/WindowRecordCut.h"

#include <algorithm>

namespace morwick::WindowRecordCut {

namespace {

int tabsUnder(const SessionRecord::Layout& layout)
{
    if (const SessionRecord::Pane* pane = layout.pane())
        return int(pane->tabs.size());
    int count = 0;
    for (const SessionRecord::Layout& child : layout.split()->children)
        count += tabsUnder(child);
    return count;
}

// Keeps the first tabs of each pane while `room` lasts; the others go to
// `cutOff`, in pane order.
void keepWithin(SessionRecord::Layout& layout, int& room, QList<SessionRecord::Tab>& cutOff)
{
    if (auto* split = std::get_if<SessionRecord::Split>(&layout.value)) {
        for (SessionRecord::Layout& child : split->children)
            keepWithin(child, room, cutOff);
        return;
    }
    auto& pane = std::get<SessionRecord::Pane>(layout.value);
    // With room for 5 and panes of 3 and 4 tabs, the first keeps 3 and leaves room 2; the second
    // keeps 2 and gives up its last 2.
    const int kept = std::clamp(room, 0, int(pane.tabs.size()));
    room -= kept;
    cutOff += pane.tabs.mid(kept);
    pane.tabs.resize(kept);
    // An active tab that was cut gives way to the last one kept, or to index 0 in an emptied pane.
    if (pane.activeIndex >= kept)
        pane.activeIndex = std::max(0, kept - 1);
}

} // namespace

int tabCount(const SessionRecord::Window& window)
{
    return tabsUnder(window.layout);
}

SessionRecord::Window holding(const SessionRecord::Window& like, const QList<SessionRecord::Tab>& tabs)
{
    SessionRecord::Window window;
    window.frame = like.frame;
    window.folderPath = like.folderPath;
    window.isSidebarVisible = like.isSidebarVisible;
    window.sidebarWidth = like.sidebarWidth;
    // The first tab becomes the active one.
    window.layout = {SessionRecord::Pane{tabs, 0}};
    return window;
}

Parts cut(const SessionRecord::Window& window, int tabLimit)
{
    if (tabCount(window) <= tabLimit)
        return {window, std::nullopt};
    Parts parts{window, std::nullopt};
    // A negative limit counts as zero.
    int room = std::max(tabLimit, 0);
    QList<SessionRecord::Tab> cutOff;
    keepWithin(parts.kept.layout, room, cutOff);
    parts.rest = holding(window, cutOff);
    return parts;
}

} // namespace morwick::WindowRecordCut
