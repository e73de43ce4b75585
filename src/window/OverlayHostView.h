#pragma once

#include <QWidget>

namespace morwick {

// The frontmost layer of a window's editor column, in which quick open, the
// command palette and the vault switcher show their panels. With no panel
// in it, it lets every click through to the views beneath, and it stays
// hidden: a shown layer, even an empty one, is painted over every repaint
// of the views beneath it.
class OverlayHostView : public QWidget {
    Q_OBJECT
public:
    explicit OverlayHostView(QWidget* parent = nullptr);

    // Whether clicks stop here: exactly while a panel is shown.
    bool catchesClicks() const;
    // Shown only while it holds a panel, whoever asks to show it.
    void setVisible(bool visible) override;

protected:
    void childEvent(QChildEvent* event) override;

private:
    void updateTransparency();
    bool holdsPanel() const;
};

} // namespace morwick
