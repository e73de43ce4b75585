/*
 * Assembles the sidebar from its parts and keeps what it shows in step with the mode, the folder
 * and the pins. The constructor makes and wires the parts, and the first call of view() builds the
 * widgets from them. Before that, a mode, root, panel or inset is only stored, and buildView()
 * picks it up. Later changes to the mode, the root, the rows or the pins end in
 * updateEmptyState(), which works out afresh what is visible. The tree and the three containers
 * share one grid cell, so that method alone keeps them from showing on top of each other.
 */
#include "sidebar/SidebarViewController.h"

#include "core/AppSettings.h"
#include "core/ChromeMetrics.h"
#include "platform/Prompter.h"
#include "sidebar/PinStore.h"
#include "sidebar/PinnedFilesView.h"
#include "sidebar/SidebarRootView.h"
#include "sidebar/VaultStore.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace morwick {

namespace {

// The layout made here is the one host() later reaches through container->layout(), so a container
// without one could not take a panel. It starts hidden and stays so until updateEmptyState() finds
// its mode active.
QWidget* makeContainer(QWidget* parent)
{
    auto* container = new QWidget(parent);
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    container->hide();
    return container;
}

} // namespace

// Fields are constructed in the order the class declares them, whatever the order of this list.
// Pins, tree and renaming must stay declared ahead of the parts that take references to them, or
// those parts would be handed objects that do not exist yet.
SidebarViewController::SidebarViewController()
    : m_pins(std::make_unique<SidebarPins>()),
      m_tree(std::make_unique<SidebarTree>(*m_pins)),
      m_renaming(std::make_unique<SidebarRenaming>(*m_tree, *m_pins)),
      m_drops(std::make_unique<SidebarDrops>(*m_tree)),
      m_contextMenu(std::make_unique<SidebarContextMenu>(*m_tree)),
      m_itemCommands(std::make_unique<SidebarItemCommands>(*m_tree, *m_renaming, *m_contextMenu)),
      m_modeStrip(std::make_unique<SidebarModeStrip>()),
      m_emptyStates(std::make_unique<SidebarEmptyStates>()),
      m_vaultButton(std::make_unique<SidebarVaultButton>())
{
    wireParts();
}

SidebarViewController::~SidebarViewController()
{
    // A field torn down with the view ends no naming.
    m_renaming.reset();
    // What was handed over for a view never built.
    for (const QPointer<QWidget>& waiting : {m_searchPanel, m_terminalsList}) {
        // A widget with a parent is deleted by that parent, so only one that nobody took is
        // deleted here. The QPointer reads null if the widget is already gone.
        if (waiting && !waiting->parent())
            delete waiting.data();
    }
    // The view goes before the model it shows.
    if (m_frame && !m_frame->parent())
        delete m_frame.data();
    // When the view sits in a frame deleted just above, it went as the frame's child and this
    // pointer is already null. The delete is for a view that was never placed in a parent.
    if (m_view && !m_view->parent())
        delete m_view.data();
}

// The lambdas read the controller's public callbacks when they run, not now, so the window may set
// or replace them after construction.
void SidebarViewController::wireParts()
{
    const auto report = [this](const QString& message, const QString& detail) { this->report(message, detail); };
    m_tree->onFailure = report;
    m_renaming->onFailure = report;
    m_drops->onFailure = report;
    m_itemCommands->onFailure = report;
    // Unlike the renaming's callback below, this one also needs a living window controller; once
    // that is gone, a request from the tree opens nothing.
    m_tree->onOpenFile = [this](const QString& path, bool newTab) {
        if (m_windowController && onOpenFile)
            onOpenFile(path, newTab);
    };
    m_renaming->onOpenFile = [this](const QString& path, bool newTab) {
        if (onOpenFile)
            onOpenFile(path, newTab);
    };
    m_tree->onRowsChanged = [this] { updateEmptyState(); };
    m_tree->onItemMoved = [this](const QString& from, const QString& to) {
        if (onItemMoved)
            onItemMoved(from, to);
    };
    // The renaming goes first when the sidebar is destroyed.
    m_tree->isNamingARow = [this] { return m_renaming && m_renaming->isNamingARow(); };
    // reset() in the destructor clears m_renaming before it deletes the object, so a call arriving
    // during that teardown finds null and is skipped.
    m_tree->settleNaming = [this] {
        if (m_renaming)
            m_renaming->settleRenaming();
    };
    m_tree->namedNode = [this] { return m_renaming ? m_renaming->renamingNode() : nullptr; };
    // The callback is copied before the call, so it stays alive even if the call itself replaces
    // or clears onItemCopied.
    m_drops->onItemCopied = [this](const QString& path) {
        if (const std::function<void(const QString&)> notify = onItemCopied)
            notify(path);
    };
    m_itemCommands->onItemDeleted = [this](const QString& path) {
        if (onItemDeleted)
            onItemDeleted(path);
    };
    // Asked for at each use, because the view may be built later or move to another window.
    m_itemCommands->window = [this]() -> QWidget* { return m_view ? m_view->window() : nullptr; };
}

