/*
 * Tests the panel that switches between vaults, on two levels. The table and the width test call
 * VaultSwitcherRows with plain values: a vault list and the window's folder go in, and rows,
 * selection and sizes come out. The tests on the fixture drive a controller in a shown window with
 * simulated keys and clicks. The host's callbacks write into events, so a test can check what was
 * called and in which order. Vaults come from the shared VaultStore there, so the expected rows
 * hold only if it is empty at the start.
 */
#include "sidebar/VaultSwitcherController.h"
#include "sidebar/VaultSwitcherRowView.h"
#include "sidebar/VaultSwitcherRows.h"
#include "sidebar/VaultSwitcherTableView.h"

#include "sidebar/VaultStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

using namespace morwick;
using RowKind = VaultSwitcherRow::Kind;

namespace {

std::vector<RowKind> kinds(const std::vector<VaultSwitcherRow>& rows)
{
    std::vector<RowKind> result;
    for (const VaultSwitcherRow& row : rows)
        result.push_back(row.kind);
    return result;
}

// These folders are not on disk, as the rows are built from the list as given. "B" becomes "/v/B",
// which the folder of a case must equal to count as a vault.
QList<Vault> vaultsNamed(std::initializer_list<const char*> names)
{
    QList<Vault> result;
    for (const char* name : names)
        result << Vault{QStringLiteral("/v/") + QString::fromUtf8(name)};
    return result;
}

// selected and firstAction are row indexes; firstAction is the first row below the vaults or the
// placeholder.
struct RowsCase {
    const char* name;
    QList<Vault> vaults;
    std::optional<QString> folder;
    std::vector<RowKind> kinds;
    int selected;
    int firstAction;
    int listHeight;
};

class VaultSwitcherRowsTest : public ::testing::TestWithParam<RowsCase> {};

TEST_P(VaultSwitcherRowsTest, RowsSelectionSeparatorAndHeight)
{
    const RowsCase& c = GetParam();
    // The rows are told whether the folder is a vault and do not look it up, so the test works it
    // out from the same list.
    const bool isVault = c.folder && c.vaults.contains(Vault{*c.folder});
    const auto rows = VaultSwitcherRows::rows(c.vaults, c.folder, isVault);
    EXPECT_EQ(kinds(rows), c.kinds);
    EXPECT_EQ(VaultSwitcherRows::initialSelection(rows, c.folder), c.selected);
    EXPECT_EQ(VaultSwitcherRows::firstActionIndex(rows), c.firstAction);
    EXPECT_EQ(VaultSwitcherRows::listHeight(rows), c.listHeight);
}

// The heights fit 46 for a vault row and 32 for the others: two vaults and two actions give 2 * 46
// + 2 * 32 = 156. Eight vaults and three actions would need 464 and are held at 420. The selection
// starts on the window's vault, "B" in row 1. When the folder is not listed it starts on the first
// vault, and without vaults on row 1, since row 0 is the placeholder.
INSTANTIATE_TEST_SUITE_P(Lists, VaultSwitcherRowsTest,
    ::testing::Values(RowsCase{"no_vaults_no_folder", {}, std::nullopt, {RowKind::empty, RowKind::newVault, RowKind::manage}, 1, 1, 96},
        RowsCase{"no_vaults_a_folder", {}, QStringLiteral("/x/Notes"),
            {RowKind::empty, RowKind::addCurrent, RowKind::newVault, RowKind::manage}, 1, 1, 128},
        RowsCase{"showing_a_vault", vaultsNamed({"A", "B"}), QStringLiteral("/v/B"),
            {RowKind::vault, RowKind::vault, RowKind::newVault, RowKind::manage}, 1, 2, 156},
        RowsCase{"showing_another_folder", vaultsNamed({"A", "B"}), QStringLiteral("/x/C"),
            {RowKind::vault, RowKind::vault, RowKind::addCurrent, RowKind::newVault, RowKind::manage}, 0, 2, 188},
        RowsCase{"eight_vaults_scroll", vaultsNamed({"1", "2", "3", "4", "5", "6", "7", "8"}), QStringLiteral("/x/C"),
            {RowKind::vault, RowKind::vault, RowKind::vault, RowKind::vault, RowKind::vault, RowKind::vault, RowKind::vault, RowKind::vault,
                RowKind::addCurrent, RowKind::newVault, RowKind::manage},
            0, 8, 420}),
    [](const ::testing::TestParamInfo<RowsCase>& info) { return std::string(info.param.name); });

TEST(VaultSwitcherRows, PanelWidthIsSevenTenthsWithinItsBounds)
{
    // Seven tenths of 1000 is 700, held at 460; of 500 it is 350, within the bounds; of 300 it is
    // 210, raised to 300. A width of 0 gives 420, not the lower bound.
    EXPECT_EQ(VaultSwitcherRows::panelWidth(1000), 460);
    EXPECT_EQ(VaultSwitcherRows::panelWidth(500), 350);
    EXPECT_EQ(VaultSwitcherRows::panelWidth(300), 300);
    EXPECT_EQ(VaultSwitcherRows::panelWidth(0), 420);
    EXPECT_EQ(VaultSwitcherRows::addCurrentTitle(QStringLiteral("/x/Notes")), QStringLiteral("Add “Notes” to Vaults"));
    EXPECT_FALSE(VaultSwitcherRows::isSelectable(VaultSwitcherRows::rows({}, std::nullopt, false), 0));
    // An empty list has no row 7, and the height falls back to 32 instead of reading past the end.
    EXPECT_EQ(VaultSwitcherRows::rowHeight({}, 7), 32);
}

class VaultSwitcherTest : public ::testing::Test {
protected:
    VaultSwitcherTest()
    {
        // The folders have to exist, because the store does not list a vault whose folder is
        // missing.
        for (const char* name : {"A", "B", "C"})
            EXPECT_TRUE(QDir(root.path()).mkpath(QString::fromUtf8(name)));
        // A child of window, which deletes it, so the fixture does not.
        overlay = new QWidget(&window);
        window.resize(1000, 600);
        overlay->setGeometry(window.rect());
        window.show();
        // Later checks ask for focus and row positions, so the window has to be on screen before a
        // test body runs.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Cleaned, so that it compares equal to the standardized paths that the store gives back.
    QString folder(const char* name) const { return QDir::cleanPath(root.filePath(QString::fromUtf8(name))); }

    VaultSwitcherController::Host host(std::optional<QString> current)
    {
        VaultSwitcherController::Host h;
        h.overlayHost = overlay;
        // Holds its own copy, so the answer stays the same for as long as the host is used, even
        // when the store changes.
        h.currentFolder = [current] { return current; };
        h.openVault = [this](const QString& path) { events << QStringLiteral("open ") + path; };
        h.newVault = [this] { events << QStringLiteral("new"); };
        h.manageVaults = [this] { events << QStringLiteral("manage"); };
        h.restoreFocus = [this] { events << QStringLiteral("focus"); };
        return h;
    }

    int selectedRow() const
    {
        const QModelIndexList selected = switcher.table()->selectionModel()->selectedIndexes();
        return selected.isEmpty() ? -1 : selected.first().row();
    }

    QTemporaryDir root;
    QWidget window;
    QWidget* overlay = nullptr;
    // Declared after window and so destroyed before it, while the overlay it was shown over still
    // exists.
    VaultSwitcherController switcher;
    QStringList events;
};

TEST_F(VaultSwitcherTest, ShowsOverTheOverlayWithTheWindowsVaultCheckedAndSelected)
{
    // Stored in this order, A becomes row 0 and B row 1.
    VaultStore::add(folder("A"));
    VaultStore::add(folder("B"));
    switcher.toggle(host(folder("B")));
    ASSERT_TRUE(switcher.isShowing());
    EXPECT_EQ(switcher.scrim()->parentWidget(), overlay);
    EXPECT_EQ(switcher.scrim()->geometry(), overlay->rect());
    EXPECT_EQ(switcher.panelWidth(), 460);
    EXPECT_EQ(switcher.panel()->geometry().top(), 60);
    EXPECT_EQ(switcher.listHeight(), 156);
    EXPECT_EQ(selectedRow(), 1);
    EXPECT_TRUE(switcher.rowView()->isCurrent(1));
    EXPECT_FALSE(switcher.rowView()->isCurrent(0));
    // Row 2 is the first action, and the line above it parts the actions from the two vaults.
    EXPECT_TRUE(switcher.rowView()->drawsTopSeparator(2));
    EXPECT_TRUE(switcher.table()->hasFocus());

    // Up goes from B to A. Return closes the panel and gives the focus back before the vault
    // opens, so "focus" has to come first in events.
    QTest::keyClick(switcher.table(), Qt::Key_Up);
    QTest::keyClick(switcher.table(), Qt::Key_Return);
    EXPECT_FALSE(switcher.isShowing());
    EXPECT_EQ(events, (QStringList{QStringLiteral("focus"), QStringLiteral("open ") + folder("A")}));
}

TEST_F(VaultSwitcherTest, AddingTheWindowsFolderKeepsItOpenWithTheFolderListedAndSelected)
{
    VaultStore::add(folder("A"));
    int posted = 0;
    QObject context;
    // context is declared after posted and goes first, which ends the connection before the
    // counter is gone.
    QObject::connect(&VaultStore::shared(), &VaultStore::changed, &context, [&] { ++posted; });
    switcher.toggle(host(folder("C")));
    ASSERT_EQ(kinds(switcher.rows()), (std::vector<RowKind>{RowKind::vault, RowKind::addCurrent, RowKind::newVault, RowKind::manage}));
    EXPECT_EQ(selectedRow(), 0);
    // C is not a vault yet, so Down from A lands on the row that adds it. Enter on the keypad
    // works like Return, but this action keeps the panel open: the rows are rebuilt, and C takes
    // row 1 and the selection.
    QTest::keyClick(switcher.table(), Qt::Key_Down);
    QTest::keyClick(switcher.table(), Qt::Key_Enter);
    EXPECT_TRUE(switcher.isShowing());
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(kinds(switcher.rows()), (std::vector<RowKind>{RowKind::vault, RowKind::vault, RowKind::newVault, RowKind::manage}));
    EXPECT_EQ(selectedRow(), 1);
    EXPECT_TRUE(switcher.rowView()->isCurrent(1));
    // The panel did not close, so no focus was given back, and no vault was opened either.
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(VaultSwitcherTest, ArrowKeysNeverSelectThePlaceholder)
{
    switcher.toggle(host(std::nullopt));
    EXPECT_EQ(kinds(switcher.rows()), (std::vector<RowKind>{RowKind::empty, RowKind::newVault, RowKind::manage}));
    EXPECT_EQ(selectedRow(), 1);
    // Only the placeholder lies above row 1, so Up leaves the selection where it is.
    QTest::keyClick(switcher.table(), Qt::Key_Up);
    EXPECT_EQ(selectedRow(), 1);
    QTest::keyClick(switcher.table(), Qt::Key_Down);
    QTest::keyClick(switcher.table(), Qt::Key_Return);
    EXPECT_EQ(events, (QStringList{QStringLiteral("focus"), QStringLiteral("manage")}));
}

TEST_F(VaultSwitcherTest, EscapeAClickBesideThePanelAndASecondToggleClose)
{
    switcher.toggle(host(std::nullopt));
    QTest::keyClick(switcher.table(), Qt::Key_Escape);
    EXPECT_FALSE(switcher.isShowing());

    switcher.toggle(host(std::nullopt));
    ASSERT_TRUE(switcher.isShowing());
    // The panel is centred: in a width of 1000 it is 460 wide and begins at x = 270, so x = 10
    // hits the scrim beside it.
    QTest::mouseClick(switcher.scrim(), Qt::LeftButton, {}, QPoint(10, 500));
    EXPECT_FALSE(switcher.isShowing());

    switcher.toggle(host(std::nullopt));
    // A click in the panel does not close it.
    QTest::mouseClick(switcher.panel(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(switcher.isShowing());
    switcher.toggle(host(std::nullopt));
    EXPECT_FALSE(switcher.isShowing());
    // One for each close: Escape, the click beside the panel and the last toggle. The click inside
    // added none.
    EXPECT_EQ(events.count(QStringLiteral("focus")), 3);
}

TEST_F(VaultSwitcherTest, OneClickOnARowActivatesIt)
{
    switcher.toggle(host(std::nullopt));
    // Row 1 is the new-vault action, below the placeholder. visualRect() answers in the viewport's
    // coordinates, so the click has to go to the viewport and not to the table.
    const QRect newVault = switcher.table()->visualRect(switcher.table()->model()->index(1, 0));
    QTest::mouseClick(switcher.table()->viewport(), Qt::LeftButton, {}, newVault.center());
    EXPECT_FALSE(switcher.isShowing());
    EXPECT_EQ(events.last(), QStringLiteral("new"));
    // The placeholder does nothing when clicked.
    switcher.toggle(host(std::nullopt));
    const QRect empty = switcher.table()->visualRect(switcher.table()->model()->index(0, 0));
    QTest::mouseClick(switcher.table()->viewport(), Qt::LeftButton, {}, empty.center());
    EXPECT_TRUE(switcher.isShowing());
}

TEST_F(VaultSwitcherTest, ThePanelFollowsTheOverlaysWidth)
{
    switcher.toggle(host(std::nullopt));
    // Only the overlay changes, with the panel already open. Seven tenths of 500 is 350, and (500
    // - 350) / 2 leaves 75 on the left.
    overlay->resize(500, 600);
    EXPECT_EQ(switcher.panelWidth(), 350);
    EXPECT_EQ(switcher.panel()->geometry().left(), 75);
}

} // namespace
