#include "app/AppDelegate.h"

#include "app/ApplicationIcon.h"
#include "app/HiddenKeyEquivalents.h"
#include "app/InstanceServer.h"
#include "app/OpenRouting.h"
#include "app/SessionFolderLock.h"
#include "app/SessionStore.h"
#include "app/StartUpClaims.h"
#include "app/WindowCascade.h"
#include "app/WindowRecordCut.h"
#include "core/AppSettings.h"
#include "core/Defaults.h"
#include "core/Document.h"
#include "core/DocumentChanges.h"
#include "core/FontSizeRule.h"
#include "core/RecentDocuments.h"
#include "core/ShortcutOverrides.h"
#include "editor/EditorTextView.h"
#include "platform/AfterFirstPaint.h"
#include "platform/DeferredIconStyle.h"
#include "platform/LaunchWarmUp.h"
#include "platform/LineEditAccessible.h"
#include "platform/NativePath.h"
#include "platform/Prompter.h"
#include "platform/QtOneShotTimer.h"
#include "platform/SpeechSynthesizer.h"
#include "platform/SpellChecker.h"
#include "platform/Workspace.h"
#include "platform/commands/ActionName.h"
#include "platform/commands/CommandRouter.h"
#include "platform/commands/MenuItem.h"
#include "platform/commands/MenuMnemonics.h"
#include "settings/SettingsWindowController.h"
#include "settings/ShortcutsWindowController.h"
#include "sidebar/SidebarViewController.h"
#include "settings/AboutWindowController.h"
#include "settings/UpdaterService.h"
#include "sidebar/NewVaultPrompt.h"
#include "sidebar/ShelfIcon.h"
#include "sidebar/VaultStore.h"
#include "terminal/TerminalDrawerController.h"
#include "window/DocumentOpener.h"
#include "window/EditorColumnView.h"
#include "window/FolderSearchPresenter.h"
#include "window/MorwickWindowController.h"
#include "window/PageSetup.h"
#include "window/PaneViewController.h"
#include "window/SidebarPresenter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QLockFile>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSet>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace morwick {

namespace {

AppDelegate* g_shared = nullptr;
QPointer<QMenu> g_mainMenu;

QPalette darkPalette()
{
    QPalette p;
    const QColor window(0x2b, 0x2b, 0x2b);
    const QColor base(0x20, 0x20, 0x20);
    const QColor text(0xec, 0xef, 0xf4);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x8a, 0x8f, 0x98));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(0x2f, 0x6f, 0xd0));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x5a, 0xa0, 0xff));
    p.setColor(QPalette::Light, QColor(0x45, 0x45, 0x45));
    p.setColor(QPalette::Midlight, QColor(0x3a, 0x3a, 0x3a));
    p.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x30));
    p.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x18));
    p.setColor(QPalette::Shadow, Qt::black);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    return p;
}

std::optional<QString> folderOf(const MorwickWindowController* controller)
{
    return controller->sidebar() ? controller->sidebar()->rootFolder() : std::nullopt;
}

void bringToFront(MorwickWindowController* controller)
{
    if (QWidget* window = controller->window()) {
        if (window->isMinimized())
            window->showNormal();
        window->show();
        window->raise();
        window->activateWindow();
    }
}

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

class RoutedWindow final : public OpenRouting::Window {
public:
    explicit RoutedWindow(MorwickWindowController* controller) : controller(controller) {}
    std::optional<QString> folder() const override { return folderOf(controller); }
    bool isEmpty() const override { return controller->isEmpty(); }
    void openFolder(const QString& path) override { controller->documentOpener().openFolder(path); }
    void openFile(const QString& path) override
    {
        controller->documentOpener().open(path, std::nullopt, true, OpenPolicy::insertAfterActive);
    }
    void activate() override { bringToFront(controller); }

    MorwickWindowController* const controller;
};

} // namespace

// The delegate's window list as the routing sees it, for one request.
class AppDelegate::RoutingHost final : public OpenRouting::Host {
public:
    explicit RoutingHost(AppDelegate& delegate) : m_delegate(delegate) {}

