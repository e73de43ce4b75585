#pragma once

#include "search/FindButton.h"

namespace morwick {

// A small text toggle of the find bars ("Aa", "W", ".*"): each click flips
// it; while on it fills with the accent colour and shows a light title.
class FindToggleButton : public FindButton {
    Q_OBJECT
public:
    FindToggleButton(const QString& title, const QString& toolTip, QWidget* parent = nullptr);

    QColor titleColor() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace morwick
