#include "window/MorwickWindowController.h"

#include "core/AppSettings.h"
#include "core/ChromeMetrics.h"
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
#include "sidebar/PinStore.h"
#include "sidebar/SidebarSplitView.h"
#include "sidebar/SidebarViewController.h"
#include "sidebar/VaultStore.h"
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
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>
#include <cmath>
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

double MorwickWindowController::sidebarMinimumThickness()
{
    // The window's own buttons sit in the desktop's title bar, not over the
    // sidebar, so no gutter is added for them.
    return 4 * Chrome::pad(22) + 3 * Chrome::pad(2) + Chrome::pad(8);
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
    QPointer<MorwickWindowController> self(this);
    m_sidebarSplit->onDividerDragBegan = [self] {
        if (!self || self->editorColumn()->terminalPresentation() == TerminalPresentation::hidden)
            return;
        self->m_sidebarDividerDragFrozeTerminal = true;
        self->m_terminalDrawer->beginChromeSlide();
    };
    m_sidebarSplit->onDividerDragEnded = [self] {
        if (!self)
            return;
        if (const std::optional<double> width = self->sidebarArrangedWidth();
            width && std::abs(*width - sidebarMinimumThickness()) <= 1.5)
            self->setSidebarCollapsed(true);
        if (self->m_sidebarDividerDragFrozeTerminal) {
            self->m_sidebarDividerDragFrozeTerminal = false;
            self->m_terminalDrawer->endChromeSlide();
        }
    };
    m_sidebarSplit->onDividerDoubleClick = [self] {
        if (self && self->isSidebarShown())
            self->setSidebarCollapsed(true);
    };
    connect(m_sidebarSplit, &QSplitter::splitterMoved, this, [this] { sidebarCollapseDidChange(); });

    QWidget* sidebarView = m_sidebar->view();
    sidebarView->setMinimumWidth(int(sidebarMinimumThickness()));
    sidebarView->setMaximumWidth(int(Chrome::pad(600)));
    editorColumn()->setMinimumWidth(300);
    placeSidebar();
    m_sidebarSplit->setCollapsible(m_sidebarSplit->indexOf(editorColumn()), false);
    m_sidebarSplit->setCollapsible(m_sidebarSplit->indexOf(sidebarView), true);
    m_sidebarWidthBeforeCollapse = sidebarMinimumThickness() * 2;
    setSidebarCollapsed(true);

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_sidebarSplit);

    m_sidebar->setWindowController(this);
    wireSidebar();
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
    center.observe(VaultStore::didChange, nullptr, this,
                   [this](const Notification&) { updateWindowTitle(); });
    center.observe(AppSettings::sidebarDidChange, nullptr, this, [this](const Notification&) { placeSidebar(); });
    center.observe(PinStore::didChange, nullptr, this, refreshDocuments);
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

// ---- Sidebar

void MorwickWindowController::placeSidebar()
{
    finishSidebarSlide();
    QWidget* sidebarView = m_sidebar->view();
    const bool right = AppSettings::sidebarSide() == AppSettings::SidebarSide::right;
    const QList<int> sizes = m_sidebarSplit->sizes();
    const int sidebarIndex = m_sidebarSplit->indexOf(sidebarView);
    const int sidebarWidth = sidebarIndex >= 0 && sidebarIndex < sizes.size() ? sizes[sidebarIndex] : 0;
    m_sidebarSplit->insertWidget(right ? 0 : 1, editorColumn());
    m_sidebarSplit->insertWidget(right ? 1 : 0, sidebarView);
    m_sidebarSplit->setStretchFactor(m_sidebarSplit->indexOf(editorColumn()), 1);
    m_sidebarSplit->setStretchFactor(m_sidebarSplit->indexOf(sidebarView), 0);
    if (sidebarIndex >= 0)
        setSidebarCollapsed(m_sidebarCollapsed || sidebarWidth == 0);
}

bool MorwickWindowController::isSidebarShown() const
{
    return !m_sidebarCollapsed;
}

std::optional<double> MorwickWindowController::sidebarArrangedWidth() const
{
    if (m_sidebar->view()->isHidden())
        return std::nullopt;
    const int index = m_sidebarSplit->indexOf(m_sidebar->view());
    const QList<int> sizes = m_sidebarSplit->sizes();
    if (index < 0 || index >= sizes.size() || sizes[index] == 0)
        return std::nullopt;
    return sizes[index];
}

// A collapsed sidebar is hidden, which also hides the divider beside it.
void MorwickWindowController::setSidebarCollapsed(bool collapsed)
{
    finishSidebarSlide();
    QWidget* sidebarView = m_sidebar->view();
    const int sidebarIndex = m_sidebarSplit->indexOf(sidebarView);
    if (sidebarIndex < 0 || m_sidebarSplit->indexOf(editorColumn()) < 0)
        return;
    if (collapsed) {
        const QList<int> sizes = m_sidebarSplit->sizes();
        if (!sidebarView->isHidden() && sizes[sidebarIndex] > 0)
            m_sidebarWidthBeforeCollapse = sizes[sidebarIndex];
        sidebarView->hide();
        m_sidebarSplit->refresh(); // the column takes the room now, not a turn later
    } else {
        sidebarView->show();
        arrangeSidebar(int(std::max(m_sidebarWidthBeforeCollapse, sidebarMinimumThickness())));
    }
    m_sidebarCollapsed = collapsed;
    sidebarCollapseDidChange();
}