    QList<OpenRouting::Window*> windows() const override
    {
        QList<OpenRouting::Window*> list;
        for (MorwickWindowController* controller : m_delegate.windowControllers())
            list << wrap(controller);
        return list;
    }
    OpenRouting::Window* makeWindow() override { return wrap(m_delegate.makeWindow(false)); }
    OpenRouting::Window* keyWindow() const override { return wrap(m_delegate.keyWindowController()); }

    OpenRouting::Window* wrap(MorwickWindowController* controller) const
    {
        if (!controller)
            return nullptr;
        for (const auto& window : m_windows) {
            if (window->controller == controller)
                return window.get();
        }
        m_windows.push_back(std::make_unique<RoutedWindow>(controller));
        return m_windows.back().get();
    }
    static MorwickWindowController* unwrap(OpenRouting::Window* window)
    {
        return window ? static_cast<RoutedWindow*>(window)->controller : nullptr;
    }

private:
    AppDelegate& m_delegate;
    mutable std::vector<std::unique_ptr<RoutedWindow>> m_windows;
};

AppDelegate::AppDelegate()
    : submitAppEvent(defaultSubmitAppEvent())
    , m_systemPalette(QApplication::palette())
{
    g_shared = this;
    // One-line fields read whole to a reader.
    LineEditAccessible::install();
    CommandRouter::setApplicationResponder(this);
    m_windowServices = makeWindowServices();
    m_closedTabsOfClosedWindows = ClosedTabStack(m_windowServices->scratchStore);
    // Speech that could not start, or stopped early, is told in the front
    // window. (The synthesizer makes its engine only when first asked to speak.)
    connect(&SpeechSynthesizer::shared(), &SpeechSynthesizer::failed, this,
            [this](const QString& reason) { tellSpeechFailed(reason); });
    // A word list that was skipped is told once; the checker may load on a
    // spelling thread.
    connect(&SpellChecker::shared(), &SpellChecker::wordListSkipped, this,
            [this](const QString& problem) { tellWordListSkipped(problem); }, Qt::QueuedConnection);
}

AppDelegate::~AppDelegate()
{
    if (CommandRouter::applicationResponder() == this)
        CommandRouter::setApplicationResponder(nullptr);
    if (m_hiddenKeys)
        qApp->removeEventFilter(m_hiddenKeys.get());
    // No change is heard while the windows go.
    disconnect(&VaultStore::shared(), nullptr, this, nullptr);
    disconnect(&ShortcutOverrides::shared(), nullptr, this, nullptr);
    disconnect(&DocumentChanges::shared(), nullptr, this, nullptr);
    const QList<MorwickWindowController*> controllers = m_windowControllers;
    m_windowControllers.clear();
    for (MorwickWindowController* controller : controllers) {
        if (controller->window())
            controller->window()->removeEventFilter(this);
        delete controller; // and its window
    }
    if (g_mainMenu == m_mainMenu.get())
        g_mainMenu = nullptr;
    if (g_shared == this)
        g_shared = nullptr;
}

AppDelegate* AppDelegate::shared()
{
    return g_shared;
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
    applyTheme();
    std::unique_ptr<QMenu> menu = buildMainMenu();
    const ShortcutOverrides::Overrides overrides = ShortcutOverrides::all();
    if (!overrides.isEmpty())
        ShortcutOverrides::apply(overrides, menu->actions());
    installMainMenu(std::move(menu));
    m_hiddenKeys = std::make_unique<HiddenKeyEquivalents>([] { return AppDelegate::mainMenu(); });
    qApp->installEventFilter(m_hiddenKeys.get());
    observeLaunchNotifications();
    startInstanceServer();
    installQuitAndDiskWatchers();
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
    m_instanceServer->onOpen = [this](const QStringList& paths) {
        if (paths.isEmpty())
            applicationShouldHandleReopen(false);
        else
            openPaths(paths);
    };
    m_instanceServer->onQuery = [this] {
        // What the windows show, for tests that drive the application from
        // another process.
        QStringList lines;
        for (int i = 0; i < m_windowControllers.size(); ++i) {
            MorwickWindowController* controller = m_windowControllers[i];
            QStringList files;
            for (const std::shared_ptr<Document>& document : controller->allDocuments())
                files << document->filePath().value_or(QStringLiteral("untitled"));
            lines << QStringLiteral("window ") + QString::number(i) + QStringLiteral(" folder=")
                    + folderOf(controller).value_or(QString()) + QStringLiteral(" files=") + files.join(QLatin1Char('|'));
        }
        return lines;
    };
}

