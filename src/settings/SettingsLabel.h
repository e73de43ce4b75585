#pragma once

#include "core/DynamicColor.h"

#include <QLabel>

namespace morwick {

// A label of the settings windows whose text colour is a theme colour,
// chosen again whenever the appearance changes.
class SettingsLabel : public QLabel {
    Q_OBJECT
public:
    explicit SettingsLabel(const QString& text, const DynamicColor& color, QWidget* parent = nullptr);

    const DynamicColor& color() const { return m_color; }
    void setColor(const DynamicColor& color);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColor();

    DynamicColor m_color;
};

} // namespace morwick
