#pragma once

#include <QLatin1String>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace morwick {

// A folder the user keeps as a vault: its standardized absolute path.
struct Vault {
    QString path;
    bool operator==(const Vault&) const = default;
};

// The vault list, stored under "MorwickVaults" as absolute paths in the
// order of adding. Reading standardizes every path; every write emits
// changed() of shared(), and only a change is written.
// A vault whose folder is gone stays stored and is only left out of
// vaults() until the folder is back. Main thread only.
class VaultStore final : public QObject {
    Q_OBJECT
public:
    static constexpr QLatin1String key{"MorwickVaults"};

    // The one object that signals the changes.
    static VaultStore& shared();

    // Every stored path, standardized, in stored order.
    static QStringList storedPaths();
    // The stored vaults that exist as folders, in stored order.
    static QList<Vault> vaults();
    // Whether the list holds the folder (no disk check).
    static bool isVault(const QString& folder);
    // Appends the folder unless the list already holds it.
    static void add(const QString& folder);
    // Takes the first stored path equal to the folder's standardized path off
    // the list. The folder itself is never touched.
    static void remove(const QString& folder);
    // The list follows a moved folder and everything below it.
    static void noteMoved(const QString& from, const QString& to);
    // Drops the removed path and everything below it.
    static void noteRemoved(const QString& path);
    // Makes a new folder named `name` (trimmed) in `parent` and adds it as a
    // vault; returns its path. Throws FileOperationError (domain "Morwick",
    // code 3) for an empty or impossible name or an existing one, and
    // FileError when the folder cannot be made; nothing is made or stored
    // then.
    static QString createVault(const QString& name, const QString& parent);

Q_SIGNALS:
    void changed();

private:
    VaultStore() = default;
};

} // namespace morwick
