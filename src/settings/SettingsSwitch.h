#pragma once

#include <QCheckBox>

namespace morwick {

// The on/off switch of the settings windows: a rounded track, filled with
// the accent colour while on and with a grey of its own while off, and a
// round knob at the end that names the state. Underneath it is a checkbox,
// so it toggles, reports and reaches accessibility as one. Its colours are
// chosen for each appearance, so it shows on a dark window as on a light
// one; while disabled it draws the same at half strength.
class SettingsSwitch final : public QCheckBox {
    Q_OBJECT
public:
    explicit SettingsSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The whole switch takes the click, not only where a checkbox's box would be.
    bool hitButton(const QPoint& pos) const override;
};

} // namespace morwick
