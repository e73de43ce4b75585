#pragma once

#include "sidebar/VaultStore.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace morwick {

// One row of the vault switcher: a stored vault, the offer to add the
// window's folder, the placeholder of an empty list, or one of the two
// actions that follow.
struct VaultSwitcherRow {
    enum class Kind { vault, addCurrent, empty, newVault, manage };
    Kind kind = Kind::empty;
    // The folder of a vault or add row; empty otherwise.
    QString path;
    bool operator==(const VaultSwitcherRow&) const = default;
    bool isAction() const { return kind != Kind::vault && kind != Kind::empty; }
};

// The rules of the vault switcher's list, on values: which rows it shows,
// which row starts selected, how high rows and list are and how wide the
// panel is. Paths are standardised absolute paths.
namespace VaultSwitcherRows {

inline constexpr int vaultRowHeight = 46;
inline constexpr int actionRowHeight = 32;
inline constexpr int maximumListHeight = 420;

// The vaults in order (one placeholder row without any), the window's folder
// when it is no vault, then New Vault… and Manage Vaults….
std::vector<VaultSwitcherRow> rows(const QList<Vault>& vaults, const std::optional<QString>& currentFolder, bool currentIsVault);
// The index of the first action row; the row count without one.
int firstActionIndex(const std::vector<VaultSwitcherRow>& rows);
// The vault row of the window's folder, else the first row that is not the
// placeholder, else 0.
int initialSelection(const std::vector<VaultSwitcherRow>& rows, const std::optional<QString>& currentFolder);
// Whether the row can be selected (any row but the placeholder).
bool isSelectable(const std::vector<VaultSwitcherRow>& rows, int index);
// 46 for a vault row, 32 for any other index.
int rowHeight(const std::vector<VaultSwitcherRow>& rows, int index);
// The sum of the row heights, at most 420 (the list scrolls beyond).
int listHeight(const std::vector<VaultSwitcherRow>& rows);
// 0.7 of the overlay's width (600 when it has none), kept within 300…460.
int panelWidth(int overlayWidth);
// "Add “Notes” to Vaults" for the folder /…/Notes.
QString addCurrentTitle(const QString& folder);

} // namespace VaultSwitcherRows

} // namespace morwick
