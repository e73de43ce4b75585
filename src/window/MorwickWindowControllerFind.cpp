// The find commands of a window: they act on the focused pane's find bar.
// A terminal of the drawer that has the focus is offered them first once
// terminals can search; until then the drawer never takes them.

#include "window/MorwickWindowController.h"

#include "core/Document.h"
#include "platform/commands/MenuItem.h"
#include "search/FindBarView.h"
#include "sidebar/SidebarViewController.h"
#include "window/PaneViewController.h"
#include "window/TabBarView.h"

namespace morwick {

void MorwickWindowController::addFindCommands(CommandTable& table)
{
    table.insert(QStringLiteral("showFindBar:"), [](MorwickWindowController& c, QObject*) {
        if (c.m_focusedPane)
            c.m_focusedPane->showFindBar();
    });
    table.insert(QStringLiteral("findNextMatch:"), [](MorwickWindowController& c, QObject*) {
        if (c.m_focusedPane)
            c.m_focusedPane->findNext();
    });
    table.insert(QStringLiteral("findPreviousMatch:"), [](MorwickWindowController& c, QObject*) {
        if (c.m_focusedPane)
            c.m_focusedPane->findPrevious();
    });
    table.insert(QStringLiteral("useSelectionForFind:"), [](MorwickWindowController& c, QObject*) {
        if (c.m_focusedPane)
            c.m_focusedPane->useSelectionForFind();
    });
    table.insert(QStringLiteral("hideFindBar:"), [](MorwickWindowController& c, QObject*) {
        if (c.m_focusedPane)
            c.m_focusedPane->closeFindBar();
    });
}

// Find works on text: not on an image, video, audio or PDF preview. Without
// a focused pane or a document the commands stay enabled (they do nothing).
bool MorwickWindowController::validate(MenuItem* item)
{
    static const QStringList findActions{QStringLiteral("showFindBar:"), QStringLiteral("findNextMatch:"),
                                         QStringLiteral("findPreviousMatch:"), QStringLiteral("useSelectionForFind:")};
    // Find in folder needs a folder.
    if (item->actionName() == QLatin1String("showProjectSearch:"))
        return m_sidebar->rootFolder().has_value();
    if (findActions.contains(item->actionName())) {
        const Document* document = m_focusedPane ? m_focusedPane->activeDocument() : nullptr;
        return !document || !document->assetKind();
    }
    if (item->actionName() == QLatin1String("printDocument:"))
        return activeEditableDocument() != nullptr;
    if (const std::optional<bool> preview = validatePreview(item))
        return *preview;
    return Responder::validate(item);
}

} // namespace morwick
