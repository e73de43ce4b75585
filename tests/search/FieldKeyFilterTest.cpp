// The find panels' field filter: which keys go to the panel's handler and
// with which modifiers, which keys it keeps from shortcuts, and the focus
// outline of each field's box.

#include "search/FieldKeyFilter.h"
#include "widgets/RoundedFieldBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <optional>

using namespace morwick;

namespace {

// Installed before the filter, so it sees the keys the filter passes on; it
// keeps them from the field itself. (A key press sent by hand is offered to
// shortcuts first, so a press brings a shortcut override too.)
class PassedOn : public QObject {
public:
    QList<QEvent::Type> reached;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        reached.append(event->type());
        return true;
    }
};

struct Press {
    QLineEdit* field = nullptr;
    int key = 0;
    Qt::KeyboardModifiers modifiers;
};

// Two fields in boxes under one filter that claims Escape from shortcuts;
// its handler uses Return, Enter and Escape.
struct Panel {
    QWidget window;
    RoundedFieldBox* searchBox = new RoundedFieldBox(&window);
    RoundedFieldBox* replaceBox = new RoundedFieldBox(&window);
    QLineEdit* searchField = new QLineEdit(searchBox);
    QLineEdit* replaceField = new QLineEdit(replaceBox);
    PassedOn passedOn;
    std::optional<Press> pressed;
    FieldKeyFilter filter{{Qt::Key_Escape}, [this](QLineEdit* field, int key, Qt::KeyboardModifiers modifiers) {
                              pressed = Press{field, key, modifiers};
                              return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
                          }};

    Panel()
    {
        for (QLineEdit* field : {searchField, replaceField})
            field->installEventFilter(&passedOn);
        filter.watch(searchField, searchBox);
        filter.watch(replaceField, replaceBox);
    }
};

enum class Field { search, replace };

struct KeyCase {
    const char* name;
    Field field;
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    std::optional<Qt::KeyboardModifiers> handled; // the modifiers the handler saw, or none when not asked
    bool passedOn;
    bool accepted; // a shortcut override kept from the shortcuts
};

void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

class FieldKeyFilterKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(FieldKeyFilterKeys, routesKeys)
{
    const KeyCase& c = GetParam();
    Panel panel;
    QLineEdit* field = c.field == Field::search ? panel.searchField : panel.replaceField;
    QKeyEvent event(c.type, c.key, c.modifiers);
    event.ignore();
    QApplication::sendEvent(field, &event);
    ASSERT_EQ(panel.pressed.has_value(), c.handled.has_value());
    if (c.handled) {
        EXPECT_EQ(panel.pressed->field, field);
        EXPECT_EQ(panel.pressed->key, c.key);
        EXPECT_EQ(panel.pressed->modifiers, *c.handled);
    }
    EXPECT_EQ(panel.passedOn.reached.contains(c.type), c.passedOn);
    if (c.type == QEvent::ShortcutOverride) {
        EXPECT_EQ(event.isAccepted(), c.accepted);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FieldKeyFilterKeys,
    ::testing::Values(
        KeyCase{"used_key_stops_at_the_handler", Field::search, QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier,
                Qt::NoModifier, false, false},
        KeyCase{"unused_key_reaches_the_field", Field::search, QEvent::KeyPress, Qt::Key_A, Qt::NoModifier,
                Qt::NoModifier, true, false},
        KeyCase{"handler_is_told_the_field", Field::replace, QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier,
                Qt::NoModifier, false, false},
        KeyCase{"keypad_modifier_is_left_out", Field::search, QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier,
                Qt::NoModifier, false, false},
        KeyCase{"other_modifiers_are_kept", Field::replace, QEvent::KeyPress, Qt::Key_Return,
                Qt::ShiftModifier | Qt::KeypadModifier, Qt::ShiftModifier, false, false},
        KeyCase{"claimed_key_is_kept_from_shortcuts", Field::search, QEvent::ShortcutOverride, Qt::Key_Escape,
                Qt::NoModifier, std::nullopt, false, true},
        KeyCase{"claimed_key_with_a_modifier_too", Field::replace, QEvent::ShortcutOverride, Qt::Key_Escape,
                Qt::ShiftModifier, std::nullopt, false, true},
        // The handler uses Return, but only claimed keys are kept from shortcuts.
        KeyCase{"unclaimed_key_is_left_to_shortcuts", Field::search, QEvent::ShortcutOverride, Qt::Key_Return,
                Qt::NoModifier, std::nullopt, true, false}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST(FieldKeyFilter, boxShowsItsFieldsFocus)
{
    Panel panel;
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(panel.replaceField, &focusIn);
    EXPECT_TRUE(panel.replaceBox->isFocused());
    EXPECT_FALSE(panel.searchBox->isFocused());
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(panel.replaceField, &focusOut);
    EXPECT_FALSE(panel.replaceBox->isFocused());
}

} // namespace
