#pragma once

#include <QLatin1String>
#include <QList>
#include <QString>

namespace morwick {

// A folder the user keeps as a vault: its standardised absolute path.
struct Vault {
    QString path;
    bool operator==(const Vault&) const = default;
};

// The vault list, stored under "MorwickVaults" as absolute paths in the
// order of adding. Reading standardises every path; every write posts
// "MorwickVaultsDidChange" with no sender, and callers write only a change.
// Main thread only.
class VaultStore {
public:
    static constexpr QLatin1String key{"MorwickVaults"};
    static constexpr QLatin1String didChange{"MorwickVaultsDidChange"};

    // The stored vaults that exist as folders, in stored order.
    static QList<Vault> vaults();
    // Appends the folder unless the list already holds it.
    static void add(const QString& folder);
    // Takes the first stored path equal to the folder's standardised path off
    // the list; writes and posts only when something was removed. The folder
    // itself is never touched.
    static void remove(const QString& folder);
};

} // namespace morwick
