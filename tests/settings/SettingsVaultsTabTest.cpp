/*
 * Checks the Vaults pane of the settings window against the stored vault list. Each test puts
 * folders into VaultStore, lets the controller bring the table up to date, and then reads the
 * rows, the Remove button or the store itself. The base fixture opens the window first; only then
 * can the pane be chosen and its widgets looked up by name.
 */
#include "SettingsWindowFixture.h"

#include "sidebar/VaultStore.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

using namespace morwick;
using morwick::test::SettingsWindowTest;

namespace {

class VaultsTab : public SettingsWindowTest {
protected:
    void SetUp() override
    {
        SettingsWindowTest::SetUp();
        controller->selectPane(QStringLiteral("Vaults"));
        table = child<QListWidget>("vaultTable");
        remove = child<QPushButton>("removeVaultButton");
        ASSERT_TRUE(table && remove);
    }

    // A folder under the home folder, added to the vault list.
    QString addVault(const QString& relative)
    {
        // The folder is really made on disk, since the removal test checks that it outlives its
        // entry in the list.
        const QString path = QDir::homePath() + QLatin1Char('/') + relative;
        QDir().mkpath(path);
        VaultStore::add(path);
        // Cleaned, so that it can be compared with the path the store gives back.
        return QDir::cleanPath(path);
    }

    QListWidget* table = nullptr;
    QPushButton* remove = nullptr;
};

TEST_F(VaultsTab, WithNoVaultsRemoveStaysDisabled)
{
    EXPECT_EQ(table->count(), 0);
    EXPECT_FALSE(remove->isEnabled());
    table->clearSelection();
    EXPECT_FALSE(remove->isEnabled());
}

TEST_F(VaultsTab, ShowsEachVaultByNameAndLocation)
{
    addVault(QStringLiteral("Documents/Notes"));
    addVault(QStringLiteral("Work"));
    controller->refresh();
    ASSERT_EQ(table->count(), 2);
    QWidget* first = table->itemWidget(table->item(0));
    EXPECT_EQ(first->findChild<QLabel*>(QStringLiteral("vaultName"))->text(), QStringLiteral("Notes"));
    // The home folder is shortened to a tilde.
    EXPECT_EQ(first->findChild<QLabel*>(QStringLiteral("vaultLocation"))->text(), QStringLiteral("~/Documents/Notes"));
}

TEST_F(VaultsTab, RemovingAsksByNameAndLeavesTheFolderOnDisk)
{
    const QString notes = addVault(QStringLiteral("Documents/Notes"));
    const QString work = addVault(QStringLiteral("Work"));
    controller->refresh();
    table->setCurrentRow(0);
    EXPECT_TRUE(remove->isEnabled());
    remove->click();
    ASSERT_TRUE(lastPrompt());
    EXPECT_EQ(lastPrompt()->alert().messageText, QStringLiteral("Remove “Notes” from the vault list?"));
    lastPrompt()->answerButton(QStringLiteral("Cancel"));
    EXPECT_EQ(VaultStore::vaults().size(), 2);

    // No row is selected again after Cancel: this click relies on the first row still being
    // selected.
    remove->click();
    lastPrompt()->answerButton(QStringLiteral("Remove"));
    EXPECT_EQ(VaultStore::vaults(), QList<Vault>{Vault{work}});
    EXPECT_TRUE(QDir(notes).exists());
    ASSERT_EQ(table->count(), 1);
    EXPECT_TRUE(table->selectedItems().isEmpty());
    EXPECT_FALSE(remove->isEnabled());
}

TEST_F(VaultsTab, AVaultAddedElsewhereShowsWhenTheWindowShowsAgain)
{
    addVault(QStringLiteral("Later"));
    // No refresh() here: showing the window again must reread the list by itself.
    controller->window()->hide();
    controller->showWindow();
    EXPECT_EQ(table->count(), 1);
}

} // namespace
