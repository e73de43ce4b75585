#include "sidebar/SidebarViewController.h"


#include "core/AppSettings.h"
#include "core/ChromeMetrics.h"
#include "core/Theme.h"
#include "platform/NativePath.h"
#include "sidebar/FileCellDelegate.h"
#include "sidebar/PathRelation.h"
#include "sidebar/PinStore.h"
#include "sidebar/PinnedFilesView.h"
#include "sidebar/SidebarRootView.h"
#include "sidebar/VaultStore.h"
#include "widgets/LabelColor.h"
#include "widgets/SidebarSymbolView.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace morwick {

namespace {

struct EmptyWords {
    const char* symbol;
    const char* label;
    const char* hint;
};

EmptyWords wordsFor(FileNode::EmptyReason reason)
{
    switch (reason) {
    case FileNode::EmptyReason::unreadable:
        return {"lock", "Can’t read this folder", "Morwick doesn’t have permission to list what’s in it."};
    case FileNode::EmptyReason::empty:
        return {"folder", "This folder is empty", "File ▸ New File puts the first one in it."};
    case FileNode::EmptyReason::filtered:
        break;
    }
    return {"eye.slash", "Nothing to show here",
            "It holds only files the tree doesn’t list — archives, executables, packages, and hidden files."};
}

// The context menu's items in order; an empty name is a separator.
struct MenuEntry {
    const char* title;
    const char* action;
};

constexpr MenuEntry menuEntries[] = {
    {"New File", "contextNewFile"},
    {"New Folder", "contextNewFolder"},
    {nullptr, nullptr},
    {"Rename", "contextRename"},
    {"Move to Trash", "contextMoveToTrash"},
    {nullptr, nullptr},
    {"Pin File", "contextTogglePin"},
    {"Show in File Manager", "contextRevealInFileManager"},
    {"New Terminal Here", "contextNewTerminalHere"},
    {nullptr, nullptr},
    {"Copy Path", "contextCopyPath"},
    {"Copy Relative Path", "contextCopyRelativePath"},
};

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

SidebarViewController::SidebarViewController() { installItemCommands(); }

SidebarViewController::~SidebarViewController()
{
    // A field torn down with the view ends no naming.
    if (m_renaming && m_renaming->field)
        m_renaming->field->removeEventFilter(this);
    m_renaming.reset();
    // What was handed over for a view never built.
    for (const QPointer<QWidget>& waiting : {m_searchPanel, m_terminalsList}) {
        if (waiting && !waiting->parent())
            delete waiting.data();
    }
    // The view goes before the model it shows.
    if (m_frame && !m_frame->parent())
        delete m_frame.data();
    if (m_view && !m_view->parent())
        delete m_view.data();
    else if (m_outline)
        m_outline->setModel(nullptr);
}

QWidget* SidebarViewController::view()
{
    if (!m_view) {
        buildView();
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
    m_view = root;

    // The strip of mode buttons, flush right: files, terminals, search,
    // pinned; the spacer keeps room for the window's own buttons.
    m_modeRow = new QWidget(root);
    // Made in the order they show, which is the order Tab walks them.
    m_filesButton = new SidebarModeButton(QStringLiteral("list.bullet.indent"), tr("Files"), m_modeRow);
    m_terminalsButton = new SidebarModeButton(QStringLiteral("terminal"), tr("Terminal View"), m_modeRow);
    m_searchButton = new SidebarModeButton(
        QStringLiteral("magnifyingglass"),
        tr("Find in Folder (%1)").arg(QKeySequence(QStringLiteral("Ctrl+Shift+F")).toString(QKeySequence::NativeText)),
        m_modeRow);
    m_pinnedButton = new SidebarModeButton(QStringLiteral("pin"), tr("Pinned Files"), m_modeRow);
    auto* modes = new QHBoxLayout(m_modeRow);
    modes->setSpacing(0);
    m_insetSpacer = new QSpacerItem(int(m_windowButtonInset), 0, QSizePolicy::Preferred, QSizePolicy::Minimum);
    modes->addItem(m_insetSpacer);
    modes->addStretch(1);
    m_modeButtons = new QWidget(m_modeRow);
    auto* buttons = new QHBoxLayout(m_modeButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    for (SidebarModeButton* button : {m_filesButton.data(), m_terminalsButton.data(), m_searchButton.data(), m_pinnedButton.data()})
        buttons->addWidget(button);
    modes->addWidget(m_modeButtons);
    const auto ask = [this](std::function<void()> SidebarViewController::* callback) {
        return [this, callback] {
            if (m_windowController && this->*callback)
                (this->*callback)();
        };
    };
    connect(m_filesButton, &QAbstractButton::clicked, this, ask(&SidebarViewController::onShowFiles));
    connect(m_searchButton, &QAbstractButton::clicked, this, ask(&SidebarViewController::onShowSearch));
    connect(m_pinnedButton, &QAbstractButton::clicked, this, ask(&SidebarViewController::onShowPinned));
    connect(m_terminalsButton, &QAbstractButton::clicked, this, ask(&SidebarViewController::onShowTerminals));

    auto* body = new QWidget(root);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    m_outline = new SidebarOutlineView(body);
    auto* cells = new FileCellDelegate(m_outline);
    cells->rowPoints = 26;
    cells->isPinned = [this](const FileNode& node) { return !node.isDirectory() && m_pinnedPaths.contains(node.path()); };
    m_outline->setItemDelegate(cells);
    m_outline->setExpandsOnDoubleClick(false);
    m_outline->setDragEnabled(true);
    m_outline->setDragDropMode(QAbstractItemView::DragDrop);
    m_outline->setDropIndicatorShown(false);
    m_outline->setDefaultDropAction(Qt::CopyAction);
    m_outline->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_outline, &QAbstractItemView::clicked, this, &SidebarViewController::rowClicked);
    connect(m_outline, &QWidget::customContextMenuRequested, this, &SidebarViewController::showContextMenu);
    connect(m_outline, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (m_model && m_model->canFetchMore(index))
            m_model->fetchMore(index);
        applyActiveHighlight();
    });
    m_outline->onActivateRow = [this] { activateSelectedRow(); };
    m_outline->onExpandRow = [this] { expandSelectedRow(); };
    m_outline->onCollapseRow = [this] { collapseSelectedRow(); };
    installDrops();
    grid->addWidget(m_outline, 0, 0);

    // No folder: an invitation to choose a vault or open a folder.
    m_emptyStack = new QWidget(body);
    auto* empty = new QVBoxLayout(m_emptyStack);
    m_emptyIcon = new SidebarSymbolView(Theme::quaternaryLabel(), m_emptyStack);
    m_emptyLabel = new QLabel(tr("No folder open"), m_emptyStack);
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_emptyLabel->setWordWrap(true);
    setLabelColor(m_emptyLabel, Theme::tertiaryLabel());
    m_chooseVaultButton = new QPushButton(tr("Choose Vault…"), m_emptyStack);
    connect(m_chooseVaultButton, &QAbstractButton::clicked, this, ask(&SidebarViewController::onShowVaultMenu));
    m_openFolderButton = new QPushButton(tr("Open a folder instead"), m_emptyStack);
    m_openFolderButton->setFlat(true);
    m_openFolderButton->setCursor(Qt::PointingHandCursor);
    connect(m_openFolderButton, &QAbstractButton::clicked, this, [this] {
        if (onOpenFolder)
            onOpenFolder();
    });
    empty->addWidget(m_emptyIcon, 0, Qt::AlignHCenter);
    empty->addWidget(m_emptyLabel, 0, Qt::AlignHCenter);
    empty->addWidget(m_chooseVaultButton, 0, Qt::AlignHCenter);
    empty->addWidget(m_openFolderButton, 0, Qt::AlignHCenter);
    // The empty states give way in a narrow sidebar rather than widen it.
    m_emptyStack->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    grid->addWidget(m_emptyStack, 0, 0, Qt::AlignVCenter);

    // A folder without rows: why.
    m_folderEmptyStack = new QWidget(body);
    auto* folderEmpty = new QVBoxLayout(m_folderEmptyStack);
    m_folderEmptyIcon = new SidebarSymbolView(Theme::quaternaryLabel(), m_folderEmptyStack);
    m_folderEmptyLabel = new QLabel(m_folderEmptyStack);
    m_folderEmptyLabel->setAlignment(Qt::AlignCenter);
    m_folderEmptyLabel->setWordWrap(true);
    setLabelColor(m_folderEmptyLabel, Theme::tertiaryLabel());
    m_folderEmptyHint = new QLabel(m_folderEmptyStack);
    m_folderEmptyHint->setAlignment(Qt::AlignCenter);
    m_folderEmptyHint->setWordWrap(true);
    setLabelColor(m_folderEmptyHint, Theme::quaternaryLabel());
    folderEmpty->addWidget(m_folderEmptyIcon, 0, Qt::AlignHCenter);
    folderEmpty->addWidget(m_folderEmptyLabel);
    folderEmpty->addWidget(m_folderEmptyHint);
    m_folderEmptyStack->hide();
    m_folderEmptyStack->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    grid->addWidget(m_folderEmptyStack, 0, 0, Qt::AlignVCenter);

    m_searchContainer = makeContainer(body);
    m_pinnedContainer = makeContainer(body);
    m_terminalsContainer = makeContainer(body);
    for (QWidget* container : {m_searchContainer.data(), m_pinnedContainer.data(), m_terminalsContainer.data()})
        grid->addWidget(container, 0, 0);
    m_pinnedList = new PinnedFilesView(m_pinnedContainer);
    m_pinnedList->setScope(m_rootFolder);
    m_pinnedList->highlightActiveFile(m_activeFilePath);
    m_pinnedList->onOpen = [this](const QString& path) {
        if (onOpenFile)
            onOpenFile(path, true);
    };
    m_pinnedContainer->layout()->addWidget(m_pinnedList);
    // What the window handed over before the view was built.
    for (auto [container, held] : {std::pair{m_searchContainer.data(), &m_searchPanel},
                                   std::pair{m_terminalsContainer.data(), &m_terminalsList}}) {
        QWidget* waiting = *held;
        *held = nullptr;
        host(container, *held, waiting);
    }

    m_footer = new SidebarFooterView(root);
    m_headerButton = new SidebarHeaderButton(m_footer);
    m_headerButton->setToolTip(m_provenance.isEmpty() ? tr("Switch vault") : m_provenance);
    connect(m_headerButton, &QAbstractButton::clicked, this, ask(&SidebarViewController::onShowVaultMenu));
    auto* footer = new QHBoxLayout(m_footer);
    footer->setContentsMargins(0, 0, 0, 0);
    footer->addWidget(m_headerButton);

    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_modeRow);
    column->addWidget(body, 1);
    column->addWidget(m_footer);

