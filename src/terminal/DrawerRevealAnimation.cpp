/*
 * Drives one eased run from 0 to 1 and reports its steps and its end through callbacks. An object
 * serves for a single run: once m_finished is set, by running out or by stop(), even before
 * start(), later starts do nothing.
 */
#include "terminal/DrawerRevealAnimation.h"

#include <QVariantAnimation>

#include <cmath>

namespace morwick {

DrawerRevealAnimation::DrawerRevealAnimation(double duration, const QEasingCurve& curve, QObject* parent)
    : QObject(parent)
    , m_duration(duration)
    , m_curve(curve)
{
}

DrawerRevealAnimation::~DrawerRevealAnimation()
{
    if (m_animation)
        m_animation->stop();
}

void DrawerRevealAnimation::start()
{
    if (m_animation || m_finished)
        return;
    auto* animation = new QVariantAnimation(this);
    // Seconds to whole milliseconds: 0.25 becomes 250, a negative duration 0.
    animation->setDuration(std::max(0, int(std::lround(m_duration * 1000))));
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(m_curve);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (!m_finished && onFraction)
            onFraction(value.toDouble());
    });
    connect(animation, &QVariantAnimation::finished, this, [this] { finish(); });
    m_animation = animation;
    animation->start();
}

void DrawerRevealAnimation::stop()
{
    if (m_animation)
        m_animation->stop();
    finish();
}

bool DrawerRevealAnimation::isRunning() const
{
    return m_animation && m_animation->state() == QAbstractAnimation::Running;
}

void DrawerRevealAnimation::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (onFinish) {
        // The copy stays alive while it runs, even if the callback replaces onFinish or deletes
        // this object.
        const auto callback = onFinish;
        callback();
    }
}

} // namespace morwick
