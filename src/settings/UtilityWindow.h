#pragma once

#include "platform/commands/Responder.h"

#include <QWidget>

namespace morwick {

// A top-level window of the settings kind: titled and closable only (no
// resizing, no minimising), its background the theme's utility surface.
// Closing it hides it; its owner keeps it. Close Tab while it is key closes
// it, as its close button does.
class UtilityWindow final : public QWidget, public Responder {
    Q_OBJECT
public:
    explicit UtilityWindow(const QString& title);

    // Centres the window on the screen it is on (the primary screen before it
    // is shown).
    void centre();

    bool respondsTo(const QString& action) const override;
    void perform(const QString& action, QObject* sender) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
};

} // namespace morwick
