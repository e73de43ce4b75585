/*
 * Watches one widget through an event filter and adds up its painted pixels until take() hands
 * over the sum and restarts from zero.
 */
#pragma once

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRect>
#include <QWidget>

#include <utility>

// Sums the area of every paint a widget gets.
class PaintedArea : public QObject {
public:
    explicit PaintedArea(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }
    qint64 take() { return std::exchange(m_area, 0); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Summing the region's rectangles leaves out gaps between them: two separate 10 × 10
        // patches add 200.
        if (watched == m_widget && event->type() == QEvent::Paint) {
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                m_area += qint64(r.width()) * r.height();
        }
        // False lets the widget still get its paint.
        return false;
    }

private:
    QWidget* m_widget;
    qint64 m_area = 0;
};
