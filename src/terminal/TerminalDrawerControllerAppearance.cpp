// The drawer's look and the sizes of its terminals: fonts, colours and the
// interface scale follow the settings and the appearance; around the
// window's slides and presentation changes the terminals' grids and
// pseudo-terminals stay put and settle once afterwards.

#include "terminal/TerminalDrawerController.h"

#include "core/AppSettings.h"
#include "terminal/MorwickTerminalView.h"
#include "terminal/TerminalDrawerRootView.h"
#include "terminal/TerminalLeafHost.h"
#include "terminal/TerminalSession.h"
#include "terminal/TerminalTabStripView.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace morwick {

namespace {

// The terminal view of a pane, unless the window's edge is being dragged
// (the end of that drag settles it).
MorwickTerminalView* settleableView(const TerminalLeafHost* host)
{
    MorwickTerminalView* view = host && host->session() ? host->session()->terminalView() : nullptr;
    return view && !view->isInLiveResize() ? view : nullptr;
}

} // namespace

void TerminalDrawerController::observeAppearance()
{
    QPointer<TerminalDrawerController> self(this);
    connect(&AppSettings::shared(), &AppSettings::editorStyleChanged, this, [self] {
        if (self)
            self->applyFontToAll(true);
    });
    connect(&AppSettings::shared(), &AppSettings::terminalStyleChanged, this, [self] {
        if (self)
            self->applyFontToAll(false);
    });
    connect(&AppSettings::shared(), &AppSettings::interfaceScaleChanged, this, [self] {
        if (self)
            self->applyChromeMetrics();
    });
}

void TerminalDrawerController::applyFontToAll(bool theme)
{
    for (const std::shared_ptr<TerminalSession>& session : allSessions()) {
        session->applyFont();
        if (theme)
            session->applyTheme();
    }
    // The cells changed size: the shown terminals fit their grids to their
    // frames again (a frozen one does when its slide ends; those of other
    // tabs when their tab is shown).
    for (TerminalLeafHost* host : leafHosts(m_hostView)) {
        MorwickTerminalView* view = settleableView(host);
        if (view && !view->freezePTYSize)
            view->settlePTYToCurrentSize();
    }
}

void TerminalDrawerController::applyThemeToAll()
{
    // The drawer, its host and its panes paint the editor surface of the
    // appearance shown now; the terminals take their colours anew.
    for (const std::shared_ptr<TerminalSession>& session : allSessions())
        session->applyTheme();
    for (TerminalLeafHost* host : leafHosts(m_hostView))
        host->update();
    if (m_hostView)
        m_hostView->update();
    if (m_tabStrip)
        m_tabStrip->update();
    if (m_view)
        m_view->update();
}

void TerminalDrawerController::applyChromeMetrics()
{
    if (m_tabStrip)
        m_tabStrip->applyChromeMetrics();
    layoutContents();
    // The panes' insets scale: each places its terminal again.
    for (TerminalLeafHost* host : leafHosts(m_hostView))
        host->syncTerminalFrameAndStart();
    if (m_view)
        m_view->update();
}

void TerminalDrawerController::beginChromeSlide()
{
    ++m_chromeSlideDepth;
    for (const std::shared_ptr<TerminalSession>& session : allSessions()) {
        if (MorwickTerminalView* view = session->terminalView())
            view->freezePTYSize = true;
    }
}

void TerminalDrawerController::endChromeSlide()
{
    const int depth = m_chromeSlideDepth - 1;
    m_chromeSlideDepth = std::max(0, depth);
    if (depth > 0)
        return;
    for (const std::shared_ptr<TerminalSession>& session : allSessions()) {
        MorwickTerminalView* view = session->terminalView();
        if (view && !view->isInLiveResize())
            view->freezePTYSize = false;
    }
    for (TerminalLeafHost* host : leafHosts(m_hostView)) {
        if (MorwickTerminalView* view = settleableView(host))
            view->settlePTYToCurrentSize();
    }
}

void TerminalDrawerController::settlePresentationChange()
{
    if (m_chromeSlideDepth != 0)
        return;
    layoutContents();
    // Geometry changes reach the panes at once; the splits place their
    // panes before the terminals are settled.
    for (TerminalLeafHost* host : leafHosts(m_hostView)) {
        if (MorwickTerminalView* view = settleableView(host)) {
            host->syncTerminalFrameAndStart();
            view->settlePTYToCurrentSize();
        }
    }
}

} // namespace morwick
