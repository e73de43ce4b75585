/*
 * Drives one window's sidebar inside a splitter: its side, its width, whether it is collapsed, and
 * the slide between the two states. Commands that show or hide it come in through perform and
 * reach setSidebarVisible, which either calls setSidebarCollapsed at once or starts slideSidebar.
 * Both paths go through sidebarCollapseDidChange, which updates the status bar and the button
 * gutter. The collapsed flag, the remembered width and the running slide are shared state, so
 * placeSidebar, setSidebarCollapsed and setSidebarWidth first settle a running slide. Both views
 * must be in the splitter before a collapse can take effect.
 */
#include "window/SidebarPresenter.h"

#include "core/AppSettings.h"
#include "core/ChromeMetrics.h"
#include "core/Document.h"
#include "core/Theme.h"
#include "platform/commands/ActionName.h"
#include "sidebar/PinStore.h"
#include "sidebar/SidebarSplitView.h"
#include "sidebar/SidebarViewController.h"
#include "terminal/TerminalDrawerController.h"
#include "terminal/TerminalTabStripView.h"
#include "window/EditorColumnView.h"
#include "window/PaneSet.h"
#include "window/PaneViewController.h"
#include "window/StatusBarView.h"
#include "window/TabBarView.h"

#include <QApplication>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

