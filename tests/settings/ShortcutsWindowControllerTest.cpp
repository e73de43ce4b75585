/*
 * Checks the keyboard shortcuts card from its data up to the running application. The first tests
 * build a small menu and read the sections the controller derives from it: visible items with
 * keys, hidden items as aliases, and fixed sections that no menu provides. Next come the split
 * into two columns and the sizes of the scroll view and window. The last tests show the window,
 * walk it by keyboard, and launch the whole application to see the card follow the user's
 * overrides.
 */
#include "app/AppDelegate.h"
#include "app/SettingsWindows.h"
#include "app/MainMenu.h"
#include "app/Launching.h"
#include "core/KeyBinding.h"
#include "core/ShortcutOverrides.h"
#include "platform/commands/CommandRouter.h"
#include "platform/commands/MenuItem.h"
#include "settings/ShortcutsWindowController.h"
#include "support/AccessibleEventRecorder.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>

#include <memory>
#include <ostream>

using namespace morwick;
using Section = ShortcutsWindowController::Section;
using Row = ShortcutsWindowController::Row;

namespace morwick {
// Found by googletest through the namespace of its argument, so it has to stand in morwick. A
// failed comparison then prints a title and a row count.
void PrintTo(const ShortcutsWindowController::Section& section, std::ostream* out)
{
    *out << section.title.toStdString() << " (" << section.rows.size() << " rows)";
}
} // namespace morwick

namespace {

// A main menu with the shapes the card reads: standard commands, a command
// with a two-stroke chord only, hidden pane, tab and bookmark aliases.
class CardMenu : public ::testing::Test {
protected:
    // Hidden items are the aliases: each repeats the action of a command under another key and has
    // no title, so a name can only come from a visible item with the same action. Some have such a
    // partner and some deliberately do not.
    void SetUp() override
    {
        QMenu* file = root.addMenu(QStringLiteral("File"));
        add(file, QStringLiteral("Save"), "saveDocument:", "s", KeyBinding::command);
        add(file, QStringLiteral("No Keys"), "revertDocumentToSaved:", {}, 0);
        QMenu* bookmarks = file->addMenu(QStringLiteral("Bookmarks"));
        add(bookmarks, QStringLiteral("Toggle Bookmark"), "toggleBookmark:", "b", KeyBinding::control | KeyBinding::command);
        hidden(add(bookmarks, QString(), "toggleBookmark:", QString(QChar(0xF705)), KeyBinding::command));
        // No visible item performs nextBookmark:, so this alias has no name to borrow and must be
        // dropped.
        hidden(add(bookmarks, QString(), "nextBookmark:", QString(QChar(0xF705)), 0));

        QMenu* edit = root.addMenu(QStringLiteral("Edit"));
        for (auto [title, action, key] : {std::tuple{"Undo", "undo:", "z"}, {"Cut", "cut:", "x"}, {"Copy", "copy:", "c"},
                                          {"Paste", "paste:", "v"}, {"Select All", "selectAll:", "a"}})
            add(edit, QString::fromLatin1(title), action, QString::fromLatin1(key), KeyBinding::command);
        // Has no key in the menu; its two-stroke chord has to come from elsewhere.
        add(edit, QStringLiteral("UPPER CASE"), "convertToUpperCase:", {}, 0);

        QMenu* view = root.addMenu(QStringLiteral("View"));
        add(view, QStringLiteral("Clear Terminal"), "clearTerminal:", {}, 0);
        // Four hidden items under the same modifiers, which the card must fold into a single row.
        for (auto [action, key] : {std::pair{"focusPaneLeft:", "h"}, {"focusPaneDown:", "j"}, {"focusPaneUp:", "k"},
                                   {"focusPaneRight:", "l"}})
            hidden(add(view, QString(), action, QString::fromLatin1(key), KeyBinding::control | KeyBinding::command));

        QMenu* tabs = view->addMenu(QStringLiteral("Go to Tab"));
        // Visible but without a key: it is not listed under View itself, yet it names the Ctrl+Tab
        // alias below.
        add(tabs, QStringLiteral("Next Tab"), "selectNextTab:", {}, 0);
        hidden(add(tabs, QString(), "selectNextTab:", QStringLiteral("\t"), KeyBinding::command));
        hidden(add(tabs, QString(), "selectPreviousTab:", QStringLiteral("\t"), KeyBinding::shift | KeyBinding::command));

        QMenu* window = root.addMenu(QStringLiteral("Window"));
        add(window, QStringLiteral("Minimize"), "minimizeWindow:", "m", KeyBinding::command);
    }

