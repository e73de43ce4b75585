#pragma once

#include "core/DynamicColor.h"

#include <QWidget>

namespace morwick {

// The rounded background and outline behind a borderless text field. The
// outline shows focus (the accent colour) and a tone: caution when the
// search found nothing, error when the pattern is invalid. Setting a value
// does not repaint; the owner asks for a repaint when a value changed.
class RoundedFieldBox : public QWidget {
    Q_OBJECT
public:
    enum class Tone { plain, empty, invalid };

    explicit RoundedFieldBox(QWidget* parent = nullptr);

    bool isFocused() const { return m_isFocused; }
    // Redraws the outline when the state changes.
    void setFocused(bool focused);
    Tone tone() const { return m_tone; }
    void setTone(Tone tone) { m_tone = tone; }
    const DynamicColor& surface() const { return m_surface; }
    void setSurface(const DynamicColor& surface) { m_surface = surface; }

    // The outline's colour and width as drawn now.
    QColor strokeColor() const;
    double strokeWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool m_isFocused = false;
    Tone m_tone = Tone::plain;
    DynamicColor m_surface;
};

} // namespace morwick
