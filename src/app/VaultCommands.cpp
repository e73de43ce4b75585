/*
 * Every command here ends in the same step: a folder path goes to the router's switchToFolder. The
 * path comes from a prompt's answer, a folder panel's answer or the path stored on a menu item.
 * The two answers arrive in callbacks that hold this object through a QPointer, so an answer that
 * outlives it opens nothing.
 */
#include "app/VaultCommands.h"

#include "app/WindowList.h"
#include "app/WindowRouter.h"
#include "platform/Prompter.h"
#include "platform/commands/MenuItem.h"
#include "sidebar/NewVaultPrompt.h"
#include "sidebar/ShelfIcon.h"
#include "sidebar/VaultStore.h"

#include <QPointer>
#include <QWidget>

namespace morwick {

VaultCommands::VaultCommands(WindowList& windows, WindowRouter& router) : m_windows(windows), m_router(router) {}

VaultCommands::~VaultCommands() = default;

void VaultCommands::newVault()
{
    // Assigning destroys a prompt still held from an earlier call, so one at most is owned.
    m_newVaultPrompt = std::make_unique<NewVaultPrompt>();
    QPointer<VaultCommands> self(this);
    m_newVaultPrompt->present(m_windows.alertWindow(), [self](const QString& folder) {
        if (self) {
            // The prompt has done its work; it goes on the next turn, since
            // this runs inside its own answer.
            if (NewVaultPrompt* done = self->m_newVaultPrompt.release())
                done->deleteLater();
            self->m_router.switchToFolder(folder, nullptr);
        }
        // Outside the guard on purpose of its reach: it needs nothing of this object and runs even
        // when that is gone.
        ShelfIcon::applySoon();
    });
}

void VaultCommands::addVault()
{
    OpenPanelSpec spec;
    spec.selection = PanelSelection::Folders;
    spec.canCreateFolders = true;
    spec.prompt = QStringLiteral("Add Vault");
    spec.message = QStringLiteral("Choose a folder to keep as a vault.");
    QPointer<VaultCommands> self(this);
    Prompter::showOpenPanel(m_windows.alertWindow(), spec, [self](const QStringList& paths) {
        if (!self || paths.isEmpty())
            return;
        // The folder is stored as a vault before a window turns to it; further paths are ignored.
        VaultStore::add(paths.front());
        self->m_router.switchToFolder(paths.front(), nullptr);
    });
}

void VaultCommands::openVault(QObject* sender)
{
    // The cast gives null for a null sender as well as for one that is no MenuItem.
    auto* item = qobject_cast<MenuItem*>(sender);
    if (!item)
        return;
    const QString path = item->representedObject().toString();
    if (!path.isEmpty())
        m_router.switchToFolder(path, m_windows.keyWindowController());
}

} // namespace morwick