    // Returns the item so that the call can be wrapped in hidden(). An empty key sets no shortcut.
    MenuItem* add(QMenu* menu, const QString& title, const char* action, const QString& key, quint64 modifiers)
    {
        auto* item = new MenuItem(title, QString::fromLatin1(action), menu);
        if (!key.isEmpty())
            item->setShortcut(KeyBinding(key, modifiers).keySequence());
        menu->addAction(item);
        return item;
    }

    static void hidden(QAction* item) { item->setVisible(false); }

    // Points into the list passed in, so that list must outlive the result. Null when no title
    // matches exactly, which is how a test sees that a section was left out.
    const Section* section(const QList<Section>& sections, const QString& title) const
    {
        for (const Section& s : sections) {
            if (s.title == title)
                return &s;
        }
        return nullptr;
    }

    QMenu root;
};

TEST_F(CardMenu, ListsTheMenusThenTheAliasesThenTheGestures)
{
    const QList<Section> sections = ShortcutsWindowController::sections(&root);
    QStringList titles;
    for (const Section& s : sections)
        titles << s.title;
    // Window is absent although the menu has it, and the submenus Bookmarks and Go to Tab do not
    // become menu sections of their own. "Bookmarks" near the end is one of the fixed sections
    // that follow the aliases.
    EXPECT_EQ(titles, (QStringList{"File", "Edit", "View", "Panes", "Tabs, Ctrl+Tab Aliases", "Bookmarks, F2 Aliases",
                                   "Cursors", "Sidebar",
                                   "Folding", "Bookmarks", "Find & Replace"}));
    const Section* file = section(sections, QStringLiteral("File"));
    ASSERT_TRUE(file);
    // Items without keys are left out; a submenu's items show their own title.
    EXPECT_EQ(file->rows, (QList<Row>{{"Save", KeyBinding("s", KeyBinding::command).displayText()},
                                      {"Toggle Bookmark",
                                       KeyBinding("b", KeyBinding::control | KeyBinding::command).displayText()}}));
}

TEST_F(CardMenu, StandardCommandsAreNeverListed)
{
    const QList<Section> sections = ShortcutsWindowController::sections(&root);
    const Section* edit = section(sections, QStringLiteral("Edit"));
    ASSERT_TRUE(edit);
    // Of the six items in Edit, the five standard ones are dropped although they have keys, which
    // leaves UPPER CASE.
    ASSERT_EQ(edit->rows.size(), 1);
    // The two-stroke chord of a command without a key of its own.
    EXPECT_EQ(edit->rows.front().action, QStringLiteral("UPPER CASE"));
    EXPECT_EQ(edit->rows.front().keys, QStringLiteral("Ctrl+K Ctrl+U"));
    // Window held only Minimize: no section.
    EXPECT_EQ(section(sections, QStringLiteral("Window")), nullptr);
}

TEST_F(CardMenu, TheTerminalClearShowsItsChordWithoutAKeyOfItsOwn)
{
    const QList<Section> sections = ShortcutsWindowController::sections(&root);
    const Section* view = section(sections, QStringLiteral("View"));
    ASSERT_TRUE(view);
    // Go to Tab lies under View too, but its visible item has no key and its other items are
    // hidden, so only Clear Terminal is left.
    ASSERT_EQ(view->rows.size(), 1);
    EXPECT_EQ(view->rows.front().keys, QStringLiteral("Ctrl+Shift+K"));
}

TEST_F(CardMenu, PaneAliasesShareOneRowPerModifierSet)
{
    const QList<Section> panes = ShortcutsWindowController::paneAliasSections(&root);
    ASSERT_EQ(panes.size(), 1);
    // The expected text is the chord for H in the platform's own spelling, with its last letter
    // cut off and all four letters put in its place. In Qt's terms the menu's command is CTRL and
    // its control is META.
    EXPECT_EQ(panes.front().rows,
              (QList<Row>{{"Focus Pane, vim keys", QKeySequence(Qt::CTRL | Qt::META | Qt::Key_H)
                                                            .toString(QKeySequence::NativeText)
                                                            .chopped(1)
                                                        + QStringLiteral("HJKL")}}));
}

TEST_F(CardMenu, BookmarkAliasesAreNamedAfterTheirVisibleCommand)
{
    const QList<Section> aliases = ShortcutsWindowController::bookmarkAliasSections(&root);
    ASSERT_EQ(aliases.size(), 1);
    // Next Bookmark has no visible item here: its alias is not listed.
    EXPECT_EQ(aliases.front().rows, (QList<Row>{{"Toggle Bookmark (alias)", QStringLiteral("Ctrl+F2")}}));
}

TEST_F(CardMenu, TabAliasesAreNamedAfterTheirVisibleCommand)
{
    const QList<Section> aliases = ShortcutsWindowController::tabAliasSections(&root);
    ASSERT_EQ(aliases.size(), 1);
    // Previous Tab has no visible item here: its alias is not listed.
    EXPECT_EQ(aliases.front().rows, (QList<Row>{{"Next Tab (alias)", QStringLiteral("Ctrl+Tab")}}));
}

TEST_F(CardMenu, WithoutAliasesThereAreNoAliasSections)
{
    QMenu plain;
    QMenu* file = plain.addMenu(QStringLiteral("File"));
    add(file, QStringLiteral("Save"), "saveDocument:", "s", KeyBinding::command);
    // The only hidden item, and no visible item shares its action: it must not bring up a bookmark
    // section by itself.
    hidden(add(file, QString(), "previousBookmark:", QString(QChar(0xF705)), KeyBinding::shift));
    EXPECT_TRUE(ShortcutsWindowController::paneAliasSections(&plain).isEmpty());
    EXPECT_TRUE(ShortcutsWindowController::tabAliasSections(&plain).isEmpty());
    EXPECT_TRUE(ShortcutsWindowController::bookmarkAliasSections(&plain).isEmpty());
    // Without a menu only the fixed sections remain.
    EXPECT_EQ(ShortcutsWindowController::sections(nullptr), ShortcutsWindowController::unlistedSections());
}

// Titles and rows are filler, since the split depends on the number of rows alone.
Section sized(const char* title, int rows)
{
    Section section{QString::fromLatin1(title), {}};
    for (int i = 0; i < rows; ++i)
        section.rows.append({QStringLiteral("row"), QStringLiteral("keys")});
    return section;
}

// The row counts of the sections in order, and how many of those sections must land in the left
// column.
struct SplitRow {
    const char* name;
    QList<int> rows;
    qsizetype leftCount;
};

std::ostream& operator<<(std::ostream& out, const SplitRow& row)
{
    return out << row.name;
}

class ColumnSplit : public ::testing::TestWithParam<SplitRow> {};

TEST_P(ColumnSplit, BalancesTheRowsWithoutBreakingASection)
{
    QList<Section> sections;
    for (int rows : GetParam().rows)
        sections.append(sized("s", rows));
    const auto [left, right] = ShortcutsWindowController::splitIntoColumns(sections);
    EXPECT_EQ(left.size(), GetParam().leftCount);
    // Joined again, the columns must give back the input: nothing lost, repeated or moved, so the
    // card still reads in menu order down the left and then the right.
    EXPECT_EQ(left + right, sections);
}

// In the first case a cut after one section gives 10 against 14 and a cut after two gives 14
// against 10: equally uneven, so the earlier wins. {3, 3, 3} ties the same way, with 3 against 6
// and 6 against 3. Four fives split evenly at 10 and 10. A single section goes left, never leaving
// that column empty, and an empty list gives two empty columns.
INSTANTIATE_TEST_SUITE_P(ShortcutsWindow, ColumnSplit,
                         ::testing::Values(SplitRow{"ten_against_fourteen", {10, 4, 4, 6}, 1},
                                           SplitRow{"even_halves", {5, 5, 5, 5}, 2},
                                           SplitRow{"earliest_on_a_tie", {3, 3, 3}, 1},
                                           SplitRow{"one_section_stays_left", {7}, 1},
                                           SplitRow{"none", {}, 0}));

TEST(ShortcutsWindow, ATallCardScrollsAndKeepsAGutter)
{
    QMenu tall;
    QMenu* file = tall.addMenu(QStringLiteral("File"));
    // Sixty rows in one section cannot be shared between the columns, so this column grows past
    // the 520 allowed. The letters start again at A after 26 items; the numbered titles keep the
    // rows apart.
    for (int i = 0; i < 60; ++i) {
        auto* item = new MenuItem(QStringLiteral("Command ") + QString::number(i), QStringLiteral("command:"), file, i + 1);
        item->setShortcut(QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key(Qt::Key_A + i % 26))));
        file->addAction(item);
    }
    // The caller owns the view, which is why it goes into a unique_ptr.
    std::unique_ptr<QScrollArea> scroll(ShortcutsWindowController::makeScrollingColumnsView(&tall, 520));
    EXPECT_EQ(scroll->height(), 520);
    QWidget* document = scroll->widget();
    // The columns sit directly inside the scrolled widget, and the difference between the two
    // widths is the gutter.
    QWidget* columns = document->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).value(0);
    ASSERT_TRUE(columns);
    EXPECT_GT(document->width(), columns->width());
    EXPECT_EQ(scroll->width(), document->width());

    // With no menu there are only the fixed sections, which fit. The view then shrinks to its
    // content plus 8 instead of taking the full 520, and no gutter is kept.
    std::unique_ptr<QScrollArea> small(ShortcutsWindowController::makeScrollingColumnsView(nullptr, 520));
    QWidget* smallColumns = small->widget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).value(0);
    ASSERT_TRUE(smallColumns);
    EXPECT_EQ(small->height(), smallColumns->height() + 8);
    EXPECT_EQ(small->widget()->width(), smallColumns->width());
}

