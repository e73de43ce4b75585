/*
 * Covers its parent with the scrim colour, fades in and out, and reports presses and resizes
 * through onDismiss and onLayout. At most one fade is current, held in m_fade; starting another
 * stops it first, and a finished handler acts only if its own fade is still the current one. A
 * completed fade-out ends in detach(), which takes the scrim out of its parent.
 */
#include "core/QuickOpenScrimView.h"

#include "core/QuickOpenPanelView.h"
#include "core/Theme.h"

#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>

namespace morwick {

QuickOpenScrimView::QuickOpenScrimView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
}

bool QuickOpenScrimView::animates() const
{
    // An override replaces both the motion setting and the check for a visible window, but a scrim
    // that is its own window never fades.
    if (m_animationOverride)
        return *m_animationOverride && window() != this;
    return Theme::Motion::animates() && window() != this && window()->isVisible();
}

double QuickOpenScrimView::alpha() const
{
    if (const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect()))
        return effect->opacity();
    return 1.0;
}

// The opacity lives in an effect only while it is below 1: an effect renders
// the scrim and its panel through an off-screen picture.
void QuickOpenScrimView::setAlpha(double alpha)
{
    if (alpha >= 1.0) {
        setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(effect);
    }
    effect->setOpacity(alpha);
}

void QuickOpenScrimView::stopFade()
{
    if (m_fade) {
        QPropertyAnimation* fade = m_fade;
        m_fade = nullptr;
        // Disconnecting drops the finished handler along with its whenRemoved, so a fade-out
        // interrupted by fadeIn() neither detaches the scrim nor calls back.
        fade->disconnect(this);
        fade->stop();
        fade->deleteLater();
    }
}

void QuickOpenScrimView::detach()
{
    hide();
    // From here Qt no longer deletes the scrim with its former parent, so its holder must free it
    // or give it a parent again.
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
    // Any value below 1 installs the effect, so the cast on the next line finds one to animate.
    setAlpha(0.0);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    auto* fade = new QPropertyAnimation(effect, "opacity", this);
    fade->setDuration(120);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    connect(fade, &QPropertyAnimation::finished, this, [this, fade] {
        if (m_fade == fade) {
            m_fade = nullptr;
            setAlpha(1.0);
        }
        fade->deleteLater();
    });
    m_fade = fade;
    fade->start();
}

void QuickOpenScrimView::fadeOutAndRemove(std::function<void()> whenRemoved)
{
    // Without a parent there is nothing to remove it from, and whenRemoved is not called.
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
    // At 1 there is no effect to animate, and setting 1 would not make one, so 0.999 stands in for
    // it. A scrim caught at 0.4 while fading in starts its fade-out from 0.4, without a jump.
    setAlpha(alpha() >= 1.0 ? 0.999 : alpha());
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    auto* fade = new QPropertyAnimation(effect, "opacity", this);
    fade->setDuration(80);
    fade->setEasingCurve(QEasingCurve::InCubic);
    fade->setStartValue(effect->opacity());
    fade->setEndValue(0.0);
    QPointer<QuickOpenScrimView> self(this);
    connect(fade, &QPropertyAnimation::finished, this, [self, fade, whenRemoved = std::move(whenRemoved)] {
        // Scheduled before the checks, so the animation is freed whichever way the handler
        // returns.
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
    m_fade = fade;
    fade->start();
}

void QuickOpenScrimView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Theme::overlayScrim().current());
    // Qt paints a parent before its children, so the shadows land over the scrim colour and under
    // the panels.
    for (QuickOpenPanelView* panel : findChildren<QuickOpenPanelView*>(Qt::FindDirectChildrenOnly))
        panel->drawShadow(painter);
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
