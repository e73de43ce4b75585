// The Markdown Preview command: the focused pane switches its active tab
// between the editor and the rendered preview.

#include "window/MorwickWindowController.h"

#include "platform/commands/MenuItem.h"
#include "window/PaneViewController.h"

namespace morwick {

void MorwickWindowController::addPreviewCommands(CommandTable& table)
{
    table.insert(QStringLiteral("toggleMarkdownPreview:"), [](MorwickWindowController& c, QObject*) {
        if (c.m_focusedPane)
            c.m_focusedPane->toggleMarkdownPreview();
        c.updateWindowTitle();
    });
}

std::optional<bool> MorwickWindowController::validatePreview(MenuItem* item) const
{
    if (item->actionName() != u"toggleMarkdownPreview:")
        return std::nullopt;
    item->setCheckable(true);
    item->setChecked(m_focusedPane && m_focusedPane->isPreviewingActiveTab());
    return m_focusedPane && m_focusedPane->canPreviewActiveTab();
}

} // namespace morwick