TEST(ShortcutsWindow, TheWindowFitsTheCardAndTheNote)
{
    QMenu menu;
    ShortcutsWindowController controller([&menu] { return &menu; });
    QWidget* window = controller.window();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Keyboard Shortcuts"));
    QScrollArea* scroll = controller.scrollView();
    ASSERT_TRUE(scroll);
    EXPECT_EQ(scroll->pos(), QPoint(24, 20));
    // The left margin of 24 again on the right: 24 + 24 = 48.
    EXPECT_EQ(window->width(), scroll->width() + 48);
    EXPECT_EQ(controller.noteLabel()->y(), 20 + scroll->height() + 14);
    // QRect::bottom() is the last row inside the rectangle, one less than y plus height, hence the
    // + 1. A note at y 100 that is 16 high has its bottom at 115, and the window ends at 115 + 1 +
    // 20 = 136.
    EXPECT_EQ(window->height(), controller.noteLabel()->geometry().bottom() + 1 + 20);
    window->show();
    // The command that closes a tab in an editor window must close this window when it is sent
    // here.
    EXPECT_TRUE(CommandRouter::send(QStringLiteral("closeTab:"), nullptr, window));
    EXPECT_FALSE(window->isVisible());
}

// The card takes the keyboard: Down and Up walk its rows, each told to a
// reader as the focus, named by its command and its keys; Escape closes the
// window. Opening it tells a reader nothing row by row.
TEST(ShortcutsWindow, TheCardIsReadByTheKeyboardAndEscapeClosesTheWindow)
{
    QMenu menu;
    QMenu* file = menu.addMenu(QStringLiteral("File"));
    for (const auto& [title, key] : {std::pair{"New Tab", Qt::Key_T}, std::pair{"Save", Qt::Key_S}}) {
        auto* item = new MenuItem(QString::fromLatin1(title), QStringLiteral("command:"), file, int(key));
        item->setShortcut(QKeySequence(QKeyCombination(Qt::ControlModifier, key)));
        file->addAction(item);
    }
    // Listens from before the controller is made, so that whatever is announced while the card is
    // built and shown gets counted.
    morwick::test::AccessibleEventRecorder recorder;
    ShortcutsWindowController controller([&menu] { return &menu; });
    QWidget* window = controller.window();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    ShortcutCardView* card = controller.card();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), card);
    // An upper bound and not an exact count, as opening a window may raise events of its own.
    EXPECT_LE(recorder.events().size(), 40u) << "opening the window told a reader of each row";

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(card);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    ASSERT_GE(list->childCount(), 2);
    const QString save = QStringLiteral("Save, ") + QKeySequence(Qt::ControlModifier | Qt::Key_S).toString(QKeySequence::NativeText);
    // Children are the rows alone, without section headings: New Tab is child 0 and Save is child
    // 1.
    EXPECT_EQ(list->child(1)->text(QAccessible::Name), save);
    EXPECT_EQ(list->child(1)->role(), QAccessible::ListItem);

    // Drops what opening the window announced, so that the list below holds only what the Down key
    // caused.
    recorder.clear();
    QTest::keyClick(card, Qt::Key_Down);
    EXPECT_EQ(card->currentRow(), 1);
    QStringList told;
    for (const auto& e : recorder.of(QAccessible::Focus))
        told << e.name;
    // Exactly one focus event, for the row moved to and with its full name; a second would have
    // the reader speak twice.
    EXPECT_EQ(told, QStringList{save});
    EXPECT_TRUE(list->child(1)->state().focused);
    QTest::keyClick(card, Qt::Key_Up);
    EXPECT_EQ(card->currentRow(), 0);

    QTest::keyClick(card, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

// Through the application: the window follows the user's overrides, and
// its menu item reads "Hide Keyboard Shortcuts" while it shows.
class ShortcutsWindowInApplication : public ::testing::Test {
protected:
    void SetUp() override
    {
        delegate = morwick::test::launch();
    }

    // Searches the main menu level by level: a submenu joins the end of the queue, and any other
    // item is compared by action name. Hidden items are passed over because an alias may carry the
    // same action as the command it repeats. Null when nothing visible matches.
    static MenuItem* item(const QString& action)
    {
        QList<QMenu*> menus{MainMenu::mainMenu()};
        while (!menus.isEmpty()) {
            QMenu* menu = menus.takeFirst();
            for (QAction* a : menu->actions()) {
                if (a->menu())
                    menus.append(a->menu());
                else if (auto* found = qobject_cast<MenuItem*>(a); found && found->actionName() == action && found->isVisible())
                    return found;
            }
        }
        return nullptr;
    }

    // Asks the controller for its card on every call, because a rebuild may replace the one seen
    // before. The result is empty when there is no card as well as when the command is not listed.
    static QString keysOf(ShortcutsWindowController* controller, const QString& title)
    {
        ShortcutCardView* card = controller->card();
        return card ? card->keysOf(title) : QString();
    }

    std::unique_ptr<AppDelegate> delegate;
};

// The title changes when the item is validated, not when it is performed, so each perform() is
// followed by validate() before the text is read.
TEST_F(ShortcutsWindowInApplication, ShowsAndHidesWithTheMenuTitleFollowing)
{
    MenuItem* toggle = item(QStringLiteral("showKeyboardShortcuts:"));
    ASSERT_TRUE(toggle);
    EXPECT_TRUE(CommandRouter::validate(toggle));
    EXPECT_EQ(toggle->text(), QStringLiteral("Keyboard Shortcuts"));
    toggle->perform();
    ASSERT_TRUE(delegate->settingsWindows().shortcutsWindowController());
    EXPECT_TRUE(delegate->settingsWindows().shortcutsWindowController()->window()->isVisible());
    CommandRouter::validate(toggle);
    EXPECT_EQ(toggle->text(), QStringLiteral("Hide Keyboard Shortcuts"));
    toggle->perform();
    EXPECT_FALSE(delegate->settingsWindows().shortcutsWindowController()->window()->isVisible());
    CommandRouter::validate(toggle);
    EXPECT_EQ(toggle->text(), QStringLiteral("Keyboard Shortcuts"));
}

TEST_F(ShortcutsWindowInApplication, RebuildsWithTheUsersBindings)
{
    // The window has to be open before the overrides are written: the test is about a card already
    // on show.
    delegate->settingsWindows().showKeyboardShortcuts();
    ShortcutsWindowController* controller = delegate->settingsWindows().shortcutsWindowController();
    ASSERT_TRUE(controller);
    EXPECT_EQ(keysOf(controller, QStringLiteral("Duplicate Line")),
              KeyBinding("d", KeyBinding::shift | KeyBinding::command).displayText());
    // Nothing asks the window to refresh after this: the write itself must reach the open card.
    // One command gets a new key and the other loses its key.
    ShortcutOverrides::write({{QStringLiteral("duplicateLines:"), KeyBinding("u", KeyBinding::option | KeyBinding::command)},
                              {QStringLiteral("saveAllDocuments:"), KeyBinding::unbound()}});
    EXPECT_EQ(keysOf(controller, QStringLiteral("Duplicate Line")),
              KeyBinding("u", KeyBinding::option | KeyBinding::command).displayText());
    // Unbound, with no two-stroke chord: gone from the card.
    EXPECT_EQ(keysOf(controller, QStringLiteral("Save All")), QString());
}

} // namespace
