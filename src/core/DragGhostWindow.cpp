/*
 * Shows a pixmap in a parentless label that can follow a drag. One panel exists at a time: show
 * replaces it, moveTo shifts it, and hide, which the destructor also calls, deletes it.
 */
#include "core/DragGhostWindow.h"

#include <QGuiApplication>
#include <QLabel>

namespace morwick {

DragGhostWindow::~DragGhostWindow()
{
    hide();
}

void DragGhostWindow::show(const QPixmap& image, const QPoint& screenOrigin)
{
    hide();
    // The size is in device-independent units, which setGeometry takes: 200 by 100 pixels at a
    // ratio of 2 give 100 by 50.
    m_size = image.deviceIndependentSize().toSize();
    auto* panel = new QLabel;
    panel->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput
                          | Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint);
    panel->setAttribute(Qt::WA_TranslucentBackground);
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    panel->setAlignment(Qt::AlignCenter);
    panel->setPixmap(image);
    panel->setWindowOpacity(opacity);
    panel->setGeometry(QRect(screenOrigin, m_size));
    panel->show();
    m_panel = panel;
}

void DragGhostWindow::moveTo(const QPoint& screenOrigin)
{
    // The guarded pointer is null before the first show and after hide.
    if (m_panel)
        m_panel->move(screenOrigin);
}

void DragGhostWindow::hide()
{
    if (m_panel) {
        m_panel->hide();
        delete m_panel.data();
    }
    m_panel = nullptr;
    m_size = QSize();
}

bool DragGhostWindow::canPlaceWindows()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace morwick
