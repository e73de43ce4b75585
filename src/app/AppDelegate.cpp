#include "app/AppDelegate.h"

#include "app/ApplicationAlerts.h"
#include "app/ApplicationCommands.h"
#include "app/ApplicationIcon.h"
#include "app/ApplicationQuit.h"
#include "app/ClosedWindowStack.h"
#include "app/DiskChangePoller.h"
#include "app/InstanceServer.h"
#include "app/InterruptedSaveRecovery.h"
#include "app/MainMenu.h"
#include "app/OpenRouting.h"
#include "app/OutsideServices.h"
#include "app/Session.h"
#include "app/SessionFolderLock.h"
#include "app/SessionProblemNotice.h"
#include "app/SessionRestore.h"
#include "app/SessionStore.h"
#include "app/SettingsWindows.h"
#include "app/ShellCommandToggle.h"
#include "app/StartUpClaims.h"
#include "app/ThemeSetting.h"
#include "app/VaultCommands.h"
#include "app/WindowList.h"
#include "app/WindowRouter.h"
#include "core/Defaults.h"
#include "core/Document.h"
#include "core/DocumentChanges.h"
#include "core/ShortcutOverrides.h"
#include "platform/AfterFirstPaint.h"
#include "platform/DeferredIconStyle.h"
#include "platform/LaunchWarmUp.h"
#include "platform/LineEditAccessible.h"
#include "platform/NativePath.h"
#include "platform/Prompter.h"
#include "platform/QtOneShotTimer.h"
#include "platform/SpeechSynthesizer.h"
#include "platform/SpellChecker.h"
#include "platform/commands/CommandRouter.h"
#include "settings/UpdaterService.h"
#include "sidebar/ShelfIcon.h"
#include "sidebar/VaultStore.h"
#include "window/MorwickWindowController.h"
#include "window/WindowServices.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QPointer>
#include <QTimer>

#include <cstdio>

