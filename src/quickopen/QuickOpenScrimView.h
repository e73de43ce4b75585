#pragma once

#include "quickopen/PictureMemory.h"

#include <QEasingCurve>
#include <QImage>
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
// While it fades the scrim is opaque: it draws a picture of what lies
// beneath it, taken as the fade begins, with its colour over it, so that a
// frame repaints the scrim alone and not the editor and the views beneath
// it. Once the fade ends it is translucent over the live views again.
// While it is opaque its host, which it fills, is too.
//
// States: detached (no parent), shown, dismissing (fading out, still in its
// host). Removing it unparents it; its owner keeps it for the next showing.
class QuickOpenScrimView : public QWidget {
    Q_OBJECT
public:
    explicit QuickOpenScrimView(QWidget* parent = nullptr);
    ~QuickOpenScrimView() override;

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
    // Opaque over a picture of what lies beneath while a fade runs
    // (`alpha` below 1) and the picture's memory is there, translucent
    // otherwise.
    void followFade(double alpha);
    void setOverPicture(bool overPicture);
    // Paints every view the window paints before the scrim, within the
    // scrim's area, into the picture.
    void takePictureBeneath();
    QSize pictureRoom() const;
    bool hasPictureMemory();
    void orderPictureMemory();

    bool m_isDismissing = false;
    std::optional<bool> m_animationOverride;
    double m_alpha = 1.0;
    QPointer<QVariantAnimation> m_fade;
    bool m_isOverPicture = false;
    QPointer<QWidget> m_opaqueHost;
    // Kept while the scrim lives; its top left holds the scrim.
    PictureMemory m_beneath;
};

} // namespace morwick
