/*
 * Measures a short text button, tracks the pointer over it and paints its focus ring and title,
 * leaving fills and title colour to subclasses. The constructor and later appearance changes both
 * go through restyle(), which rebuilds the one cached font that sizeHint() and drawFocusAndTitle()
 * read, so the measured width fits the drawn title.
 */
#include "search/FindButton.h"

#include "core/AccentColor.h"
#include "core/ChromeFont.h"
#include "core/ChromeMetrics.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace morwick {

FindButton::FindButton(const QString& title, double pointSize, QFont::Weight weight, double margin, QWidget* parent)
    : QAbstractButton(parent)
    , m_pointSize(pointSize)
    , m_weight(weight)
    , m_margin(margin)
{
    setText(title);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover, true);
    restyle();
}

void FindButton::restyle()
{
    m_titleFont = ChromeFont::system(Chrome::size(m_pointSize, 9), m_weight);
    setFont(m_titleFont);
    // The hint depends on the font, so the layout must be told to ask for it again.
    updateGeometry();
}

QSize FindButton::sizeHint() const
{
    const QFontMetricsF metrics(m_titleFont);
    // Rounded up: an advance of 30.2 with padding 18 asks for 49 pixels, not 48.
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()) + Chrome::pad(m_margin))),
                 int(std::ceil(metrics.height())));
}

void FindButton::drawFocusAndTitle(QPainter& painter, const QPainterPath& shape)
{
    if (hasFocus()) {
        QColor ring = AccentColor::control();
        ring.setAlphaF(0.5f);
        painter.strokePath(shape, QPen(ring, 2));
    }
    painter.setFont(m_titleFont);
    painter.setPen(titleColor());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

void FindButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    if (!m_isHovered) {
        m_isHovered = true;
        update();
    }
}

void FindButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    if (m_isHovered) {
        m_isHovered = false;
        update();
    }
}

void FindButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    const QEvent::Type type = event->type();
    // FontChange is left out: setFont() in restyle() sends it, and reacting would make restyle()
    // call itself.
    if (type == QEvent::PaletteChange || type == QEvent::ThemeChange || type == QEvent::EnabledChange) {
        restyle();
        update();
    }
}

} // namespace morwick
