#include "window/MorwickWindowController.h"

#include "core/AppSettings.h"
#include "core/Defaults.h"
#include "core/Document.h"
#include "core/LineIndex.h"
#include "core/Theme.h"
#include "editor/CaretReadout.h"
#include "editor/EditorTextView.h"
#include "editor/MultiCursorController.h"
#include "platform/NotificationCenter.h"
#include "platform/commands/CommandRouter.h"
#include "platform/commands/MenuItem.h"
#include "sidebar/SidebarSplitView.h"
#include "sidebar/SidebarViewController.h"
#include "sidebar/VaultSwitcherController.h"
#include "syntax/SyntaxLanguage.h"
#include "terminal/TerminalDrawerController.h"
#include "terminal/TerminalSessionHelpers.h"
#include "window/DocumentFormatCommands.h"
#include "window/DocumentFormatMenus.h"
#include "window/CommandPaletteController.h"
#include "window/EditorColumnView.h"
#include "window/NavigationCommands.h"
#include "window/PaneViewController.h"
#include "window/QuickOpenController.h"
#include "window/StatusBarView.h"
#include "window/TabBarView.h"
#include "window/WindowCloseGuard.h"

#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace morwick {

MorwickWindowController::MorwickWindowController(bool openUntitled)
{
    m_rootContainer = new QWidget;
    m_statusBar = new StatusBarView;
    m_terminalDrawer = std::make_unique<TerminalDrawerController>();
    m_sidebar = std::make_unique<SidebarViewController>();
    buildWindow(openUntitled);
}

MorwickWindowController::~MorwickWindowController()
{
    qDeleteAll(m_panes);
    m_panes.clear();
    delete m_window.data();
}

MorwickWindowController* MorwickWindowController::of(QWidget* widget)
{
    if (!widget)
        return nullptr;
    return dynamic_cast<MorwickWindowController*>(CommandRouter::windowResponder(widget->window()));
}

EditorColumnView* MorwickWindowController::editorColumn()
{
    if (!m_editorColumn)
        m_editorColumn = new EditorColumnView(m_rootContainer, m_terminalDrawer->view(), m_statusBar);
    return m_editorColumn;
}

void MorwickWindowController::buildWindow(bool openUntitled)
{
    auto* window = new QWidget;
    window->resize(1000, 700);
    window->setMinimumSize(400, 300);
    window->setWindowTitle(QStringLiteral("Morwick"));
    window->setAutoFillBackground(true);
    m_window = window;
    applyChromeColour();
    window->installEventFilter(this);
    CommandRouter::setWindowResponder(window, this);
    new WindowCloseGuard(window, this);

    m_sidebarSplit = new SidebarSplitView;
    editorColumn()->setMinimumWidth(300);
    m_sidebarPresenter = std::make_unique<SidebarPresenter>(window, *m_sidebar, *m_sidebarSplit, *editorColumn(),
                                                            *m_terminalDrawer, *m_statusBar, m_panes);
    m_folderSearch = std::make_unique<FolderSearchPresenter>(window, *m_sidebar, *m_sidebarPresenter, *m_statusBar);
    m_presenters << m_sidebarPresenter.get() << m_folderSearch.get();
    QPointer<MorwickWindowController> self(this);

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_sidebarSplit);

    m_sidebar->setWindowController(this);
    wireSidebar();
    wireSidebarPresenters();
    wireTerminalList();

    // The status bar's syntax and file menus offer the main menu's items.
    m_statusBar->fillSyntaxMenu = &DocumentFormatMenus::addSyntaxItems;
    m_statusBar->fillIndentationMenu = &DocumentFormatMenus::addIndentationItems;
    m_statusBar->fillLineEndingMenu = &DocumentFormatMenus::addLineEndingItems;
    m_statusBar->fillSaveEncodingMenu = &DocumentFormatMenus::addSaveEncodingItems;
    m_statusBar->fillReopenEncodingMenu = &DocumentFormatMenus::addReopenEncodingItems;

    m_terminalDrawer->workingDirectoryProvider = [self] {
        return TerminalSessionHelpers::defaultWorkingDirectory(self ? self->m_sidebar->rootFolder() : std::nullopt);
    };
    m_terminalDrawer->workspaceNameProvider = [self]() -> std::optional<QString> {
        if (!self || !self->m_sidebar->rootFolder())
            return std::nullopt;
        const QString name = QFileInfo(*self->m_sidebar->rootFolder()).fileName();
        return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
    };
    m_terminalDrawer->onRequestHide = [self] {
        if (self)
            self->setTerminalVisible(false);
    };
    editorColumn()->onSeamDoubleClick = [self] {
        if (self)
            self->setTerminalVisible(false);
    };

    // The column takes the window's size now (the sidebar starts collapsed),
    // so the drawer height is limited by the real column and not by an
    // empty one.
    window->layout()->activate();
    editorColumn()->resize(window->size());

    const double stored = Defaults::store().doubleValue(AppSettings::terminalDrawerHeightKey, 0);
    const double height = stored <= 0 ? TerminalSessionHelpers::defaultDrawerHeight()
                                      : std::min(std::max(stored, TerminalSessionHelpers::minimumDrawerHeight()), 800.0);
    editorColumn()->setTerminalHeight(height, false);
    editorColumn()->setTerminalVisible(false, false);

    PaneViewController* pane = makePane();
    auto* rootLayout = new QVBoxLayout(m_rootContainer);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    rootLayout->setSpacing(0);
    rootLayout->addWidget(pane->view());

    if (openUntitled)
        pane->open(std::make_shared<Document>(), nullptr, true, OpenPolicy::insertAfterActive);
    setFocusedPane(pane);
    pane->focusEditor();
    installObservers();

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
    }
}

