// The drawer's pane views: laying out the strip and the host, building the
// selected tab's panes from its layout tree, splitting and closing panes in
// place, and moving the focus between panes.

#include "terminal/TerminalDrawerController.h"

#include "core/ChromeMetrics.h"
#include "terminal/MorwickTerminalView.h"
#include "terminal/TerminalDrawerRootView.h"
#include "terminal/TerminalLayoutOps.h"
#include "terminal/TerminalLeafHost.h"
#include "terminal/TerminalSession.h"
#include "terminal/TerminalSessionHelpers.h"
#include "terminal/TerminalSplitView.h"
#include "terminal/TerminalTabStripView.h"

#include <QFileInfo>
#include <QPointer>
#include <QSplitter>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <limits>

namespace morwick {

namespace {

// Takes a pane view out of the tree; its panes give their terminals back
// when it goes on the next turn.
void discard(QWidget* view)
{
    if (!view)
        return;
    view->hide();
    // Detaching happens at once, while the deletion waits for the event loop. So paneViewOf stops
    // finding the view immediately, which ends the loop in rebuildHostView, and pointers to it
    // stay valid for the rest of the current call.
    view->setParent(nullptr);
    view->deleteLater();
}

void setGeometryIfChanged(QWidget* widget, const QRect& frame)
{
    if (widget && widget->geometry() != frame)
        widget->setGeometry(frame);
}

// The single pane view a host holds, if any.
QWidget* paneViewOf(QWidget* host)
{
    if (!host)
        return nullptr;
    // Children that are not widgets are skipped, and the first widget found is the answer.
    for (QObject* child : host->children()) {
        if (child->isWidgetType())
            return static_cast<QWidget*>(child);
    }
    return nullptr;
}

// Sets the freeze flag on the terminal view of each host; a host without a session, or a session
// without a view, is passed over.
void setFrozen(const QList<TerminalLeafHost*>& hosts, bool frozen)
{
    for (TerminalLeafHost* host : hosts) {
        if (MorwickTerminalView* view = host->session() ? host->session()->terminalView() : nullptr)
            view->freezePTYSize = frozen;
    }
}

// Ends a pane's move. The order matters: the view is thawed first, then takes its host's frame,
// and the PTY is settled last so that it gets the final size and none of those in between.
void settle(TerminalLeafHost* host)
{
    if (!host || !host->session())
        return;
    MorwickTerminalView* view = host->session()->terminalView();
    if (view)
        view->freezePTYSize = false;
    host->syncTerminalFrameAndStart();
    if (view)
        view->settlePTYToCurrentSize();
}

} // namespace

void TerminalDrawerController::layoutContents()
{
    if (!m_view)
        return;
    // A hidden strip has height 0, so the host starts at the top. If the pad comes to 36, a drawer
    // of 800 by 300 gets a strip of 800 by 36 and a host of 800 by 264 below it.
    const int s = m_showsTabStrip ? int(Chrome::pad(36)) : 0;
    const int W = m_view->width();
    const int H = m_view->height();
    setGeometryIfChanged(m_tabStrip, QRect(0, 0, W, s));
    // A drawer shorter than its strip gives the host height 0 instead of a negative one.
    setGeometryIfChanged(m_hostView, QRect(0, s, W, std::max(0, H - s)));
    // This follows the host's own change of geometry, so the pane view fills the new size and not
    // the old one.
    setGeometryIfChanged(paneViewOf(m_hostView), m_hostView->rect());
}

// Walks the widgets under the given view and returns the pane hosts in layout order, the first
// side of a split before the second. The walk stops at a host and does not look inside it. A null
// view gives an empty list.
QList<TerminalLeafHost*> TerminalDrawerController::leafHosts(QWidget* view)
{
    QList<TerminalLeafHost*> hosts;
    if (!view)
        return hosts;
    if (auto* host = qobject_cast<TerminalLeafHost*>(view)) {
        hosts << host;
        return hosts;
    }
    if (auto* split = qobject_cast<QSplitter*>(view)) {
        // A splitter is read through widget(i), since its children also include the handles and
        // need not be in the order shown.
        for (int i = 0; i < split->count(); ++i)
            hosts << leafHosts(split->widget(i));
        return hosts;
    }
    // Any other widget, such as the host view itself, is only a container to look through.
    for (QObject* child : view->children()) {
        if (child->isWidgetType())
            hosts << leafHosts(static_cast<QWidget*>(child));
    }
    return hosts;
}

// Throws away the shown panes and builds the selected tab's again from its layout tree. The new
// splits start with their dividers at half, so positions the user dragged are not carried over;
// splitting and closing try to mend the existing views first and come here only when that fails.
void TerminalDrawerController::rebuildHostView()
{
    if (!m_hostView)
        return;
    // The sessions of all tabs are frozen, not just those shown. The deferred step below thaws
    // only the ones that ended up in the host.
    for (const std::shared_ptr<TerminalSession>& session : allSessions()) {
        if (MorwickTerminalView* view = session->terminalView())
            view->freezePTYSize = true;
    }
    while (QWidget* old = paneViewOf(m_hostView))
        discard(old);
    // With no tab left the host simply stays empty, which reallyCloseTab relies on after closing
    // the last one.
    const TerminalTabGroup* tab = activeTab();
    if (!tab)
        return;
    QWidget* pane = makeView(tab->layout, *tab);
    pane->setParent(m_hostView);
    pane->setGeometry(m_hostView->rect());
    pane->show();
    QPointer<TerminalDrawerController> self(this);
    // Settling waits for the event loop, and is queued after the steps makeView queued for the
    // dividers, so the terminals settle at their divided sizes.
    QTimer::singleShot(0, this, [self] {
        // During a slide the terminals stay frozen; its end settles them.
        if (!self || self->m_chromeSlideDepth > 0)
            return;
        for (TerminalLeafHost* host : leafHosts(self->m_hostView))
            settle(host);
    });
}

// Builds the widgets for a layout by recursion: a leaf becomes a pane host, any other node a split
// of its two sides. For A beside a stack of B and C, the result is a split holding A's host and a
// second split holding those of B and C.
QWidget* TerminalDrawerController::makeView(const TerminalLayout& layout, const TerminalTabGroup& tab)
{
    if (layout.isLeaf()) {
        if (const std::shared_ptr<TerminalSession> session = tab.session(layout.id()))
            return makeLeafHost(session);
        // A leaf whose session the tab does not hold gets a blank widget, so the split around it
        // still has two sides.
        return new QWidget;
    }
    auto* split = new TerminalSplitView(layout.vertical());
    split->addWidget(makeView(layout.first(), tab));
    split->addWidget(makeView(layout.second(), tab));
    QPointer<TerminalSplitView> guard(split);
    // The split has no final size while the tree is being built, so its divider is placed on the
    // next turn. The split may be discarded before then, hence the guard.
    QTimer::singleShot(0, split, [guard] {
        if (guard)
            guard->placeDividerAtHalf();
    });
    return split;
}

TerminalLeafHost* TerminalDrawerController::makeLeafHost(const std::shared_ptr<TerminalSession>& session)
{
    auto* host = new TerminalLeafHost(session);
    QPointer<TerminalDrawerController> self(this);
    const std::weak_ptr<TerminalSession> weak = session;
    // Both the drawer and the session are held weakly, so the callback keeps neither alive and
    // does nothing once either is gone.
    host->onActivate = [self, weak] {
        if (const std::shared_ptr<TerminalSession> session = weak.lock(); self && session)
            self->noteFocused(session.get());
    };
    return host;
}

// Moves the focus to the nearest pane in a direction, judged by where the panes are on screen and
// not by the layout tree. At the outer edge nothing happens; there is no wrap-around.
void TerminalDrawerController::focusAdjacentPane(FocusDirection direction)
{
    TerminalTabGroup* tab = activeTab();
    if (!tab || tab->sessions().size() < 2)
        return;
    const QList<TerminalLeafHost*> hosts = leafHosts(m_hostView);
    if (hosts.size() < 2)
        return;
    // If no host matches the focused leaf, the first pane serves as the starting point.
    TerminalLeafHost* current = hosts.first();
    for (TerminalLeafHost* host : hosts) {
        if (host->session() && host->session()->id() == tab->focusedLeafID) {
            current = host;
            break;
        }
    }
    // Panes in nested splits have different parents, so their own geometries cannot be compared;
    // window coordinates can.
    const auto windowRect = [](const QWidget* widget) {
        return QRectF(widget->mapTo(widget->window(), QPoint(0, 0)), QSizeF(widget->size()));
    };
    const QRectF c = windowRect(current);
    TerminalLeafHost* best = nullptr;
    double bestScore = std::numeric_limits<double>::infinity();
    for (TerminalLeafHost* host : hosts) {
        if (host == current || !host->session() || host->session() == current->session())
            continue;
        const QRectF r = windowRect(host);
        double primary = 0;
        double cross = 0;
        bool candidate = false;
        // A pane qualifies when its centre lies beyond the current pane's edge on that side. The
        // primary distance runs from that edge to the centre, the cross distance between the two
        // centres along the other axis.
        switch (direction) {
        case FocusDirection::left:
            candidate = r.center().x() < c.left();
            primary = c.left() - r.center().x();
            cross = std::abs(r.center().y() - c.center().y());
            break;
        case FocusDirection::right:
            candidate = r.center().x() > c.right();
            primary = r.center().x() - c.right();
            cross = std::abs(r.center().y() - c.center().y());
            break;
        case FocusDirection::up:
            candidate = r.center().y() < c.top();
            primary = c.top() - r.center().y();
            cross = std::abs(r.center().x() - c.center().x());
            break;
        case FocusDirection::down:
            candidate = r.center().y() > c.bottom();
            primary = r.center().y() - c.bottom();
            cross = std::abs(r.center().x() - c.center().x());
            break;
        }
        // Sideways offset counts half. Going right from a pane 400 wide and 600 high, with a
        // column also 400 wide beside it split into heights 200 and 400, both primaries are 200
        // and the crosses 200 and 100. The scores are 300 and 250, so the lower pane wins. On a
        // tie the earlier host stays.
        const double score = primary + 0.5 * cross;
        if (candidate && score < bestScore) {
            best = host;
            bestScore = score;
        }
    }
    if (!best)
        return;
    // The drawer's record of the focused pane is updated even when there is no window to move the
    // keyboard focus in.
    noteFocused(best->session());
    if (drawerWindow()) {
        if (MorwickTerminalView* view = best->session()->terminalView())
            view->setFocus(Qt::OtherFocusReason);
    }
}

// ---- Splitting

void TerminalDrawerController::splitActiveSession(bool vertical)
{
    // With no tabs open a session is added first, and the split then applies to that one.
    if (m_tabs.isEmpty())
        addSession();
    TerminalTabGroup* tab = activeTab();
    if (!tab)
        return;
    const QUuid focused = tab->focusedLeafID;
    std::optional<QString> candidate;
    if (const std::shared_ptr<TerminalSession> session = tab->session(focused))
        candidate = session->currentDirectory();
    // The new pane starts in the focused session's directory if that still exists as a directory,
    // otherwise in the one the provider names, and without a provider in the default.
    QString directory;
    if (candidate && !candidate->isEmpty() && QFileInfo(*candidate).isDir())
        directory = *candidate;
    else if (workingDirectoryProvider)
        directory = workingDirectoryProvider();
    else
        directory = TerminalSessionHelpers::defaultWorkingDirectory(std::nullopt);
    const std::shared_ptr<TerminalSession> created = makeSession(false, directory);
    // The session must be in the tab before a view is built from the layout, because makeView
    // looks it up by the id in the leaf and shows a blank pane when it finds none.
    tab->insert(created);
    tab->layout = TerminalLayoutOps::splitting(tab->layout, focused, created->id(), vertical);
    // The tab now points at the new pane, but the local id still names the old one, which is how
    // the next call finds the pane to split.
    tab->focusedLeafID = created->id();
    if (!insertSplitInViewHierarchy(focused, created, vertical))
        rebuildHostView();
    notifySessionsChanged();
    focusActiveTerminal();
}

// Puts a split in the place of one pane's host and moves that host into it beside a new one,
// leaving the other panes' widgets alone. It returns false before touching anything when the host
// is not on show, so the caller can rebuild from the layout already updated.
bool TerminalDrawerController::insertSplitInViewHierarchy(const QUuid& aroundSessionID,
                                                          const std::shared_ptr<TerminalSession>& newSession,
                                                          bool vertical)
{
    TerminalLeafHost* old = nullptr;
    for (TerminalLeafHost* host : leafHosts(m_hostView)) {
        if (host->session() && host->session()->id() == aroundSessionID) {
            old = host;
            break;
        }
    }
    if (!old || !old->parentWidget())
        return false;
    QWidget* parent = old->parentWidget();
    auto* parentSplit = qobject_cast<QSplitter*>(parent);
    // The slot and the sizes have to be read now, since the splitter forgets the old host as soon
    // as it is reparented.
    const int index = parentSplit ? parentSplit->indexOf(old) : -1;
    const QList<int> parentSizes = parentSplit ? parentSplit->sizes() : QList<int>();
    // A host directly in the host view that has not been laid out yet has no useful width, so the
    // whole host area is taken instead.
    QRect r = old->geometry();
    if (r.width() <= 1 && parent == m_hostView)
        r = m_hostView->rect();

    // Both terminals are frozen while their hosts are reparented and resized, so that passing
    // sizes do not reach their PTYs.
    if (MorwickTerminalView* view = old->session()->terminalView())
        view->freezePTYSize = true;
    TerminalLeafHost* added = makeLeafHost(newSession);
    if (MorwickTerminalView* view = newSession->terminalView())
        view->freezePTYSize = true;

    auto* split = new TerminalSplitView(vertical);
    split->setGeometry(r);
    old->setParent(nullptr);
    if (vertical) {
        // Provisional sizes until the divider is placed: a width of 600 gives 300 each, while 60
        // gives 40 and not 30 because of the lower bound.
        const int w = int(std::max(r.width() * 0.5, 40.0));
        old->resize(w, r.height());
        added->resize(w, r.height());
    } else {
        const int h = int(std::max(r.height() * 0.5, 24.0));
        old->resize(r.width(), h);
        added->resize(r.width(), h);
    }
    split->addWidget(old);
    split->addWidget(added);
    if (parentSplit && index >= 0) {
        parentSplit->insertWidget(index, split);
        // The new split fills the slot the old host left, so the count is unchanged and the saved
        // sizes still fit; the neighbours keep their shares.
        parentSplit->setSizes(parentSizes);
    } else if (parent == m_hostView) {
        split->setParent(m_hostView);
        split->setGeometry(m_hostView->rect());
    } else {
        split->setParent(parent);
        split->setGeometry(r);
    }
    split->show();
    // Changing a widget's parent hides it, so the old host must be shown again as well.
    old->show();
    added->show();
    if (parentSplit)
        parentSplit->refresh();
    // The layout is brought up to date before the divider is placed, so there is a size to halve,
    // and again after it, so the panes have their final sizes when the terminals are synced below.
    split->refresh();
    split->placeDividerAtHalf();
    split->refresh();

    // The same order as in settle, for both panes: thaw, take the frame, then settle the PTY.
    if (MorwickTerminalView* view = old->session()->terminalView())
        view->freezePTYSize = false;
    if (MorwickTerminalView* view = newSession->terminalView())
        view->freezePTYSize = false;
    old->syncTerminalFrameAndStart();
    added->syncTerminalFrameAndStart();
    if (MorwickTerminalView* view = old->session()->terminalView())
        view->settlePTYToCurrentSize();
    if (MorwickTerminalView* view = newSession->terminalView())
        view->settlePTYToCurrentSize();
    return true;
}

// ---- Closing panes and tabs

void TerminalDrawerController::closePane(const QUuid& sessionID, TerminalTabGroup* tab, bool focusAfter)
{
    // The widgets are looked up before the session leaves the tab. For a tab that is not shown
    // nothing is found, and all three pointers stay null.
    TerminalLeafHost* closedLeaf = nullptr;
    for (TerminalLeafHost* host : leafHosts(m_hostView)) {
        if (host->session() && host->session()->id() == sessionID) {
            closedLeaf = host;
            break;
        }
    }
    // Null as well when the pane is the only one in its tab, since its parent is then no splitter.
    QSplitter* parentSplit = closedLeaf ? qobject_cast<QSplitter*>(closedLeaf->parentWidget()) : nullptr;
    QWidget* sibling = nullptr;
    if (parentSplit) {
        for (int i = 0; i < parentSplit->count(); ++i) {
            if (parentSplit->widget(i) != closedLeaf) {
                sibling = parentSplit->widget(i);
                break;
            }
        }
    }

    if (const std::shared_ptr<TerminalSession> removed = tab->remove(sessionID))
        dropSession(removed);

    const std::optional<TerminalLayout> remaining = TerminalLayoutOps::removing(sessionID, tab->layout);
    // That was the last pane, so the whole tab goes. The tab may be destroyed by this, so it must
    // not be used afterwards.
    if (!remaining || tab->sessions().isEmpty()) {
        const int index = indexOf(tab);
        if (index >= 0)
            reallyCloseTab(index, focusAfter);
        return;
    }
    tab->layout = *remaining;
    // The focus moves only if the closed pane had it, and then to the first leaf that remains.
    if (tab->focusedLeafID == sessionID)
        tab->focusedLeafID = TerminalLayoutOps::leafIDs(*remaining).value(0);
    const bool shown = tab == activeTab();
    // A tab that is not shown has no widgets to mend; its changed layout is enough.
    if (shown && !promoteSiblingAfterClosingLeaf(closedLeaf, parentSplit, sibling))
        rebuildHostView();
    notifySessionsChanged();
    if (focusAfter && shown)
        focusActiveTerminal();
}

// Puts what remains of a split in the split's own place. With A beside a stack of B and C, closing
// B moves C into the outer split at index 1 and drops the inner one. It returns false before any
// change when a piece is missing.
bool TerminalDrawerController::promoteSiblingAfterClosingLeaf(TerminalLeafHost* closedLeaf, QWidget* parentSplit,
                                                              QWidget* sibling)
{
    if (!closedLeaf || !parentSplit || !sibling)
        return false;
    QWidget* grand = parentSplit->parentWidget();
    if (!grand)
        return false;
    // The sibling can be a split itself, so several terminals may move and need freezing.
    const QList<TerminalLeafHost*> moved = leafHosts(sibling);
    setFrozen(moved, true);
    auto* grandSplit = qobject_cast<QSplitter*>(grand);
    const int index = grandSplit ? grandSplit->indexOf(parentSplit) : -1;
    const QList<int> grandSizes = grandSplit ? grandSplit->sizes() : QList<int>();
    const QRect r = parentSplit->geometry();

    discard(closedLeaf);
    // The sibling must leave the split before that is discarded, or it would be deleted along with
    // it.
    sibling->setParent(nullptr);
    discard(parentSplit);
    sibling->setGeometry(r);
    if (grandSplit && index >= 0) {
        grandSplit->insertWidget(index, sibling);
        // One widget replaced another at the same index, so the sizes saved before the move still
        // match.
        grandSplit->setSizes(grandSizes);
    } else if (grand == m_hostView) {
        sibling->setParent(m_hostView);
        sibling->setGeometry(m_hostView->rect());
    } else {
        sibling->setParent(grand);
        sibling->setGeometry(r);
    }
    sibling->show();
    if (grandSplit)
        grandSplit->refresh();

    // Only now, with the sibling shown in its final place, are the terminals thawed and settled.
    setFrozen(moved, false);
    for (TerminalLeafHost* host : moved)
        settle(host);
    return true;
}

void TerminalDrawerController::reallyCloseTab(int index, bool focusAfter)
{
    if (index < 0 || index >= m_tabs.size())
        return;
    // Holding the group here keeps it alive while its sessions are dropped, although the list no
    // longer has it.
    const std::shared_ptr<TerminalTabGroup> closed = m_tabs.takeAt(index);
    for (const std::shared_ptr<TerminalSession>& session : closed->sessions())
        dropSession(session);
    // Closing the last tab empties the host and asks for the drawer to be hidden; there is no
    // terminal left to focus.
    if (m_tabs.isEmpty()) {
        m_selectedTabIndex = 0;
        rebuildHostView();
        notifySessionsChanged();
        if (onRequestHide)
            onRequestHide();
        return;
    }
    // Keeps the selection on the same tab where possible. With four tabs and index 2 selected,
    // closing 0 makes it 1, the same tab. Closing 2 leaves it at 2, the tab that followed; closing
    // a selected 3 gives 2, the new last.
    if (index < m_selectedTabIndex)
        --m_selectedTabIndex;
    else if (index == m_selectedTabIndex)
        m_selectedTabIndex = std::min(index, int(m_tabs.size()) - 1);
    rebuildHostView();
    notifySessionsChanged();
    if (focusAfter)
        focusActiveTerminal();
}

} // namespace morwick
