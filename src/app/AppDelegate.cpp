#include "app/AppDelegate.h"

#include "platform/commands/CommandRouter.h"
#include "platform/commands/MenuItem.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

namespace morwick {

namespace {

const QString TerminateAction = QStringLiteral("terminate:");

} // namespace

AppDelegate::AppDelegate()
{
    CommandRouter::setApplicationResponder(this);
}

AppDelegate::~AppDelegate()
{
    if (CommandRouter::applicationResponder() == this)
        CommandRouter::setApplicationResponder(nullptr);
    delete m_window;
}

void AppDelegate::applicationWillFinishLaunching()
{
    buildMenu();
}

void AppDelegate::applicationDidFinishLaunching()
{
    if (!m_window)
        openWindow();
}

void AppDelegate::buildMenu()
{
    m_menuOwner = std::make_unique<QMenu>(QStringLiteral("Morwick"));
    m_applicationMenu = m_menuOwner.get();
    auto* quit = new MenuItem(QStringLiteral("Quit Morwick"), TerminateAction, m_applicationMenu);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setMenuRole(QAction::QuitRole);
    m_applicationMenu->addAction(quit);
    CommandRouter::attachValidation(m_applicationMenu);
}

void AppDelegate::openWindow()
{
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Morwick"));
    window->setMinimumSize(400, 300);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QMenuBar(window);
    bar->addMenu(m_applicationMenu);
    layout->setMenuBar(bar);
    window->resize(1000, 700);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window->move(area.center() - QPoint(500, 350));
    }
    // Closing the only window ends the run until windows are restorable.
    connect(window, &QObject::destroyed, qApp, [] { QApplication::quit(); });
    m_window = window;
    window->show();
}

bool AppDelegate::respondsTo(const QString& action) const
{
    return action == TerminateAction;
}

void AppDelegate::perform(const QString& action, QObject*)
{
    if (action == TerminateAction)
        QApplication::quit();
}

} // namespace morwick
