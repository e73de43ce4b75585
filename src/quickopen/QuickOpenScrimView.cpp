#include "quickopen/QuickOpenScrimView.h"

#include "core/Theme.h"
#include "quickopen/PanelShadow.h"
#include "quickopen/QuickOpenPanelView.h"

#include <QEasingCurve>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QVariantAnimation>

#include <algorithm>

namespace morwick {

QuickOpenScrimView::QuickOpenScrimView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
}

// A host made opaque for a fade goes back as it was.
QuickOpenScrimView::~QuickOpenScrimView()
{
    if (m_opaqueHost)
        m_opaqueHost->setAttribute(Qt::WA_OpaquePaintEvent, false);
}

bool QuickOpenScrimView::animates() const
{
    if (m_animationOverride)
        return *m_animationOverride && window() != this;
    return Theme::Motion::animates() && window() != this && window()->isVisible();
}

// The scrim fades by painting the picture beneath it, its colour, the
// shadow and a picture of each panel at the opacity; the panels' live views
// are not painted until the fade ends.
void QuickOpenScrimView::setAlpha(double alpha)
{
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (alpha == m_alpha)
        return;
    m_alpha = alpha;
    followFade(alpha);
    for (QuickOpenPanelView* panel : findChildren<QuickOpenPanelView*>(Qt::FindDirectChildrenOnly)) {
        if (alpha < 1.0)
            panel->beginFade();
        else
            panel->endFade();
    }
    update();
}

// A translucent view makes Qt paint every view beneath it whenever it
// repaints, which at each frame of a fade is the whole editor column. The
// picture is taken at the fade's first frame, not when a fade-out is asked
// for: what opens beneath as the overlay closes shows in it. Until its
// memory is there the scrim fades translucent.
void QuickOpenScrimView::followFade(double alpha)
{
    const bool fading = alpha < 1.0 && parentWidget() && isVisible();
    if (fading && !m_isOverPicture && !hasPictureMemory())
        orderPictureMemory();
    setOverPicture(fading && (m_isOverPicture || hasPictureMemory()));
}

void QuickOpenScrimView::setOverPicture(bool overPicture)
{
    if (overPicture == m_isOverPicture)
        return;
    m_isOverPicture = overPicture;
    if (overPicture)
        takePictureBeneath();
    // Views beneath may have asked to repaint while the scrim covered them:
    // its next repaint, translucent, paints them all as they are now.
    setAttribute(Qt::WA_OpaquePaintEvent, overPicture);
    // Where a region to repaint meets a view above the scrim's line of
    // parents (a splitter's handle reaching over the host), Qt paints the
    // region from the window down and leaves out only the views beneath an
    // opaque sibling: the host the scrim fills is opaque while it is.
    if (m_opaqueHost) {
        m_opaqueHost->setAttribute(Qt::WA_OpaquePaintEvent, false);
        m_opaqueHost = nullptr;
    }
    QWidget* host = parentWidget();
    if (overPicture && host && !host->isWindow() && geometry() == host->rect()
        && !host->testAttribute(Qt::WA_OpaquePaintEvent)) {
        host->setAttribute(Qt::WA_OpaquePaintEvent);
        m_opaqueHost = host;
    }
}

QSize QuickOpenScrimView::pictureRoom() const
{
    return (QSizeF(size().expandedTo(window()->size())) * devicePixelRatio()).toSize();
}

bool QuickOpenScrimView::hasPictureMemory()
{
    m_beneath.collect();
    return m_beneath.fits((QSizeF(size()) * devicePixelRatio()).toSize(), devicePixelRatio());
}

// Fresh memory is slow to touch for the first time (tens of milliseconds
// for a window's worth): the picture, with room for the scrim at its
// window's size, is made and cleared on a worker, and kept.
void QuickOpenScrimView::orderPictureMemory()
{
    m_beneath.order(pictureRoom(), devicePixelRatio());
}