void AppDelegate::observeLaunchNotifications()
{
    connect(&VaultStore::shared(), &VaultStore::changed, this, [] {
        QMenu* vaults = liveVaultsMenu();
        if (!vaults)
            return;
        rebuildVaultsMenu(vaults);
        const ShortcutOverrides::Overrides overrides = ShortcutOverrides::all();
        if (!overrides.isEmpty())
            ShortcutOverrides::apply(overrides, vaults->actions());
    });
    QPointer<AppDelegate> self(this);
    connect(&ShortcutOverrides::shared(), &ShortcutOverrides::changed, this, [self] {
        if (!self)
            return;
        std::unique_ptr<QMenu> menu = buildMainMenu();
        const ShortcutOverrides::Overrides overrides = ShortcutOverrides::all();
        if (!overrides.isEmpty())
            ShortcutOverrides::apply(overrides, menu->actions());
        self->installMainMenu(std::move(menu));
        if (self->m_shortcutsWindowController)
            self->m_shortcutsWindowController->rebuildContent();
    });
}

void AppDelegate::applicationDidFinishLaunching()
{
    if (m_windowControllers.isEmpty())
        restoreSession();
    if (m_windowControllers.isEmpty())
        makeWindow(true);
    recoverInterruptedSaves();
    if (QString problem; InstanceServer::serverName(&problem).isEmpty())
        m_launchNotices.addUnreachableInstance(problem);
    if (!m_launchNotices.isEmpty()) {
        MorwickWindowController* front = keyWindowController();
        if (!front && !m_windowControllers.isEmpty())
            front = m_windowControllers.front();
        m_launchNotices.tell(front ? front->window() : nullptr);
    }
    tellOfUnusedSettingsFile();
    watchForSessionChanges();
    ShelfIcon::applySoon();
    startPing();
    recordLaunchEvent();
    setUpdaterService(new UpdaterService(UpdaterService::buildConfiguration(), this));
}

// ---- Window list

MorwickWindowController* AppDelegate::makeWindow(bool openUntitled)
{
    MorwickWindowController* key = keyWindowController();
    auto* controller = new MorwickWindowController(openUntitled, m_windowServices);
    m_windowControllers.append(controller);
    adoptClosedTabs(controller);
    attachMenuBar(controller);
    watchWindowClose(controller);
    QWidget* window = controller->window();
    if (window && key && key->window()) {
        const QWidget* keyWindow = key->window();
        const QScreen* screen = keyWindow->screen() ? keyWindow->screen() : QGuiApplication::primaryScreen();
        const QRect keyFrame(keyWindow->pos(), window->size());
        if (screen)
            window->move(WindowCascade::nextFrame(keyFrame, screen->availableGeometry()).topLeft());
    }
    if (window)
        window->show();
    return controller;
}

void AppDelegate::attachMenuBar(MorwickWindowController* controller)
{
    QWidget* window = controller->window();
    if (!window || !window->layout())
        return;
    auto* bar = new QMenuBar(window);
    if (m_mainMenu) {
        for (QAction* top : m_mainMenu->actions())
            bar->addAction(top);
    }
    window->layout()->setMenuBar(bar);
    m_menuBars << bar;
}

void AppDelegate::watchWindowClose(MorwickWindowController* controller)
{
    if (QWidget* window = controller->window())
        window->installEventFilter(this);
}

void AppDelegate::noteWindowWillClose(MorwickWindowController* controller)
{
    if (m_isTerminating || !AppSettings::restoresSession() || !AppSettings::keepsUnsavedChanges())
        return;
    keepClosedTabs(controller);
    if (controller->isEmpty())
        return;
    captureClosingWindow(controller);
}

