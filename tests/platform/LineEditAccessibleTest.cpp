// A one-line field as a reader meets it: the whole text is one run of
// attributes (a run covering nothing made a reader drop the last
// character), the caret, the selection and the characters' places follow
// the field, a password stays masked, and edits through the reader land.

#include "platform/LineEditAccessible.h"
#include "support/AccessibleEventRecorder.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace morwick {
namespace {

// Shows a labelled one-line field holding "banana" and reaches it the way a screen reader does.
// The tests change it through either the reader's interface or the widget and look at the result
// through the other.
class LineEditAccessibleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installed before the field is first queried, because Qt keeps the interface it made for
        // an object and would go on handing out its own.
        LineEditAccessible::install();
        window.resize(400, 80);
        auto* layout = new QVBoxLayout(&window);
        label = new QLabel(QStringLiteral("Find"), &window);
        field = new QLineEdit(&window);
        // The buddy link is what gives the field its accessible name, "Find".
        label->setBuddy(field);
        layout->addWidget(label);
        layout->addWidget(field);
        field->setText(QStringLiteral("banana"));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Made by whichever factory answers for the field; the first test checks that it is a
    // LineEditAccessible before the others rely on it.
    QAccessibleInterface* reader() const { return QAccessible::queryAccessibleInterface(field); }
    QAccessibleTextInterface* text() const { return reader()->textInterface(); }

    test::AccessibleEventRecorder recorder; // the layer on, as under a reader
    QWidget window;
    // The window owns the label and the field as their parent, so these pointers must not be
    // deleted.
    QLabel* label = nullptr;
    QLineEdit* field = nullptr;
};

TEST_F(LineEditAccessibleTest, TheWholeTextIsOneRunAndReadsWhole)
{
    ASSERT_NE(dynamic_cast<LineEditAccessible*>(reader()), nullptr);
    EXPECT_EQ(reader()->role(), QAccessible::EditableText);
    EXPECT_EQ(reader()->text(QAccessible::Name), QStringLiteral("Find"));
    EXPECT_EQ(reader()->text(QAccessible::Value), QStringLiteral("banana"));
    EXPECT_TRUE(reader()->state().editable);
    ASSERT_NE(text(), nullptr);
    ASSERT_NE(reader()->editableTextInterface(), nullptr);
    // Offset 6 lies just past the last character, where the caret stands at the end of the text.
    // It must still report the run from 0 to 6, not an empty one from 6 to 6.
    for (int offset : {0, 3, 5, 6}) {
        // Starting from -1 makes an offset that was never filled in fail the checks.
        int start = -1;
        int end = -1;
        text()->attributes(offset, &start, &end);
        EXPECT_EQ(start, 0) << "at " << offset;
        EXPECT_EQ(end, 6) << "at " << offset;
    }
    int start = -1;
    int end = -1;
    EXPECT_EQ(text()->textAtOffset(2, QAccessible::LineBoundary, &start, &end), QStringLiteral("banana"));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 6);
    EXPECT_EQ(text()->text(0, text()->characterCount()), QStringLiteral("banana"));
}

TEST_F(LineEditAccessibleTest, CaretSelectionAndPlacesFollowTheField)
{
    text()->setCursorPosition(2);
    EXPECT_EQ(field->cursorPosition(), 2);
    EXPECT_EQ(text()->cursorPosition(), 2);
    // The first argument is the number of the selection, and the end is not included: 1 to 4 of
    // "banana" is "ana".
    text()->setSelection(0, 1, 4);
    EXPECT_EQ(field->selectedText(), QStringLiteral("ana"));
    ASSERT_EQ(text()->selectionCount(), 1);
    int start = -1;
    int end = -1;
    text()->selection(0, &start, &end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 4);
    text()->removeSelection(0);
    EXPECT_EQ(text()->selectionCount(), 0);

    // Character places are given in screen coordinates, so the field's own rectangle is mapped to
    // the screen before they are compared.
    const QRect fieldOnScreen(field->mapToGlobal(QPoint(0, 0)), field->size());
    const QRect first = text()->characterRect(0);
    const QRect last = text()->characterRect(5);
    EXPECT_TRUE(fieldOnScreen.contains(first.center()));
    EXPECT_TRUE(fieldOnScreen.contains(last.center()));
    EXPECT_LT(first.right(), last.left());
    // There is no character at 6, so its rectangle is empty.
    EXPECT_TRUE(text()->characterRect(6).isEmpty());
    // Goes from offset to place and back. The point is moved one pixel inside the rectangle, off
    // the edge shared with the character before.
    for (int offset : {0, 3, 5})
        EXPECT_EQ(text()->offsetAtPoint(text()->characterRect(offset).topLeft() + QPoint(1, 1)), offset);
}

TEST_F(LineEditAccessibleTest, APasswordStaysMaskedAndEditsLandUnlessReadOnly)
{
    reader()->editableTextInterface()->replaceText(0, 3, QStringLiteral("BAN"));
    EXPECT_EQ(field->text(), QStringLiteral("BANana"));
    // Removing 3 to 6 takes "ana" and leaves "BAN", so the insertion at 3 adds to the end and
    // gives "BANdit".
    reader()->editableTextInterface()->deleteText(3, 6);
    reader()->editableTextInterface()->insertText(3, QStringLiteral("dit"));
    EXPECT_EQ(field->text(), QStringLiteral("BANdit"));
    reader()->setText(QAccessible::Value, QStringLiteral("bandit"));
    EXPECT_EQ(field->text(), QStringLiteral("bandit"));

    field->setEchoMode(QLineEdit::Password);
    EXPECT_TRUE(reader()->state().passwordEdit);
    EXPECT_NE(reader()->text(QAccessible::Value), QStringLiteral("bandit"));
    // The mask keeps one character for each one typed, so the length still matches while the
    // letters stay hidden.
    EXPECT_EQ(reader()->text(QAccessible::Value).size(), 6);
    EXPECT_FALSE(text()->text(0, 6).contains(QStringLiteral("dit")));

    field->setEchoMode(QLineEdit::Normal);
    field->setReadOnly(true);
    EXPECT_TRUE(reader()->state().readOnly);
    // QLineEdit::setText works even on a read-only field, so the accessible layer has to refuse
    // these edits itself.
    reader()->editableTextInterface()->insertText(0, QStringLiteral("x"));
    reader()->setText(QAccessible::Value, QStringLiteral("x"));
    EXPECT_EQ(field->text(), QStringLiteral("bandit"));
}

} // namespace
} // namespace morwick
