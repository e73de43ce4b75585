#pragma once

#include <QAccessibleWidget>

class QComboBox;

namespace morwick {

// A pop-up of the settings window as a screen reader meets it: a combo box
// named by its row's label (its label's buddy), whose value is the item it
// shows, given as its text too (a reader reads a closed combo box's value
// from its text), so that a reader hears the label, then the value. A new
// value is told as its text replaced: Qt's bridge forwards a value change
// of a combo box only as a change of its name, which readers pass over.
class SettingsComboAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit SettingsComboAccessible(QComboBox* combo);

    // Presents `combo` this way from now on and tells its value changes.
    static void present(QComboBox* combo);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    QComboBox* combo() const;
    QString shown() const;
};

} // namespace morwick
