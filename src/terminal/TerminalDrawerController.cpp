#include "terminal/TerminalDrawerController.h"

#include "core/Theme.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace morwick {

namespace {

// The drawer's surface: the chrome colour, redrawn with the appearance.
class DrawerView final : public QWidget {
public:
    DrawerView() { setFocusPolicy(Qt::ClickFocus); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::chrome().current());
    }
};

} // namespace

TerminalDrawerController::TerminalDrawerController() = default;

TerminalDrawerController::~TerminalDrawerController()
{
    // A view that a parent took is deleted with that parent.
    if (m_view && !m_view->parent())
        delete m_view.data();
}

QWidget* TerminalDrawerController::view()
{
    if (!m_view) {
        m_view = new DrawerView;
    }
    return m_view;
}

bool TerminalDrawerController::containsFirstResponder() const
{
    if (!m_view || !m_view->window())
        return false;
    const QWidget* focus = m_view->window()->focusWidget();
    return focus && (focus == m_view || m_view->isAncestorOf(focus));
}

void TerminalDrawerController::endChromeSlide()
{
    m_chromeSlideDepth = std::max(0, m_chromeSlideDepth - 1);
}

void TerminalDrawerController::applyChromeMetrics()
{
    if (m_view)
        m_view->update();
}

} // namespace morwick