QWidget* SidebarViewController::view()
{
    if (!m_view) {
        buildView();
        // With the frame made first, the view joins it here; with the view made first, frame()
        // adds it. Either order ends the same. onViewBuilt has already run by now, so during that
        // callback the view is not yet in the frame.
        if (m_frame)
            m_frame->layout()->addWidget(m_view);
    }
    return m_view;
}

QWidget* SidebarViewController::frame()
{
    if (!m_frame) {
        m_frame = new QWidget;
        auto* layout = new QVBoxLayout(m_frame);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        if (m_view)
            layout->addWidget(m_view);
    }
    return m_frame;
}

void SidebarViewController::buildView()
{
    auto* root = new SidebarRootView;
    // Set before the rest is built: applyChromeMetrics() and updateEmptyState() return early while
    // m_view is null, and a view() call from onViewBuilt must find this view instead of starting a
    // second build.
    m_view = root;

    QWidget* modeRow = m_modeStrip->build(root, m_windowButtonInset);
    // Turns a callback member into a click handler that looks the member up at click time. A click
    // on the search button, for example, runs onShowSearch if it is set and the window controller
    // still exists; the mode itself stays until the window calls setMode().
    const auto ask = [this](std::function<void()> SidebarViewController::* callback) {
        return [this, callback] {
            if (m_windowController && this->*callback)
                (this->*callback)();
        };
    };
    connect(m_modeStrip->filesButton(), &QAbstractButton::clicked, this, ask(&SidebarViewController::onShowFiles));
    connect(m_modeStrip->searchButton(), &QAbstractButton::clicked, this, ask(&SidebarViewController::onShowSearch));
    connect(m_modeStrip->pinnedButton(), &QAbstractButton::clicked, this, ask(&SidebarViewController::onShowPinned));
    connect(m_modeStrip->terminalsButton(), &QAbstractButton::clicked, this, ask(&SidebarViewController::onShowTerminals));

    auto* body = new QWidget(root);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    SidebarOutlineView* outline = m_tree->build(body);
    connect(outline, &QWidget::customContextMenuRequested, m_contextMenu.get(), &SidebarContextMenu::popUp);
    m_drops->install();
    grid->addWidget(outline, 0, 0);

    m_emptyStates->build(body, grid);
    connect(m_emptyStates->chooseVaultButton(), &QAbstractButton::clicked, this, ask(&SidebarViewController::onShowVaultMenu));
    connect(m_emptyStates->openFolderButton(), &QAbstractButton::clicked, this, [this] {
        if (onOpenFolder)
            onOpenFolder();
    });

    m_searchContainer = makeContainer(body);
    m_pinnedContainer = makeContainer(body);
    m_terminalsContainer = makeContainer(body);
    for (QWidget* container : {m_searchContainer.data(), m_pinnedContainer.data(), m_terminalsContainer.data()})
        grid->addWidget(container, 0, 0);
    // The folder and the active file may have been set before there was a view, so the list starts
    // from the tree's current values.
    m_pins->buildList(m_pinnedContainer, rootFolder(), m_tree->activeFilePath(), [this](const QString& path) {
        if (onOpenFile)
            onOpenFile(path, true);
    });
    // What the window handed over before the view was built.
    for (auto [container, held] : {std::pair{m_searchContainer.data(), &m_searchPanel},
                                   std::pair{m_terminalsContainer.data(), &m_terminalsList}}) {
        // The pointer is emptied before host() is called because host() returns at once when the
        // held widget equals the new one; without this the waiting widget would never enter its
        // container.
        QWidget* waiting = *held;
        *held = nullptr;
        host(container, *held, waiting);
    }

    SidebarFooterView* footer = m_vaultButton->build(root);
    connect(m_vaultButton->headerButton(), &QAbstractButton::clicked, this, ask(&SidebarViewController::onShowVaultMenu));

    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(modeRow);
    // The only row with a stretch factor, so the body takes the spare height.
    column->addWidget(body, 1);
    column->addWidget(footer);

    m_contextMenu->build(root);
    m_pins->refresh();
    applyChromeMetrics();
    root->resize(int(Chrome::pad(220)), 400);
    updateEmptyState();
    installObservers();
    if (onViewBuilt)
        onViewBuilt();
}

