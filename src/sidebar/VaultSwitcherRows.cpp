/*
 * Works out what the switcher lists and how large it is, from the arguments alone and with no
 * state between calls. The order set by rows() is what the other functions build on: vaults or the
 * placeholder come first and actions after them, so the first action index splits the list in two.
 */
#include "sidebar/VaultSwitcherRows.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace morwick::VaultSwitcherRows {

std::vector<VaultSwitcherRow> rows(const QList<Vault>& vaults, const std::optional<QString>& currentFolder, bool currentIsVault)
{
    std::vector<VaultSwitcherRow> result;
    for (const Vault& vault : vaults)
        result.push_back({VaultSwitcherRow::Kind::vault, vault.path});
    if (vaults.isEmpty())
        result.push_back({VaultSwitcherRow::Kind::empty, {}});
    if (currentFolder && !currentIsVault)
        result.push_back({VaultSwitcherRow::Kind::addCurrent, *currentFolder});
    result.push_back({VaultSwitcherRow::Kind::newVault, {}});
    result.push_back({VaultSwitcherRow::Kind::manage, {}});
    return result;
}

int firstActionIndex(const std::vector<VaultSwitcherRow>& rows)
{
    // Without an action the search ends at end(), which makes the result the row count.
    const auto found = std::find_if(rows.begin(), rows.end(), [](const VaultSwitcherRow& row) { return row.isAction(); });
    return int(found - rows.begin());
}

int initialSelection(const std::vector<VaultSwitcherRow>& rows, const std::optional<QString>& currentFolder)
{
    if (rows.empty())
        return 0;
    if (currentFolder) {
        for (size_t index = 0; index < rows.size(); ++index) {
            if (rows[index].kind == VaultSwitcherRow::Kind::vault && rows[index].path == *currentFolder)
                return int(index);
        }
    }
    // With no vaults but a folder to add, the placeholder at 0 is skipped and the add row at 1 is
    // chosen.
    for (size_t index = 0; index < rows.size(); ++index) {
        if (rows[index].kind != VaultSwitcherRow::Kind::empty)
            return int(index);
    }
    return 0;
}

bool isSelectable(const std::vector<VaultSwitcherRow>& rows, int index)
{
    return index >= 0 && size_t(index) < rows.size() && rows[size_t(index)].kind != VaultSwitcherRow::Kind::empty;
}

int rowHeight(const std::vector<VaultSwitcherRow>& rows, int index)
{
    const bool vault = index >= 0 && size_t(index) < rows.size() && rows[size_t(index)].kind == VaultSwitcherRow::Kind::vault;
    return vault ? vaultRowHeight : actionRowHeight;
}

int listHeight(const std::vector<VaultSwitcherRow>& rows)
{
    int height = 0;
    for (size_t index = 0; index < rows.size(); ++index)
        height += rowHeight(rows, int(index));
    // Seven vaults and two actions give 7 * 46 + 2 * 32 = 386; an eighth vault makes 432, which is
    // held at 420.
    return std::min(height, maximumListHeight);
}

int panelWidth(int overlayWidth)
{
    const double available = overlayWidth > 0 ? overlayWidth : 600;
    // An overlay of 500 gives 350, one of 400 gives 280 and is raised to 300, and one of 700 gives
    // 490 and is lowered to 460.
    return int(std::lround(std::clamp(0.7 * available, 300.0, 460.0)));
}

QString addCurrentTitle(const QString& folder)
{
    return QStringLiteral("Add “") + QFileInfo(folder).fileName() + QStringLiteral("” to Vaults");
}

} // namespace morwick::VaultSwitcherRows