    buildContextMenu();
    refreshPinnedPaths();
    if (m_rootNode)
        resetModel();
    applyChromeMetrics();
    root->resize(int(Chrome::pad(220)), 400);
    updateEmptyState();
    installObservers();
    if (onViewBuilt)
        onViewBuilt();
}

void SidebarViewController::installObservers()
{
    connect(&AppSettings::shared(), &AppSettings::interfaceScaleChanged, this, [this] { applyChromeMetrics(); });
    connect(&VaultStore::shared(), &VaultStore::changed, this, [this] { updateEmptyState(); });
    connect(&PinStore::shared(), &PinStore::changed, this, [this] { pinsDidChange(); });
    // Runs inside the setter: a reveal that turns hidden files on finds the
    // tree dropped by the time the setter returns.
    connect(&AppSettings::shared(), &AppSettings::showHiddenFilesChanged, this, [this] { reloadTreeFromDisk(); });
}

// ---- Mode, root and the body's states

void SidebarViewController::setMode(Mode mode)
{
    if (mode == m_mode || (mode == Mode::search && !m_rootNode))
        return;
    m_mode = mode;
    if (mode == Mode::pinned && m_pinnedList)
        m_pinnedList->reload();
    updateEmptyState();
}

void SidebarViewController::setRoot(const QString& folder)
{
    settleRenaming();
    m_rootFolder = PathRelation::standardized(folder);
    m_rootNode = FileNode::make(*m_rootFolder, true);
    if (!m_view)
        return;
    m_pinnedList->setScope(m_rootFolder);
    applyHeaderStyle();
    resetModel();
    updateEmptyState();
}

