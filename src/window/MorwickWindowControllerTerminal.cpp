// The window controller's part that shows, hides and feeds the terminal
// drawer. The drawer keeps its tabs and shells itself; the window decides
// when the editor column slides it and where the focus goes afterwards.

#include "window/MorwickWindowController.h"

#include "core/FontSizeRule.h"
#include "sidebar/SidebarViewController.h"
#include "terminal/TerminalDrawerController.h"
#include "window/EditorColumnView.h"

namespace morwick {

// Brings the drawer in or sends it away with a slide. Asking for a drawer that is already in view
// skips the slide but still moves the focus into it, so a repeated call is harmless.
void MorwickWindowController::setTerminalVisible(bool visible)
{
    EditorColumnView* column = editorColumn();
    TerminalDrawerController* drawer = m_terminalDrawer.get();
    if (visible) {
        dismissOverlays();
        const TerminalPresentation presentation = column->terminalPresentation();
        // Immersive counts as shown by itself, while a dock counts only if the column also reports
        // its target visible. Otherwise the slide is started again.
        const bool alreadyShown = presentation == TerminalPresentation::immersive
            || (presentation == TerminalPresentation::dock && column->terminalTargetVisible());
        if (!alreadyShown) {
            // The strip's return counts as part of the slide.
            std::function<void()> endSlide = beginTerminalSlide();
            drawer->setShowsTabStrip(true);
            // The column now owns the end of the slide. This method must not call it too, unlike
            // switchTerminalPresentation, which ends its own at once.
            column->setTerminalVisible(true, true, std::move(endSlide));
        }
        if (drawer->tabs().isEmpty())
            drawer->addSession();
        else
            drawer->focusActiveTerminal();
        if (!alreadyShown)
            m_sidebarPresenter->applyTrafficLightGutter();
        return;
    }

    // Checked before beginTerminalSlide, so that no slide is begun for a drawer that is already
    // away.
    if (column->terminalPresentation() == TerminalPresentation::hidden)
        return;
    // The sidebar must leave the terminal list as well: toggleTerminalSessionsList: goes by this
    // mode, and would otherwise take the terminal view for still open.
    if (m_sidebar->mode() == SidebarViewController::Mode::terminals)
        m_sidebar->setMode(SidebarViewController::Mode::files);
    std::function<void()> endSlide = beginTerminalSlide();
    drawer->setShowsTabStrip(true);
    column->setTerminalVisible(false, true, std::move(endSlide));
    refocusFocusedPane();
    m_sidebarPresenter->applyTrafficLightGutter();
}

// Adds a new session, docking a hidden drawer first without a slide; a docked or immersive drawer
// stays as it is. Going through setTerminalVisible(true) instead would give an empty drawer two
// sessions, one from there and one from here.
void MorwickWindowController::openTerminal(const std::optional<QString>& directory)
{
    if (editorColumn()->terminalPresentation() == TerminalPresentation::hidden) {
        m_terminalDrawer->setShowsTabStrip(true);
        editorColumn()->setTerminalPresentation(TerminalPresentation::dock);
        m_terminalDrawer->settlePresentationChange();
    }
    m_terminalDrawer->addSession(directory);
}

bool MorwickWindowController::performInTerminal(const QString& action, QObject* sender)
{
    // Without terminal focus the drawer is not even asked, and false tells the caller that the
    // command was not taken here.
    return terminalHasFocus() && m_terminalDrawer->performWindowCommand(action, sender);
}

void MorwickWindowController::addTerminalCommands(CommandTable& table)
{
    table.insert(QStringLiteral("toggleTerminal:"), [](MorwickWindowController& c, QObject*) {
        EditorColumnView* column = c.editorColumn();
        // Immersive is tested first, so the toggle hides it whatever the target says; in the other
        // presentations the toggle flips the target.
        if (column->terminalPresentation() == TerminalPresentation::immersive)
            c.setTerminalVisible(false);
        else
            c.setTerminalVisible(!column->terminalTargetVisible());
    });
    table.insert(QStringLiteral("newTerminal:"), [](MorwickWindowController& c, QObject*) { c.openTerminal(); });
    table.insert(QStringLiteral("closeTerminalSession:"), [](MorwickWindowController& c, QObject*) {
        // A hidden drawer can still hold tabs, so without this check the command would close a
        // session nobody sees.
        if (c.editorColumn()->terminalPresentation() != TerminalPresentation::hidden)
            c.m_terminalDrawer->closeActiveSession();
    });
    table.insert(QStringLiteral("clearTerminal:"), [](MorwickWindowController& c, QObject*) {
        if (c.editorColumn()->terminalPresentation() != TerminalPresentation::hidden)
            c.m_terminalDrawer->clearActiveDisplay();
    });
    // The editor's text size; a focused drawer takes these first for the
    // terminals' size.
    table.insert(QStringLiteral("increaseFontSize:"), [](MorwickWindowController&, QObject*) {
        FontSizeRule::perform(FontSizeRule::Command::increase, FontSizeRule::Target::editor);
    });
    table.insert(QStringLiteral("decreaseFontSize:"), [](MorwickWindowController&, QObject*) {
        FontSizeRule::perform(FontSizeRule::Command::decrease, FontSizeRule::Target::editor);
    });
    table.insert(QStringLiteral("resetFontSize:"), [](MorwickWindowController&, QObject*) {
        FontSizeRule::perform(FontSizeRule::Command::reset, FontSizeRule::Target::editor);
    });
    table.insert(QStringLiteral("renameTerminalTab:"), [](MorwickWindowController& c, QObject*) {
        if (c.editorColumn()->terminalPresentation() == TerminalPresentation::hidden)
            return;
        if (const std::optional<QUuid> id = c.m_terminalDrawer->selectedSessionID())
            c.m_terminalDrawer->promptRenameSession(*id);
    });
}

} // namespace morwick
