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
#include "platform/Appearance.h"
#include "platform/NativePath.h"
#include "platform/Prompter.h"
#include "platform/QtOneShotTimer.h"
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
#include "window/ErrorAlert.h"
#include "window/FolderSearchPresenter.h"
#include "window/MenuValidation.h"
#include "window/NavigationCommands.h"
#include "window/PaneSet.h"
#include "window/PaneViewController.h"
#include "window/QuickOpenController.h"
#include "window/SidebarPresenter.h"
#include "window/StatusBarView.h"
#include "window/TerminalPresenter.h"
#include "window/WindowCloseGuard.h"
#include "window/WindowServices.h"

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

MorwickWindowController::MorwickWindowController(bool openUntitled, std::shared_ptr<const WindowServices> services)
    : m_services(services ? std::move(services) : std::make_shared<const WindowServices>())
{
    m_rootContainer = new QWidget;
    m_statusBar = new StatusBarView(nullptr, m_services->timers);
    m_statusBar->setPendingUpdateProvider(m_services->pendingUpdate);
    m_terminalDrawer = std::make_unique<TerminalDrawerController>();
    m_sidebar = std::make_unique<SidebarViewController>();
    buildWindow(openUntitled, m_services->timers);
}

MorwickWindowController::~MorwickWindowController()
{
    m_paneSet->deletePanes();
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

void MorwickWindowController::buildWindow(bool openUntitled, const OneShotTimers& timers)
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
    m_paneSet = std::make_unique<PaneSet>(window);
    m_caretReadout = std::make_unique<CaretReadoutPresenter>(*m_statusBar, *m_paneSet, timers);
    m_sidebarSplit = new SidebarSplitView;
    editorColumn()->setMinimumWidth(300);
    makePresenters();
    new WindowCloseGuard(window, m_closer.get());

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_sidebarSplit);

    m_sidebar->setWindowController(this);
    wireSidebar();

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

// The presenters are made in the order they use each other: each takes the
// pane set and those made before it, and tells those made after it through
// its signals. The window controller keeps only the overlays and the title.
void MorwickWindowController::makePresenters()
{
    PaneSet& panes = *m_paneSet;
    connect(&panes, &PaneSet::focusChanged, this, &MorwickWindowController::updateWindowTitle);
    connect(&panes, &PaneSet::paneRemoved, this, &MorwickWindowController::updateWindowTitle);
    connect(&panes, &PaneSet::documentsChanged, this, &MorwickWindowController::updateWindowTitle);

    m_documentOpener = std::make_unique<DocumentOpener>(this, m_window, panes, *m_sidebar, *m_statusBar, *m_services);
    m_diskChanges = std::make_unique<DiskChangeReview>(m_window, panes, *m_statusBar);
    m_saver = std::make_unique<DocumentSaver>(m_window, panes, *m_sidebar, *m_diskChanges);
    m_sidebarPresenter = std::make_unique<SidebarPresenter>(m_window, *m_sidebar, *m_sidebarSplit, *editorColumn(),
                                                            *m_terminalDrawer, *m_statusBar, panes);
    m_folderSearch = std::make_unique<FolderSearchPresenter>(m_window, *m_sidebar, *m_sidebarPresenter, *m_statusBar,
                                                             panes, *m_documentOpener, *m_services);
    // Find in folder about to show closes the overlays, then leaves the
    // terminal view.
    connect(m_folderSearch.get(), &FolderSearchPresenter::willShow, this, [this] { dismissOverlays(); });
    m_terminalPresenter = std::make_unique<TerminalPresenter>(*m_terminalDrawer, *editorColumn(), *m_sidebar, panes,
                                                              *m_sidebarPresenter, *m_folderSearch);
    connect(m_terminalPresenter.get(), &TerminalPresenter::overlaysShouldClose, this, [this] { dismissOverlays(); });
    m_closer = std::make_unique<DocumentCloser>(m_window, panes, *m_terminalDrawer, *m_saver, *m_terminalPresenter,
                                                *m_documentOpener, *m_services);
    m_documentOpener->setReviewer(m_closer.get());

    // A folder taken: the sidebar shows, the title names it, and a shown
    // find in folder searches it.
    DocumentOpener* opener = m_documentOpener.get();
    connect(opener, &DocumentOpener::folderApplied, m_sidebarPresenter.get(), &SidebarPresenter::showForFolder);
    connect(opener, &DocumentOpener::folderApplied, this, &MorwickWindowController::updateWindowTitle);
    connect(opener, &DocumentOpener::folderApplied, m_folderSearch.get(),
            &FolderSearchPresenter::reactivateProjectSearch);

    m_presenters << m_saver.get() << m_closer.get() << m_sidebarPresenter.get() << m_folderSearch.get()
                 << m_terminalPresenter.get() << m_documentOpener.get();
}