namespace morwick {

namespace {

double& gutterWidth()
{
    // One value for the whole process: windows share it, and it starts at zero.
    static double gutter = 0;
    return gutter;
}

// How long a refusal stays in the status bar.
constexpr double messageSeconds = 1.5;

} // namespace

SidebarPresenter::SidebarPresenter(QWidget* window, SidebarViewController& sidebar, SidebarSplitView& split,
                                   EditorColumnView& column, TerminalDrawerController& drawer,
                                   StatusBarView& statusBar, PaneSet& panes)
    : m_window(window)
    , m_sidebar(sidebar)
    , m_split(split)
    , m_column(column)
    , m_drawer(drawer)
    , m_statusBar(statusBar)
    , m_panes(panes)
{
    // Dragging the divider holds the terminals' sizes until the drag ends;
    // a sidebar dragged down to its minimum collapses.
    QPointer<SidebarPresenter> self(this);
    // The callbacks are stored in the split view, so they hold a guarded pointer and do nothing
    // once the presenter is gone.
    m_split.onDividerDragBegan = [self] {
        if (!self || self->m_column.terminalPresentation() == TerminalPresentation::hidden)
            return;
        // Remembers that this drag began a hold, so that the end of the drag releases exactly that
        // one even if the terminal is shown or hidden in between.
        self->m_sidebarDividerDragFrozeTerminal = true;
        self->m_drawer.beginChromeSlide();
    };
    m_split.onDividerDragEnded = [self] {
        if (!self)
            return;
        // The minimum is a double while the view's minimum width was cut to an int, so the two are
        // compared with a tolerance of 1.5. A sidebar already at zero width has no arranged width
        // and skips this step.
        if (const std::optional<double> width = self->sidebarArrangedWidth();
            width && std::abs(*width - sidebarMinimumThickness()) <= 1.5)
            self->setSidebarCollapsed(true);
        // Released after the possible collapse, so that change of width still falls inside the
        // hold.
        if (self->m_sidebarDividerDragFrozeTerminal) {
            self->m_sidebarDividerDragFrozeTerminal = false;
            self->m_drawer.endChromeSlide();
        }
    };
    m_split.onDividerDoubleClick = [self] {
        if (self && self->isSidebarShown())
            self->setSidebarCollapsed(true);
    };
    // QSplitter emits this when the divider is moved, not when setSizes is called, so the code
    // paths that use arrangeSidebar call sidebarCollapseDidChange themselves.
    connect(&m_split, &QSplitter::splitterMoved, this, [this] { sidebarCollapseDidChange(); });

    QWidget* sidebarView = m_sidebar.frame();
    sidebarView->setMinimumWidth(int(sidebarMinimumThickness()));
    sidebarView->setMaximumWidth(int(Chrome::pad(600)));
    // Puts both views into the splitter first, since the setCollapsible calls below look them up
    // by index.
    placeSidebar();
    m_split.setCollapsible(m_split.indexOf(&m_column), false);
    m_split.setCollapsible(m_split.indexOf(sidebarView), true);
    // The width for the first showing, twice the minimum. It is set before the collapse, which
    // replaces it only if the sidebar already has a laid-out width.
    m_sidebarWidthBeforeCollapse = sidebarMinimumThickness() * 2;
    setSidebarCollapsed(true);
}

// Four pads of 22, three of 2 and one of 8. If Chrome::pad returned its argument unchanged, that
// would be 88 + 6 + 8 = 102.
double SidebarPresenter::sidebarMinimumThickness()
{
    // The window's own buttons sit in the desktop's title bar, not over the
    // sidebar, so no gutter is added for them.
    return 4 * Chrome::pad(22) + 3 * Chrome::pad(2) + Chrome::pad(8);
}

void SidebarPresenter::placeSidebar()
{
    finishSidebarSlide();
    QWidget* sidebarView = m_sidebar.frame();
    const bool right = AppSettings::sidebarSide() == AppSettings::SidebarSide::right;
    // Sizes and index are read before the inserts below, which move the widgets and so change what
    // the indexes mean.
    const QList<int> sizes = m_split.sizes();
    const int sidebarIndex = m_split.indexOf(sidebarView);
    const int sidebarWidth = sidebarIndex >= 0 && sidebarIndex < sizes.size() ? sizes[sidebarIndex] : 0;
    // Inserting a widget the splitter already holds moves it. For the left side the column goes in
    // at 1 and the sidebar then at 0; for the right side the column takes 0 and the sidebar 1.
    m_split.insertWidget(right ? 0 : 1, &m_column);
    m_split.insertWidget(right ? 1 : 0, sidebarView);
    // With stretch 1 against 0, extra room from a window resize goes to the editor column and the
    // sidebar keeps its width.
    m_split.setStretchFactor(m_split.indexOf(&m_column), 1);
    m_split.setStretchFactor(m_split.indexOf(sidebarView), 0);
    // Skipped on a first placement, when the sidebar was not in the splitter yet and there is no
    // earlier state to restore.
    if (sidebarIndex >= 0)
        setSidebarCollapsed(m_sidebarCollapsed || sidebarWidth == 0);
}

void SidebarPresenter::applyChromeMetrics()
{
    m_sidebar.frame()->setMinimumWidth(int(sidebarMinimumThickness()));
    m_sidebar.frame()->setMaximumWidth(int(Chrome::pad(600)));
}

bool SidebarPresenter::isSidebarShown() const
{
    return !m_sidebarCollapsed;
}

std::optional<double> SidebarPresenter::sidebarArrangedWidth() const
{
    if (m_sidebar.frame()->isHidden())
        return std::nullopt;
    const int index = m_split.indexOf(m_sidebar.frame());
    const QList<int> sizes = m_split.sizes();
    // A divider dragged to the edge leaves the view at size zero without hiding it, so zero counts
    // as collapsed just as a hidden view does.
    if (index < 0 || index >= sizes.size() || sizes[index] == 0)
        return std::nullopt;
    return sizes[index];
}

// A collapsed sidebar is hidden, which also hides the divider beside it.
void SidebarPresenter::setSidebarCollapsed(bool collapsed)
{
    // Also called from the end of a slide, where finishSidebarSlide has already cleared the
    // running slide and this returns at once.
    finishSidebarSlide();
    QWidget* sidebarView = m_sidebar.frame();
    const int sidebarIndex = m_split.indexOf(sidebarView);
    if (sidebarIndex < 0 || m_split.indexOf(&m_column) < 0)
        return;
    if (collapsed) {
        const QList<int> sizes = m_split.sizes();
        // A hidden or zero-width sidebar has no width worth keeping, so the one remembered earlier
        // stays.
        if (!sidebarView->isHidden() && sizes[sidebarIndex] > 0)
            m_sidebarWidthBeforeCollapse = sizes[sidebarIndex];
        sidebarView->hide();
        m_split.refresh(); // the column takes the room now, not a turn later
    } else {
        m_sidebar.view(); // built the first time it is shown
        sidebarView->show();
        arrangeSidebar(int(std::max(m_sidebarWidthBeforeCollapse, sidebarMinimumThickness())));
    }
    // sidebarCollapseDidChange then reads the laid-out width and derives the flag again from it.
    m_sidebarCollapsed = collapsed;
    sidebarCollapseDidChange();
}

// Gives the sidebar this width and the editor column the rest, whichever
// side the sidebar is on.
void SidebarPresenter::arrangeSidebar(int width)
{
    const int sidebarIndex = m_split.indexOf(m_sidebar.frame());
    const int editorIndex = m_split.indexOf(&m_column);
    if (sidebarIndex < 0 || editorIndex < 0)
        return;
    // The divider of a sidebar just shown has not been counted yet.
    m_split.refresh();
    QList<int> sizes = m_split.sizes();
    // For example, a contents width of 1000 with a handle of 6 leaves 994, so a sidebar of 240
    // gives the column 754. The floor of 1 covers a splitter that has no room yet.
    const int total = std::max(1, m_split.contentsRect().width() - m_split.handleWidth());
    sizes[sidebarIndex] = width;
    sizes[editorIndex] = std::max(0, total - width);
    m_split.setSizes(sizes);
}

void SidebarPresenter::setSidebarVisible(bool visible, bool animated, std::function<void()> completion)
{
    // During a slide this compares with the state it is heading for. Asking for that same state
    // again runs the completion now, without waiting for the slide to end.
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

void SidebarPresenter::setSidebarWidth(double width)
{
    const double minimum = sidebarMinimumThickness();
    // NaN becomes the minimum. With pads left unscaled, 50 is held to 102 and 700 to 600.
    const double held = std::isnan(width) ? minimum : std::max(minimum, std::min(width, Chrome::pad(600)));
    // Settled before the width is stored, because the end of a hiding slide writes its own
    // remembered width and would overwrite the new one.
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
void SidebarPresenter::slideSidebar(bool visible, double duration, std::function<void()> completion)
{
    QWidget* sidebarView = m_sidebar.frame();
    const int sidebarIndex = m_split.indexOf(sidebarView);
    // Read before the running slide is finished, which jumps to its end state. A slide reversed
    // halfway therefore starts from the width on screen.
    const int from = sidebarView->isHidden() ? 0 : m_split.sizes().value(sidebarIndex);
    finishSidebarSlide();

    double widthAfter = 0; // the width a hidden sidebar comes back with
    int to = 0;
    if (visible) {
        // Lays the sidebar out at its full width first, to learn where the slide has to end;
        // arrangeSidebar(from) below puts it back at the start.
        setSidebarCollapsed(false);
        to = int(sidebarArrangedWidth().value_or(sidebarMinimumThickness()));
    } else {
        widthAfter = sidebarArrangedWidth().value_or(m_sidebarWidthBeforeCollapse);
    }
    const bool frozeTerminal = m_column.terminalPresentation() != TerminalPresentation::hidden;
    if (frozeTerminal)
        m_drawer.beginChromeSlide();

    auto* animation = new QVariantAnimation(this);
    animation->setDuration(int(std::lround(duration * 1000)));
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    // Set before the state changes below, because sidebarCollapseDidChange would otherwise judge
    // the sidebar by its starting width, which is 0 when it slides in from hidden.
    m_sidebarSlide = animation;
    m_sidebarSlideEnd = [this, visible, widthAfter, frozeTerminal, completion = std::move(completion)] {
        m_sidebar.frame()->setMinimumWidth(int(sidebarMinimumThickness()));
        setSidebarCollapsed(!visible);
        // The collapse may have recorded a width from partway through the slide, so the full width
        // from before it is put back.
        if (!visible)
            m_sidebarWidthBeforeCollapse = widthAfter;
        if (frozeTerminal)
            m_drawer.endChromeSlide();
        if (completion)
            completion();
    };
    // Lifts the set minimum so the divider can pass through widths below it; the end callback
    // restores it.
    sidebarView->setMinimumWidth(0);
    arrangeSidebar(from); // the first frame, before the first step comes
    m_sidebarCollapsed = !visible;
    sidebarCollapseDidChange();
    connect(animation, &QVariantAnimation::valueChanged, this, [this, animation](const QVariant& value) {
        // Signals of an animation that is no longer the current slide are ignored.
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
void SidebarPresenter::finishSidebarSlide()
{
    if (!m_sidebarSlide)
        return;
    QVariantAnimation* animation = m_sidebarSlide;
    // Cleared before the end callback runs, since that callback calls setSidebarCollapsed, which
    // comes back here. The callback is also moved out first, so a completion may start a new slide
    // and store its own.
    m_sidebarSlide = nullptr;
    const std::function<void()> end = std::exchange(m_sidebarSlideEnd, {});
    animation->stop();
    animation->deleteLater();
    if (end)
        end();
}

void SidebarPresenter::sidebarCollapseDidChange()
{
    // While the sidebar slides its width is on the way; its state is the
    // one the slide heads for.
    if (!m_sidebarSlide)
        m_sidebarCollapsed = !sidebarArrangedWidth().has_value();
    const bool visible = !m_sidebarCollapsed;
    // The status bar is touched only when the state changes, but the gutter is worked out on each
    // call, because moving the divider shifts where the views begin.
    if (m_statusBar.isSidebarVisible() != visible) {
        m_statusBar.setSidebarVisible(visible);
        m_statusBar.applyFolderIndicator();
    }
    applyWindowButtonGutter();
}

// ---- Sidebar modes

void SidebarPresenter::refocusEditor()
{
    m_panes.refocus();
}

void SidebarPresenter::showForFolder()
{
    setSidebarVisible(true, m_window && m_window->isVisible());
    // A folder opened with no text open left the keyboard on the empty
    // pane, which a reader cannot name: the tree takes it, on its first row.
    QPointer<SidebarPresenter> self(this);
    // Waits for the next turn of the event loop, then looks at the focus. The tree takes it only
    // if the focused pane has no document and the focus is nowhere or inside that pane; focus
    // elsewhere is left alone.
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->m_window)
            return;
        PaneViewController* pane = self->m_panes.focusedPane();
        const QWidget* focus = self->m_window->focusWidget();
        const bool onEmptyPane = pane && !pane->activeDocument() && (!focus || pane->view()->isAncestorOf(focus));
        if (onEmptyPane && self->m_sidebar.mode() == SidebarViewController::Mode::files)
            self->m_sidebar.focusFileTree();
    });
}

void SidebarPresenter::runOnFileTree(std::function<void(SidebarViewController&)> command)
{
    showFileTree();
    QPointer<SidebarPresenter> self(this);
    // The command runs as the completion: after the slide, or at once if the sidebar already
    // counts as shown.
    setSidebarVisible(true, true, [self, command = std::move(command)] {
        if (self)
            command(self->m_sidebar);
    });
}

void SidebarPresenter::createInSidebar(bool isDirectory)
{
    runOnFileTree([isDirectory](SidebarViewController& sidebar) { sidebar.renaming().createAndRename(isDirectory); });
}

void SidebarPresenter::showFileTree()
{
    switch (m_sidebar.mode()) {
    case SidebarViewController::Mode::search:
        // Sent before the mode changes, so a directly connected slot still finds the sidebar in
        // search mode.
        Q_EMIT leavingSearch();
        m_sidebar.setMode(SidebarViewController::Mode::files);
        refocusEditor();
        break;
    case SidebarViewController::Mode::pinned:
        m_sidebar.setMode(SidebarViewController::Mode::files);
        refocusEditor();
        break;
    case SidebarViewController::Mode::terminals:
    case SidebarViewController::Mode::files: break;
    }
    // Sent in every mode. For the terminals mode it is the only step taken here; the mode itself
    // is not set.
    Q_EMIT leavingTerminals();
}

void SidebarPresenter::setPinnedFilesVisible(bool visible)
{
    if (!visible) {
        // Hiding the list matters only while it is the current mode; another mode is left as it
        // is.
        if (m_sidebar.mode() == SidebarViewController::Mode::pinned) {
            m_sidebar.setMode(SidebarViewController::Mode::files);
            refocusEditor();
        }
        return;
    }
    if (m_sidebar.mode() == SidebarViewController::Mode::search)
        Q_EMIT leavingSearch();
    Q_EMIT leavingTerminals();
    setSidebarVisible(true, true);
    m_sidebar.setMode(SidebarViewController::Mode::pinned);
}

void SidebarPresenter::revealInSidebar(const QString& path)
{
    if (!m_sidebar.rootFolder()) {
        QApplication::beep();
        m_statusBar.showMessage(QStringLiteral("Open a folder first"), messageSeconds);
        return;
    }
    if (m_sidebar.mode() == SidebarViewController::Mode::search) {
        Q_EMIT leavingSearch();
        m_sidebar.setMode(SidebarViewController::Mode::files);
        refocusEditor();
    }
    // The file is selected before the sidebar is shown, so a failure leaves a hidden sidebar
    // hidden. A search has been left by then either way.
    if (!m_sidebar.revealFile(path)) {
        QApplication::beep();
        m_statusBar.showMessage(QStringLiteral("Can't show this file in the sidebar"), messageSeconds);
        return;
    }
    QPointer<SidebarPresenter> self(this);
    // Scrolls once the sidebar is shown, when the outline has the size that decides which rows are
    // in view.
    setSidebarVisible(true, true, [self] {
        if (!self)
            return;
        SidebarOutlineView* outline = self->m_sidebar.outlineView();
        const QModelIndexList selected = outline->selectionModel() ? outline->selectionModel()->selectedRows()
                                                                   : QModelIndexList();
        if (!selected.isEmpty())
            outline->scrollTo(selected.first());
    });
}

bool SidebarPresenter::focusFileTree()
{
    if (!m_sidebar.rootFolder())
        return false;
    showFileTree();
    // Shown without a slide, so the sidebar is in place before the tree is asked to take the
    // focus.
    setSidebarVisible(true, false);
    return m_sidebar.focusFileTree();
}

// ---- The window's own buttons

double SidebarPresenter::windowButtonGutter()
{
    return gutterWidth();
}

// Negative values become 0. Views pick up the new value at the next applyWindowButtonGutter.
void SidebarPresenter::setWindowButtonGutter(double gutter)
{
    gutterWidth() = std::max(0.0, gutter);
}

// A view owes the buttons room when it reaches the top of the window left
// of where the buttons end.
void SidebarPresenter::applyWindowButtonGutter()
{
    if (!m_window)
        return;
    const double gutter = m_window->isFullScreen() ? 0 : windowButtonGutter();
    // With a gutter of 70, a view at the top starting at x = 20 owes 50 and one at x = 240 owes
    // nothing. A view more than one pixel below the top owes nothing. The ancestor check comes
    // first because mapTo needs the window to be a parent of the view.
    const auto owed = [this, gutter](const QWidget* view) -> double {
        if (!view || view->isHidden() || !m_window->isAncestorOf(view))
            return 0;
        const QPoint origin = view->mapTo(m_window, QPoint(0, 0));
        if (origin.x() < 0 || origin.y() > 1)
            return 0;
        return std::max(0.0, gutter - origin.x());
    };
    m_sidebar.setWindowButtonInset(isSidebarShown() ? owed(m_sidebar.frame()) : 0);
    for (PaneViewController* pane : m_panes.panes()) {
        if (TabBarView* bar = pane->tabBar())
            bar->setWindowButtonInset(owed(pane->view()));
    }
    // The drawer filling the column shows its own strip only where no
    // sidebar lists its terminals beside the buttons.
    double stripInset = 0;
    if (m_column.terminalPresentation() == TerminalPresentation::immersive) {
        // Without a gutter, as in full screen, the strip is turned off here. A sidebar on the
        // right does not cover the top-left corner, so the strip is shown beside it.
        const bool shows = gutter > 0
            && (!isSidebarShown() || AppSettings::sidebarSide() == AppSettings::SidebarSide::right);
        m_drawer.setShowsTabStrip(shows);
        stripInset = shows ? gutter : 0;
    }
    if (TerminalTabStripView* strip = m_drawer.tabStrip())
        strip->setWindowButtonInset(stripInset);
}

// ---- Commands

std::optional<QString> SidebarPresenter::savedActiveFile(const QString& otherwise) const
{
    // An empty result means the user has already had the beep and the message, so callers just
    // stop.
    const PaneViewController* pane = m_panes.focusedPane();
    const Document* document = pane ? pane->activeDocument() : nullptr;
    if (document && document->filePath())
        return document->filePath();
    QApplication::beep();
    m_statusBar.showMessage(otherwise, messageSeconds);
    return std::nullopt;
}

const QHash<QString, SidebarPresenter::Command>& SidebarPresenter::commands()
{
    // Built on first use and shared by all presenters. The lambdas capture nothing, which lets
    // them be stored as plain function pointers and take the presenter as an argument.
    static const QHash<QString, Command> table = [] {
        QHash<QString, Command> t;
        t.insert(ActionName::newFile, [](SidebarPresenter& p, QObject*) { p.createInSidebar(false); });
        t.insert(ActionName::newFolder, [](SidebarPresenter& p, QObject*) { p.createInSidebar(true); });
        t.insert(ActionName::showFiles, [](SidebarPresenter& p, QObject*) {
            p.showFileTree();
            p.setSidebarVisible(true, true);
        });
        t.insert(ActionName::toggleSidebarVisibility,
                 [](SidebarPresenter& p, QObject*) { p.setSidebarVisible(!p.isSidebarShown(), true); });
        t.insert(ActionName::togglePinnedList, [](SidebarPresenter& p, QObject*) {
            p.setPinnedFilesVisible(p.m_sidebar.mode() != SidebarViewController::Mode::pinned);
        });
        t.insert(ActionName::togglePin, [](SidebarPresenter& p, QObject*) {
            if (const std::optional<QString> path = p.savedActiveFile(QStringLiteral("Save the file to pin it")))
                PinStore::toggle(*path);
        });
        t.insert(ActionName::revealInSidebar, [](SidebarPresenter& p, QObject*) {
            if (const std::optional<QString> path = p.savedActiveFile(QStringLiteral("Save the file to reveal it")))
                p.revealInSidebar(*path);
        });
        return t;
    }();
    return table;
}

bool SidebarPresenter::respondsTo(const QString& action) const
{
    return commands().contains(action);
}

void SidebarPresenter::perform(const QString& action, QObject* sender)
{
    // For an unknown action value() gives a null pointer, and the call does nothing.
    if (const Command command = commands().value(action))
        command(*this, sender);
}

} // namespace morwick
