/*
 * Shows a picture in a label that is either a window of its own or a child of the host's window,
 * as the platform allows. show() builds and places the label, moveTo() takes global positions for
 * both kinds, and hide(), which show() and the destructor also call, deletes it.
 */
#include "widgets/DragGhostWindow.h"

#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QWidget>

namespace morwick {

DragGhostWindow::~DragGhostWindow() { hide(); }

bool DragGhostWindow::canPlaceWindows()
{
    const QString platform = QGuiApplication::platformName();
    return !platform.startsWith(QLatin1String("wayland")) && platform != QLatin1String("offscreen")
        && platform != QLatin1String("minimal");
}

void DragGhostWindow::show(const QPixmap& image, const QPoint& globalTopLeft, QWidget* host)
{
    hide();
    QWidget* window = host ? host->window() : nullptr;
    QLabel* panel = nullptr;
    if (canPlaceWindows() || !window) {
        panel = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput
                                       | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
        panel->setAttribute(Qt::WA_TranslucentBackground);
        panel->setAttribute(Qt::WA_ShowWithoutActivating);
        panel->setWindowOpacity(opacity);
    } else {
        panel = new QLabel(window);
        // Window opacity works only on top-level windows, so a child is faded by an effect, which
        // the panel owns.
        auto* effect = new QGraphicsOpacityEffect(panel);
        effect->setOpacity(opacity);
        panel->setGraphicsEffect(effect);
    }
    panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    panel->setAutoFillBackground(false);
    panel->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    panel->setPixmap(image);
    m_size = image.deviceIndependentSize().toSize();
    panel->resize(m_size);
    // moveTo() does nothing until m_panel is set, and moving before show() makes the picture
    // appear in place.
    m_panel = panel;
    moveTo(globalTopLeft);
    panel->show();
    panel->raise();
}

void DragGhostWindow::moveTo(const QPoint& globalTopLeft)
{
    if (!m_panel)
        return;
    if (m_panel->isWindow())
        m_panel->move(globalTopLeft);
    else
        m_panel->move(m_panel->parentWidget()->mapFromGlobal(globalTopLeft));
}

void DragGhostWindow::hide()
{
    // The pointer is already null if the host's window was destroyed and took its child panel with
    // it.
    if (m_panel) {
        m_panel->hide();
        delete m_panel.data();
    }
    m_panel = nullptr;
    m_size = QSize();
}

} // namespace morwick
