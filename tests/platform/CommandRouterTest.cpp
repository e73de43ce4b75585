/*
 * Sends action strings through CommandRouter and checks who performs them: the focused widget if
 * it responds, then its ancestors, then the window's responder, then the application's. The walk
 * starts at the keyboard focus, so the fixture shows a real window and waits until it is active.
 * The test responders write "name:action" into one shared log, which shows both who acted and that
 * nobody else did. Validation follows the same walk, so the menu and shortcut tests make a
 * responder refuse an action and then look at the item or the log.
 */
#include "platform/commands/CommandRouter.h"
#include "platform/commands/MenuItem.h"
#include "platform/commands/Responder.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

using namespace morwick;

namespace {

// A responder with a fixed set of actions that records what it performed.
struct RouteLog {
    QStringList performed;
};

// A widget that also answers actions, so the walk can meet it while climbing from the focused
// widget through its parents.
class ResponderWidget : public QWidget, public Responder {
public:
    ResponderWidget(QString name, QStringList actions, RouteLog& log, QWidget* parent = nullptr)
        : QWidget(parent), m_name(std::move(name)), m_actions(std::move(actions)), m_log(log)
    {
        setFocusPolicy(Qt::StrongFocus);
    }
    bool respondsTo(const QString& action) const override { return m_actions.contains(action); }
    // The action keeps its own colon, so the pane performing paneAction: is logged as
    // "pane:paneAction:".
    void perform(const QString& action, QObject*) override { m_log.performed << m_name + ":" + action; }
    bool validate(MenuItem* item) override { return !disabled.contains(item->actionName()); }
    // Only validate() looks at this list. respondsTo() and perform() ignore it, so a refused
    // action still stops the walk here.
    QStringList disabled;

private:
    QString m_name;
    QStringList m_actions;
    RouteLog& m_log;
};

// A responder outside the widget tree, for the two stops after it: the window's and the
// application's.
class PlainResponder : public Responder {
public:
    PlainResponder(QString name, QStringList actions, RouteLog& log)
        : m_name(std::move(name)), m_actions(std::move(actions)), m_log(log) {}
    bool respondsTo(const QString& action) const override { return m_actions.contains(action); }
    void perform(const QString& action, QObject*) override { m_log.performed << m_name + ":" + action; }
    bool validate(MenuItem* item) override
    {
        // Marks the item so that a test can tell from the item alone which responder was asked.
        item->setChecked(true);
        item->setText(QStringLiteral("Validated by ") + m_name);
        return true;
    }

private:
    QString m_name;
    QStringList m_actions;
    RouteLog& m_log;
};

// window
//  └ pane (responds to paneAction:, shared:)
//     └ view (responds to viewAction:, shared:)
//  └ field (a plain line edit: not a responder)
struct Fixture : ::testing::Test {
    // Declared first so that it is destroyed last: the widgets and both plain responders hold a
    // reference to it.
    RouteLog log;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // The raw pointers own nothing. The window deletes the pane and the field, and the pane
    // deletes the view.
    ResponderWidget* pane = new ResponderWidget("pane", {"paneAction:", "shared:"}, log, window.get());
    ResponderWidget* view = new ResponderWidget("view", {"viewAction:", "shared:"}, log, pane);
    QLineEdit* field = new QLineEdit(window.get());
    // The action lists overlap on purpose: "shared:" is in four of them and "appAction:" in two,
    // so only the order of the walk decides who performs.
    PlainResponder controller{"controller", {"windowAction:", "shared:", "appAction:"}, log};
    PlainResponder app{"app", {"appAction:", "shared:", "quit:"}, log};