// The window's ground, which the menu bar shows too, in the chrome colour
// of the appearance shown now. Only that role is the window's own, so the
// text roles follow the application's palette; only a real change is set,
// since setting a palette is itself a change.
void MorwickWindowController::applyChromeColour()
{
    const QColor chrome = Theme::chrome().current();
    if (!m_window || (m_window->testAttribute(Qt::WA_SetPalette) && m_window->palette().color(QPalette::Window) == chrome))
        return;
    QPalette palette;
    palette.setColor(QPalette::Window, chrome);
    m_window->setPalette(palette);
}

bool MorwickWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange))
        applyChromeColour();
    return QObject::eventFilter(watched, event);
}

void MorwickWindowController::installObservers()
{
    NotificationCenter& center = NotificationCenter::shared();
    const auto refreshDocuments = [this](const Notification&) {
        for (PaneViewController* pane : std::as_const(m_panes))
            pane->refreshTabBar();
        updateWindowTitle();
    };
    center.observe(Document::didChangeNotification, nullptr, this, refreshDocuments);
    center.observe(QStringLiteral("MorwickVaultsDidChange"), nullptr, this,
                   [this](const Notification&) { updateWindowTitle(); });
    center.observe(AppSettings::sidebarDidChange, nullptr, this,
                   [this](const Notification&) { m_sidebarPresenter->placeSidebar(); });
    center.observe(QStringLiteral("MorwickPinnedFilesDidChange"), nullptr, this, refreshDocuments);
    center.observe(AppSettings::interfaceScaleDidChange, nullptr, this,
                   [this](const Notification&) { applyChromeMetrics(); });
}

PaneViewController* MorwickWindowController::makePane()
{
    auto* pane = new PaneViewController;
    pane->setWindowController(this);
    pane->view();
    m_panes.append(pane);
    return pane;
}

void MorwickWindowController::setFocusedPane(PaneViewController* pane)
{
    m_focusedPane = pane;
    for (PaneViewController* each : std::as_const(m_panes)) {
        if (TabBarView* bar = each->tabBar())
            bar->setPaneFocused(each == pane);
    }
    updateWindowTitle();
}

// ---- Metrics

void MorwickWindowController::applyChromeMetrics()
{
    m_sidebarPresenter->applyChromeMetrics();
    editorColumn()->arrange();
    m_terminalDrawer->applyChromeMetrics();
    if (m_window)
        m_window->updateGeometry();
}

// ---- Commands
//
// The controller is its window's responder so that the walk reaches it; the
// document, pane, sidebar and terminal commands join its table as they are
// built. Until then it answers none and the walk goes on to the application.

const MorwickWindowController::CommandTable& MorwickWindowController::commands()
{
    static const CommandTable table = [] {
        CommandTable t;
        addOpeningCommands(t);
        addSavingCommands(t);
        addClosingCommands(t);
        addFindCommands(t);
        addPrintingCommands(t);
        addPreviewCommands(t);
        DocumentFormatCommands::addCommands(t);
        NavigationCommands::addCommands(t);
        addTerminalCommands(t);
        addTerminalViewCommands(t);
        addOverlayCommands(t);
        return t;
    }();
    return table;
}

bool MorwickWindowController::respondsTo(const QString& action) const
{
    for (const Responder* presenter : m_presenters)
        if (presenter->respondsTo(action))
            return true;
    return commands().contains(action);
}

void MorwickWindowController::perform(const QString& action, QObject* sender)
{
    if (performInTerminal(action, sender))
        return;
    for (Responder* presenter : m_presenters)
        if (presenter->respondsTo(action)) {
            presenter->perform(action, sender);
            return;
        }
    if (const Command command = commands().value(action))
        command(*this, sender);
}

CommandState MorwickWindowController::validateCommand(const QString& action, int tag, const QVariant& representedObject)
{
    return MenuValidation::validate(MenuValidation::facts(*this), action, tag, representedObject).value_or(CommandState{});
}

// Titles and checkmarks are set also when the item ends up disabled.
bool MorwickWindowController::validate(MenuItem* item)
{
    const CommandState state = validateCommand(item->actionName(), item->tag(), item->representedObject());
    if (state.title)
        item->setText(*state.title);
    if (state.checked) {
        item->setCheckable(true);
        item->setChecked(*state.checked);
    }
    return state.enabled;
}

} // namespace morwick