void SidebarViewController::resetModel()
{
    auto model = std::make_unique<FileTreeModel>(m_rootNode);
    model->canDrag = [this](const FileNode& node) { return renamingNode() != &node; };
    const auto reapply = [this] { applyActiveHighlight(); };
    connect(model.get(), &QAbstractItemModel::rowsInserted, this, reapply);
    connect(model.get(), &QAbstractItemModel::rowsMoved, this, reapply);
    m_outline->setModel(model.get());
    m_model = std::move(model);
    // The top level is the root's children, listed at once.
    if (m_model->canFetchMore({}))
        m_model->fetchMore({});
    applyActiveHighlight();
}

void SidebarViewController::updateEmptyState()
{
    if (!m_view)
        return;
    const bool hasFolder = m_rootNode != nullptr;
    std::optional<FileNode::EmptyReason> reason;
    if (!hasFolder) {
        m_emptyStack->setVisible(m_mode == Mode::files || m_mode == Mode::search);
    } else {
        m_emptyStack->hide();
        if (m_mode == Mode::files && m_rootNode->isDirectory()) {
            m_rootNode->children();
            reason = m_rootNode->cachedEmptyReason();
        }
    }
    applyFolderEmptyReason(reason);
    m_outline->setVisible(hasFolder && !reason && m_mode == Mode::files);
    m_modeButtons->setVisible(hasFolder);
    m_headerButton->setVisible(hasFolder);
    m_footer->setVisible(hasFolder);
    m_searchContainer->setVisible(hasFolder && m_mode == Mode::search);
    m_pinnedContainer->setVisible(m_mode == Mode::pinned);
    m_terminalsContainer->setVisible(m_mode == Mode::terminals);
    m_filesButton->setActive(m_mode == Mode::files);
    m_searchButton->setActive(m_mode == Mode::search);
    m_pinnedButton->setActive(m_mode == Mode::pinned);
    m_terminalsButton->setActive(m_mode == Mode::terminals);
}