namespace {

// A closed window that falls off the stack takes its kept texts with it.
void discardTextsOf(const QList<SessionRecord::Window>& dropped)
{
    SessionRecord record;
    record.windows = dropped;
    for (const QString& id : record.referencedScratchIDs())
        SessionStore::discardScratch(id);
}

} // namespace

void AppDelegate::pushClosedWindow(const SessionRecord::Window& record)
{
    m_closedWindows.append(record);
    QList<SessionRecord::Window> dropped;
    while (m_closedWindows.size() > closedWindowLimit)
        dropped.append(m_closedWindows.takeFirst());
    discardTextsOf(dropped);
}

void AppDelegate::setClosedWindows(const QList<SessionRecord::Window>& records)
{
    const qsizetype excess = std::max<qsizetype>(0, records.size() - closedWindowLimit);
    m_closedWindows = records.mid(excess);
    discardTextsOf(records.first(excess));
}

void AppDelegate::windowControllerDidClose(MorwickWindowController* controller)
{
    if (!m_windowControllers.removeAll(controller))
        return;
    if (QWidget* window = controller->window())
        window->removeEventFilter(this);
    controller->deleteLater(); // and its window

}

MorwickWindowController* AppDelegate::keyWindowController() const
{
    if (QWidget* active = QApplication::activeWindow()) {
        if (MorwickWindowController* controller = MorwickWindowController::of(active);
            controller && m_windowControllers.contains(controller))
            return controller;
    }
    return m_windowControllers.isEmpty() ? nullptr : m_windowControllers.back();
}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    if (!hasVisibleWindows && m_windowControllers.isEmpty())
        makeWindow(true);
    else if (MorwickWindowController* controller = keyWindowController())
        bringToFront(controller);
    return true;
}

// ---- Open routing

void AppDelegate::openPaths(const QStringList& paths)
{
    openPicked(paths, keyWindowController());
}

void AppDelegate::openPicked(const QStringList& paths, MorwickWindowController* preferred)
{
    RoutingHost host(*this);
    OpenRouting::openPicked(host, paths, host.wrap(preferred));
}

MorwickWindowController* AppDelegate::placeFolder(const QString& folder, MorwickWindowController* preferred)
{
    RoutingHost host(*this);
    return RoutingHost::unwrap(OpenRouting::placeFolder(host, folder, host.wrap(preferred)));
}

void AppDelegate::openFiles(const QStringList& files, MorwickWindowController* preferred)
{
    RoutingHost host(*this);
    OpenRouting::openFiles(host, files, host.wrap(preferred));
}

void AppDelegate::switchToFolder(const QString& folder, MorwickWindowController* preferred)
{
    RoutingHost host(*this);
    OpenRouting::switchToFolder(host, folder, host.wrap(preferred));
}

// ---- Theme

AppDelegate::Theme AppDelegate::theme() const
{
    const QString stored = Defaults::store().stringValue(themeKey);
    if (stored == QLatin1String("light"))
        return Theme::light;
    if (stored == QLatin1String("dark"))
        return Theme::dark;
    return Theme::system;
}

void AppDelegate::setTheme(Theme theme)
{
    const char* name = theme == Theme::light ? "light" : theme == Theme::dark ? "dark" : "system";
    Defaults::store().setString(themeKey, QString::fromLatin1(name));
    applyTheme();
    Q_EMIT themeChanged();
}

void AppDelegate::applyTheme()
{
    switch (theme()) {
    case Theme::light:
        QApplication::setPalette(QApplication::style()->standardPalette());
        break;
    case Theme::dark:
        QApplication::setPalette(darkPalette());
        break;
    case Theme::system:
        QApplication::setPalette(m_systemPalette);
        break;
    }
}

// ---- Main menu

QMenu* AppDelegate::mainMenu()
{
    return g_mainMenu;
}

