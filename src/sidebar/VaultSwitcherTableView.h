#pragma once

#include <QListView>

#include <functional>

namespace morwick {

// The vault switcher's list. Return and keypad Enter submit, Escape
// cancels, through the callbacks (the keys are swallowed when a callback is
// unset); every other key moves the selection as in any list, never onto a
// disabled row.
class VaultSwitcherTableView : public QListView {
    Q_OBJECT
public:
    explicit VaultSwitcherTableView(QWidget* parent = nullptr);

    std::function<void()> onSubmit;
    std::function<void()> onCancel;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace morwick
