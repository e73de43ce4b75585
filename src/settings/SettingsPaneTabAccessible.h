#pragma once

#include <QAccessibleWidget>

class QAbstractButton;

namespace morwick {

// The settings window's pane switcher as a screen reader sees it: the row
// of buttons is a page tab list, each button a page tab named by its pane,
// selected while its pane shows; pressing it shows the pane.
class SettingsPaneTabAccessible final : public QAccessibleWidget {
public:
    explicit SettingsPaneTabAccessible(QAbstractButton* button);

    // Installs the factory for the switcher and its buttons: widgets marked
    // with markSwitcher() and markTab().
    static void install();
    static void markSwitcher(QWidget* bar);
    static void markTab(QAbstractButton* button);
    // Tells a reader that `button` became selected or unselected (as it is
    // now checked or not).
    static void postSelection(QAbstractButton* button);

    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    QAbstractButton* button() const;
};

} // namespace morwick