void AppDelegate::installMainMenu(std::unique_ptr<QMenu> menu)
{
    QMenu* windows = windowsMenu();
    if (windows && menu && menu->findChildren<QMenu*>().contains(windows)) {
        // The desktop lists no windows in an application's menu: the Window
        // menu does, each time it opens.
        QObject::connect(windows, &QMenu::aboutToShow, windows, [this, windows] {
            for (QAction* action : windows->actions()) {
                if (action->property("morwickWindowEntry").toBool())
                    delete action;
            }
            bool separated = false;
            for (MorwickWindowController* controller : std::as_const(m_windowControllers)) {
                QWidget* window = controller->window();
                if (!window)
                    continue;
                if (!separated) {
                    windows->addSeparator()->setProperty("morwickWindowEntry", true);
                    separated = true;
                }
                QAction* entry = windows->addAction(MenuMnemonics::titleWithMnemonic(controller->shownTitle(), {}));
                entry->setProperty("morwickWindowEntry", true);
                entry->setCheckable(true);
                entry->setChecked(window == QApplication::activeWindow());
                QPointer<MorwickWindowController> target(controller);
                QObject::connect(entry, &QAction::triggered, entry, [target] {
                    if (target)
                        bringToFront(target);
                });
            }
            // The entries come after the menu's own letters were given.
            MenuMnemonics::assign(windows);
        });
    }
    MenuMnemonics::assignMenuBar(menu.get());
    for (const QPointer<QMenuBar>& bar : std::as_const(m_menuBars)) {
        if (!bar)
            continue;
        bar->clear();
        if (menu) {
            for (QAction* top : menu->actions())
                bar->addAction(top);
        }
    }
    m_mainMenu = std::move(menu);
    g_mainMenu = m_mainMenu.get();
}

// ---- Commands

bool AppDelegate::respondsTo(const QString& action) const
{
    return actions().contains(action);
}

void AppDelegate::perform(const QString& action, QObject* sender)
{
    if (const auto found = actions().constFind(action); found != actions().constEnd() && found->perform)
        found->perform(*this, sender, CommandRouter::targetWindow());
}

namespace {

// The item of one of three exclusive choices: checked when it is the
// current one; always enabled.
bool checkedWhen(MenuItem* item, bool checked)
{
    item->setCheckable(true);
    item->setChecked(checked);
    return true;
}

} // namespace

