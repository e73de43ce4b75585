// The overlays of a window: quick open with its go-to modes, the command
// palette and the vault switcher. They show one at a time over the editor column; the controller
// only makes them (the first time each is asked for), routes their commands
// and closes the others first.

#include "window/MorwickWindowController.h"

#include "platform/commands/ActionName.h"
#include "platform/commands/CommandRouter.h"
#include "platform/commands/Responder.h"
#include "sidebar/SidebarViewController.h"
#include "sidebar/VaultSwitcherController.h"
#include "window/CommandPaletteController.h"
#include "window/DocumentOpener.h"
#include "window/EditorColumnView.h"
#include "window/OverlayHostView.h"
#include "window/PaneSet.h"
#include "window/PaneViewController.h"
#include "window/SidebarPresenter.h"
#include "window/QuickOpenController.h"

#include <QPointer>

#include <utility>

namespace morwick {

QuickOpenController* MorwickWindowController::quickOpen()
{
    if (!m_quickOpen)
        m_quickOpen = std::make_unique<QuickOpenController>(m_services->timers);
    return m_quickOpen.get();
}

CommandPaletteController* MorwickWindowController::commandPalette()
{
    if (!m_commandPalette)
        m_commandPalette = std::make_unique<CommandPaletteController>(m_services->timers);
    return m_commandPalette.get();
}

VaultSwitcherController* MorwickWindowController::vaultSwitcher()
{
    if (!m_vaultSwitcher)
        m_vaultSwitcher = std::make_unique<VaultSwitcherController>();
    return m_vaultSwitcher.get();
}

namespace {

// Hands an action to the application delegate, when there is one.
void sendToApplication(const QString& action)
{
    if (Responder* application = CommandRouter::applicationResponder())
        application->perform(action, nullptr);
}

} // namespace

void MorwickWindowController::toggleVaultSwitcher()
{
    makeWayForOverlay(vaultSwitcher());
    QPointer<MorwickWindowController> self(this);
    VaultSwitcherController::Host host;
    host.overlayHost = m_editorColumn ? m_editorColumn->overlayHost() : nullptr;
    host.currentFolder = [self]() -> std::optional<QString> {
        return self ? self->m_sidebar->rootFolder() : std::nullopt;
    };
    host.openVault = [self](const QString& folder) {
        if (self)
            self->documentOpener().switchToFolder(folder);
    };
    host.newVault = [] { sendToApplication(ActionName::newVault); };
    host.manageVaults = [] { sendToApplication(ActionName::showVaultSettings); };
    host.restoreFocus = [self] {
        if (self)
            self->returnKeyboardFromOverlay();
    };
    vaultSwitcher()->toggle(host);
}

void MorwickWindowController::dismissOverlays(const QObject* except)
{
    if (m_quickOpen && m_quickOpen.get() != except)
        m_quickOpen->dismiss();
    if (m_commandPalette && m_commandPalette.get() != except)
        m_commandPalette->dismiss();
    if (m_vaultSwitcher && m_vaultSwitcher.get() != except)
        m_vaultSwitcher->dismiss();
}

// Every overlay gives the keyboard back to whatever had it when it opened: a
// command run from the palette then acts there, as through its key (in a
// focused terminal, on the terminal). An editor keeps its carets meanwhile,
// so such a command acts at each of them. (Where the keyboard goes
// elsewhere instead, the editor resigns as usual.)
void MorwickWindowController::makeWayForOverlay(const QObject* overlay)
{
    dismissOverlays(overlay);
    if (!m_editorColumn)
        return;
    QWidget* layer = m_editorColumn->overlayHost();
    // Toggling an overlay that shows closes it: its own field is no holder.
    if (QWidget* holder = CommandRouter::keyboardFocus(m_window);
        holder && layer && holder != layer && !layer->isAncestorOf(holder))
        m_keyboardBeforeOverlay = holder;
    PaneViewController* focused = m_paneSet->focusedPane();
    if (!focused)
        return;
    if (const std::optional<PaneViewController::Tab> tab = focused->activeTab(); tab && tab->textView)
        tab->textView->keyboardLoan().lend(layer);
}

void MorwickWindowController::returnKeyboardFromOverlay()
{
    const QPointer<QWidget> holder = std::exchange(m_keyboardBeforeOverlay, nullptr);
    if (holder && m_window && holder->window() == m_window && holder->isVisible() && holder->isEnabled()) {
        holder->setFocus(Qt::OtherFocusReason);
        if (m_window->focusWidget() == holder)
            return;
    }
    if (!m_paneSet->focusedPane())
        return;
    m_paneSet->refocus();
    updateWindowTitle();
    m_sidebarPresenter->applyWindowButtonGutter();
}

void MorwickWindowController::addOverlayCommands(CommandTable& table)
{
    table.insert(ActionName::showQuickOpen, [](MorwickWindowController& c, QObject*) {
        c.makeWayForOverlay(c.quickOpen());
        c.quickOpen()->toggle(&c, QString());
    });
    table.insert(ActionName::showGoToLine, [](MorwickWindowController& c, QObject*) {
        c.makeWayForOverlay(c.quickOpen());
        c.quickOpen()->toggle(&c, QStringLiteral(":"));
    });
    table.insert(ActionName::showGoToSymbol, [](MorwickWindowController& c, QObject*) {
        c.makeWayForOverlay(c.quickOpen());
        c.quickOpen()->toggle(&c, QStringLiteral("@"));
    });
    table.insert(ActionName::showGoToBookmark, [](MorwickWindowController& c, QObject*) {
        c.makeWayForOverlay(c.quickOpen());
        c.quickOpen()->toggle(&c, QStringLiteral("*"));
    });
    table.insert(ActionName::showCommandPalette, [](MorwickWindowController& c, QObject*) {
        c.makeWayForOverlay(c.commandPalette());
        c.commandPalette()->toggle(&c);
    });
    table.insert(ActionName::switchVault,
                 [](MorwickWindowController& c, QObject*) { c.toggleVaultSwitcher(); });
}

} // namespace morwick
