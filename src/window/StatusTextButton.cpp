/*
 * Draws a text button with an optional leading symbol and reports the size it needs. The size hint
 * and the painting work from the same flags and matching paddings, so a change to one has to be
 * carried over to the other. Setters ask for a repaint, a new layout or both, depending on what
 * they affect.
 */
#include "window/StatusTextButton.h"

#include "core/ChromeMetrics.h"
#include "core/Theme.h"
#include "core/ChromeFont.h"
#include "core/SystemSymbols.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace morwick {

StatusTextButton::StatusTextButton(QWidget* parent)
    : ChromeButton(parent)
{
}

void StatusTextButton::setActiveTint(const std::optional<DynamicColor>& tint)
{
    m_activeTint = tint;
    update();
}

void StatusTextButton::setSymbolName(const std::optional<QString>& name)
{
    m_symbolName = name;
    // True just when the name is set and the symbol exists, which is what lets paintEvent
    // dereference m_symbolName.
    m_hasImage = name && SystemSymbols::exists(*name);
    updateGeometry();
    update();
}

void StatusTextButton::setHugsAGlyphButton(bool hugs)
{
    // The bar sets this during its own layout, so an unchanged value must not ask for another one.
    if (hugs == m_hugsAGlyphButton)
        return;
    m_hugsAGlyphButton = hugs;
    updateGeometry();
}

QColor StatusTextButton::tint() const
{
    if (m_activeTint)
        return m_activeTint->current();
    return (isHovered() ? Theme::labelColor() : Theme::systemSecondaryLabel()).current();
}

QFont StatusTextButton::titleFont() const
{
    return ChromeFont::system(Chrome::size(11, 9), QFont::Medium);
}

void StatusTextButton::applyChromeMetrics()
{
    m_hasImage = m_symbolName && SystemSymbols::exists(*m_symbolName);
    updateGeometry();
    update();
}

QSize StatusTextButton::sizeHint() const
{
    const QFontMetricsF metrics(titleFont());
    // Taking pad(n) as n and the symbol as 11, a title 50 wide needs 50 + 16 = 66, or 62 when
    // hugging, and 50 + 11 + 4 + 20 = 85 with a symbol.
    double width = std::ceil(metrics.horizontalAdvance(text()));
    if (m_hasImage)
        width += Chrome::size(11, 9) + Chrome::pad(4) + Chrome::pad(20);
    else
        width += Chrome::pad(16);
    if (m_hugsAGlyphButton)
        width -= Chrome::pad(4);
    return QSize(int(std::ceil(width)), int(std::ceil(metrics.height())) + 4);
}

void StatusTextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    drawStateFill(painter, QRectF(rect()), true);
    const QColor color = tint();
    QRectF textRect = rect();
    const double lead = (m_hugsAGlyphButton ? Chrome::pad(4) : Chrome::pad(8));
    textRect.setLeft(lead);
    if (m_hasImage) {
        const double side = Chrome::size(11, 9);
        SystemSymbols::draw(painter, *m_symbolName, QRectF(lead, (height() - side) / 2, side, side), color);
        textRect.setLeft(lead + side + Chrome::pad(4));
    }
    painter.setFont(titleFont());
    painter.setPen(color);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text());
    drawFocusRing(painter, QRectF(rect()));
}

} // namespace morwick
