#pragma once

#include <QWidget>

namespace morwick {

// The frontmost layer of a window's editor column, in which quick open, the
// command palette and the vault switcher show their panels. With no panel
// in it, it lets every click through to the views beneath.
class OverlayHostView : public QWidget {
    Q_OBJECT
public:
    explicit OverlayHostView(QWidget* parent = nullptr);

    // Whether clicks stop here: exactly while a panel is shown.
    bool catchesClicks() const;

protected:
    void childEvent(QChildEvent* event) override;

private:
    void updateTransparency();
};

} // namespace morwick