// Called from buildView() after the widgets exist, since the handlers reach them. Passing this as
// the context ends each connection with the controller.
void SidebarViewController::installObservers()
{
    connect(&AppSettings::shared(), &AppSettings::interfaceScaleChanged, this, [this] { applyChromeMetrics(); });
    connect(&VaultStore::shared(), &VaultStore::changed, this, [this] { updateEmptyState(); });
    connect(&PinStore::shared(), &PinStore::changed, this, [this] { pinsDidChange(); });
    // Runs inside the setter: a reveal that turns hidden files on finds the
    // tree dropped by the time the setter returns.
    connect(&AppSettings::shared(), &AppSettings::showHiddenFilesChanged, this, [this] { m_tree->reloadTreeFromDisk(); });
}

// ---- Mode, root and the body's states

void SidebarViewController::setMode(Mode mode)
{
    if (mode == m_mode || (mode == Mode::search && !rootNode()))
        return;
    m_mode = mode;
    // The list exists only once the view is built. It is reloaded before updateEmptyState() shows
    // it.
    if (mode == Mode::pinned && m_pins->list())
        m_pins->list()->reload();
    updateEmptyState();
}

void SidebarViewController::setRoot(const QString& folder)
{
    m_tree->setRoot(folder);
    if (!m_view)
        return;
    // Scoped by the tree's own rootFolder() rather than the argument, because the tree keeps the
    // standardized form.
    m_pins->list()->setScope(rootFolder());
    applyHeaderStyle();
    updateEmptyState();
}

// Decides all visibility from the mode and the root. With no folder in pinned mode, only the
// pinned container shows. With a folder in files mode that has an empty reason, the outline hides
// and the reason shows in its place.
void SidebarViewController::updateEmptyState()
{
    if (!m_view)
        return;
    const FileNode::Ptr& rootNode = m_tree->rootNode();
    const bool hasFolder = rootNode != nullptr;
    std::optional<FileNode::EmptyReason> reason;
    if (!hasFolder) {
        m_emptyStates->emptyStack()->setVisible(m_mode == Mode::files || m_mode == Mode::search);
    } else {
        m_emptyStates->emptyStack()->hide();
        if (m_mode == Mode::files && rootNode->isDirectory()) {
            // Called for its effect, not its result: the folder has to be listed before its cached
            // empty reason is read.
            rootNode->children();
            reason = rootNode->cachedEmptyReason();
        }
    }
    m_emptyStates->showFolderEmptyReason(reason);
    m_tree->outline()->setVisible(hasFolder && !reason && m_mode == Mode::files);
    m_modeStrip->setButtonsVisible(hasFolder);
    m_vaultButton->setShown(hasFolder);
    m_searchContainer->setVisible(hasFolder && m_mode == Mode::search);
    m_pinnedContainer->setVisible(m_mode == Mode::pinned);
    m_terminalsContainer->setVisible(m_mode == Mode::terminals);
    // Indexed by the Mode value, so the order must match the enum: Mode::pinned is 2 and picks
    // pinnedButton(). A new mode needs an entry at its own number.
    const SidebarModeButton* buttons[] = {m_modeStrip->filesButton(), m_modeStrip->searchButton(),
                                          m_modeStrip->pinnedButton(), m_modeStrip->terminalsButton()};
    m_modeStrip->showActive(buttons[int(m_mode)]);
}

void SidebarViewController::applyHeaderStyle()
{
    if (rootNode())
        m_vaultButton->showFolderName(rootNode()->name());
}

