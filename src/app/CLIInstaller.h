#pragma once

#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace morwick {

// Installs the `morwick` shell command: a symbolic link named "morwick" in
// the user's own bin folder (~/.local/bin) pointing at the script that
// ships beside the application. The user's folder needs no password, and a
// system-wide folder would end up pointing at a file the user can change.
// The file system is the only state; a copy of the installer can do its work
// on another thread.
class CLIInstaller {
public:
    struct Status {
        enum class Kind {
            // The link resolves to this application's script.
            installed,
            // Nothing is at the link's path.
            notInstalled,
            // Something else is there: `path` is the link's own path (a file
            // that is not a link, an unreadable link) or the link's target.
            installedElsewhere,
        };
        Kind kind = Kind::notInstalled;
        QString path;
        bool operator==(const Status&) const = default;
    };

    struct InstallError {
        enum class Kind { shimMissing, failed };
        Kind kind = Kind::failed;
        QString text;
        // What the user reads.
        QString description() const;
        bool operator==(const InstallError&) const = default;
    };
    using Outcome = std::optional<InstallError>; // none: success

    // ~/.local/bin and the script beside the running binary (none when it
    // is missing); the script is looked up once, here.
    CLIInstaller();
    CLIInstaller(const QString& binDirectory, const std::optional<QString>& shimPath);

    const QString& binDirectory() const { return m_binDirectory; }
    const std::optional<QString>& shimPath() const { return m_shimPath; }
    QString linkPath() const;

    static Status status(const QString& linkPath, const std::optional<QString>& shimPath);
    Status status() const { return status(linkPath(), m_shimPath); }
    // Whether the bin folder is one of the folders of $PATH.
    bool binDirectoryIsOnPath() const;

    // Points the link at the script; whatever was at the link's path is
    // replaced in one step (a new link renamed over it).
    Outcome install() const;
    // Removes the link; nothing there is success.
    Outcome uninstall() const;

    // Runs `operation` on a worker thread, then `completion` with its
    // outcome on the main thread, unless `context` is gone by then.
    static void perform(std::function<Outcome()> operation, QObject* context,
                        std::function<void(const Outcome&)> completion);

private:
    QString m_binDirectory;
    std::optional<QString> m_shimPath;
};

} // namespace morwick
