#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QPointer>

#include <functional>

class QVariantAnimation;

namespace morwick {

// A main-thread animation of the drawer's reveal fraction: it reports the
// curve-adjusted progress (0 to 1) on every step through onFraction, and its
// end exactly once through onFinish, whether it ran to the end or was
// stopped first. It runs on the event loop; events keep flowing meanwhile.
class DrawerRevealAnimation : public QObject {
    Q_OBJECT
public:
    DrawerRevealAnimation(double duration, const QEasingCurve& curve, QObject* parent = nullptr);
    ~DrawerRevealAnimation() override;

    std::function<void(double)> onFraction;
    std::function<void()> onFinish;

    void start();
    // Stops the animation; runs onFinish if it has not run.
    void stop();
    bool isRunning() const;

private:
    void finish();

    double m_duration = 0;
    QEasingCurve m_curve;
    QPointer<QVariantAnimation> m_animation;
    bool m_finished = false;
};

} // namespace morwick