void MorwickWindowController::installObservers()
{
    const auto refreshDocuments = [this] {
        m_paneSet->refreshTabBars();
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
    host.timers = m_services->timers;
    host.isFocused = [self, pane] { return self && self->m_paneSet->focusedPane() == pane; };
    host.focus = [self, pane] {
        if (self)
            self->m_paneSet->setFocusedPane(pane);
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
    // Why an editor's text is shown without colours, said once in the
    // status bar (and to a screen reader, which reads the bar only when
    // looked at).
    host.onColouringProblem = [self](const QString& problem) {
        if (!self || !self->m_statusBar || self->m_toldColouringProblems.contains(problem))
            return;
        self->m_toldColouringProblems.insert(problem);
        self->m_statusBar->showMessage(problem, 6);
        Appearance::announce(self->m_statusBar, problem);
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
    // Files dropped on an editor open in its pane, as new tabs after the
    // active one; a folder dropped there opens nothing.
    host.openDroppedFiles = [self, pane](const QStringList& paths) {
        if (!self || !self->m_paneSet->contains(pane))
            return;
        self->m_paneSet->setFocusedPane(pane);
        for (const QString& path : paths) {
            if (self && !NativePath::isDirectory(path))
                self->documentOpener().open(path, std::nullopt, true, OpenPolicy::insertAfterActive);
        }
    };
    host.validate = [self](MenuItem* item) { return self && self->validate(item); };
    pane->setHost(std::move(host));
    pane->view();
    m_paneSet->add(pane);
    return pane;
}

MorwickWindowController* MorwickWindowController::owning(const PaneViewController* pane)
{
    return pane ? qobject_cast<MorwickWindowController*>(pane->parent()) : nullptr;
}

// ---- Panes and documents (the pane set's)

const QList<PaneViewController*>& MorwickWindowController::panes() const
{
    return m_paneSet->panes();
}

PaneViewController* MorwickWindowController::focusedPane() const
{
    return m_paneSet->focusedPane();
}

void MorwickWindowController::setFocusedPane(PaneViewController* pane)
{
    m_paneSet->setFocusedPane(pane);
}

PaneViewController* MorwickWindowController::targetPane() const
{
    return m_paneSet->targetPane();
}

void MorwickWindowController::focusPane(PaneViewController* pane)
{
    m_paneSet->focusPane(pane);
}

QList<std::shared_ptr<Document>> MorwickWindowController::allDocuments() const
{
    return m_paneSet->documents();
}

void MorwickWindowController::split(PaneViewController* pane, bool vertical)
{
    if (m_paneSet->contains(pane))
        m_paneSet->split(pane, makePane(), vertical);
}

void MorwickWindowController::collapse(PaneViewController* pane)
{
    m_paneSet->collapse(pane);
}

PaneViewController* MorwickWindowController::nearestPane(const QRectF& rect) const
{
    return m_paneSet->nearestPane(rect);
}

void MorwickWindowController::focusEditorPane(FocusDirection direction)
{
    m_paneSet->focusNeighbour(direction);
}

void MorwickWindowController::showError(const LocalizedError& error)
{
    ErrorAlert::show(m_window, error);
}

bool MorwickWindowController::hasNoFolder() const
{
    return !m_sidebar->rootFolder().has_value();
}

bool MorwickWindowController::isEmpty() const
{
    if (!hasNoFolder() || m_paneSet->panes().size() != 1)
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
    if (PaneViewController* focused = m_paneSet->focusedPane(); focused && focused->respondsTo(action))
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
    if (PaneViewController* focused = m_paneSet->focusedPane(); focused && focused->respondsTo(action)) {
        focused->perform(action, sender);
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