// Gives the sidebar this width and the editor column the rest, whichever
// side the sidebar is on.
void MorwickWindowController::arrangeSidebar(int width)
{
    const int sidebarIndex = m_sidebarSplit->indexOf(m_sidebar->view());
    const int editorIndex = m_sidebarSplit->indexOf(editorColumn());
    if (sidebarIndex < 0 || editorIndex < 0)
        return;
    // The divider of a sidebar just shown has not been counted yet.
    m_sidebarSplit->refresh();
    QList<int> sizes = m_sidebarSplit->sizes();
    const int total = std::max(1, m_sidebarSplit->contentsRect().width() - m_sidebarSplit->handleWidth());
    sizes[sidebarIndex] = width;
    sizes[editorIndex] = std::max(0, total - width);
    m_sidebarSplit->setSizes(sizes);
}

void MorwickWindowController::setSidebarVisible(bool visible, bool animated, std::function<void()> completion)
{
    if (visible == isSidebarShown()) {
        if (completion)
            completion();
        return;
    }
    const double duration = Theme::Motion::animates() ? 0.18 : 0.0;
    if (animated && duration > 0 && m_window && m_window->isVisible()) {
        slideSidebar(visible, duration, std::move(completion));
        return;
    }
    setSidebarCollapsed(!visible);
    if (completion)
        completion();
}

void MorwickWindowController::setSidebarWidth(double width)
{
    const double minimum = sidebarMinimumThickness();
    const double held = std::isnan(width) ? minimum : std::max(minimum, std::min(width, Chrome::pad(600)));
    finishSidebarSlide();
    if (!isSidebarShown()) {
        m_sidebarWidthBeforeCollapse = held;
        return;
    }
    arrangeSidebar(int(std::lround(held)));
}

// The slide moves the divider between the sidebar's edge and its width. The
// sidebar's state is the one asked for from the start; the sidebar takes
// its own minimum again when the slide ends.
void MorwickWindowController::slideSidebar(bool visible, double duration, std::function<void()> completion)
{
    QWidget* sidebarView = m_sidebar->view();
    const int sidebarIndex = m_sidebarSplit->indexOf(sidebarView);
    const int from = sidebarView->isHidden() ? 0 : m_sidebarSplit->sizes().value(sidebarIndex);
    finishSidebarSlide();

    double widthAfter = 0; // the width a hidden sidebar comes back with
    int to = 0;
    if (visible) {
        setSidebarCollapsed(false);
        to = int(sidebarArrangedWidth().value_or(sidebarMinimumThickness()));
    } else {
        widthAfter = sidebarArrangedWidth().value_or(m_sidebarWidthBeforeCollapse);
    }
    const bool frozeTerminal = editorColumn()->terminalPresentation() != TerminalPresentation::hidden;
    if (frozeTerminal)
        m_terminalDrawer->beginChromeSlide();

    auto* animation = new QVariantAnimation(this);
    animation->setDuration(int(std::lround(duration * 1000)));
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    m_sidebarSlide = animation;
    m_sidebarSlideEnd = [this, visible, widthAfter, frozeTerminal, completion = std::move(completion)] {
        m_sidebar->view()->setMinimumWidth(int(sidebarMinimumThickness()));
        setSidebarCollapsed(!visible);
        if (!visible)
            m_sidebarWidthBeforeCollapse = widthAfter;
        if (frozeTerminal)
            m_terminalDrawer->endChromeSlide();
        if (completion)
            completion();
    };
    sidebarView->setMinimumWidth(0);
    arrangeSidebar(from); // the first frame, before the first step comes
    m_sidebarCollapsed = !visible;
    sidebarCollapseDidChange();
    connect(animation, &QVariantAnimation::valueChanged, this, [this, animation](const QVariant& value) {
        if (m_sidebarSlide == animation)
            arrangeSidebar(value.toInt());
    });
    connect(animation, &QVariantAnimation::finished, this, [this, animation] {
        if (m_sidebarSlide == animation)
            finishSidebarSlide();
    });
    animation->start();
}

// Ends the running slide at once, in the state it was heading for.
void MorwickWindowController::finishSidebarSlide()
{
    if (!m_sidebarSlide)
        return;
    QVariantAnimation* animation = m_sidebarSlide;
    m_sidebarSlide = nullptr;
    const std::function<void()> end = std::exchange(m_sidebarSlideEnd, {});
    animation->stop();
    animation->deleteLater();
    if (end)
        end();
}

void MorwickWindowController::sidebarCollapseDidChange()
{
    // While the sidebar slides its width is on the way; its state is the
    // one the slide heads for.
    if (!m_sidebarSlide)
        m_sidebarCollapsed = !sidebarArrangedWidth().has_value();
    const bool visible = !m_sidebarCollapsed;
    if (m_statusBar->isSidebarVisible() != visible) {
        m_statusBar->setSidebarVisible(visible);
        m_statusBar->applyFolderIndicator();
    }
    applyTrafficLightGutter();
}

// ---- Metrics

void MorwickWindowController::applyChromeMetrics()
{
    m_sidebar->view()->setMinimumWidth(int(sidebarMinimumThickness()));
    m_sidebar->view()->setMaximumWidth(int(Chrome::pad(600)));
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
        addProjectSearchCommands(t);
        DocumentFormatCommands::addCommands(t);
        NavigationCommands::addCommands(t);
        addSidebarCommands(t);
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
