#pragma once

#include "sidebar/PinnedFile.h"

#include <QLatin1String>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace morwick {

// The pinned-files list, stored under "MorwickPinnedFiles" as absolute paths
// in the user's order. Reading standardizes every path; every write emits
// changed() of shared(), and only a change is written. A pin whose file is
// gone (or is now a folder) stays stored and is only left out of the
// listings until the file is back. Main thread only.
class PinStore final : public QObject {
    Q_OBJECT
public:
    static constexpr QLatin1String key{"MorwickPinnedFiles"};

    // The one object that signals the changes.
    static PinStore& shared();

    // Every stored path, standardized, in stored order.
    static QStringList storedPaths();
    // The stored pins that exist as files, in stored order.
    static QList<PinnedFile> pins();
    // With a scope folder: the pins inside it. Without: the pins inside no
    // existing vault.
    static QList<PinnedFile> pins(const std::optional<QString>& scope);
    // Whether the list holds the file (no disk check).
    static bool isPinned(const QString& path);
    static void add(const QString& path);
    static void remove(const QString& path);
    // Adds the pin, or removes it when stored.
    static void toggle(const QString& path);
    // Reorders the pins listed in the scope: the pin at `from` ends at `to`
    // among them; every other stored entry keeps its slot.
    static void move(int from, int to, const std::optional<QString>& scope);
    // The row title of a pin: its file name, followed by " — " and its
    // folder's name when another pin of the list has the same file name.
    static QString displayName(const PinnedFile& pin, const QList<PinnedFile>& among);
    // The list follows a moved file or folder and everything below it.
    static void noteMoved(const QString& from, const QString& to);
    // Drops the removed path and everything below it.
    static void noteRemoved(const QString& path);

Q_SIGNALS:
    void changed();

private:
    PinStore() = default;
};

} // namespace morwick
