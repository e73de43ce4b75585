#pragma once

#include <QWidget>

namespace morwick {

// A top-level window of the settings kind: titled and closable only (no
// resizing, no minimising), its background the theme's utility surface.
// Closing it hides it; its owner keeps it.
class UtilityWindow final : public QWidget {
    Q_OBJECT
public:
    explicit UtilityWindow(const QString& title);

    // Centres the window on the screen it is on (the primary screen before it
    // is shown).
    void centre();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
};

} // namespace morwick
