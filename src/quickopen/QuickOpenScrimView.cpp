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

bool QuickOpenScrimView::animates() const
{
    if (m_animationOverride)
        return *m_animationOverride && window() != this;
    return Theme::Motion::animates() && window() != this && window()->isVisible();
}

// The scrim fades by painting its colour, the shadow and a picture of each
// panel at the opacity, with no off-screen picture of the whole dimmed area;
// the panels' live views are not painted until the fade ends.
void QuickOpenScrimView::setAlpha(double alpha)
{
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (alpha == m_alpha)
        return;
    m_alpha = alpha;
    for (QuickOpenPanelView* panel : findChildren<QuickOpenPanelView*>(Qt::FindDirectChildrenOnly)) {
        if (alpha < 1.0)
            panel->beginFade();
        else
            panel->endFade();
    }
    update();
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
    if (m_alpha <= 0.0)
        return;
    QPainter painter(this);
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