const AppDelegate::ActionTable& AppDelegate::actions()
{
    static const ActionTable table = [] {
        ActionTable t;
        const auto add = [&t](const char* name, Action action) { t.insert(QString::fromLatin1(name), action); };
        const auto allWindows = [](AppDelegate& d, auto&& change) {
            for (MorwickWindowController* controller : std::as_const(d.m_windowControllers)) {
                if (QWidget* window = controller->window())
                    change(window);
            }
        };
        // Quitting reviews windows with sheets of their own; not while one
        // is already up.
        add(ActionName::quit, {[](AppDelegate& d, QObject*, QWidget*) { d.applicationShouldTerminate(); }, nullptr, true});
        add(ActionName::hide, {[allWindows](AppDelegate& d, QObject*, QWidget*) {
                          allWindows(d, [](QWidget* window) { window->showMinimized(); });
                      },
                      nullptr});
        add(ActionName::unhideAllApplications, {[allWindows](AppDelegate& d, QObject*, QWidget*) {
                                           allWindows(d, [](QWidget* window) {
                                               if (window->isMinimized())
                                                   window->showNormal();
                                           });
                                       },
                                       nullptr});
        add(ActionName::reopenClosedWindow, {[](AppDelegate& d, QObject*, QWidget*) { d.reopenClosedWindow(); },
                                    [](AppDelegate& d, MenuItem*) {
                                        return !d.m_closedWindows.isEmpty() || !d.m_unopenedWindows.isEmpty();
                                    }});
        add(ActionName::newWindow, {[](AppDelegate& d, QObject*, QWidget*) { d.newWindow(); }, nullptr});
        // New Tab may open a terminal tab in the key window.
        add(ActionName::newTab, {[](AppDelegate& d, QObject* sender, QWidget*) { d.newTab(sender); }, nullptr, true});
        add(ActionName::openDocument, {[](AppDelegate& d, QObject*, QWidget*) { d.openDocument(); }, nullptr});
        for (const auto& [name, theme] : {std::pair{ActionName::setThemeLight, Theme::light}, std::pair{ActionName::setThemeDark, Theme::dark},
                                          std::pair{ActionName::setThemeSystem, Theme::system}}) {
            const Theme mine = theme;
            add(name, {[mine](AppDelegate& d, QObject*, QWidget*) { d.setTheme(mine); },
                       [mine](AppDelegate& d, MenuItem* item) { return checkedWhen(item, d.theme() == mine); }});
        }
        for (const char* name : {ActionName::increaseFontSize, ActionName::decreaseFontSize, ActionName::resetFontSize}) {
            const QString action = QString::fromLatin1(name);
            add(name, {[action](AppDelegate& d, QObject* sender, QWidget*) { d.changeFontSize(action, sender); }, nullptr});
        }
        add(ActionName::toggleWordWrap, {[](AppDelegate&, QObject*, QWidget*) { AppSettings::setWordWrap(!AppSettings::wordWrap()); },
                                [](AppDelegate&, MenuItem* item) { return checkedWhen(item, AppSettings::wordWrap()); }});
        add(ActionName::toggleLineNumbers,
            {[](AppDelegate&, QObject*, QWidget*) { AppSettings::setLineNumbers(!AppSettings::lineNumbers()); },
             [](AppDelegate&, MenuItem* item) { return checkedWhen(item, AppSettings::lineNumbers()); }});
        add(ActionName::toggleContinuousSpellChecking,
            {[](AppDelegate&, QObject*, QWidget*) {
                 AppSettings::setContinuousSpellChecking(!AppSettings::continuousSpellChecking());
             },
             [](AppDelegate&, MenuItem* item) { return checkedWhen(item, AppSettings::continuousSpellChecking()); }});
        add(ActionName::toggleAutomaticSpellingCorrection,
            {[](AppDelegate&, QObject*, QWidget*) {
                 AppSettings::setAutomaticSpellingCorrection(!AppSettings::automaticSpellingCorrection());
             },
             [](AppDelegate&, MenuItem* item) {
                 return checkedWhen(item, AppSettings::automaticSpellingCorrection());
             }});
        add(ActionName::toggleShowHiddenFiles,
            {[](AppDelegate& d, QObject*, QWidget*) { d.toggleShowHiddenFiles(); },
             [](AppDelegate&, MenuItem* item) {
                 return checkedWhen(item, Defaults::store().boolValue(AppSettings::showHiddenFilesKey, false));
             }});
        // The key window's file tree takes the keyboard; enabled with a folder.
        add(ActionName::focusFileTree, {[](AppDelegate& d, QObject*, QWidget*) {
                                   if (MorwickWindowController* controller = d.keyWindowController())
                                       controller->sidebarPresenter().focusFileTree();
                               },
                               [](AppDelegate& d, MenuItem*) {
                                   MorwickWindowController* controller = d.keyWindowController();
                                   return controller && folderOf(controller).has_value();
                               }});
        // The key window's tree renames or trashes the clicked row, else the
        // selected one, once its file tree is shown; enabled with a selected
        // row.
        const auto hasSelectedRow = [](AppDelegate& d, MenuItem*) {
            MorwickWindowController* controller = d.keyWindowController();
            return controller && controller->sidebar()->selectedNode() != nullptr;
        };
        add(ActionName::renameSelectedFile, {[](AppDelegate& d, QObject*, QWidget*) {
                                        if (MorwickWindowController* controller = d.keyWindowController())
                                            controller->sidebarPresenter().runOnFileTree(
                                                [](SidebarViewController& sidebar) {
                                                    if (FileNode* node = sidebar.actionTarget())
                                                        sidebar.beginRenaming(node, false);
                                                });
                                    },
                                    hasSelectedRow});
        add(ActionName::moveSelectedFileToTrash, {[](AppDelegate& d, QObject*, QWidget*) {
                                             if (MorwickWindowController* controller = d.keyWindowController())
                                                 controller->sidebarPresenter().runOnFileTree(
                                                     [](SidebarViewController& sidebar) { sidebar.contextMoveToTrash(); });
                                         },
                                         hasSelectedRow});
        add(ActionName::checkForUpdates, {[](AppDelegate& d, QObject*, QWidget*) { d.checkForUpdates(); },
                                 [](AppDelegate& d, MenuItem* item) {
                                     UpdaterService* service = d.m_updaterService;
                                     item->setText(service && service->pendingVersion()
                                                       ? QStringLiteral("Update Available…")
                                                       : QStringLiteral("Check for Updates…"));
                                     return service && service->canCheckForUpdates();
                                 }});
        add(ActionName::toggleShellCommand,
            {[](AppDelegate& d, QObject*, QWidget*) { d.toggleShellCommand(); },
             [](AppDelegate& d, MenuItem* item) {
                 item->setText(d.m_cliInstaller.status().kind == CLIInstaller::Status::Kind::installed
                                   ? QStringLiteral("Uninstall ‘morwick’ Command from PATH")
                                   : QStringLiteral("Install ‘morwick’ Command in PATH…"));
                 return true;
             }});
        add(ActionName::showAbout, {[](AppDelegate& d, QObject*, QWidget*) { d.showAbout(); }, nullptr});
        // The paper, orientation and margins of every later print.
        add(ActionName::showPageSetup,
            {[](AppDelegate& d, QObject*, QWidget*) {
                 PageSetup::run(d.alertWindow(), d.windowServices().presentPageSetup);
             },
             nullptr});
        add(ActionName::newVault, {[](AppDelegate& d, QObject*, QWidget*) { d.newVault(); }, nullptr});
        addSettingsActions(t);
        add(ActionName::openVault, {[](AppDelegate& d, QObject* sender, QWidget*) { d.openVault(sender); },
                           [](AppDelegate& d, MenuItem* item) {
                               MorwickWindowController* controller = d.keyWindowController();
                               const std::optional<QString> folder = controller ? folderOf(controller) : std::nullopt;
                               const QVariant represented = item->representedObject();
                               return checkedWhen(item, represented.isValid() && !represented.toString().isEmpty()
                                                      ? folder && *folder == represented.toString()
                                                      : !folder);
                           }});
        add(ActionName::addVault, {[](AppDelegate& d, QObject*, QWidget*) { d.addVault(); }, nullptr});
        add(ActionName::clearRecentDocuments, {[](AppDelegate&, QObject*, QWidget*) { RecentDocuments::clear(); }, nullptr});
        add(ActionName::openRecentDocument, {[](AppDelegate& d, QObject* sender, QWidget*) {
                                         auto* item = qobject_cast<MenuItem*>(sender);
                                         if (item && !item->representedObject().toString().isEmpty())
                                             d.openPaths({item->representedObject().toString()});
                                     },
                                     nullptr});
        add(ActionName::closeWindow, {[](AppDelegate&, QObject*, QWidget* target) {
                                  if (target)
                                      target->close();
                              },
                              nullptr, true});
        add(ActionName::minimizeWindow, {[](AppDelegate&, QObject*, QWidget* target) {
                                        if (target)
                                            target->showMinimized();
                                    },
                                    nullptr, true});
        add(ActionName::zoomWindow, {[](AppDelegate&, QObject*, QWidget* target) {
                                 if (target)
                                     target->isMaximized() ? target->showNormal() : target->showMaximized();
                             },
                             nullptr, true});
        add(ActionName::raiseAllWindows, {[allWindows](AppDelegate& d, QObject*, QWidget* target) {
                                    allWindows(d, [](QWidget* window) {
                                        if (window->isVisible())
                                            window->raise();
                                    });
                                    if (target)
                                        target->raise();
                                },
                                nullptr});
        // Speech is stopped from anywhere: the text view that started it
        // may have lost the keyboard, or its window may be gone.
        add(ActionName::stopSpeaking, {[](AppDelegate&, QObject*, QWidget*) {
                                  if (SpeechSynthesizer* speech = SpeechSynthesizer::existing())
                                      speech->stop();
                              },
                              [](AppDelegate&, MenuItem*) {
                                  const SpeechSynthesizer* speech = SpeechSynthesizer::existing();
                                  return speech && speech->isSpeaking();
                              }});
        add(ActionName::toggleFullScreen, {[](AppDelegate&, QObject*, QWidget* target) {
                                      if (target)
                                          target->isFullScreen() ? target->showNormal() : target->showFullScreen();
                                  },
                                  nullptr, true});
        return t;
    }();
    return table;
}

