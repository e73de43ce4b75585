#pragma once

#include <QEasingCurve>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace morwick {

// The dimming layer that fills an overlay host behind an overlay panel,
// with the panel's shadow drawn on it. A
// click on it (not on the panel) asks its owner to close the overlay. It
// fades in over 0.12 s and out over 0.08 s, at once while animations are
// off (not allowed, or motion reduced) or outside a shown window. A fade-in during a
// fade-out wins: the pending removal is dropped.
//
// States: detached (no parent), shown, dismissing (fading out, still in its
// host). Removing it unparents it; its owner keeps it for the next showing.
class QuickOpenScrimView : public QWidget {
    Q_OBJECT
public:
    explicit QuickOpenScrimView(QWidget* parent = nullptr);

    // Shows the scrim; call it after adding the scrim to its host.
    void fadeIn();
    // Fades out, then takes the scrim out of its host and calls `whenRemoved`;
    // nothing at all without a host.
    void fadeOutAndRemove(std::function<void()> whenRemoved = {});

    bool isDismissing() const { return m_isDismissing; }
    // The scrim's opacity now (1 when no fade runs).
    double alpha() const { return m_alpha; }

    // Animates whatever the motion rule says (true) or never (false); none
    // follows the rule again. For tests of the fades.
    void setAnimationOverride(std::optional<bool> animates) { m_animationOverride = animates; }

    std::function<void()> onDismiss;
    // After every layout pass (a resize).
    std::function<void()> onLayout;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool animates() const;
    void setAlpha(double alpha);
    void stopFade();
    // Animates the opacity from where it is to `to`.
    QVariantAnimation* startFade(double to, int milliseconds, QEasingCurve::Type curve);
    void detach();

    bool m_isDismissing = false;
    std::optional<bool> m_animationOverride;
    double m_alpha = 1.0;
    QPointer<QVariantAnimation> m_fade;
};

} // namespace morwick
