/*
 * Keeps the layout in one place: arrange() works out the children's geometry from the
 * presentation, the drawer height and the reveal fraction, and the other methods change those
 * fields and call it when the layout is affected. A drag arrives through the handle's callbacks,
 * is snapped and applied at each step, and is stored only when it ends. A slide leaves the drawer
 * height alone and moves just the reveal fraction, one animation frame at a time.
 */
#include "window/EditorColumnView.h"

#include "core/AppSettings.h"
#include "core/ChromeMetrics.h"
#include "core/Theme.h"
#include "terminal/DrawerRevealAnimation.h"
#include "terminal/TerminalResizeHandleView.h"
#include "terminal/TerminalSessionHelpers.h"
#include "window/DrawerHeightRule.h"
#include "window/OverlayHostView.h"

#include <QEasingCurve>

#include <cmath>

namespace morwick {

namespace {

double statusBarHeight()
{
    return Chrome::pad(26);
}

} // namespace

EditorColumnView::EditorColumnView(QWidget* paneTree, QWidget* terminalDrawer, QWidget* statusBar, QWidget* parent)
    : QWidget(parent)
    , m_paneTree(paneTree)
    , m_terminalDrawer(terminalDrawer)
    , m_statusBar(statusBar)
{
    m_terminalHeight = TerminalSessionHelpers::defaultDrawerHeight();
    m_terminalResizeHandle = new TerminalResizeHandleView;
    m_overlayHost = new OverlayHostView;
    // Giving a widget a new parent hides it, so each child is shown again; the drawer and its
    // handle are then hidden to match the initial presentation.
    for (QWidget* child : {m_paneTree, m_terminalDrawer, m_statusBar, static_cast<QWidget*>(m_terminalResizeHandle),
                           static_cast<QWidget*>(m_overlayHost)}) {
        child->setParent(this);
        child->show();
    }
    m_terminalDrawer->hide();
    m_terminalResizeHandle->hide();

    QPointer<EditorColumnView> self(this);
    m_terminalResizeHandle->heightProvider = [self] { return self ? self->m_terminalHeight : 0.0; };
    m_terminalResizeHandle->onHeightChange = [self](double proposed, double start) {
        if (self)
            self->handleProposedHeight(proposed, start);
    };
    // Storing waits for the end of the drag, so the setting is not written at each mouse move.
    m_terminalResizeHandle->onDragEnd = [self] {
        if (self)
            AppSettings::setTerminalDrawerHeight(self->m_terminalHeight);
    };
    m_terminalResizeHandle->onDoubleClick = [self] {
        if (self && self->onSeamDoubleClick)
            self->onSeamDoubleClick();
    };
    arrange();
}

EditorColumnView::~EditorColumnView()
{
    // The weak pointer in the frame callback is still valid while this body runs, so the callback
    // is cleared first. Otherwise a frame delivered by stop() could lay out a column that is being
    // destroyed.
    if (m_revealAnimation) {
        m_revealAnimation->onFraction = nullptr;
        m_revealAnimation->stop();
    }
}

double EditorColumnView::drawerLimit() const
{
    return DrawerHeightRule::limit(height(), statusBarHeight(), TerminalSessionHelpers::minimumDrawerHeight());
}

void EditorColumnView::arrange()
{
    const double W = width(), H = height();
    const double s = statusBarHeight();
    const double g = Chrome::pad(10);
    const double top = H - s; // y of the status bar's top edge (y grows downward)
    m_statusBar->setGeometry(QRectF(0, top, W, s).toRect());
    switch (m_terminalPresentation) {
    case TerminalPresentation::hidden:
        m_terminalDrawer->setGeometry(QRect());
        m_terminalDrawer->hide();
        m_terminalResizeHandle->setGeometry(QRect());
        m_terminalResizeHandle->hide();
        m_paneTree->show();
        m_paneTree->setGeometry(QRectF(0, 0, W, std::max(0.0, H - s)).toRect());
        break;
    case TerminalPresentation::dock: {
        const double f = m_drawerReveal <= 0 ? 0 : std::min(m_drawerReveal, 1.0);
        // The limit is applied at layout time and the stored height is left alone, so a drawer
        // squeezed by a low window grows back with it. With a height of 300, a limit of 254 and
        // half the slide done, d is 127.
        const double d = std::round(std::min(m_terminalHeight, drawerLimit()) * f);
        m_terminalDrawer->setGeometry(QRectF(0, top - d, W, d).toRect());
        m_terminalDrawer->show();
        m_paneTree->show();
        // The handle straddles the seam. With H 600, s 26, d 200 and g 10, the drawer starts at
        // 374, the pane tree ends there, and the handle covers 369 to 379.
        m_terminalResizeHandle->setGeometry(QRectF(0, top - d - g / 2, W, g).toRect());
        m_terminalResizeHandle->show();
        m_paneTree->setGeometry(QRectF(0, 0, W, std::max(0.0, H - s - d)).toRect());
        break;
    }
    case TerminalPresentation::immersive:
        m_terminalDrawer->setGeometry(QRectF(0, 0, W, std::max(0.0, H - s)).toRect());
        m_terminalDrawer->show();
        m_terminalResizeHandle->setGeometry(QRect());
        m_terminalResizeHandle->hide();
        m_paneTree->setGeometry(QRect());
        m_paneTree->hide();
        break;
    }
    // The order of the raises matters: the handle ends up above the drawer and pane tree, and the
    // overlay above the handle.
    m_overlayHost->setGeometry(rect());
    m_overlayHost->raise();
    m_terminalResizeHandle->raise();
    m_overlayHost->raise();
}

void EditorColumnView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void EditorColumnView::setTerminalHeight(double height, bool persist)
{
    // A height of zero or less selects the default. The result depends on the column's current
    // height through drawerLimit().
    m_terminalHeight = DrawerHeightRule::resolved(height, TerminalSessionHelpers::minimumDrawerHeight(),
                                                  TerminalSessionHelpers::defaultDrawerHeight(), drawerLimit());
    if (persist)
        AppSettings::setTerminalDrawerHeight(m_terminalHeight);
    if (m_terminalPresentation == TerminalPresentation::dock)
        arrange();
}

void EditorColumnView::handleProposedHeight(double proposed, double start)
{
    // Snapping knows the limit but not the fixed ceiling, which setTerminalHeight() adds. Under a
    // limit of 900, a proposal of 850 with no target near passes the snap and ends at 800.
    const double height = DrawerHeightRule::snapped(proposed, start, TerminalSessionHelpers::minimumDrawerHeight(),
                                                    TerminalSessionHelpers::defaultDrawerHeight(), drawerLimit());
    setTerminalHeight(height, false);
}

void EditorColumnView::setTerminalPresentation(TerminalPresentation presentation)
{
    // Docking lifts a height below the default to the default, still within the limit, and stores
    // it.
    if (presentation == TerminalPresentation::dock && m_terminalHeight < TerminalSessionHelpers::defaultDrawerHeight())
        setTerminalHeight(TerminalSessionHelpers::defaultDrawerHeight(), true);
    // A presentation set directly is always fully revealed, which clears what a slide left behind,
    // such as the 0 at the end of a hide.
    if (m_drawerReveal != 1.0) {
        m_drawerReveal = 1.0;
        arrange();
    }
    m_terminalPresentation = presentation;
    m_terminalTargetVisible = presentation != TerminalPresentation::hidden;
    m_terminalDrawer->setVisible(presentation != TerminalPresentation::hidden);
    arrange();
}

void EditorColumnView::setTerminalVisible(bool visible, bool animated, std::function<void()> completion)
{
    const double duration = Theme::Motion::animates() ? (visible ? 0.18 : 0.14) : 0.0;
    // Raised by every request, so a hide slide that finishes later can tell that it has been
    // overtaken.
    const int token = ++m_drawerToggleGeneration;
    const auto complete = [completion] {
        if (completion)
            completion();
    };
    const bool slides = animated && duration > 0 && isVisible()
                        && m_terminalPresentation != TerminalPresentation::immersive;
    if (slides) {
        QPointer<EditorColumnView> self(this);
        if (!visible) {
            // The target turns false at once, while the presentation stays as it is until the
            // slide is over, so the drawer remains on screen as it moves.
            m_terminalTargetVisible = false;
            animateReveal(0, duration, true, [self, token, complete] {
                if (self && self->m_drawerToggleGeneration == token)
                    self->setTerminalPresentation(TerminalPresentation::hidden);
                complete();
            });
        } else {
            // Read before setTerminalPresentation(), which resets the fraction to 1. Showing the
            // drawer again when a hide has reached 0.4 puts 0.4 back and slides on from there,
            // without a jump.
            const double from = m_terminalPresentation == TerminalPresentation::dock ? m_drawerReveal : 0.0;
            setTerminalPresentation(TerminalPresentation::dock);
            if (m_drawerReveal != from) {
                m_drawerReveal = from;
                arrange();
            }
            animateReveal(1, duration, false, complete);
        }
        return;
    }
    // A running slide must stop first, or its next frames would overwrite the fraction set below.
    if (m_revealAnimation)
        m_revealAnimation->stop();
    setTerminalPresentation(visible ? TerminalPresentation::dock : TerminalPresentation::hidden);
    complete();
}

void EditorColumnView::animateReveal(double target, double duration, bool easeIn, std::function<void()> completion)
{
    if (m_revealAnimation)
        m_revealAnimation->stop();
    const double from = m_drawerReveal;
    auto* animation = new DrawerRevealAnimation(duration, QEasingCurve(easeIn ? QEasingCurve::InQuad : QEasingCurve::OutQuad), this);
    QPointer<EditorColumnView> self(this);
    animation->onFraction = [self, from, target](double v) {
        if (!self)
            return;
        // Starts from the current fraction: from 0.4 to 1, a value of 0.5 gives 0.7. An unchanged
        // fraction skips the layout.
        const double reveal = from + v * (target - from);
        if (reveal != self->m_drawerReveal) {
            self->m_drawerReveal = reveal;
            self->arrange();
        }
    };
    animation->onFinish = [self, animation, completion] {
        // A newer slide may already have taken the field, and clearing it then would leave that
        // slide impossible to stop.
        if (self && self->m_revealAnimation == animation)
            self->m_revealAnimation = nullptr;
        if (completion)
            completion();
        // Deletion is deferred because this callback belongs to the animation and is still
        // running.
        animation->deleteLater();
    };
    m_revealAnimation = animation;
    animation->start();
}

} // namespace morwick
