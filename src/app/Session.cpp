#include "app/Session.h"

#include "app/AppDelegate.h"
#include "app/ClosedWindowStack.h"
#include "app/SessionGeometry.h"
#include "app/SessionRestore.h"
#include "app/SessionStore.h"
#include "app/WindowSession.h"
#include "core/AppSettings.h"
#include "core/Document.h"
#include "core/DocumentChanges.h"
#include "platform/QtOneShotTimer.h"
#include "window/ClosedTabStack.h"
#include "window/DocumentOpener.h"
#include "window/MorwickWindowController.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>

namespace morwick::Session {

namespace {

void captureInBackground(const WindowControllerSource& source);

// The countdown: one timer for the process, the maker it comes from, and
// the source it captures from when it runs out.
struct PendingAutosave {
    OneShotTimers timers = QtOneShotTimer::make;
    std::unique_ptr<OneShotTimer> timer;
    WindowControllerSource source;
};

PendingAutosave& pending()
{
    static PendingAutosave autosave;
    return autosave;
}

void dropAutosaveTimer()
{
    pending().timer.reset();
}

OneShotTimer& autosaveTimer()
{
    PendingAutosave& autosave = pending();
    if (!autosave.timer) {
        // A precise timer: the countdown must not run out early.
        autosave.timer = autosave.timers();
        autosave.timer->onTimeout = [] {
            const WindowControllerSource source = pending().source;
            captureInBackground(source);
        };
        // The timer goes with the application, while its thread can still
        // stop it.
        static const bool dropsWithTheApplication = [] {
            qAddPostRoutine(dropAutosaveTimer);
            return true;
        }();
        Q_UNUSED(dropsWithTheApplication);
    }
    return *autosave.timer;
}

// A session with nothing to bring back is not restored: version 1 without
// windows, closed windows or closed tabs.
std::optional<SessionRecord> worthRestoring(SessionRecord record)
{
    const bool holdsClosedItems = (record.closedWindows && !record.closedWindows->isEmpty())
        || (record.closedTabs && !record.closedTabs->isEmpty());
    if (record.windows.isEmpty() && !holdsClosedItems)
        return std::nullopt;
    return record;
}

// The scratch texts on disk that no record of `record` names.
QStringList unnamedScratchIDs(const SessionRecord* record)
{
    QSet<QString> named;
    if (record) {
        for (const QString& id : record->referencedScratchIDs())
            named.insert(QFileInfo(SessionStore::scratchFilePath(id)).fileName());
    }
    QStringList unnamed;
    for (const QString& id : SessionStore::scratchIDsOnDisk()) {
        if (!named.contains(QFileInfo(SessionStore::scratchFilePath(id)).fileName()))
            unnamed.append(id);
    }
    return unnamed;
}

// Every window, the closed tabs and the closed windows; the texts the
// session holds are named in `texts`.
SessionRecord captureRecord(const QList<MorwickWindowController*>& windowControllers, SessionStore::SaveTexts& texts)
{
    WindowSession::DocumentIDs ids;
    SessionRecord record;
    for (MorwickWindowController* controller : windowControllers) {
        if (!controller)
            continue;
        if (std::optional<SessionRecord::Window> window = WindowSession::captureSession(*controller, ids, texts))
            record.windows.append(*window);
    }
    // The session's windows not opened yet come after the open ones, as in
    // the session they came from.
    if (const AppDelegate* delegate = AppDelegate::shared())
        record.windows += delegate->sessionRestore().unopenedWindows();
    QList<SessionRecord::Tab> closedTabs;
    const auto addClosedTabs = [&](const ClosedTabStack& stack) {
        for (const ClosedTabStack::Entry& entry : stack.entries())
            closedTabs.append(closedTabRecord(entry));
        // A text an open tab already holds under the same identifier wins.
        const QHash<QString, QString>& kept = stack.scratch();
        for (auto text = kept.begin(); text != kept.end(); ++text) {
            if (!texts.live.contains(text.key()) && !texts.fixed.contains(text.key()))
                texts.fixed.insert(text.key(), text.value());
        }
    };
    // Tabs of windows closed while no other window was open come first:
    // they are the oldest.
    if (const AppDelegate* delegate = AppDelegate::shared())
        addClosedTabs(delegate->closedWindowStack().closedTabsOfClosedWindows());
    for (MorwickWindowController* controller : windowControllers) {
        if (controller)
            addClosedTabs(controller->documentOpener().closedTabs());
    }
    if (!closedTabs.isEmpty())
        record.closedTabs = closedTabs;
    if (const AppDelegate* delegate = AppDelegate::shared()) {
        if (const QList<SessionRecord::Window>& closed = delegate->closedWindowStack().closedWindows(); !closed.isEmpty())
            record.closedWindows = closed;
    }
    return record;
}

// The countdown's capture: the record now, the texts written in the
// background; a save given up (a long text edited while it was converted,
// an operation that had to go first) counts down again.
void captureInBackground(const WindowControllerSource& source)
{
    if (!AppSettings::restoresSession())
        return;
    SessionStore::SaveTexts texts;
    const SessionRecord record = captureRecord(source ? source() : QList<MorwickWindowController*>(), texts);
    SessionStore::saveInBackground(record, texts, [source] { scheduleCapture(source); });
}

} // namespace

void cancelPendingCapture()
{
    PendingAutosave& autosave = pending();
    if (autosave.timer)
        autosave.timer->stop();
    autosave.source = nullptr;
    SessionStore::withdrawBackgroundSave();
}

SessionRecord::Tab closedTabRecord(const ClosedTabStack::Entry& entry)
{
    return {entry.documentID, entry.path, entry.scratchID, entry.selectionLocation, entry.selectionLength,
            SessionGeometry::finiteOr(entry.scrollX, 0), SessionGeometry::finiteOr(entry.scrollY, 0), entry.isPreviewing, std::nullopt};
}

ClosedTabStack::Entry closedTabEntry(const SessionRecord::Tab& tab)
{
    return {tab.documentID, tab.path, tab.scratchID, tab.selectionLocation, tab.selectionLength,
            tab.scrollX, tab.scrollY, tab.isPreviewing};
}

void watchForChanges(QObject* context, WindowControllerSource windowControllers)
{
    const auto schedule = [windowControllers] { scheduleCapture(windowControllers); };
    QObject::connect(&DocumentChanges::shared(), &DocumentChanges::documentDidChange, context, schedule);
    QObject::connect(&DocumentChanges::shared(), &DocumentChanges::textDidChange, context, schedule);
    watchTextFields(context, std::move(windowControllers));
}

void watchTextFields(QObject* context, WindowControllerSource windowControllers)
{
    // A field is watched from the first time it takes the focus, once.
    static const char* const watchedProperty = "morwickRestartsAutosave";
    QObject::connect(qApp, &QApplication::focusChanged, context, [windowControllers](QWidget*, QWidget* now) {
        auto* field = qobject_cast<QLineEdit*>(now);
        if (!field || field->property(watchedProperty).toBool())
            return;
        field->setProperty(watchedProperty, true);
        QObject::connect(field, &QLineEdit::textEdited, field,
                         [windowControllers] { scheduleCapture(windowControllers); });
    });
}

void scheduleCapture(WindowControllerSource windowControllers)
{
    if (!AppSettings::restoresSession())
        return;
    OneShotTimer& timer = autosaveTimer();
    timer.stop();
    pending().source = std::move(windowControllers);
    timer.start(autosaveDelayMilliseconds);
}

bool hasPendingCapture()
{
    return pending().timer && pending().timer->isActive();
}

void useTimers(OneShotTimers timers)
{
    cancelPendingCapture();
    PendingAutosave& autosave = pending();
    autosave.timer.reset();
    autosave.timers = std::move(timers);
}

void capture(const QList<MorwickWindowController*>& windowControllers)
{
    cancelPendingCapture();
    if (!AppSettings::restoresSession())
        return;
    SessionStore::SaveTexts texts;
    const SessionRecord record = captureRecord(windowControllers, texts);
    SessionStore::saveCapture(record, texts);
}

std::optional<SessionRecord> savedSession()
{
    if (!AppSettings::restoresSession())
        return std::nullopt;
    const SessionStore::SessionFile file = SessionStore::readSessionFile();
    if (file.state != SessionStore::SessionFile::State::read)
        return std::nullopt;
    std::optional<SessionRecord> record = SessionRecord::decode(file.bytes);
    if (!record || record->version != SessionRecord::currentVersion)
        return std::nullopt;
    return worthRestoring(std::move(*record));
}

LaunchSession sessionForLaunch()
{
    if (!AppSettings::restoresSession())
        return {};
    const SessionStore::SessionFile file = SessionStore::readSessionFile();
    QString failure = file.failure;
    switch (file.state) {
    case SessionStore::SessionFile::State::missing: {
        // Texts written before the first save: nothing names them yet.
        LaunchSession none;
        none.unnamedScratchIDs = unnamedScratchIDs(nullptr);
        return none;
    }
    case SessionStore::SessionFile::State::unreadable:
        break;
    case SessionStore::SessionFile::State::read: {
        SessionRecord::DecodingError error;
        std::optional<SessionRecord> record = SessionRecord::decode(file.bytes, &error);
        if (record && record->version == SessionRecord::currentVersion) {
            // A text written before a crash kept the save that names it
            // from happening: it comes back all the same.
            LaunchSession sound;
            sound.unnamedScratchIDs = unnamedScratchIDs(&*record);
            sound.record = worthRestoring(std::move(*record));
            return sound;
        }
        failure = record ? QStringLiteral("version %1 is not a version this build reads").arg(record->version)
                         : error.codingPath + QStringLiteral(": ") + error.description;
        break;
    }
    }

    LaunchSession result;
    result.wasDamaged = true;
    result.setAsidePath = SessionStore::setAside(SessionStore::sessionFilePath(), failure);
    if (file.state == SessionStore::SessionFile::State::read)
        result.record = SessionRecord::salvage(file.bytes);
    result.unnamedScratchIDs = unnamedScratchIDs(result.record ? &*result.record : nullptr);
    return result;
}

QRectF clampToVisibleScreen(const QRectF& frame)
{
    QList<QRectF> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(QRectF(screen->availableGeometry()));
    std::optional<QRectF> mainArea;
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        mainArea = QRectF(primary->availableGeometry());
    return SessionGeometry::clampToVisibleArea(frame, areas, mainArea);
}

} // namespace morwick::Session