void SidebarViewController::applyFolderEmptyReason(const std::optional<FileNode::EmptyReason>& reason)
{
    m_folderEmptyReason = reason;
    if (!reason) {
        m_folderEmptyStack->hide();
    m_folderEmptyStack->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        return;
    }
    const EmptyWords words = wordsFor(*reason);
    const QString label = tr(words.label);
    m_folderEmptyLabel->setText(label);
    m_folderEmptyHint->setText(tr(words.hint));
    m_folderEmptyIcon->setSymbol(QString::fromLatin1(words.symbol), Chrome::size(26, 9), label);
    m_folderEmptyStack->show();
}

void SidebarViewController::applyHeaderStyle()
{
    if (m_rootNode && m_headerButton)
        m_headerButton->setFolderName(m_rootNode->name());
}

void SidebarViewController::showFolderProvenance(bool isVault, const std::optional<QString>& path)
{
    if (!m_rootNode)
        return;
    m_provenance = (isVault ? tr("Vault — ") : tr("Folder, not a vault — ")) + path.value_or(m_rootNode->name())
        + tr("\nSwitch vault (%1)").arg(QKeySequence(QStringLiteral("Ctrl+Shift+O")).toString(QKeySequence::NativeText));
    if (m_headerButton)
        m_headerButton->setToolTip(m_provenance);
}

void SidebarViewController::setWindowButtonInset(double inset)
{
    if (inset == m_windowButtonInset)
        return;
    m_windowButtonInset = inset;
    if (!m_view)
        return; // the view is built with it
    m_insetSpacer->changeSize(int(inset), 0, QSizePolicy::Preferred, QSizePolicy::Minimum);
    m_modeRow->layout()->invalidate();
}

