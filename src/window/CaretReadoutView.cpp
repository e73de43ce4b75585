#include "window/CaretReadoutView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace morwick {

namespace {

class ReadoutAccessible : public QAccessibleWidget {
public:
    explicit ReadoutAccessible(CaretReadoutView* view)
        : QAccessibleWidget(view, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return static_cast<const CaretReadoutView*>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* readoutAccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("morwick::CaretReadoutView") && object && object->isWidgetType())
        return new ReadoutAccessible(static_cast<CaretReadoutView*>(object));
    return nullptr;
}

} // namespace

CaretReadoutView::CaretReadoutView(QWidget* parent)
    : QWidget(parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(readoutAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CaretReadoutView::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    update();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void CaretReadoutView::setColors(const QColor& text, const QColor& background)
{
    if (text == m_textColor && background == m_background)
        return;
    m_textColor = text;
    m_background = background;
    update();
}

QSize CaretReadoutView::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return QSize(int(std::ceil(metrics.horizontalAdvance(m_text))), int(std::ceil(metrics.height())));
}

void CaretReadoutView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    painter.setPen(m_textColor);
    const QFontMetricsF metrics(font());
    m_glyphs.draw(&painter, QPointF(0, (height() - metrics.height()) / 2 + metrics.ascent()), m_text);
}

void CaretReadoutView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        update();
}

} // namespace morwick
