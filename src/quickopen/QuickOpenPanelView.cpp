#include "quickopen/QuickOpenPanelView.h"

#include "core/AppSettings.h"
#include "core/ChromeMetrics.h"
#include "core/Theme.h"
#include "quickopen/PanelShadow.h"

#include <QEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace morwick {

QuickOpenPanelView::QuickOpenPanelView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    // A new height leaves the top of the panel as it was: a resize repaints
    // what it shows or uncovers and the bottom edge (resizeEvent), not the
    // whole panel with the scrim and the editor beneath it.
    setAttribute(Qt::WA_StaticContents);
    connect(&AppSettings::shared(), &AppSettings::interfaceScaleChanged, this, [this] {
        update();
        contentChanged();
        if (QWidget* parent = parentWidget())
            parent->update(PanelShadow::rect(geometry()));
    });
}

double QuickOpenPanelView::cornerRadius()
{
    return Chrome::pad(12);
}

void QuickOpenPanelView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = cornerRadius();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    painter.fillPath(path, Theme::overlaySurface().current());
    painter.setPen(QPen(Theme::overlayBorder().current(), 1.0));
    painter.drawPath(path);
}

void QuickOpenPanelView::drawShadow(QPainter& painter)
{
    if (!isVisible() || size().isEmpty())
        return;
    const double radius = cornerRadius();
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : devicePixelRatioF();
    const ShadowKey key{PanelShadow::stretchableSize(size(), radius), radius, ratio};
    auto found = std::find_if(m_shadows.begin(), m_shadows.end(), [&key](const auto& kept) { return kept.first == key; });
    if (found == m_shadows.end()) {
        if (m_shadows.size() >= keptShadows)
            m_shadows.removeLast();
        m_shadows.prepend({key, PanelShadow::render(key.size, key.cornerRadius, key.devicePixelRatio)});
    } else if (found != m_shadows.begin()) {
        m_shadows.move(std::distance(m_shadows.begin(), found), 0);
    }
    // Inside its rounded corners and its edge pixels (drawn half covered)
    // the panel covers its shadow.
    const int inset = int(std::ceil(radius));
    const QRect panel = geometry();
    painter.save();
    painter.setClipRegion(QRegion(PanelShadow::rect(panel)) - QRegion(panel.adjusted(1, inset, -1, -inset))
                              - QRegion(panel.adjusted(inset, 1, -inset, -1)),
                          Qt::IntersectClip);
    PanelShadow::drawStretched(painter, panel, m_shadows.first().second, radius);
    painter.restore();
}

void QuickOpenPanelView::beginFade()
{
    if (m_isFading)
        return;
    m_isFading = true;
    for (QWidget* view : findChildren<QWidget*>()) {
        if (view->testAttribute(Qt::WA_OpaquePaintEvent)) {
            view->setAttribute(Qt::WA_OpaquePaintEvent, false);
            m_opaqueViews.append(view);
        }
    }
    // The parent paints where the panel is without the panel and its views.
    setUpdatesEnabled(false);
    m_outdated = rect();
    orderPicture(devicePixelRatio());
}

void QuickOpenPanelView::endFade()
{
    if (!m_isFading)
        return;
    m_isFading = false;
    for (const QPointer<QWidget>& view : std::as_const(m_opaqueViews)) {
        if (view)
            view->setAttribute(Qt::WA_OpaquePaintEvent);
    }
    m_opaqueViews.clear();
    m_outdated = QRegion();
    // Repaints the panel and its views, live again.
    setUpdatesEnabled(true);
}

void QuickOpenPanelView::contentChanged(const QRect& area)
{
    if (!m_isFading)
        return;
    const QRect changed = area.isEmpty() ? rect() : area & rect();
    m_outdated += changed;
    if (QWidget* parent = parentWidget())
        parent->update(changed.translated(pos()));
}

void QuickOpenPanelView::drawFaded(QPainter& painter)
{
    if (!m_isFading || size().isEmpty())
        return;
    const double ratio = painter.device() ? painter.device()->devicePixelRatio() : devicePixelRatio();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (m_picture.collect())
        m_outdated = rect();
    if (!m_picture.fits(pixels, ratio)) {
        orderPicture(ratio);
        return;
    }
    if (!m_outdated.isEmpty()) {
        {
            QPainter clearing(&m_picture.picture());
            clearing.setCompositionMode(QPainter::CompositionMode_Source);
            for (const QRect& part : m_outdated)
                clearing.fillRect(part, Qt::transparent);
        }
        // The views' updates are off while the panel fades, which keeps a
        // panel's rendering from reaching them: each is painted on its own.
        paintIntoPicture(this, QPoint(), m_outdated);
        m_outdated = QRegion();
    }
    painter.drawImage(QRectF(geometry()), m_picture.picture(), QRectF(QPointF(0, 0), QSizeF(pixels)));
}

