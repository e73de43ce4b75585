#pragma once

#include "search/FindButton.h"

namespace morwick {

// A small outlined text button of the find bars ("Replace", "All"). It
// fills on hover and press while enabled; disabled it keeps its outline and
// dims its title.
class FindPushButton : public FindButton {
    Q_OBJECT
public:
    explicit FindPushButton(const QString& title, QWidget* parent = nullptr);

    QColor titleColor() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace morwick
