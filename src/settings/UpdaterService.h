#pragma once

#include "platform/OneShotTimer.h"
#include "platform/QtOneShotTimer.h"
#include "settings/UpdateFeed.h"

#include <QLatin1String>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace morwick {

class HttpSession;

// The application's one update service. It exists only in a build that
// carries a valid update-signing public key; then it checks the signed
// update feed in the background (at once and once a day) and keeps the one
// piece of update state the application shows: the version of an update
// waiting to be announced, the pending version. A check the user asks for
// shows its outcome and offers the download page; nothing is ever
// downloaded or installed by the application itself.
class UpdaterService final : public QObject {
    Q_OBJECT
public:
    // Replaces the built-in feed address; empty means no feed.
    static constexpr const char* feedVariable = "MORWICK_UPDATE_FEED";
    static constexpr int checkIntervalMilliseconds = 24 * 60 * 60 * 1000;

    struct Configuration {
        QString publicKey; // standard Base64
        std::optional<QString> feedEnvironment;
        QString builtInFeed;
        QString shortVersion;
        QString buildNumber;
        HttpSession* session = nullptr;
        // The timer between two background checks.
        OneShotTimers timers = QtOneShotTimer::make;
    };
    // What this build and its environment give.
    static Configuration buildConfiguration();

    // Starts the background checks when the key is valid.
    explicit UpdaterService(const Configuration& configuration, QObject* parent = nullptr);
    ~UpdaterService() override;

    // The service the application made, or null (none before launching
    // finished). Setting it emits UpdateAvailability::changed(), every time.
    static UpdaterService* shared();
    static void setShared(UpdaterService* service);

    static bool hasPublicKey(const QString& base64);

    // Whether the updater runs at all (a valid public key).
    bool hasController() const { return m_publicKey.has_value(); }
    // Whether a check can start now: the updater runs and no check is on
    // its way.
    bool canCheckForUpdates() const { return hasController() && !m_checking; }
    const std::optional<QUrl>& feedAddress() const { return m_feed; }

    const std::optional<QString>& pendingVersion() const { return m_pendingVersion; }
    // Emits UpdateAvailability::changed() only when the value changes.
    void setPendingVersion(const std::optional<QString>& version);

    // A check of the feed in the background: a newer version becomes the
    // pending version; failures are kept quiet.
    void checkInBackground();
    // A check the user asked for: its outcome is shown in an alert on
    // `window` (null: application-modal); an update's alert offers the
    // download page and counts as the user's attention.
    void checkForUpdates(QWidget* window);

    // Runs after every check, with the item found (tests wait on it).
    std::function<void(const UpdateFeed::Outcome&)> onCheckFinished;

private:
    void check(std::function<void(const UpdateFeed::Outcome&)> done);
    void announce(QWidget* window, const UpdateFeed::Outcome& outcome);

    std::optional<QByteArray> m_publicKey;
    std::optional<QUrl> m_feed;
    QString m_shortVersion;
    QString m_buildNumber;
    HttpSession* m_session = nullptr;
    std::unique_ptr<OneShotTimer> m_timer;
    bool m_checking = false;
    std::optional<QString> m_pendingVersion;
};

} // namespace morwick