void AppDelegate::reopenClosedWindow()
{
    if (m_closedWindows.isEmpty() && m_unopenedWindows.isEmpty()) {
        Workspace::beep();
        return;
    }
    // The session's windows left unopened come once the closed ones are open.
    SessionRecord::Window record;
    if (!m_closedWindows.isEmpty()) {
        // A window of more tabs than one opening takes opens in part, the
        // rest kept for the next.
        WindowRecordCut::Parts parts = WindowRecordCut::cut(m_closedWindows.takeLast(), restoredTabLimit);
        record = parts.kept;
        if (parts.rest)
            m_closedWindows.append(*parts.rest);
    } else {
        record = takeUnopenedWindow(restoredTabLimit);
        if (m_windowsStillToRestore > m_unopenedWindows.size())
            m_windowsStillToRestore = int(m_unopenedWindows.size());
    }
    // Documents are not shared with the windows still open.
    WindowSession::RestoredDocuments documents;
    if (QWidget* window = restoreWindow(record, documents)->window()) {
        window->raise();
        window->activateWindow();
    }
}

void AppDelegate::newWindow()
{
    makeWindow(true);
}

void AppDelegate::newTab(QObject*)
{
    MorwickWindowController* controller = MorwickWindowController::of(QApplication::activeWindow());
    if (controller && controller->editorColumn()->terminalPresentation() != TerminalPresentation::hidden
        && controller->terminalDrawer() && controller->terminalDrawer()->containsFirstResponder()) {
        controller->documentOpener().newTab();
        return;
    }
    makeWindow(true);
}

