/*
 * Paints the panel's rounded surface and border, and keeps mouse presses on it from reaching its
 * parent. Colours and radius are looked up inside paintEvent, so a change of scale, palette or
 * theme needs no more than an update().
 */
#include "core/QuickOpenPanelView.h"

#include "core/AppSettings.h"
#include "core/ChromeMetrics.h"
#include "core/Theme.h"
#include "platform/NotificationCenter.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace morwick {

QuickOpenPanelView::QuickOpenPanelView(QWidget* parent)
    : QWidget(parent)
{
    // The corners outside the rounded path are never painted, so what lies beneath shows through
    // them.
    setAttribute(Qt::WA_NoSystemBackground);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor::fromRgbF(0, 0, 0, 0.28f));
    shadow->setBlurRadius(28);
    shadow->setOffset(0, 10);
    setGraphicsEffect(shadow);
    NotificationCenter::shared().observe(AppSettings::interfaceScaleDidChange, nullptr, this,
                                         [this](const auto&) { update(); });
}

double QuickOpenPanelView::cornerRadius()
{
    return Chrome::pad(12);
}

void QuickOpenPanelView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = cornerRadius();
    // A pen is centred on its path, so the half-point inset keeps the border whole: at width 100
    // the path runs from 0.5 to 99.5 and the stroke covers 0 to 100.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    painter.fillPath(path, Theme::overlaySurface().current());
    painter.setPen(QPen(Theme::overlayBorder().current(), 1.0));
    painter.drawPath(path);
}

void QuickOpenPanelView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void QuickOpenPanelView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange)
        update();
}

} // namespace morwick
