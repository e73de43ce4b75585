#include "window/MorwickWindowController.h"

#include "core/AppSettings.h"
#include "core/Defaults.h"
#include "core/Document.h"
#include "core/DocumentChanges.h"
#include "core/LineIndex.h"
#include "core/LocalizedError.h"
#include "core/Theme.h"
#include "editor/EditorTextView.h"
#include "editor/MultiCursorController.h"
#include "platform/Prompter.h"
#include "platform/SettlingWindow.h"
#include "platform/commands/CommandRouter.h"
#include "platform/commands/MenuItem.h"
#include "search/ProjectSearchPanelView.h"
#include "sidebar/PinStore.h"
#include "sidebar/SidebarSplitView.h"
#include "sidebar/SidebarViewController.h"
#include "sidebar/VaultStore.h"
#include "sidebar/VaultSwitcherController.h"
#include "core/SyntaxLanguage.h"
#include "terminal/TerminalDrawerController.h"
#include "terminal/TerminalSessionHelpers.h"
#include "window/CaretReadoutPresenter.h"
#include "window/DocumentFormatCommands.h"
#include "window/DocumentFormatMenus.h"
#include "window/CommandPaletteController.h"
#include "window/DiskChangeReview.h"
#include "window/DocumentCloser.h"
#include "window/DocumentOpener.h"
#include "window/DocumentSaver.h"
#include "window/EditorColumnView.h"
#include "window/NavigationCommands.h"
#include "window/PaneViewController.h"
#include "window/QuickOpenController.h"
#include "window/StatusBarView.h"
#include "window/TabBarView.h"
#include "window/TerminalPresenter.h"
#include "window/WindowCloseGuard.h"

#include <QEvent>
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
    m_caretReadout = std::make_unique<CaretReadoutPresenter>(*m_statusBar, [this] { return focusedPane(); });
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
    auto* window = new SettlingWindow;
    window->resize(1000, 700);
    window->setMinimumSize(400, 300);
    window->setWindowTitle(QStringLiteral("Morwick"));
    window->setAutoFillBackground(true);
    m_window = window;
    applyChromeColour();
    window->installEventFilter(this);
    CommandRouter::setWindowResponder(window, this);
    makeDocumentPresenters();
    new WindowCloseGuard(window, m_closer.get());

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
    wireTerminalPresenter();
    wireDocumentOpener();

    // The status bar's syntax and file menus offer the main menu's items.
    m_statusBar->fillSyntaxMenu = &DocumentFormatMenus::addSyntaxItems;
    m_statusBar->fillIndentationMenu = &DocumentFormatMenus::addIndentationItems;
    m_statusBar->fillLineEndingMenu = &DocumentFormatMenus::addLineEndingItems;
    m_statusBar->fillSaveEncodingMenu = &DocumentFormatMenus::addSaveEncodingItems;
    m_statusBar->fillReopenEncodingMenu = &DocumentFormatMenus::addReopenEncodingItems;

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

void MorwickWindowController::wireTerminalPresenter()
{
    m_terminalPresenter = std::make_unique<TerminalPresenter>(*m_terminalDrawer, *editorColumn(), *m_sidebar);
    TerminalPresenter& terminals = *m_terminalPresenter;
    QPointer<MorwickWindowController> self(this);
    terminals.onDismissOverlays = [self] {
        if (self)
            self->dismissOverlays();
    };
    terminals.onRefocusEditor = [self] {
        if (self)
            self->refocusFocusedPane();
    };
    terminals.onPresentationChange = [self] {
        if (self)
            self->m_sidebarPresenter->applyTrafficLightGutter();
    };
    terminals.onShowSidebar = [self](std::function<void()> completion) {
        if (self)
            self->m_sidebarPresenter->setSidebarVisible(true, true, std::move(completion));
        else if (completion)
            completion();
    };
    terminals.onLeaveFolderSearch = [self] {
        if (self)
            self->m_folderSearch->cancelSearch();
    };
    m_presenters.append(&terminals);
}

