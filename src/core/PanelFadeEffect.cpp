#include "core/PanelFadeEffect.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace morwick {

PanelFadeEffect::PanelFadeEffect(QWidget* panel)
    : QGraphicsEffect(panel)
    , m_panel(panel)
{
}

void PanelFadeEffect::setOpacity(double opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    update();
}

void PanelFadeEffect::draw(QPainter* painter)
{
    if (m_opacity >= 1.0) {
        drawSource(painter);
        return;
    }
    if (m_opacity <= 0.0)
        return;
    const double ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    const QSize pixels = (QSizeF(m_panel->size()) * ratio).toSize();
    if (pixels.isEmpty())
        return;
    if (!m_isFresh || m_pictureSize != pixels) {
        // Room for the panel at any height its host allows: the panel grows
        // as rows arrive, and fresh memory on every new size costs more
        // than the drawing.
        if (m_picture.width() < pixels.width() || m_picture.height() < pixels.height()
            || m_picture.devicePixelRatio() != ratio) {
            const QWidget* host = m_panel->parentWidget();
            const int tallest = host ? int(std::ceil(host->height() * ratio)) : 0;
            m_picture = QImage(pixels.width(), std::max(pixels.height(), tallest), QImage::Format_ARGB32_Premultiplied);
            m_picture.setDevicePixelRatio(ratio);
        }
        m_pictureSize = pixels;
        {
            QPainter clearing(&m_picture);
            clearing.setCompositionMode(QPainter::CompositionMode_Source);
            clearing.fillRect(QRectF(QPointF(0, 0), QSizeF(m_panel->size())), Qt::transparent);
        }
        // Inside the effect's drawing the panel paints itself and its
        // children as it would without the effect.
        m_panel->render(&m_picture, QPoint(), QRegion(), QWidget::DrawChildren);
        // One repaint may draw the panel more than once; those drawings
        // share the picture, and the next turn of the event loop, where the
        // panel may change, makes it anew.
        m_isFresh = true;
        QMetaObject::invokeMethod(this, [this] { m_isFresh = false; }, Qt::QueuedConnection);
    }
    painter->save();
    painter->setOpacity(painter->opacity() * m_opacity);
    painter->drawImage(QRectF(QPointF(0, 0), QSizeF(m_panel->size())), m_picture,
                       QRectF(QPointF(0, 0), QSizeF(m_pictureSize)));
    painter->restore();
}

} // namespace morwick
