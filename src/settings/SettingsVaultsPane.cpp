// The Vaults tab: the vault list, with adding, creating and taking a vault
// off the list (never touching the folder).
#include "settings/SettingsWindowController.h"

#include "core/ChromeFont.h"
#include "core/Theme.h"
#include "platform/Prompter.h"
#include "platform/commands/ActionName.h"
#include "platform/commands/CommandRouter.h"
#include "platform/commands/MenuItem.h"
#include "settings/SettingsLabel.h"
#include "settings/SettingsLayout.h"
#include "settings/UtilityWindow.h"
#include "sidebar/VaultLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace morwick {

namespace {

// Builds the two-line row for one vault: the folder's last path component above its location, so
// /srv/Notes is titled Notes. The widget has no parent here; the list takes ownership when
// reloadVaults hands it to setItemWidget.
QWidget* vaultCell(const Vault& vault)
{
    auto* cell = new QWidget;
    auto* layout = new QVBoxLayout(cell);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(1);
    auto* name = new SettingsLabel(QFileInfo(vault.path).fileName(), Theme::labelColor());
    name->setFont(ChromeFont::system(13));
    name->setObjectName(QStringLiteral("vaultName"));
    auto* location = new SettingsLabel(VaultLocation::display(vault.path, QDir::homePath()), Theme::systemSecondaryLabel());
    location->setFont(ChromeFont::system(11));
    location->setObjectName(QStringLiteral("vaultLocation"));
    location->setMinimumWidth(0);
    // The path's own width is ignored, so a long one cannot widen the row.
    location->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(name);
    layout->addWidget(location);
    layout->addStretch(1);
    return cell;
}

} // namespace

// The order matters: the selection handler and reloadVaults both use m_removeVaultButton without a
// null check, so the list may be filled only after that button exists. The other two buttons are
// not kept as members; reloadVaults finds them by object name.
QWidget* SettingsWindowController::makeVaultsPane()
{
    m_vaultTable = new QListWidget;
    m_vaultTable->setObjectName(QStringLiteral("vaultTable"));
    m_vaultTable->setSelectionMode(QAbstractItemView::SingleSelection);
    SettingsLayout::makePanelList(m_vaultTable, SettingsLayout::contentWidth, 190);
    connect(m_vaultTable, &QListWidget::itemSelectionChanged, this,
            [this] { m_removeVaultButton->setEnabled(!m_vaultTable->selectedItems().isEmpty()); });

    auto* addFolder = new QPushButton(QStringLiteral("Add Folder…"));
    addFolder->setObjectName(QStringLiteral("addVaultButton"));
    auto* newVault = new QPushButton(QStringLiteral("New Vault…"));
    newVault->setObjectName(QStringLiteral("newVaultButton"));
    // The application answers these two: they go to it, not to this window.
    connect(addFolder, &QPushButton::clicked, this, [addFolder] {
        if (Responder* application = CommandRouter::applicationResponder())
            application->perform(ActionName::addVault, addFolder);
    });
    connect(newVault, &QPushButton::clicked, this, [newVault] {
        if (Responder* application = CommandRouter::applicationResponder())
            application->perform(ActionName::newVault, newVault);
    });
    m_removeVaultButton = new QPushButton(QStringLiteral("Remove"));
    m_removeVaultButton->setObjectName(QStringLiteral("removeVaultButton"));
    connect(m_removeVaultButton, &QPushButton::clicked, this, [this] { removeSelectedVault(); });
    QWidget* buttons = SettingsLayout::makeRow({addFolder, newVault, m_removeVaultButton}, 8);

    QWidget* stack = SettingsLayout::makeStack({
        {SettingsLayout::makeSectionLabel(QStringLiteral("Vaults"))},
        {m_vaultTable, 10},
        {buttons, 14},
        {SettingsLayout::makeHairline(), 14},
        {SettingsLayout::makeNote(QStringLiteral("Removing a vault takes it off this list only. The folder and "
                                                 "everything in it stays on disk, and you can add it again at any "
                                                 "time."))},
    });
    // The pane is not in the window yet, so this call cannot find the two named buttons; the
    // constructor's refresh() sets them once addTab has put the pane in place.
    reloadVaults();
    return SettingsLayout::makePane(stack, SettingsLayout::paneWidth);
}

// Refills the table from the store. m_vaults and the rows are replaced together in the same order,
// so row n shows m_vaults[n], which removeSelectedVault relies on. The rows are new, so an earlier
// selection is lost and Remove ends up disabled.
void SettingsWindowController::reloadVaults()
{
    m_vaults = VaultStore::vaults();
    m_vaultTable->clear();
    for (const Vault& vault : std::as_const(m_vaults)) {
        auto* item = new QListWidgetItem;
        item->setSizeHint(QSize(SettingsLayout::contentWidth - 16, 38));
        item->setToolTip(vault.path);
        // setItemWidget needs an item that is already in the list, so the item goes in first.
        m_vaultTable->addItem(item);
        m_vaultTable->setItemWidget(item, vaultCell(vault));
    }
    m_removeVaultButton->setEnabled(!m_vaultTable->selectedItems().isEmpty());
    // The two buttons are the application's commands: enabled as it allows.
    for (auto [name, action] : {std::pair{"addVaultButton", ActionName::addVault}, std::pair{"newVaultButton", ActionName::newVault}}) {
        if (auto* button = m_window->findChild<QPushButton*>(QLatin1String(name))) {
            // A temporary menu item carries the text and action, since validate() is given an
            // item, not a button. No responder, no support for the action or a refusal each leave
            // the button disabled.
            MenuItem probe(button->text(), QLatin1String(action));
            Responder* application = CommandRouter::applicationResponder();
            button->setEnabled(application && application->respondsTo(probe.actionName()) && application->validate(&probe));
        }
    }
}

// Asks before removing the selected vault; with no selection the row is -1 and nothing happens.
void SettingsWindowController::removeSelectedVault()
{
    const QList<QListWidgetItem*> selected = m_vaultTable->selectedItems();
    const int row = selected.isEmpty() ? -1 : m_vaultTable->row(selected.front());
    if (row < 0 || row >= m_vaults.size())
        return;
    // Copied, because a refresh() while the alert is open would replace m_vaults and could shift
    // the rows.
    const Vault vault = m_vaults.at(row);
    AlertSpec spec;
    spec.style = AlertStyle::Warning;
    spec.messageText = QStringLiteral("Remove “") + QFileInfo(vault.path).fileName() + QStringLiteral("” from the vault list?");
    spec.informativeText = QStringLiteral("The folder and everything in it stays on disk. Adding it again puts it "
                                          "back at the end of the list.");
    spec.buttons = {QStringLiteral("Remove"), QStringLiteral("Cancel")};
    QPointer<SettingsWindowController> self(this);
    Prompter::showAlert(m_window.get(), spec, [self, vault](const AlertAnswer& answer) {
        // Button 0 is Remove, the first in spec.buttons, so reordering that list needs a change
        // here. The guarded pointer makes a late answer do nothing once the controller is gone.
        if (self && answer.button == 0)
            self->performRemoveVault(vault);
    });
}

void SettingsWindowController::performRemoveVault(const Vault& vault)
{
    // The store is changed first, as reloadVaults reads its list from there.
    VaultStore::remove(vault.path);
    reloadVaults();
}

} // namespace morwick
