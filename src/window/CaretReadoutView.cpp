/*
 * Paints one line of text over its own background and repaints as little as a change allows. A new
 * text is compared with the old one to find where they part, and only the strip from there to the
 * right edge is invalidated; painting then fills and draws for that strip. An accessible
 * interface, installed once through a factory, reads the same text out as the widget's name.
 */
#include "window/CaretReadoutView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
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
        // The name is read from the view at each query, so it needs no copy kept in step; other
        // kinds of text keep the base class's answer.
        if (kind == QAccessible::Name)
            return static_cast<const CaretReadoutView*>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

// Qt asks the installed factories by class name, namespace included; null leaves any other object
// to the next one.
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
    // A static local runs its initialiser once, so further views do not install the factory again.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(readoutAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    // Qt no longer clears the background before painting, so paintEvent() must fill the whole
    // exposed rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CaretReadoutView::setText(const QString& text)
{
    if (text == m_text)
        return;
    // Only what changed is painted again: from the first character that
    // differs, less a line's height for a glyph that reaches to its left.
    qsizetype same = 0;
    while (same < text.size() && same < m_text.size() && text[same] == m_text[same])
        ++same;
    // Must be asked before m_text is replaced, as the position is that of the text now on screen.
    // Without a position the whole widget is repainted.
    const std::optional<qreal> changedAt = m_glyphs.drawnAt(m_text, same);
    m_text = text;
    if (changedAt) {
        // With the change at x 40.5 and a line height of 16, the repaint starts at 24.
        const int left = int(std::floor(*changedAt - QFontMetricsF(font()).height()));
        update(QRect(left, 0, width() - left, height()));
    } else {
        update();
    }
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
    // Rounded up, as a width of 80.2 cut to 80 would clip the last glyph.
    return QSize(int(std::ceil(metrics.horizontalAdvance(m_text))), int(std::ceil(metrics.height())));
}

void CaretReadoutView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), m_background);
    painter.setPen(m_textColor);
    const QFontMetricsF metrics(font());
    // The y passed is the baseline: in a height of 22 with a line height of 16 and an ascent of
    // 12, it is 3 + 12 = 15.
    m_glyphs.draw(&painter, QPointF(0, (height() - metrics.height()) / 2 + metrics.ascent()), m_text,
                  event->rect().left());
}

void CaretReadoutView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        update();
}

} // namespace morwick