void AppDelegate::openDocument()
{
    OpenPanelSpec spec;
    spec.selection = PanelSelection::FilesAndFolders;
    spec.allowsMultiple = true;
    QPointer<AppDelegate> self(this);
    Prompter::showOpenPanel(nullptr, spec, [self](const QStringList& paths) {
        if (self && !paths.isEmpty())
            self->openPicked(paths, nullptr);
    });
}

void AppDelegate::changeFontSize(const QString& action, QObject* sender)
{
    // The key window's controller decides (a focused terminal takes the
    // terminals' size); without one the editor's size changes.
    if (MorwickWindowController* controller = keyWindowController()) {
        controller->perform(action, sender);
        return;
    }
    if (const std::optional<FontSizeRule::Command> command = FontSizeRule::command(action))
        FontSizeRule::perform(*command, FontSizeRule::Target::editor);
}

void AppDelegate::toggleShowHiddenFiles()
{
    const bool stored = Defaults::store().boolValue(AppSettings::showHiddenFilesKey, false);
    AppSettings::setShowHiddenFiles(!stored);
}

// ---- Validation

bool AppDelegate::validate(MenuItem* item)
{
    return validateMenuItem(item);
}

bool AppDelegate::validateMenuItem(MenuItem* item)
{
    const QString action = item->actionName();
    if (action.isEmpty())
        return true;
    const auto found = actions().constFind(action);
    if (found == actions().constEnd())
        return true;
    // A window answering a sheet is asked nothing else until it is done.
    if (found->actsOnKeyWindow && CommandRouter::showsSheet(CommandRouter::targetWindow()))
        return false;
    return found->validate ? found->validate(*this, item) : true;
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Close || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    // A main window closes: it leaves the window list once the close went
    // through (a window that refuses to close stays).
    auto* window = static_cast<QWidget*>(watched);
    QPointer<QWidget> guard(window);
    for (MorwickWindowController* controller : std::as_const(m_windowControllers)) {
        if (controller->window() != window)
            continue;
        QPointer<MorwickWindowController> self(controller);
        QTimer::singleShot(0, this, [this, self, guard] {
            // The window's own close may have told the delegate already.
            if (!self || (guard && guard->isVisible()) || !m_windowControllers.contains(self.data()))
                return;
            noteWindowWillClose(self);
            self->terminalDrawer()->terminateAll();
            for (PaneViewController* pane : self->panes())
                pane->disposeAllTabs(false);
            windowControllerDidClose(self);
        });
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace morwick
