#pragma once

#include <QListWidget>

#include <functional>

namespace morwick {

// The list of commands of the shortcuts pane. Return (or keypad Enter)
// and Backspace (or Delete) pressed without Shift, Control, Alt or Meta go
// to the owner first; a key the owner does not take goes on to the list.
class ShortcutTableView final : public QListWidget {
    Q_OBJECT
public:
    explicit ShortcutTableView(QWidget* parent = nullptr);

    std::function<bool()> onReturn;
    std::function<bool()> onDelete;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace morwick
