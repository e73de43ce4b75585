#pragma once

#include "widgets/ChromeButton.h"

namespace morwick {

// One of the sidebar's mode buttons: a symbol tinted with the accent colour
// while its mode is active, the label colour under the pointer and the
// tertiary label colour otherwise. Only a press draws a background (a
// rounded pressed fill); the active state shows through the tint alone.
class SidebarModeButton : public ChromeButton {
    Q_OBJECT
public:
    SidebarModeButton(const QString& symbol, const QString& toolTip, QWidget* parent = nullptr);

    bool isActive() const { return m_isActive; }
    // Re-applies the tint, also when the value stays.
    void setActive(bool active);
    // The tint the symbol is drawn in now.
    QColor tint() const;

    // The rounded rectangle of the pressed fill and the focus ring.
    QRectF focusRingMaskBounds() const override;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_isActive = false;
};

} // namespace morwick
