#pragma once

#include <QAccessibleWidget>
#include <QList>

namespace morwick {

class ShortcutCardView;

// The keyboard-shortcuts card as a screen reader meets it: a list whose
// items are the card's rows, each named "command, keys" and described by
// its section, the row the keyboard is on focused and selected.
class ShortcutCardAccessible final : public QAccessibleWidget {
public:
    explicit ShortcutCardAccessible(ShortcutCardView* card);
    ~ShortcutCardAccessible() override;

    static void install();
    // Tells a reader the card's current row as the focus.
    static void tellCurrentRow(ShortcutCardView* card);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* focusChild() const override;
    QAccessible::State state() const override;

    ShortcutCardView* card() const;

private:
    // The row elements made so far, by row; 0 where none was made.
    mutable QList<QAccessible::Id> m_rows;
};

} // namespace morwick
