// The Markdown Preview command: the focused pane switches its active tab
// between the editor and the rendered preview.

#include "window/MorwickWindowController.h"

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

} // namespace morwick
