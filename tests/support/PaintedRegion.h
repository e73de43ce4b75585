#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPaintEvent>
#include <QPixmap>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QWidget>

// Records the region a widget is asked to paint while it lives.
class PaintedRegion : public QObject {
public:
    explicit PaintedRegion(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }
    ~PaintedRegion() override
    {
        if (m_widget)
            m_widget->removeEventFilter(this);
    }
    const QRegion& region() const { return m_region; }
    void clear() { m_region = QRegion(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint)
            m_region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }

private:
    QPointer<QWidget> m_widget;
    QRegion m_region;
};

// Whether the window shows `widget`, once the paints waiting are made, as a
// paint of the widget whole shows it.
inline bool showsAWholePaint(QWidget* widget)
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const QPoint at = widget->mapTo(widget->window(), QPoint());
    const QImage shown = widget->screen()
                             ->grabWindow(widget->window()->winId(), at.x(), at.y(), widget->width(), widget->height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    return shown == widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}
