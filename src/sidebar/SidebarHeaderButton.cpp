/*
 * Lays out and paints a chevron followed by a name on one line. applyChromeMetrics() stores the
 * font and the chevron's side; the rectangles, size hints and painting are worked out from these,
 * so it must run again whenever the scale changes. A new name or a palette or theme change also
 * passes through it.
 */
#include "sidebar/SidebarHeaderButton.h"

#include "core/ChromeFont.h"
#include "core/ChromeMetrics.h"
#include "core/SystemSymbols.h"
#include "core/Theme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace morwick {

namespace {

const QString chevron = QStringLiteral("chevron.up.chevron.down");

} // namespace

SidebarHeaderButton::SidebarHeaderButton(QWidget* parent)
    : ChromeButton(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    applyChromeMetrics();
}

void SidebarHeaderButton::setFolderName(const QString& name)
{
    m_folderName = name;
    setAccessibleName(name);
    applyChromeMetrics();
}

double SidebarHeaderButton::markLift() { return Chrome::size(0.5, 0); }

QColor SidebarHeaderButton::titleColor() const
{
    const Theme::ContrastPair& pair = isHovered() ? Theme::secondaryLabelPair() : Theme::tertiaryLabelPair();
    return pair.chosen(Theme::increasesContrast()).current();
}

// A missing symbol gives a side of 0, which moves the title left by the chevron's width. The size
// hint depends on the font and side, so the layout is told as well as the painter.
void SidebarHeaderButton::applyChromeMetrics()
{
    m_hasImage = SystemSymbols::exists(chevron);
    m_imageSide = m_hasImage ? Chrome::size(7.5, 6) : 0;
    m_font = ChromeFont::system(Chrome::size(11, 9), QFont::Medium);
    updateGeometry();
    update();
}

QRectF SidebarHeaderButton::focusRingMaskBounds() const
{
    const double inset = std::max(4.0, Chrome::pad(5));
    return QRectF(rect()).adjusted(inset, inset, -inset, -inset);
}

// The lift is subtracted because y grows downward: with height 26, side 7.5 and lift 0.5, the top
// is 13 - 3.75 - 0.5 = 8.75.
QRectF SidebarHeaderButton::imageRect() const
{
    const double x = Chrome::pad(12);
    return QRectF(x, height() / 2.0 - m_imageSide / 2.0 - markLift(), m_imageSide, m_imageSide);
}

// With pads of 12, 4 and 3 and a side of 7.5, the title starts at 26.5. In a button too narrow for
// it the width stops at 0 instead of turning negative.
QRectF SidebarHeaderButton::titleRect() const
{
    const double left = Chrome::pad(12) + m_imageSide + Chrome::pad(4) + Chrome::pad(3);
    const double right = width() - Chrome::pad(12);
    return QRectF(left, 0, std::max(0.0, right - left), height());
}

QString SidebarHeaderButton::shownTitle() const
{
    return QFontMetricsF(m_font).elidedText(m_folderName, Qt::ElideMiddle, titleRect().width());
}

// Adds up the same parts as titleRect(), so the full name fits at this width: a 60 wide title
// gives 98.5, rounded up to 99, which leaves titleRect() 60.5.
QSize SidebarHeaderButton::sizeHint() const
{
    const double title = std::ceil(QFontMetricsF(m_font).horizontalAdvance(m_folderName));
    const double width = title + Chrome::pad(4) + Chrome::pad(3) + m_imageSide + 2 * Chrome::pad(12);
    return QSize(int(std::ceil(width)), int(Chrome::pad(26)));
}

// Leaves out the title and its gaps, so a layout may squeeze the name away entirely but keeps room
// for the chevron.
QSize SidebarHeaderButton::minimumSizeHint() const
{
    return QSize(int(2 * Chrome::pad(12) + m_imageSide), int(Chrome::pad(26)));
}

void SidebarHeaderButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF mask = focusRingMaskBounds();
    // The fill goes beneath the chevron and title, and the focus ring is drawn last around the
    // same rectangle.
    drawStateFill(painter, mask, true);
    const QColor color = titleColor();
    if (m_hasImage)
        SystemSymbols::draw(painter, chevron, imageRect(), color, 1.5);
    painter.setFont(m_font);
    painter.setPen(color);
    painter.drawText(titleRect(), Qt::AlignLeft | Qt::AlignVCenter, shownTitle());
    drawFocusRing(painter, mask);
}

void SidebarHeaderButton::changeEvent(QEvent* event)
{
    ChromeButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange)
        applyChromeMetrics();
}

} // namespace morwick