namespace morwick {

namespace {

AppDelegate* g_shared = nullptr;

// The unsaved texts an earlier run kept in the fallback folder while the
// usual one could not be used come back in this session, once; where some
// cannot, or another run still lives there, `message` and `details` say
// where they are.
void takeOverFallbackTexts(QString* message, QString* details)
{
    const QString fallback = SessionFolderLock::fallbackFolder();
    if (fallback.isEmpty() || !QFileInfo(fallback).isDir())
        return;
    QLockFile lock(fallback + QStringLiteral("/session.lock"));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        if (lock.error() == QLockFile::LockFailedError && !SessionStore::textsKeptIn(fallback).isEmpty()) {
            *message = QStringLiteral("Another Morwick keeps its unsaved texts in “%1”.")
                           .arg(QDir::toNativeSeparators(fallback));
            *details = QStringLiteral("They come back here once that Morwick has quit and this one starts again.");
        }
        return;
    }
    const QStringList left = SessionStore::takeOverTexts(fallback);
    if (left.isEmpty())
        return;
    *message = left.size() == 1
        ? QStringLiteral("An unsaved text of an earlier session couldn’t be brought back.")
        : QStringLiteral("%1 unsaved texts of an earlier session couldn’t be brought back.").arg(left.size());
    *details = QStringLiteral("They stay in “%1”, which the system may empty when you log out: open them from there "
                              "and save them.")
                   .arg(QDir::toNativeSeparators(fallback + QStringLiteral("/scratch")));
}

// A launch that ends without a window says why where the user sees it (the
// launcher discards what it writes to its error output), then ends with 1.
int endWithAlert(const QStringList& paths, QString why)
{
    AlertSpec alert;
    alert.style = AlertStyle::Warning;
    if (paths.isEmpty()) {
        alert.messageText = QStringLiteral("Morwick couldn’t start.");
    } else {
        const QString first = QStringLiteral("“") + NativePath::displayed(paths.first()) + QStringLiteral("”");
        alert.messageText = paths.size() == 1 ? QStringLiteral("Morwick couldn’t open %1.").arg(first)
                                              : QStringLiteral("Morwick couldn’t open %1 files.").arg(paths.size());
        why += QStringLiteral(" Open ") + (paths.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"))
            + QStringLiteral(" from the Morwick that is running.");
    }
    alert.informativeText = why;
    alert.buttons = {QStringLiteral("OK")};
    Prompter::showAlert(nullptr, alert, [](const AlertAnswer&) { QCoreApplication::exit(1); });
    QApplication::exec();
    return 1;
}

} // namespace

AppDelegate::AppDelegate()
{
    g_shared = this;
    // One-line fields read whole to a reader.
    LineEditAccessible::install();
    CommandRouter::setApplicationResponder(this);
    // The palette the system gave is kept before anything changes it.
    m_theme = std::make_unique<ThemeSetting>();
    m_windowServices = makeWindowServices();
    m_windows = std::make_unique<WindowList>(m_windowServices);
    m_router = std::make_unique<WindowRouter>(*m_windows);
    m_mainMenu = std::make_unique<MainMenu>(*m_windows);
    m_sessionRestore = std::make_unique<SessionRestore>(*m_windows);
    m_closedWindows = std::make_unique<ClosedWindowStack>(*m_windows, *m_sessionRestore, m_windowServices->scratchStore);
    m_quit = std::make_unique<ApplicationQuit>(*m_windows);
    m_vaults = std::make_unique<VaultCommands>(*m_windows, *m_router);
    m_settingsWindows = std::make_unique<SettingsWindows>(*m_theme);
    WindowList* windows = m_windows.get();
    const auto alertWindow = [windows] { return windows->alertWindow(); };
    m_outsideServices = std::make_unique<OutsideServices>(alertWindow);
    m_shellCommand = std::make_unique<ShellCommandToggle>(alertWindow);
    m_alerts = std::make_unique<ApplicationAlerts>(alertWindow);
    m_commands = std::make_unique<ApplicationCommands>(*this);
    wireWindowList();
    observeApplicationNotifications();
}

AppDelegate::~AppDelegate()
{
    if (CommandRouter::applicationResponder() == this)
        CommandRouter::setApplicationResponder(nullptr);
    // No change is heard while the windows go.
    disconnect(&VaultStore::shared(), nullptr, this, nullptr);
    disconnect(&ShortcutOverrides::shared(), nullptr, this, nullptr);
    disconnect(&DocumentChanges::shared(), nullptr, this, nullptr);
    m_windows->deleteAll();
    m_mainMenu.reset();
    if (g_shared == this)
        g_shared = nullptr;
}

AppDelegate* AppDelegate::shared()
{
    return g_shared;
}

void AppDelegate::wireWindowList()
{
    ClosedWindowStack* closedWindows = m_closedWindows.get();
    MainMenu* mainMenu = m_mainMenu.get();
    m_windows->onWindowJoined = [closedWindows, mainMenu](MorwickWindowController* controller) {
        closedWindows->adoptClosedTabs(controller);
        mainMenu->attachMenuBar(controller);
    };
    m_windows->onWindowWillClose = [closedWindows](MorwickWindowController* controller) {
        closedWindows->windowWillClose(controller);
    };
    QPointer<ApplicationQuit> quit(m_quit.get());
    const auto isQuitting = [quit] { return quit && quit->isTerminating(); };
    m_closedWindows->isQuitting = isQuitting;
    m_sessionRestore->isQuitting = isQuitting;
    m_sessionRestore->onClosedWindows = [closedWindows](const QList<SessionRecord::Window>& records) {
        closedWindows->setClosedWindows(records);
    };
}

void AppDelegate::observeApplicationNotifications()
{
    // Speech that could not start, or stopped early, is told in the front
    // window. (The synthesizer makes its engine only when first asked to speak.)
    ApplicationAlerts* alerts = m_alerts.get();
    connect(&SpeechSynthesizer::shared(), &SpeechSynthesizer::failed, this,
            [alerts](const QString& reason) { alerts->tellSpeechFailed(reason); });
    // A word list that was skipped is told once; the checker may load on a
    // spelling thread.
    connect(&SpellChecker::shared(), &SpellChecker::wordListSkipped, this,
            [alerts](const QString& problem) { alerts->tellWordListSkipped(problem); }, Qt::QueuedConnection);
}

int AppDelegate::main(int argc, char** argv)
{
    LaunchWarmUp::readFontConfiguration();
    QApplication::setApplicationName(QStringLiteral("Morwick"));
    QApplication::setOrganizationName(QStringLiteral("Morwick"));
    // Whether this process runs as the instance is settled while the
    // application connects to the display. A process that ends here still
    // waits for the claims and the warm-up threads: the fonts they read must
    // not outlive the application object.
    const QString usualFolder = SessionStore::directory();
    StartUpClaims claims(usualFolder, SessionFolderLock::fallbackFolder(), 5000, &LaunchWarmUp::connectBus);
    QApplication app(argc, argv);
    LaunchWarmUp::start();
    // What the launch changes in the settings (the recent documents, a first
    // launch's install id) is written once the first window is painted: the
    // two flushes of the settings file would otherwise come before it. A
    // process that ends sooner writes them as it ends.
    Defaults::store().holdWrites();
    AfterFirstPaint::run([] { Defaults::store().releaseWrites(); }, QtOneShotTimer::make(), 1000);
    DeferredIconStyle::install();
    QApplication::setQuitOnLastWindowClosed(false);
    // The icon goes to the windows once the first of them is on screen:
    // handing the window system its pixels takes a few milliseconds that
    // would otherwise come before the window shows.
    QTimer::singleShot(0, qApp, [] { QApplication::setWindowIcon(ApplicationIcon::window()); });

    // Arguments name files and folders relative to where `morwick` ran, by
    // their bytes.
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    const QStringList paths = OpenRouting::fromCommandLine(arguments, QDir::currentPath());
    auto server = std::make_unique<InstanceServer>();
    switch (claims.settle(*server, paths)) {
    case InstanceServer::StartUp::forwarded:
        LaunchWarmUp::finish();
        return 0;
    case InstanceServer::StartUp::refused:
        std::fprintf(stderr, "Morwick: another Morwick is running but does not answer; "
                             "this one does not start beside it.\n");
        LaunchWarmUp::finish();
        return endWithAlert(paths, QStringLiteral("Another Morwick is running but does not answer, and this one "
                                                  "doesn’t start beside it."));
    case InstanceServer::StartUp::listening:
        break;
    }
    const SessionFolderLock& sessionLock = claims.sessionLock();
    const SessionFolderLock::Outcome locked = claims.lockSession();
    if (locked == SessionFolderLock::Outcome::anotherRun) {
        std::fprintf(stderr, "Morwick: another Morwick is using the session in %s; "
                             "this one does not start beside it.\n",
                     qUtf8Printable(sessionLock.folder()));
        LaunchWarmUp::finish();
        QString problem;
        InstanceServer::serverName(&problem);
        QString why = QStringLiteral("Another Morwick is using the session in “%1”, and this one doesn’t start "
                                     "beside it.")
                          .arg(QDir::toNativeSeparators(sessionLock.folder()));
        if (!problem.isEmpty())
            why += QStringLiteral(" It can’t hand files to the other one either: ") + problem + QLatin1Char('.');
        return endWithAlert(paths, why);
    }
    QString folderMessage;
    QString folderDetails;
    if (locked == SessionFolderLock::Outcome::lockedFallback)
        SessionStore::useDirectory(sessionLock.folder());
    // The folder is this run's now: what the writes of a run that was killed
    // left half done goes before anything is written there.
    if (locked != SessionFolderLock::Outcome::unlocked)
        SessionStore::sweepInterruptedWrites();
    if (locked == SessionFolderLock::Outcome::locked) {
        SpellChecker::sweepInterruptedWrites();
        takeOverFallbackTexts(&folderMessage, &folderDetails);
    }
    if (locked != SessionFolderLock::Outcome::locked) {
        folderMessage = QStringLiteral("Morwick can’t keep its session in “%1”: %2.")
                            .arg(QDir::toNativeSeparators(usualFolder), sessionLock.problem());
        if (locked == SessionFolderLock::Outcome::lockedFallback) {
            folderDetails = QStringLiteral("Unsaved texts are kept in “%1” instead, which the system may empty "
                                           "when you log out. ")
                                .arg(QDir::toNativeSeparators(sessionLock.folder()));
            // What the usual folder still holds comes back from there.
            const QStringList left = SessionStore::bringOver(usualFolder);
            if (!left.isEmpty()) {
                folderDetails += QStringLiteral("%1 of the files kept there could not be read and stay where they "
                                                "are. ")
                                     .arg(left.size());
            }
        } else {
            folderDetails = QStringLiteral("Unsaved texts are kept only while Morwick runs: save them to files "
                                           "before you quit. ");
        }
        folderDetails += QStringLiteral("Move away what is at “%1” or make it a folder you can write to, "
                                        "then start Morwick again.")
                             .arg(QDir::toNativeSeparators(usualFolder));
        std::fprintf(stderr, "Morwick: %s %s\n", qUtf8Printable(folderMessage), qUtf8Printable(folderDetails));
    }

    AppDelegate delegate;
    delegate.setInstanceServer(std::move(server));
    if (!folderMessage.isEmpty())
        delegate.warnAboutSessionFolder(folderMessage, folderDetails);
    delegate.applicationWillFinishLaunching();
    LaunchWarmUp::finish();
    // Files of the command line arrive before launching has finished, so
    // their windows stand in for the untitled one. The saved session comes
    // back first: its unsaved texts must stay reachable, and the next save
    // would otherwise sweep them.
    if (!paths.isEmpty()) {
        delegate.restoreSession();
        delegate.openPaths(paths);
    }
    QTimer::singleShot(0, &delegate, [&delegate] { delegate.applicationDidFinishLaunching(); });
    return QApplication::exec();
}

void AppDelegate::warnAboutSessionFolder(const QString& message, const QString& details)
{
    m_launchNotices.add(message, details);
}

void AppDelegate::applicationWillFinishLaunching()
{
    m_theme->applyTheme();
    m_mainMenu->install();
    connect(&VaultStore::shared(), &VaultStore::changed, this, [] { MainMenu::refreshVaults(); });
    QPointer<AppDelegate> self(this);
    connect(&ShortcutOverrides::shared(), &ShortcutOverrides::changed, this, [self] {
        if (!self)
            return;
        self->m_mainMenu->install();
        self->m_settingsWindows->shortcutsChanged();
    });
    startInstanceServer();
    keepSessionTexts();
    m_quit->watchForQuitRequests();
}

void AppDelegate::setInstanceServer(std::unique_ptr<InstanceServer> server)
{
    m_instanceServer = std::move(server);
}

void AppDelegate::startInstanceServer()
{
    if (!m_instanceServer) {
        m_instanceServer = std::make_unique<InstanceServer>();
        m_instanceServer->listen();
    }
    WindowList* windows = m_windows.get();
    WindowRouter* router = m_router.get();
    m_instanceServer->onOpen = [windows, router](const QStringList& paths) {
        if (paths.isEmpty())
            windows->handleReopen(false);
        else
            router->openPaths(paths);
    };
    m_instanceServer->onQuery = [windows] {
        // What the windows show, for tests that drive the application from
        // another process.
        QStringList lines;
        for (int i = 0; i < windows->controllers().size(); ++i) {
            MorwickWindowController* controller = windows->controllers()[i];
            QStringList files;
            for (const std::shared_ptr<Document>& document : controller->allDocuments())
                files << document->filePath().value_or(QStringLiteral("untitled"));
            lines << QStringLiteral("window ") + QString::number(i) + QStringLiteral(" folder=")
                    + WindowList::folderOf(controller).value_or(QString()) + QStringLiteral(" files=")
                    + files.join(QLatin1Char('|'));
        }
        return lines;
    };
}

void AppDelegate::keepSessionTexts()
{
    Document::setScratchDiscarder(&SessionStore::discardScratch);
    // The windows' services now keep closed tabs' texts in the session's
    // scratch files and ask the session about closes.
    m_keepsSessionTexts = true;
    // A text the session cannot keep is said in its window when it happens.
    QPointer<ApplicationQuit> quit(m_quit.get());
    new SessionProblemNotice(m_windows->source(), [quit] { return quit && quit->isTerminating(); }, this);
    if (!m_diskChangePoller)
        m_diskChangePoller = new DiskChangePoller(m_windows->source(), true, this);
}

void AppDelegate::applicationDidFinishLaunching()
{
    if (m_windows->controllers().isEmpty())
        restoreSession();
    if (m_windows->controllers().isEmpty())
        m_windows->makeWindow(true);
    InterruptedSaveRecovery::recover(*m_windows, *m_router);
    if (QString problem; InstanceServer::serverName(&problem).isEmpty())
        m_launchNotices.addUnreachableInstance(problem);
    if (!m_launchNotices.isEmpty()) {
        MorwickWindowController* front = m_windows->keyWindowController();
        if (!front && !m_windows->controllers().isEmpty())
            front = m_windows->controllers().front();
        m_launchNotices.tell(front ? front->window() : nullptr);
    }
    m_alerts->tellOfUnusedSettingsFile();
    watchForSessionChanges();
    ShelfIcon::applySoon();
    m_outsideServices->startPing();
    m_outsideServices->recordLaunchEvent();
    m_outsideServices->setUpdaterService(
        new UpdaterService(UpdaterService::buildConfiguration(), m_outsideServices.get()));
}

void AppDelegate::restoreSession()
{
    m_sessionRestore->restoreSession();
}

void AppDelegate::watchForSessionChanges()
{
    // From now on a closed tab's kept text also schedules a session save
    // (see makeWindowServices()).
    m_watchesSession = true;
    Session::watchForChanges(this, m_windows->source());
}

void AppDelegate::applicationShouldTerminate()
{
    m_quit->requestQuit();
}

bool AppDelegate::isTerminating() const
{
    return m_quit->isTerminating();
}

const QList<MorwickWindowController*>& AppDelegate::windowControllers() const
{
    return m_windows->controllers();
}

MorwickWindowController* AppDelegate::makeWindow(bool openUntitled)
{
    return m_windows->makeWindow(openUntitled);
}

MorwickWindowController* AppDelegate::keyWindowController() const
{
    return m_windows->keyWindowController();
}

void AppDelegate::openPaths(const QStringList& paths)
{
    m_router->openPaths(paths);
}

bool AppDelegate::respondsTo(const QString& action) const
{
    return m_commands->respondsTo(action);
}

void AppDelegate::perform(const QString& action, QObject* sender)
{
    m_commands->perform(action, sender);
}

bool AppDelegate::validate(MenuItem* item)
{
    return validateMenuItem(item);
}

bool AppDelegate::validateMenuItem(MenuItem* item)
{
    return m_commands->validate(item);
}

} // namespace morwick