void SidebarViewController::host(QWidget* container, QPointer<QWidget>& held, QWidget* view)
{
    if (held == view)
        return;
    if (held && held->parentWidget() == container)
        held->setParent(nullptr);
    held = view;
    if (view) {
        container->layout()->addWidget(view);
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

PinnedFilesView* SidebarViewController::pinnedList()
{
    view();
    return m_pinnedList;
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
    m_emptyIcon->setSymbol(QStringLiteral("folder"), Chrome::size(26, 9), tr("No folder open"));
    QFont font = m_emptyLabel->font();
    font.setPointSizeF(Chrome::size(12, 9));
    m_emptyLabel->setFont(font);
    m_folderEmptyLabel->setFont(font);
    QFont small = font;
    small.setPointSizeF(Chrome::size(11, 9));
    m_openFolderButton->setFont(small);
    m_folderEmptyHint->setFont(small);
    QPalette link = m_openFolderButton->palette();
    link.setColor(QPalette::ButtonText, Theme::tertiaryLabel().current());
    m_openFolderButton->setPalette(link);
    // The stacks span the body's width and keep pad(12) clear on both sides
    // of their contents, at every width the sidebar takes.
    const int margin = int(Chrome::pad(12));
    auto* empty = static_cast<QVBoxLayout*>(m_emptyStack->layout());
    empty->setSpacing(int(Chrome::pad(10)));
    empty->setContentsMargins(margin, 0, margin, 0);
    auto* folderEmpty = static_cast<QVBoxLayout*>(m_folderEmptyStack->layout());
    folderEmpty->setSpacing(int(Chrome::pad(4)));
    folderEmpty->setContentsMargins(margin, 0, margin, 0);
    applyFolderEmptyReason(m_folderEmptyReason);
    for (SidebarModeButton* button : {m_filesButton.data(), m_searchButton.data(), m_pinnedButton.data(), m_terminalsButton.data()}) {
        button->applyChromeMetrics();
        button->setFixedSize(int(Chrome::pad(22)), int(Chrome::pad(22)));
    }
    m_modeButtons->layout()->setSpacing(int(Chrome::pad(2)));
    m_modeRow->setFixedHeight(int(Chrome::pad(36)));
    m_modeRow->layout()->setContentsMargins(0, 0, int(Chrome::pad(8)), 0);
    m_footer->setFixedHeight(int(Chrome::pad(26)));
    m_outline->setIndentation(int(Chrome::pad(13)));
    m_outline->doItemsLayout();
    applyActiveHighlight();
    m_pinnedList->applyChromeMetrics();
    m_view->updateGeometry();
    m_view->update();
}

// ---- Tree reloads

void SidebarViewController::reloadTreeFromDisk()
{
    settleRenaming();
    if (!m_rootNode)
        return;
    m_rootNode->dropListing();
    if (!m_view)
        return;
    resetModel();
    updateEmptyState();
}

void SidebarViewController::refreshPinnedPaths()
{
    const QStringList stored = PinStore::storedPaths();
    m_pinnedPaths = QSet<QString>(stored.cbegin(), stored.cend());
}

void SidebarViewController::redrawTreeRows()
{
    refreshPinnedPaths();
    if (m_outline)
        m_outline->viewport()->update();
}

void SidebarViewController::pinsDidChange()
{
    if (m_mode == Mode::pinned && !m_rootNode && PinStore::pins(std::nullopt).isEmpty())
        setMode(Mode::files);
    redrawTreeRows();
    updateEmptyState();
}

std::vector<FileNode::ListedFolder> SidebarViewController::foldersToSurvey() const
{
    if (!m_rootNode || isNamingARow())
        return {};
    return m_rootNode->listedFolders();
}

void SidebarViewController::apply(const FileNode::DiskSurvey& survey)
{
    // Pins whose file came or went, even while a row is being named.
    if (m_pinnedList && PinStore::pins(m_pinnedList->scope()) != m_pinnedList->pins())
        m_pinnedList->reload();
    if (isNamingARow() || !m_rootNode)
        return;
    const std::vector<FileNode*> changed = m_rootNode->adopt(survey);
    if (changed.empty())
        return;
    if (m_model) {
        for (FileNode* folder : changed)
            m_model->sync(folder);
    }
    applyActiveHighlight();
    updateEmptyState();
}

// ---- Rows and activation

FileNode* SidebarViewController::nodeAt(const QModelIndex& index) const
{
    return m_model && index.isValid() && index.model() == m_model.get() ? m_model->node(index) : nullptr;
}

FileNode* SidebarViewController::selectedNode() const
{
    if (!m_outline || !m_outline->selectionModel())
        return nullptr;
    return nodeAt(m_outline->selectionModel()->selectedRows().value(0));
}

QModelIndex SidebarViewController::commandIndex() const
{
    if (!m_outline)
        return {};
    const QModelIndex clicked = m_outline->clickedIndex();
    if (clicked.isValid())
        return clicked;
    return m_outline->selectionModel() ? m_outline->selectionModel()->selectedRows().value(0) : QModelIndex();
}

FileNode* SidebarViewController::actionTarget() const
{
    return nodeAt(commandIndex());
}

std::optional<QString> SidebarViewController::pinTarget() const
{
    const FileNode* node = actionTarget();
    return node && !node->isDirectory() ? std::optional<QString>(node->path()) : std::nullopt;
}

void SidebarViewController::rowClicked(const QModelIndex& index)
{
    if (FileNode* node = nodeAt(index))
        activate(node);
}

void SidebarViewController::activate(FileNode* node, std::optional<bool> newTab)
{
    if (!node)
        return;
    if (node->link() == FileNode::Link::broken) {
        report(tr("“%1” can’t be opened because it is a broken link.").arg(NativePath::displayed(node->name())),
            tr("The item it points to can’t be found."));
        return;
    }
    if (node->isDirectory()) {
        const QModelIndex index = m_model->index(node);
        if (!index.isValid())
            return;
        if (m_outline->isExpanded(index))
            m_outline->collapse(index);
        else
            m_outline->expand(index);
        return;
    }
    const bool inNewTab = newTab.value_or(m_outline->eventModifiers().testFlag(Qt::ControlModifier));
    if (m_windowController && onOpenFile)
        onOpenFile(node->path(), inNewTab);
}

void SidebarViewController::activateSelectedRow()
{
    if (FileNode* node = selectedNode())
        activate(node);
}

void SidebarViewController::expandSelectedRow()
{
    FileNode* node = selectedNode();
    if (!node || !node->isDirectory())
        return;
    const QModelIndex index = m_model->index(node);
    if (!m_outline->isExpanded(index)) {
        m_outline->expand(index);
        return;
    }
    const QModelIndex below = m_outline->indexBelow(index);
    if (below.isValid() && below.parent() == index)
        select(below);
}

void SidebarViewController::collapseSelectedRow()
{
    FileNode* node = selectedNode();
    if (!node)
        return;
    const QModelIndex index = m_model->index(node);
    if (node->isDirectory() && m_outline->isExpanded(index)) {
        m_outline->collapse(index);
        return;
    }
    const QModelIndex parent = index.parent();
    if (parent.isValid())
        select(parent);
}

void SidebarViewController::select(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    m_outline->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_outline->scrollTo(index);
}

bool SidebarViewController::focusFileTree()
{
    if (!m_rootNode || !m_view || !m_view->isVisible())
        return false;
    if (!selectedNode() && m_model && m_model->rowCount() > 0)
        select(m_model->index(0, 0));
    m_outline->setFocus(Qt::OtherFocusReason);
    const bool accepted = m_outline->window()->focusWidget() == m_outline;
    if (accepted && selectedNode())
        m_outline->scrollTo(m_model->index(selectedNode()));
    return accepted;
}

// ---- Active file and revealing

void SidebarViewController::highlightActiveFile(const std::optional<QString>& path)
{
    m_activeFilePath = path ? std::optional<QString>(PathRelation::standardized(*path)) : std::nullopt;
    applyActiveHighlight();
    if (m_pinnedList)
        m_pinnedList->highlightActiveFile(m_activeFilePath);
}

void SidebarViewController::applyActiveHighlight()
{
    if (!m_rootNode || !m_model || !m_outline)
        return;
    QModelIndex index;
    if (m_activeFilePath) {
        index = m_model->indexOfPath(*m_activeFilePath);
        if (const FileNode* node = m_model->node(index); node && node->isDirectory())
            index = {};
    }
    m_outline->setActiveItem(index);
}

bool SidebarViewController::isHiddenInTree(const QString& path) const
{
    if (!m_rootFolder)
        return false;
    const std::optional<QString> relative = PathRelation::relativePath(path, *m_rootFolder);
    if (!relative)
        return false;
    const QStringList pieces = relative->split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return std::any_of(pieces.cbegin(), pieces.cend(), [](const QString& piece) { return piece.startsWith(QLatin1Char('.')); });
}

bool SidebarViewController::revealFile(const QString& path)
{
    if (!m_rootNode)
        return false;
    view();
    const QString target = PathRelation::standardized(path);
    std::optional<std::vector<FileNode::Ptr>> chain = m_rootNode->pathTo(target);
    if (!chain && !AppSettings::showHiddenFiles() && isHiddenInTree(target) && FileNode::isDisplayableFile(target)) {
        AppSettings::setShowHiddenFiles(true);
        chain = m_rootNode->pathTo(target);
    }
    if (!chain || chain->empty() || chain->back()->isDirectory())
        return false;
    if (m_model->canFetchMore({}))
        m_model->fetchMore({});
    for (std::size_t i = 1; i + 1 < chain->size(); ++i) {
        const QModelIndex folder = m_model->index((*chain)[i].get());
        if (!folder.isValid())
            return false;
        if (m_model->canFetchMore(folder))
            m_model->fetchMore(folder);
        m_outline->expand(folder);
    }
    const QModelIndex file = m_model->index(chain->back().get());
    if (!file.isValid())
        return false;
    select(file);
    return true;
}

// ---- Context menu

void SidebarViewController::buildContextMenu()
{
    m_contextMenu = new QMenu(m_view);
    for (const MenuEntry& entry : menuEntries) {
        if (!entry.action) {
            m_contextMenu->addSeparator();
            continue;
        }
        QAction* action = m_contextMenu->addAction(tr(entry.title));
        const QString name = QString::fromLatin1(entry.action);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, [this, name] {
            if (const std::function<void()> handler = m_contextHandlers.value(name))
                handler();
        });
    }
    // The right-clicked row counts until the chosen item has run.
    connect(m_contextMenu, &QMenu::aboutToHide, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (m_outline)
                m_outline->setClickedIndex({});
        });
    });
}