void SidebarViewController::showFolderProvenance(bool isVault, const std::optional<QString>& path)
{
    // Without a path the folder's name stands in for it.
    if (rootNode())
        m_vaultButton->showProvenance(isVault, path.value_or(rootNode()->name()));
}

void SidebarViewController::setWindowButtonInset(double inset)
{
    if (inset == m_windowButtonInset)
        return;
    m_windowButtonInset = inset;
    // A strip not built yet is built with it.
    m_modeStrip->setInset(inset);
}

// Swaps the widget shown in a container. The old one is detached, not deleted, and only if it is
// still in this container; one that has since moved elsewhere is left alone. A null view just
// empties the container.
void SidebarViewController::host(QWidget* container, QPointer<QWidget>& held, QWidget* view)
{
    if (held == view)
        return;
    if (held && held->parentWidget() == container)
        held->setParent(nullptr);
    held = view;
    if (view) {
        container->layout()->addWidget(view);
        // Changing a widget's parent hides it, so it has to be shown again; it still appears only
        // while its container is visible.
        view->show();
    }
}

void SidebarViewController::setSearchPanel(QWidget* panel)
{
    if (!m_view) {
        m_searchPanel = panel; // hosted when the view is built
        return;
    }
    host(m_searchContainer, m_searchPanel, panel);
}

// Building the view first is what makes the list exist, so callers get a list even before the
// sidebar was ever shown.
PinnedFilesView* SidebarViewController::pinnedList()
{
    view();
    return m_pins->list();
}

void SidebarViewController::setTerminalsList(QWidget* list)
{
    if (!m_view) {
        m_terminalsList = list; // hosted when the view is built
        return;
    }
    host(m_terminalsContainer, m_terminalsList, list);
}

void SidebarViewController::applyChromeMetrics()
{
    if (!m_view)
        return;
    applyHeaderStyle();
    m_emptyStates->applyChromeMetrics();
    m_modeStrip->applyChromeMetrics();
    m_vaultButton->applyChromeMetrics();
    SidebarOutlineView* outline = m_tree->outline();
    outline->setIndentation(int(Chrome::pad(13)));
    // Lays the rows out again, so that they take up the new metrics.
    outline->doItemsLayout();
    m_tree->applyActiveHighlight();
    m_pins->list()->applyChromeMetrics();
    m_view->updateGeometry();
    m_view->update();
}

// ---- The tree, for the window and the poller

void SidebarViewController::pinsDidChange()
{
    // With a folder the pinned mode stays even when its list is empty. The pins are asked for
    // without a folder, as there is none to scope them.
    if (m_mode == Mode::pinned && !rootNode() && PinStore::pins(std::nullopt).isEmpty())
        setMode(Mode::files);
    m_pins->refresh();
    m_tree->repaintRows();
    updateEmptyState();
}

void SidebarViewController::apply(const FileNode::DiskSurvey& survey)
{
    m_pins->reloadListIfChanged();
    m_tree->apply(survey);
}

bool SidebarViewController::focusFileTree()
{
    // isVisible() is also false when an ancestor is hidden, so a hidden frame gives false too.
    if (!rootNode() || !m_view || !m_view->isVisible())
        return false;
    return m_tree->focus();
}

void SidebarViewController::highlightActiveFile(const std::optional<QString>& path)
{
    m_tree->highlightActiveFile(path);
    // Takes the path back from the tree, so both marks follow the same stored value.
    if (m_pins->list())
        m_pins->list()->highlightActiveFile(m_tree->activeFilePath());
}

bool SidebarViewController::revealFile(const QString& path)
{
    // Checked before view(), so a reveal without a folder does not build the sidebar.
    if (!rootNode())
        return false;
    view();
    return m_tree->revealFile(path);
}

void SidebarViewController::contextMoveToTrash()
{
    m_itemCommands->contextMoveToTrash();
}

void SidebarViewController::report(const QString& message, const QString& detail)
{
    AlertSpec spec;
    spec.style = AlertStyle::Warning;
    spec.messageText = message;
    spec.informativeText = detail;
    spec.buttons = {QStringLiteral("OK")};
    // The alert has a single button, so its answer is ignored. Before the view is built there is
    // no window to pass.
    Prompter::showAlert(m_view ? m_view->window() : nullptr, spec, [](const AlertAnswer&) {});
}

} // namespace morwick
