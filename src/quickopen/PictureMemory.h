#pragma once

#include <QImage>
#include <QSize>

#include <atomic>
#include <memory>

namespace morwick {

// A picture kept for drawing into, whose memory is made and cleared on a
// worker: fresh memory is slow to touch for the first time (tens of
// milliseconds for a window's worth on the GUI thread). Main thread only;
// the worker touches only its own order.
class PictureMemory {
public:
    // Takes a picture that arrived since the last call; true when one did.
    bool collect();
    // The kept picture has room for `pixels` at `ratio`.
    bool fits(QSize pixels, double ratio) const;
    // Orders a picture with room for `pixels` at `ratio`, unless the kept
    // one or the one on its way already has it.
    void order(QSize pixels, double ratio);
    QImage& picture() { return m_picture; }

private:
    struct Order {
        QSize pixels;
        double devicePixelRatio = 1;
        QImage picture;
        std::atomic<bool> isDone = false;
    };

    QImage m_picture;
    std::shared_ptr<Order> m_order;
};

} // namespace morwick