void MorwickWindowController::makeDocumentPresenters()
{
    const auto focusedPane = [this] { return this->focusedPane(); };
    const auto allDocuments = [this] { return this->allDocuments(); };
    const auto reveal = [this](const Document* document) { m_documentOpener->reveal(document); };

    m_saver = std::make_unique<DocumentSaver>(
        m_window, DocumentSaver::Host{focusedPane, allDocuments, [this] { return m_sidebar->rootFolder(); }, reveal,
                                      [this](const LocalizedError& error) { showError(error); }});
    m_closer = std::make_unique<DocumentCloser>(
        m_window, m_panes, *m_terminalDrawer, *m_saver,
        DocumentCloser::Host{focusedPane, allDocuments, [this] { return m_terminalPresenter->terminalHasFocus(); }, reveal,
                             [this](PaneViewController* pane) { focusPane(pane); },
                             [this](PaneViewController* pane) { collapse(pane); }, [this] { updateWindowTitle(); },
                             [this](const std::shared_ptr<Document>& document) {
                                 return m_documentOpener->keepClosingTab(document);
                             }});
    m_diskChanges = std::make_unique<DiskChangeReview>(m_window, m_panes, *m_statusBar,
                                                       DiskChangeReview::Host{allDocuments, reveal});

    m_saver->onSavedAs = [this] {
        for (PaneViewController* pane : std::as_const(m_panes))
            pane->refreshTabBar();
        updateWindowTitle();
    };
    m_saver->onReloaded = [this](const Document* document) { m_diskChanges->refreshFindMatches(document); };
    m_presenters << m_saver.get() << m_closer.get();
}

void MorwickWindowController::installObservers()
{
    const auto refreshDocuments = [this] {
        for (PaneViewController* pane : std::as_const(m_panes))
            pane->refreshTabBar();
        updateWindowTitle();
    };
    connect(&DocumentChanges::shared(), &DocumentChanges::documentDidChange, this, refreshDocuments);
    connect(&VaultStore::shared(), &VaultStore::changed, this, [this] { updateWindowTitle(); });
    connect(&AppSettings::shared(), &AppSettings::sidebarSideChanged, this,
            [this] { m_sidebarPresenter->placeSidebar(); });
    connect(&PinStore::shared(), &PinStore::changed, this, refreshDocuments);
    connect(&AppSettings::shared(), &AppSettings::interfaceScaleChanged, this, [this] { applyChromeMetrics(); });
}

// The one place a pane learns what it may ask of its window.
PaneViewController* MorwickWindowController::makePane()
{
    auto* pane = new PaneViewController(this);
    const QPointer<MorwickWindowController> self(this);
    PaneViewController::Host host;
    host.isFocused = [self, pane] { return self && self->focusedPane() == pane; };
    host.focus = [self, pane] {
        if (self)
            self->setFocusedPane(pane);
    };
    host.onTitleChange = [self] {
        if (self)
            self->updateWindowTitle();
    };
    host.onSelectionChange = [self] {
        if (self)
            self->m_caretReadout->scheduleUpdate();
    };
    host.onActiveDocumentEdited = [self] {
        if (self)
            self->m_caretReadout->noteActiveDocumentEdited();
    };
    // The hint lives in the status bar while the chord is armed; a message
    // with a timer of its own outlasts the chord.
    host.onChordHint = [self](const std::optional<QString>& hint) {
        if (!self || !self->m_statusBar)
            return;
        StatusBarView* bar = self->m_statusBar;
        if (hint)
            bar->showHint(*hint);
        else if (!bar->hasMessageTimer() && !bar->messageText().isEmpty())
            bar->fadeOutMessage();
    };
    host.split = [self, pane](bool vertical) {
        if (self)
            self->split(pane, vertical);
    };
    host.requestCloseTab = [self, pane](int index) {
        if (self)
            self->m_closer->requestCloseTab(pane, index);
    };
    host.onTabWillClose = [self](const std::shared_ptr<Document>& document) {
        if (self)
            self->m_documentOpener->noteTabWillClose(document);
    };
    host.rootFolder = [self]() -> std::optional<QString> {
        return self ? self->m_sidebar->rootFolder() : std::nullopt;
    };
    host.revealInSidebar = [self](const QString& path) {
        if (self)
            self->m_sidebarPresenter->revealInSidebar(path);
    };
    host.dropTab = [self, pane](const QString& token, int index) {
        if (self)
            self->acceptTabDrop(token, pane, index);
    };
    host.dropTabOutside = [self](const QString& token, const QPoint& point) {
        if (self)
            self->detachTabToNewWindow(token, point);
    };
    host.validate = [self](MenuItem* item) { return self && self->validate(item); };
    pane->setHost(std::move(host));
    pane->view();
    m_panes.append(pane);
    return pane;
}

