/*
 * Passes a cleared picture from a pool thread to the owner through a shared order. order() queues
 * the work, and a later collect() moves the finished picture in, where fits() can find it.
 */
#include "quickopen/PictureMemory.h"

#include <QThreadPool>

namespace morwick {

namespace {

bool hasRoom(QSize room, double roomRatio, QSize pixels, double ratio)
{
    return roomRatio == ratio && room.width() >= pixels.width() && room.height() >= pixels.height();
}

} // namespace

bool PictureMemory::collect()
{
    // The acquire pairs with the worker's release store, so a true flag means the picture is fully
    // written.
    if (!m_order || !m_order->isDone.load(std::memory_order_acquire))
        return false;
    m_picture = std::move(m_order->picture);
    m_order.reset();
    return true;
}

bool PictureMemory::fits(QSize pixels, double ratio) const
{
    return !m_picture.isNull() && hasRoom(m_picture.size(), m_picture.devicePixelRatio(), pixels, ratio);
}

void PictureMemory::order(QSize pixels, double ratio)
{
    if (pixels.isEmpty() || fits(pixels, ratio)
        || (m_order && hasRoom(m_order->pixels, m_order->devicePixelRatio, pixels, ratio)))
        return;
    auto order = std::make_shared<Order>();
    order->pixels = pixels;
    order->devicePixelRatio = ratio;
    // An earlier order still on its way is dropped here; the worker's own pointer keeps it alive
    // until it finishes.
    m_order = order;
    QThreadPool::globalInstance()->start([order] {
        QImage picture(order->pixels, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(order->devicePixelRatio);
        picture.fill(Qt::transparent);
        order->picture = std::move(picture);
        order->isDone.store(true, std::memory_order_release);
    });
}

} // namespace morwick
