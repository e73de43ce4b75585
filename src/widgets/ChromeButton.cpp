/*
 * Draws a symbol button in layers and keeps its hover, tint and size state. applyChromeMetrics()
 * works out whether there is an image and how large it is, and sizeHint() and paintEvent() use
 * that result. The mouse and setter methods change state and ask for a repaint, which draws the
 * state fill, then the symbol, then the focus ring.
 */
#include "widgets/ChromeButton.h"

#include "core/ChromeMetrics.h"
#include "core/Theme.h"
#include "core/SystemSymbols.h"

#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace morwick {

ChromeButton::ChromeButton(const QString& symbol, const QString& toolTip, double pointSize, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbolName(symbol)
    , m_symbolSize(pointSize)
{
    setUp();
    setToolTip(toolTip);
    setAccessibleName(toolTip);
    // Called from a constructor, this runs the version in this class, not a subclass's override.
    applyChromeMetrics();
}

ChromeButton::ChromeButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setUp();
}

void ChromeButton::setUp()
{
    m_tint = Theme::systemSecondaryLabel();
    // The button takes the focus by Tab but not by a click.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover, true);
    setCursor(Qt::ArrowCursor);
}

void ChromeButton::setFillInsets(const QSizeF& insets)
{
    m_fillInsets = insets;
    update();
}

void ChromeButton::setContentTintColor(const DynamicColor& color)
{
    m_tint = color;
    update();
}

void ChromeButton::applyChromeMetrics()
{
    ++m_imageBuilds;
    m_hasImage = SystemSymbols::exists(m_symbolName);
    // Without an image the point size is 0, which leaves a size hint of 8 by 8.
    m_imagePointSize = m_hasImage ? Chrome::size(m_symbolSize, 9) : 0;
    updateGeometry();
    update();
}

void ChromeButton::setSymbol(const QString& name)
{
    if (name == m_symbolName)
        return;
    m_symbolName = name;
    applyChromeMetrics();
}

QRectF ChromeButton::focusRingMaskBounds() const
{
    // With insets of 2 and 2, a button of 24 by 24 gives a rectangle of 20 by 20 at (2, 2).
    return QRectF(rect()).adjusted(m_fillInsets.width(), m_fillInsets.height(), -m_fillInsets.width(),
                                   -m_fillInsets.height());
}

QSize ChromeButton::sizeHint() const
{
    // Rounding up comes before the fixed 8 is added: a point size of 12.4 gives a side of 21.
    const int side = int(std::ceil(m_imagePointSize)) + 8;
    return QSize(side, side);
}

void ChromeButton::drawStateFill(QPainter& painter, const QRectF& shape, bool fillsOnHover) const
{
    if (!isDown() && !(fillsOnHover && m_isHovered))
        return;
    const double radius = Chrome::pad(5);
    QPainterPath path;
    path.addRoundedRect(shape, radius, radius);
    painter.fillPath(path, (isDown() ? Theme::pressedFill() : Theme::hoverFill()).current());
}

void ChromeButton::drawFocusRing(QPainter& painter, const QRectF& shape) const
{
    if (!hasFocus())
        return;
    const double radius = Chrome::pad(5);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    // The pen is 2 wide and centred on its path, so moving the path in by 1 keeps the ring's outer
    // edge on `shape`.
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(shape.adjusted(1, 1, -1, -1), radius, radius);
}

void ChromeButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF fill = focusRingMaskBounds();
    drawStateFill(painter, fill, true);
    if (m_hasImage) {
        const double side = m_imagePointSize;
        const QRectF box(QPointF(width() / 2.0 - side / 2.0, height() / 2.0 - side / 2.0), QSizeF(side, side));
        SystemSymbols::draw(painter, m_symbolName, box, m_tint.current());
    }
    drawFocusRing(painter, fill);
}

void ChromeButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    if (!m_isHovered) {
        m_isHovered = true;
        update();
    }
    // update() only schedules the paint, so a tint set after it is still the one drawn.
    m_tint = Theme::labelColor();
}

void ChromeButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    if (m_isHovered) {
        m_isHovered = false;
        update();
    }
    m_tint = Theme::systemSecondaryLabel();
}

void ChromeButton::mousePressEvent(QMouseEvent* event)
{
    // m_menu becomes null when the menu is deleted elsewhere, and a right press then goes to the
    // base class like other presses.
    if (event->button() == Qt::RightButton && m_menu) {
        m_menu->popup(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void ChromeButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    // Colours are looked up while painting, so a repaint is enough to pick up the new ones.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange
        || event->type() == QEvent::StyleChange)
        update();
}

} // namespace morwick
