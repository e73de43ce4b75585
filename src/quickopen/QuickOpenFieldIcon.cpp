/*
 * Draws one named symbol centred in its widget and lets mouse events through to what lies beneath.
 */
#include "quickopen/QuickOpenFieldIcon.h"

#include "core/SystemSymbols.h"
#include "core/Theme.h"

#include <QPainter>

namespace morwick {

QuickOpenFieldIcon::QuickOpenFieldIcon(const QString& symbol, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QuickOpenFieldIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = 14;
    // A 30 by 20 widget puts the box at (8, 3); below 14 points the offsets turn negative.
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    SystemSymbols::draw(painter, m_symbol, box, Theme::systemTertiaryLabel().current(), 1.0);
}

} // namespace morwick
