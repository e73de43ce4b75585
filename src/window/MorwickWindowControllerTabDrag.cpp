// Where a dragged tab lands: a pane of this or another window, or a new
// window of its own. The drag's registry entry names the pane the tab left
// and its document; the tab leaves its pane without going on the
// closed-tab stack, and keeps its carets and scroll position.

#include "window/MorwickWindowController.h"

#include "core/Document.h"
#include "window/DocumentCloser.h"
#include "window/DocumentOpener.h"
#include "window/PaneViewController.h"
#include "window/TabDrag.h"
#include "window/WindowServices.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace morwick {

namespace {

// The source pane after its tab left: an emptied pane goes when the window
// has others; a window left without documents closes.
void tidyAfterDrag(MorwickWindowController* source, PaneViewController* pane)
{
    if (!source)
        return;
    if (pane && pane->tabs().isEmpty() && source->panes().size() >= 2)
        source->collapse(pane);
    source->updateWindowTitle();
    source->documentCloser().closeIfDragLeftNothing();
}

} // namespace

void MorwickWindowController::acceptTabDrop(const QString& token, PaneViewController* target, int index)
{
    const auto it = TabDrag::active().constFind(token);
    if (it == TabDrag::active().constEnd() || !target)
        return;
    const QPointer<PaneViewController> source = it->pane;
    const std::shared_ptr<Document> document = it->document;
    if (!source || !document)
        return;

    if (source != target) {
        const QPointer<MorwickWindowController> sourceWindow = owning(source);
        const std::optional<PaneViewController::ViewState> state = source->viewState(document.get());
        const bool targetShowsIt = target->indexOf(document.get()) >= 0;
        if (const int i = source->indexOf(document.get()); i >= 0)
            source->removeTab(i, false);
        target->insertTab(document, index);
        if (state && !targetShowsIt)
            target->restoreViewState(document.get(), *state);
        // An emptied source pane goes first: its collapse moves the views
        // that stay, and the target's editor takes the keyboard after that.
        if (sourceWindow && source && source->tabs().isEmpty() && sourceWindow->panes().size() >= 2)
            sourceWindow->collapse(source);
        if (MorwickWindowController* controller = owning(target))
            controller->focusPane(target);
        if (sourceWindow)
            sourceWindow->updateWindowTitle();
        if (MorwickWindowController* controller = owning(target))
            controller->updateWindowTitle();
        if (sourceWindow)
            sourceWindow->documentCloser().closeIfDragLeftNothing();
        return;
    }

    const int from = target->indexOf(document.get());
    if (from < 0)
        return;
    target->moveTab(from, index);
    const int now = target->indexOf(document.get());
    target->selectTab(now >= 0 ? now : index);
    focusPane(target);
}

void MorwickWindowController::detachTabToNewWindow(const QString& token, const QPoint& point)
{
    const auto it = TabDrag::active().constFind(token);
    if (it == TabDrag::active().constEnd())
        return;
    const QPointer<PaneViewController> source = it->pane;
    const std::shared_ptr<Document> document = it->document;
    if (!source || !document)
        return;
    const QPointer<MorwickWindowController> sourceWindow = owning(source);
    const int index = source->indexOf(document.get());
    if (!sourceWindow || index < 0 || TabDrag::shouldRefuseTearOff(token) || !m_services->routing.makeWindow)
        return;

    const std::optional<PaneViewController::ViewState> state = source->viewState(document.get());
    source->removeTab(index, false);
    MorwickWindowController* made = m_services->routing.makeWindow();
    if (!made || made->panes().isEmpty()) {
        tidyAfterDrag(sourceWindow, source);
        return;
    }
    PaneViewController* pane = made->panes().front();
    pane->insertTab(document, 0);
    if (state)
        pane->restoreViewState(document.get(), *state);

    if (QWidget* window = made->window()) {
        // The drop point lies 80 points right of the window's left edge and
        // 24 below its top, the window kept inside the screen's free area.
        const QSize size = window->frameGeometry().size();
        int x = point.x() - 80;
        int y = point.y() - 24;
        QScreen* screen = QGuiApplication::screenAt(point);
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            const QRect visible = screen->availableGeometry();
            x = std::min(std::max(x, visible.left()), std::max(visible.left(), visible.right() + 1 - size.width()));
            y = std::min(std::max(y, visible.top()), std::max(visible.top(), visible.bottom() + 1 - size.height()));
        }
        window->move(x, y);
    }
    made->focusPane(pane);
    made->updateWindowTitle();
    tidyAfterDrag(sourceWindow, source);
}

} // namespace morwick
