#pragma once

#include <QComboBox>

namespace morwick {

// A font pop-up of the settings window: its first item names the font in
// use, its second offers the font picker ("Choose…") or the default back
// ("Use Default"). Arrowing through it only moves what it shows, so that a
// reader can hear both items without the picker opening; an item is
// `picked` when it is chosen from the open list, or with Return. Left on
// its second item without choosing, it shows the font in use again.
class FontPopupButton final : public QComboBox {
    Q_OBJECT
public:
    explicit FontPopupButton(QWidget* parent = nullptr);

Q_SIGNALS:
    void picked(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // While set, an item the combo box reports activated was only moved to.
    bool m_moving = false;
};

} // namespace morwick
