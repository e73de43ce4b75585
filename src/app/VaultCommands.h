#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace morwick {

class NewVaultPrompt;
class WindowList;
class WindowRouter;

// The vault commands of the application: New Vault, Add Folder as Vault and
// the File menu's vault list. A vault made or picked opens through `router`;
// their sheets go on the key window, else the last window. Owns the New
// Vault prompt while it shows. Main thread only.
class VaultCommands final : public QObject {
public:
    VaultCommands(WindowList& windows, WindowRouter& router);
    ~VaultCommands() override;

    void newVault();
    // The Add Vault chooser: a folder picked becomes a vault and opens.
    void addVault();
    // The vault a menu item (the sender) stands for opens.
    void openVault(QObject* sender);
    // The New Vault prompt showing (or last cancelled), until a vault is made.
    NewVaultPrompt* newVaultPrompt() const { return m_newVaultPrompt.get(); }

private:
    WindowList& m_windows;
    WindowRouter& m_router;
    std::unique_ptr<NewVaultPrompt> m_newVaultPrompt;
};

} // namespace morwick
