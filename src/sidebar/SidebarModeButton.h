#pragma once

#include <QAbstractButton>

namespace morwick {

// One of the sidebar's mode buttons: a symbol tinted with the accent colour
// while its mode is active, the label colour under the pointer and the
// tertiary label colour otherwise. Only a press draws a background (a
// rounded pressed fill); the active state shows through the tint alone.
class SidebarModeButton : public QAbstractButton {
    Q_OBJECT
public:
    SidebarModeButton(const QString& symbol, const QString& toolTip, QWidget* parent = nullptr);

    bool isActive() const { return m_isActive; }
    // Re-applies the tint, also when the value stays.
    void setActive(bool active);
    bool isHovered() const { return m_isHovered; }
    const QString& symbolName() const { return m_symbolName; }
    bool hasImage() const { return m_hasImage; }
    double imagePointSize() const { return m_imagePointSize; }
    // The tint the symbol is drawn in now.
    QColor contentTintColor() const;

    // Re-renders the symbol at the current interface scale.
    void applyChromeMetrics();
    // The rounded rectangle of the pressed fill and the focus ring.
    QRectF focusRingMaskBounds() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool m_isActive = false;
    bool m_isHovered = false;
    QString m_symbolName;
    bool m_hasImage = false;
    double m_imagePointSize = 0;
};

} // namespace morwick
