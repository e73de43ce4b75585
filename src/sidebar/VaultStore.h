#pragma once

#include "core/LocalizedError.h"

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
// Why a vault could not be made (domain "Morwick", code 3): the message,
// and for a name already taken the advice to add the folder instead.
class VaultCreationError final : public LocalizedError {
public:
    VaultCreationError(QString description, QString suggestion = {});
    static constexpr int code = 3;
    QString errorDescription() const override { return m_description; }
    QString recoverySuggestion() const override { return m_suggestion; }

private:
    QString m_description;
    QString m_suggestion;
};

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
    // Makes the folder `name` (trimmed) in `parent`, making missing parent
    // folders too, adds it to the list and returns its path. Throws
    // VaultCreationError for an empty name, a name no folder can have and a
    // name already taken there; FileError when the folder cannot be made.
    // Nothing is made or stored on failure.
    static QString createVault(const QString& name, const QString& parent);
};

} // namespace morwick