void QuickOpenScrimView::takePictureBeneath()
{
    // The window, painted as the root with its background, covers every
    // pixel; above it, each of the scrim's parents paints itself and then
    // its views stacked below the next one on the way to the scrim.
    QWidget* const top = window();
    const QPoint scrimOrigin = mapTo(top, QPoint());
    QRegion area(QRect(scrimOrigin, size()));
    const auto paint = [&](QWidget* view, RenderFlags flags) {
        const QPoint origin = view->mapTo(top, QPoint());
        const QRegion region = area.translated(-origin) & view->rect();
        if (!region.isEmpty())
            view->render(&m_beneath.picture(), origin - scrimOrigin + region.boundingRect().topLeft(), region, flags);
    };
    QList<QWidget*> line;
    for (QWidget* view = this; view != top; view = view->parentWidget())
        line.prepend(view);
    QWidget* parent = top;
    for (QWidget* next : std::as_const(line)) {
        area &= QRect(parent->mapTo(top, QPoint()), parent->size());
        paint(parent, parent == top ? DrawWindowBackground : RenderFlags());
        for (QObject* object : parent->children()) {
            if (object == next)
                break;
            auto* view = qobject_cast<QWidget*>(object);
            if (view && !view->isWindow() && !view->isHidden())
                paint(view, DrawChildren);
        }
        parent = next;
    }
}

void QuickOpenScrimView::stopFade()
{
    if (m_fade) {
        QVariantAnimation* fade = m_fade;
        m_fade = nullptr;
        fade->disconnect(this);
        fade->stop();
        fade->deleteLater();
    }
}

QVariantAnimation* QuickOpenScrimView::startFade(double to, int milliseconds, QEasingCurve::Type curve)
{
    auto* fade = new QVariantAnimation(this);
    fade->setDuration(milliseconds);
    fade->setEasingCurve(curve);
    fade->setStartValue(m_alpha);
    fade->setEndValue(to);
    connect(fade, &QVariantAnimation::valueChanged, this, [this, fade](const QVariant& value) {
        if (m_fade == fade)
            setAlpha(value.toDouble());
    });
    m_fade = fade;
    fade->start();
    return fade;
}

void QuickOpenScrimView::detach()
{
    hide();
    setParent(nullptr);
    setAlpha(1.0);
}

void QuickOpenScrimView::fadeIn()
{
    m_isDismissing = false;
    stopFade();
    show();
    raise();
    if (!animates()) {
        setAlpha(1.0);
        return;
    }
    setAlpha(0.0);
    QVariantAnimation* fade = startFade(1.0, 120, QEasingCurve::OutCubic);
    connect(fade, &QVariantAnimation::finished, this, [this, fade] {
        if (m_fade == fade) {
            m_fade = nullptr;
            setAlpha(1.0);
        }
        fade->deleteLater();
    });
}

void QuickOpenScrimView::fadeOutAndRemove(std::function<void()> whenRemoved)
{
    if (!parentWidget())
        return;
    stopFade();
    if (!animates()) {
        detach();
        if (whenRemoved)
            whenRemoved();
        return;
    }
    m_isDismissing = true;
    QVariantAnimation* fade = startFade(0.0, 80, QEasingCurve::InCubic);
    QPointer<QuickOpenScrimView> self(this);
    connect(fade, &QVariantAnimation::finished, this, [self, fade, whenRemoved = std::move(whenRemoved)] {
        fade->deleteLater();
        if (!self || self->m_fade != fade)
            return;
        self->m_fade = nullptr;
        if (!self->m_isDismissing)
            return;
        self->m_isDismissing = false;
        self->detach();
        if (whenRemoved)
            whenRemoved();
    });
}

// Only what changed: the dimming over the region, the shadow where the
// region meets it, and a fading panel's picture.
void QuickOpenScrimView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (m_isOverPicture) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        const double ratio = m_beneath.picture().devicePixelRatio();
        for (const QRect& part : event->region())
            painter.drawImage(part.topLeft(), m_beneath.picture(),
                              QRectF(QPointF(part.topLeft()) * ratio, QSizeF(part.size()) * ratio));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (m_alpha <= 0.0)
        return;
    QColor scrim = Theme::overlayScrim().current();
    scrim.setAlphaF(float(scrim.alphaF() * m_alpha));
    for (const QRect& part : event->region())
        painter.fillRect(part, scrim);
    painter.setOpacity(m_alpha);
    for (QuickOpenPanelView* panel : findChildren<QuickOpenPanelView*>(Qt::FindDirectChildrenOnly)) {
        if (event->region().intersects(PanelShadow::rect(panel->geometry())))
            panel->drawShadow(painter);
        if (panel->isFading() && event->region().intersects(panel->geometry()))
            panel->drawFaded(painter);
    }
}

void QuickOpenScrimView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (onDismiss)
        onDismiss();
}

void QuickOpenScrimView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_isOverPicture) {
        if (hasPictureMemory()) {
            takePictureBeneath();
        } else {
            setOverPicture(false);
            orderPictureMemory();
        }
        update();
    }
    if (onLayout)
        onLayout();
}

void QuickOpenScrimView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange)
        update();
}

} // namespace morwick