MorwickWindowController* MorwickWindowController::owning(const PaneViewController* pane)
{
    return pane ? qobject_cast<MorwickWindowController*>(pane->parent()) : nullptr;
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

// The opener asks the window for its panes and documents and reports
// through it; both live as long as the window.
void MorwickWindowController::wireDocumentOpener()
{
    m_documentOpener = std::make_unique<DocumentOpener>(this, m_window, m_panes, *m_sidebar, *m_statusBar);
    DocumentOpener& opener = *m_documentOpener;
    opener.allDocuments = [this] { return allDocuments(); };
    opener.targetPane = [this] { return targetPane(); };
    opener.focusedPane = [this]() -> PaneViewController* { return m_focusedPane; };
    opener.openCount = [this](const Document* document) { return m_closer->openCount(document); };
    opener.focusPane = [this](PaneViewController* pane) { focusPane(pane); };
    opener.collapsePane = [this](PaneViewController* pane) { collapse(pane); };
    opener.showError = [this](const LocalizedError& error) { showError(error); };
    opener.reviewUnsaved = [this](QList<std::shared_ptr<Document>> documents, std::function<void(bool)> completion) {
        m_closer->review(std::move(documents), std::move(completion));
    };
    opener.onDocumentsChanged = [this] { updateWindowTitle(); };
    opener.onFolderApplied = [this](const QString& folder) {
        m_sidebarPresenter->setSidebarVisible(true, m_window->isVisible());
        updateWindowTitle();
        m_folderSearch->reactivateProjectSearch(folder);
    };
    m_presenters.append(m_documentOpener.get());
}

// ---- Panes and documents

PaneViewController* MorwickWindowController::targetPane() const
{
    if (m_focusedPane)
        return m_focusedPane;
    return m_panes.isEmpty() ? nullptr : m_panes.front();
}

void MorwickWindowController::focusPane(PaneViewController* pane)
{
    if (!pane)
        return;
    setFocusedPane(pane);
    pane->focusEditor();
}

void MorwickWindowController::showError(const LocalizedError& error)
{
    AlertSpec alert;
    alert.style = AlertStyle::Warning;
    alert.messageText = error.errorDescription();
    alert.informativeText = error.recoverySuggestion();
    Prompter::showAlert(m_window, alert, [](const AlertAnswer&) {});
}

QList<std::shared_ptr<Document>> MorwickWindowController::allDocuments() const
{
    QList<std::shared_ptr<Document>> documents;
    for (const PaneViewController* pane : m_panes) {
        for (const PaneViewController::Tab& tab : pane->tabs()) {
            if (tab.document && !documents.contains(tab.document))
                documents << tab.document;
        }
    }
    return documents;
}

std::shared_ptr<Document> MorwickWindowController::sharedDocument(const Document* document) const
{
    for (const PaneViewController* pane : m_panes) {
        for (const PaneViewController::Tab& tab : pane->tabs()) {
            if (tab.document.get() == document)
                return tab.document;
        }
    }
    return nullptr;
}

bool MorwickWindowController::hasNoFolder() const
{
    return !m_sidebar->rootFolder().has_value();
}

bool MorwickWindowController::isEmpty() const
{
    if (!hasNoFolder() || m_panes.size() != 1)
        return false;
    const QList<std::shared_ptr<Document>> documents = allDocuments();
    if (documents.isEmpty())
        return true;
    return documents.size() == 1 && !documents.front()->filePath() && !documents.front()->isDirty();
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
        DocumentFormatCommands::addCommands(t);
        NavigationCommands::addCommands(t);
        addOverlayCommands(t);
        return t;
    }();
    return table;
}

// The focused pane follows the presenters: the walk reaches a pane itself
// while the focus is inside it, and the focused pane while the focus is
// elsewhere in the window (the sidebar, an overlay). A drawer with the focus
// takes the commands it shares with the editor before anyone.
bool MorwickWindowController::respondsTo(const QString& action) const
{
    for (const Responder* presenter : m_presenters)
        if (presenter->respondsTo(action))
            return true;
    if (m_focusedPane && m_focusedPane->respondsTo(action))
        return true;
    return commands().contains(action);
}

void MorwickWindowController::perform(const QString& action, QObject* sender)
{
    if (m_terminalPresenter->performInTerminal(action, sender))
        return;
    for (Responder* presenter : m_presenters)
        if (presenter->respondsTo(action)) {
            presenter->perform(action, sender);
            return;
        }
    if (m_focusedPane && m_focusedPane->respondsTo(action)) {
        m_focusedPane->perform(action, sender);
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