void QuickOpenPanelView::orderPicture(double devicePixelRatio)
{
    // Room for the panel at any size its parent allows.
    const QWidget* parent = parentWidget();
    m_picture.order((QSizeF(parent ? size().expandedTo(parent->size()) : size()) * devicePixelRatio).toSize(),
                    devicePixelRatio);
}

void QuickOpenPanelView::paintIntoPicture(QWidget* view, const QPoint& at, const QRegion& area)
{
    QRegion region = area & view->rect();
    if (!view->mask().isEmpty())
        region &= view->mask();
    if (region.isEmpty())
        return;
    // Rendering places the region's top left at the offset given.
    view->render(&m_picture.picture(), at + region.boundingRect().topLeft(), region, {});
    for (QObject* object : view->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow() || child->isHidden())
            continue;
        paintIntoPicture(child, at + child->pos(), region.translated(-child->pos()));
    }
}

QRegion QuickOpenPanelView::plainSurface(const QRect& area) const
{
    // Pixels wholly inside the border's inner edge: 1 point in from the
    // sides, and within the corners' arcs less that point.
    const QRect inside = rect().adjusted(1, 1, -1, -1) & area;
    if (inside.isEmpty())
        return {};
    const double radius = cornerRadius();
    const double inner = radius - 0.5 - 0.5;
    const double centreLeft = 0.5 + radius;
    const double centreRight = width() - 0.5 - radius;
    const double centreTop = 0.5 + radius;
    const double centreBottom = height() - 0.5 - radius;
    QRegion region;
    QRect run;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        // The row's pixel edge furthest from a corner's centre.
        double dy = 0;
        if (y < centreTop)
            dy = centreTop - y;
        else if (y + 1 > centreBottom)
            dy = y + 1 - centreBottom;
        int left = inside.left();
        int right = inside.right();
        if (dy > 0) {
            if (dy >= inner)
                continue;
            const double reach = std::sqrt(inner * inner - dy * dy);
            left = std::max(left, int(std::ceil(centreLeft - reach)));
            right = std::min(right, int(std::floor(centreRight + reach)) - 1);
        }
        if (left > right)
            continue;
        if (!run.isEmpty() && run.left() == left && run.right() == right && run.bottom() == y - 1) {
            run.setBottom(y);
            continue;
        }
        region += run;
        run = QRect(QPoint(left, y), QPoint(right, y));
    }
    region += run;
    return region;
}

void QuickOpenPanelView::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    shadowMoved(QRect(event->oldPos(), size()));
}

void QuickOpenPanelView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QSize from = event->oldSize();
    QRect changed = rect();
    // Only the height changed: the bottom edge with its corners, where it
    // was and where it is now, and what lies between.
    if (from.width() == width() && from.height() >= 0) {
        const int edge = int(std::ceil(cornerRadius())) + 1;
        changed = QRect(0, std::min(from.height(), height()) - edge, width(), std::abs(height() - from.height()) + edge);
    }
    update(changed);
    contentChanged(changed & rect());
    shadowMoved(QRect(pos(), from));
}

// The parent paints the shadow where it changed, less the inside of the
// panel that stayed: the panel covers its shadow there.
void QuickOpenPanelView::shadowMoved(const QRect& from)
{
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    const double radius = cornerRadius();
    QRegion area = PanelShadow::changedArea(from, geometry(), radius);
    // As drawShadow() leaves out, for the part of the panel that stayed.
    const QRect stayed = from & geometry();
    const int inset = int(std::ceil(radius));
    if (from.isValid() && !stayed.isEmpty())
        area -= QRegion(stayed.adjusted(1, inset, -1, -inset)) + stayed.adjusted(inset, 1, -inset, -1);
    parent->update(area);
}

void QuickOpenPanelView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void QuickOpenPanelView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange) {
        update();
        contentChanged();
    }
}

} // namespace morwick
