// The pane's side of the tab context menu and of tab dragging: what its tab
// bar and content area ask, and where their drops go.

#include "window/PaneViewController.h"

#include "core/Document.h"
#include "sidebar/PathReadout.h"
#include "sidebar/PinStore.h"
#include "sidebar/SidebarViewController.h"
#include "window/FocusCatchingView.h"
#include "window/MorwickWindowController.h"
#include "window/TabBarView.h"
#include "window/TabDrag.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QTimer>

namespace morwick {

// Fills in the callbacks of the tab bar and the content area. Each one that needs the pane holds
// it through a QPointer and tests it first, so a call after the pane is gone does nothing. The
// indexes come from the bar, so they are checked against m_tabs before use.
void PaneViewController::wireTabMenuAndDrag()
{
    QPointer<PaneViewController> self(this);
    m_tabBar->copyablePaths = [self](int index) -> std::optional<TabBarView::Paths> {
        if (!self || index < 0 || index >= self->m_tabs.size())
            return std::nullopt;
        const std::optional<QString>& path = self->m_tabs[index].document->filePath();
        if (!path)
            return std::nullopt;
        // The relative form is worked out from the standardized path, not from the path as the
        // document stores it. Without a window controller or a sidebar, no root folder is passed
        // on.
        const QString absolute = Document::standardizedPath(*path);
        const SidebarViewController* sidebar = self->m_windowController ? self->m_windowController->sidebar() : nullptr;
        return TabBarView::Paths{absolute, PathReadout::relative(absolute, sidebar ? sidebar->rootFolder() : std::nullopt)};
    };
    // Shared by revealing and pinning. A document without a file path gives nullopt, and a stored
    // path is handed over as it is, without standardizing.
    const auto savedPath = [self](int index) -> std::optional<QString> {
        if (!self || index < 0 || index >= self->m_tabs.size())
            return std::nullopt;
        return self->m_tabs[index].document->filePath();
    };
    m_tabBar->revealableURL = savedPath;
    m_tabBar->pinnableURL = savedPath;
    m_tabBar->onRevealInSidebar = [self](const QString& path) {
        if (self && self->m_windowController)
            self->m_windowController->sidebarPresenter().revealInSidebar(path);
    };
    m_tabBar->onTogglePin = [](const QString& path) { PinStore::toggle(path); };
    m_tabBar->onCopyPath = [](const QString& path) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(path);
    };
    m_tabBar->makeDragToken = [self](int index) -> std::optional<QString> {
        if (!self || index < 0 || index >= self->m_tabs.size())
            return std::nullopt;
        return TabDrag::begin(self->m_tabs[index].document, self);
    };
    m_tabBar->onDropTab = [self](const QString& token, int index) {
        if (self && self->m_windowController)
            self->m_windowController->acceptTabDrop(token, self, index);
    };
    m_tabBar->onDropOutside = [self](const QString& token, const QPoint& point) {
        if (self && self->m_windowController)
            self->m_windowController->detachTabToNewWindow(token, point);
    };
    m_contentContainer->onDropTab = [self](const QString& token) {
        // A drop on the content area names no position, so the tab count is passed: with three
        // tabs the index is 3, one past the last.
        if (self && self->m_windowController)
            self->m_windowController->acceptTabDrop(token, self, int(self->m_tabs.size()));
    };
}

std::optional<PaneViewController::ViewState> PaneViewController::viewState(const Document* document) const
{
    const int index = indexOf(document);
    if (index < 0 || !m_tabs[index].textView)
        return std::nullopt;
    const Tab& tab = m_tabs[index];
    ViewState state;
    state.selection = tab.textView->selectedRanges();
    // Without a scroll view the origin keeps the default of ViewState.
    if (tab.scrollView)
        state.scrollOrigin = tab.scrollView->visibleOrigin();
    return state;
}

void PaneViewController::restoreViewState(const Document* document, const ViewState& state)
{
    const int index = indexOf(document);
    if (index < 0 || !m_tabs[index].textView)
        return;
    const Tab& tab = m_tabs[index];
    const int length = int(tab.textView->string().size());
    QList<Range> selection;
    for (const Range& range : state.selection) {
        // The text may be shorter than when the state was taken. With a length of 10, a range at 8
        // of length 2 is kept and one of length 3 is dropped whole, not trimmed.
        if (range.loc >= 0 && range.loc + range.len <= length)
            selection.append(range);
    }
    // When no range fits, the view keeps the selection it has.
    if (!selection.isEmpty())
        tab.textView->setSelectedRanges(selection);
    // The scroll position waits for the new view's first layout.
    QPointer<EditorScrollView> target(tab.scrollView);
    // Copied, because `state` is the caller's and may be gone when the timer fires.
    const QPointF origin = state.scrollOrigin;
    QTimer::singleShot(0, this, [target, origin] {
        if (target)
            target->scrollToPoint(origin);
    });
}

} // namespace morwick
