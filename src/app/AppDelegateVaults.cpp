// The vault commands of the application: New Vault, Add Folder as Vault and
// the File menu's vault list.
#include "app/AppDelegate.h"

#include "platform/Prompter.h"
#include "platform/commands/MenuItem.h"
#include "sidebar/NewVaultPrompt.h"
#include "sidebar/ShelfIcon.h"
#include "sidebar/VaultStore.h"
#include "window/MorwickWindowController.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace morwick {

QWidget* AppDelegate::vaultSheetParent() const
{
    if (QWidget* key = QApplication::activeWindow())
        return key;
    return m_windowControllers.isEmpty() ? nullptr : m_windowControllers.last()->window();
}

void AppDelegate::newVault()
{
    m_newVaultPrompt = std::make_unique<NewVaultPrompt>();
    QPointer<AppDelegate> self(this);
    m_newVaultPrompt->present(vaultSheetParent(), [self](const QString& folder) {
        if (self) {
            // The prompt has done its work; it goes on the next turn, since
            // this runs inside its own answer.
            if (NewVaultPrompt* done = self->m_newVaultPrompt.release())
                done->deleteLater();
            self->switchToFolder(folder, nullptr);
        }
        ShelfIcon::applySoon();
    });
}

void AppDelegate::addVault()
{
    chooseVault(QStringLiteral("Add Vault"), QStringLiteral("Choose a folder to keep as a vault."));
}

void AppDelegate::chooseVault(const QString& prompt, const QString& message)
{
    OpenPanelSpec spec;
    spec.selection = PanelSelection::Folders;
    spec.canCreateFolders = true;
    spec.prompt = prompt;
    spec.message = message;
    QPointer<AppDelegate> self(this);
    Prompter::showOpenPanel(vaultSheetParent(), spec, [self](const QStringList& paths) {
        if (!self || paths.isEmpty())
            return;
        VaultStore::add(paths.front());
        self->switchToFolder(paths.front(), nullptr);
    });
}

void AppDelegate::openVault(QObject* sender)
{
    auto* item = qobject_cast<MenuItem*>(sender);
    if (!item)
        return;
    const QString path = item->representedObject().toString();
    if (!path.isEmpty())
        switchToFolder(path, keyWindowController());
}

} // namespace morwick