    void SetUp() override
    {
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(pane);
        layout->addWidget(field);
        new QVBoxLayout(pane);
        pane->layout()->addWidget(view);
        CommandRouter::setWindowResponder(window.get(), &controller);
        CommandRouter::setApplicationResponder(&app);
        window->show();
        window->activateWindow();
        // Qt gives a widget the keyboard focus only in the active window. A failure here is fatal,
        // and the test body does not run.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // The router holds a pointer to a member of this fixture, so it is taken back before that
    // member is destroyed.
    void TearDown() override { CommandRouter::setApplicationResponder(nullptr); }
};

struct WalkCase {
    const char* name;
    const char* focus; // "view", "pane", "field" or "none"
    const char* action;
    const char* expected; // who performs it, or "" for nobody
};

// GoogleTest finds this by argument lookup and prints the row's name instead of its raw bytes.
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class CommandWalk : public Fixture, public ::testing::WithParamInterface<WalkCase> {};

} // namespace

TEST_P(CommandWalk, FirstResponderOfTheWalkPerforms)
{
    const WalkCase& c = GetParam();
    const QString focus = QString::fromLatin1(c.focus);
    // Any other word, such as "none", moves no focus here.
    if (focus == "view")
        view->setFocus();
    else if (focus == "pane")
        pane->setFocus();
    else if (focus == "field")
        field->setFocus();
    QApplication::processEvents();

    const bool handled = CommandRouter::send(QString::fromLatin1(c.action), nullptr);
    const QString expected = QString::fromLatin1(c.expected);
    EXPECT_EQ(handled, !expected.isEmpty());
    // Comparing the whole list also catches an action performed twice. With the view focused,
    // "shared:" must leave exactly "view:shared:", although three more responders accept it.
    if (expected.isEmpty())
        EXPECT_TRUE(log.performed.isEmpty());
    else
        EXPECT_EQ(log.performed, QStringList{expected + ":" + QString::fromLatin1(c.action)});
}

// With the pane focused, viewAction: is offered to the pane, the controller and the application.
// None of them lists it, and the view below is not asked, so send() returns false.
INSTANTIATE_TEST_SUITE_P(Table, CommandWalk, ::testing::Values(
    WalkCase{"focused_view_takes_its_own", "view", "viewAction:", "view"},
    WalkCase{"focused_view_shadows_its_ancestors", "view", "shared:", "view"},
    WalkCase{"ancestor_of_focus_takes_what_focus_lacks", "view", "paneAction:", "pane"},
    WalkCase{"focused_pane_never_reaches_down_to_its_child", "pane", "viewAction:", ""},
    WalkCase{"non_responder_focus_falls_through_to_controller", "field", "shared:", "controller"},
    WalkCase{"controller_before_application", "view", "appAction:", "controller"},
    WalkCase{"application_last", "view", "quit:", "app"},
    WalkCase{"nobody_responds", "view", "unknown:", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Fixture, ValidationAsksTheResponderThatWouldPerform)
{
    view->setFocus();
    QApplication::processEvents();
    MenuItem viewItem(QStringLiteral("View"), QStringLiteral("viewAction:"));
    MenuItem appItem(QStringLiteral("App"), QStringLiteral("appAction:"));
    appItem.setCheckable(true);
    MenuItem nobody(QStringLiteral("None"), QStringLiteral("unknown:"));

    EXPECT_TRUE(CommandRouter::validate(&viewItem));
    // The view still responds to viewAction:, so only the answer of its validate() turns the
    // result to false.
    view->disabled << QStringLiteral("viewAction:");
    EXPECT_FALSE(CommandRouter::validate(&viewItem));
    EXPECT_FALSE(CommandRouter::validate(&nobody));

    // Both the controller and the application list appAction:. The text set during validation
    // shows that the controller was asked, as it would be for performing.
    EXPECT_TRUE(CommandRouter::validate(&appItem));
    EXPECT_TRUE(appItem.isChecked());
    EXPECT_EQ(appItem.text(), QStringLiteral("Validated by controller"));
}

TEST_F(Fixture, MenuIsValidatedOnShowingAndReenabledAfterHiding)
{
    view->setFocus();
    QApplication::processEvents();
    QMenu menu;
    auto* enabled = new MenuItem(QStringLiteral("View"), QStringLiteral("viewAction:"), &menu);
    auto* disabled = new MenuItem(QStringLiteral("Pane"), QStringLiteral("paneAction:"), &menu);
    menu.addAction(enabled);
    menu.addAction(disabled);
    pane->disabled << QStringLiteral("paneAction:");
    CommandRouter::attachValidation(&menu);

    menu.popup(QPoint(10, 10));
    // popup() returns at once, unlike exec(), so the test has to wait for the menu to be on
    // screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    EXPECT_TRUE(enabled->isEnabled());
    EXPECT_FALSE(disabled->isEnabled());
    menu.hide();
    // Qt does not fire the shortcut of a disabled action, so an item left disabled by a closed
    // menu would have a dead shortcut. The change may come some time after hide().
    EXPECT_EVENTUALLY(disabled->isEnabled());
}

TEST_F(Fixture, ShortcutPerformsOnlyWhenValidNow)
{
    view->setFocus();
    QApplication::processEvents();
    auto* item = new MenuItem(QStringLiteral("View"), QStringLiteral("viewAction:"), window.get());
    item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
    // A shortcut works only once its action is added to a widget. On the window it also fires
    // while the view has the focus.
    window->addAction(item);

    QTest::keyClick(view, Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(log.performed, QStringList{"view:viewAction:"});

    // The item stays enabled between menu showings, but the walk refuses it.
    view->disabled << QStringLiteral("viewAction:");
    QTest::keyClick(view, Qt::Key_J, Qt::ControlModifier);
    // Still the single entry of the first key press: the second one added nothing.
    EXPECT_EQ(log.performed, QStringList{"view:viewAction:"});
}

TEST(MenuItemIdentifier, TagIsAppendedOnlyWhenNotZero)
{
    EXPECT_EQ(MenuItem::identifier(QStringLiteral("toggleComment:"), 0), QStringLiteral("toggleComment:"));
    EXPECT_EQ(MenuItem::identifier(QStringLiteral("foldLevel:"), 3), QStringLiteral("foldLevel:#3"));
    // The last argument is the tag, so the item's own identifier() must give the same form as the
    // static function.
    MenuItem item(QStringLiteral("Fold"), QStringLiteral("foldLevel:"), nullptr, 2);
    EXPECT_EQ(item.identifier(), QStringLiteral("foldLevel:#2"));
}

TEST(CommandRouterWindows, WindowResponderIsDroppedWithItsWindow)
{
    RouteLog log;
    PlainResponder controller{"controller", {"windowAction:"}, log};
    auto window = std::make_unique<QWidget>();
    // After the reset this address is only a key for the lookup and must not be dereferenced. A
    // later widget may get the same address, and a stale entry would hand it a responder that is
    // not its own.
    QWidget* raw = window.get();
    CommandRouter::setWindowResponder(raw, &controller);
    EXPECT_EQ(CommandRouter::windowResponder(raw), &controller);
    window.reset();
    EXPECT_EQ(CommandRouter::windowResponder(raw), nullptr);
}
