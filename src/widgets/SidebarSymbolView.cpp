/*
 * Shows one named symbol as a square centred in the widget. setSymbol stores what to show and asks
 * for new layout and paint; sizeHint and paintEvent both go through hasImage, so an unknown name
 * takes no space and draws nothing.
 */
#include "widgets/SidebarSymbolView.h"

#include "core/SystemSymbols.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace morwick {

// The colour is kept by reference, not copied, so it must outlive the view.
SidebarSymbolView::SidebarSymbolView(const DynamicColor& color, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

bool SidebarSymbolView::hasImage() const
{
    return !m_symbolName.isEmpty() && SystemSymbols::exists(m_symbolName);
}

void SidebarSymbolView::setSymbol(const QString& name, double pointSize, const QString& description)
{
    m_symbolName = name;
    m_pointSize = pointSize;
    setAccessibleName(description);
    updateGeometry();
    update();
}

QSize SidebarSymbolView::sizeHint() const
{
    // Rounded up so the square is never smaller than 1.2 times the point size: 13 points give
    // 15.6, hence 16.
    const int side = hasImage() ? int(std::ceil(m_pointSize * 1.2)) : 0;
    return {side, side};
}

void SidebarSymbolView::paintEvent(QPaintEvent*)
{
    if (!hasImage())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    // Light weight: thin strokes.
    SystemSymbols::draw(painter, m_symbolName, box, m_color.current(), 0.8);
}

void SidebarSymbolView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace morwick
