#include "platform/commands/MenuBarKeyboard.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

using namespace morwick;

namespace {

// Counts the focus losses for good a widget hears (not the bar borrowing
// the keyboard).
struct FocusLosses : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut
            && static_cast<QFocusEvent*>(event)->reason() != Qt::MenuBarFocusReason)
            ++count;
        return false;
    }
};

// The keyboard as the menu bar borrows it, and as the window system moves it
// between the bar, its menus and the window's widgets.
class MenuBarKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MenuBarKeyboard::install();
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        bar = new QMenuBar(window.get());
        layout->setMenuBar(bar);
        menu = bar->addMenu(QStringLiteral("&Edit"));
        menu->addAction(QStringLiteral("Item"));
        editor = new QLineEdit(window.get());
        other = new QLineEdit(window.get());
        layout->addWidget(editor);
        layout->addWidget(other);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        editor->setFocus(Qt::OtherFocusReason);
        ASSERT_EVENTUALLY(editor->hasFocus());
        editor->installEventFilter(&losses);
    }

    // The bar taking the keyboard, as Alt and a menu's letter make it.
    void barTakesTheKeyboard()
    {
        bar->setFocus(Qt::MenuBarFocusReason);
        ASSERT_EVENTUALLY(bar->hasFocus());
    }
    // A menu of the bar taking the keyboard and giving it back, as the
    // window system reports it (the offscreen platform gives menus none).
    static void moved(QWidget* from, QWidget* to) { Q_EMIT qApp->focusChanged(from, to); }

    FocusLosses losses;
    std::unique_ptr<QWidget> window;
    QMenuBar* bar = nullptr;
    QMenu* menu = nullptr;
    QLineEdit* editor = nullptr;
    QLineEdit* other = nullptr;
};

} // namespace

// A menu the bar opened taking the keyboard (as a submenu opened from the
// keyboard does) leaves the bar holding it for the widget it came from.
TEST_F(MenuBarKeyboardTest, TheBarHoldsTheKeyboardForItsOwnerWhileItsMenusTakeIt)
{
    barTakesTheKeyboard();
    EXPECT_EQ(MenuBarKeyboard::keyboardOwner(bar), editor);
    moved(bar, menu);
    EXPECT_EQ(MenuBarKeyboard::keyboardOwner(bar), editor);
    moved(menu, bar);
    EXPECT_EQ(MenuBarKeyboard::keyboardOwner(bar), editor);
    EXPECT_EQ(losses.count, 0);
}

// The keyboard going from the bar, or from one of its menus, to another
// widget: the widget it was borrowed from has lost it, and hears so.
TEST_F(MenuBarKeyboardTest, TheOwnerHearsItLostTheKeyboardWhenItGoesElsewhere)
{
    barTakesTheKeyboard();
    moved(bar, menu);
    moved(menu, bar);
    other->setFocus(Qt::MouseFocusReason);
    ASSERT_EVENTUALLY(other->hasFocus());
    EXPECT_EQ(MenuBarKeyboard::keyboardOwner(bar), nullptr);
    EXPECT_EQ(losses.count, 1);
}

TEST_F(MenuBarKeyboardTest, TheKeyboardGivenBackIsNoLoss)
{
    barTakesTheKeyboard();
    editor->setFocus(Qt::OtherFocusReason);
    ASSERT_EVENTUALLY(editor->hasFocus());
    EXPECT_EQ(MenuBarKeyboard::keyboardOwner(bar), nullptr);
    EXPECT_EQ(losses.count, 0);
}