QAction* SidebarViewController::contextAction(const QString& action) const
{
    return m_contextMenu ? m_contextMenu->findChild<QAction*>(action) : nullptr;
}

void SidebarViewController::setContextHandler(const QString& action, std::function<void()> handler)
{
    m_contextHandlers.insert(action, std::move(handler));
}

void SidebarViewController::showContextMenu(const QPoint& position)
{
    m_outline->setClickedIndex(m_outline->indexAt(position));
    menuNeedsUpdate();
    m_contextMenu->popup(m_outline->viewport()->mapToGlobal(position));
}

void SidebarViewController::menuNeedsUpdate()
{
    const bool hasRoot = m_rootNode != nullptr;
    const FileNode* target = actionTarget();
    const std::optional<QString> pin = pinTarget();
    for (QAction* action : m_contextMenu->actions()) {
        const QString name = action->objectName();
        bool enabled = hasRoot;
        if (name == QLatin1String("contextTogglePin")) {
            action->setText(pin && PinStore::isPinned(*pin) ? tr("Unpin File") : tr("Pin File"));
            enabled = pin.has_value();
        } else if (name == QLatin1String("contextRename") || name == QLatin1String("contextMoveToTrash")
                   || name == QLatin1String("contextCopyPath")) {
            enabled = target != nullptr;
        } else if (name == QLatin1String("contextCopyRelativePath")) {
            enabled = target && hasRoot && PathRelation::relativePath(target->path(), *m_rootFolder).value_or(QString()).size() > 0;
        }
        if (!action->isSeparator() && !m_contextHandlers.value(name))
            enabled = false;
        action->setEnabled(enabled);
    }
}

} // namespace morwick
