/*
 * Checks how user-chosen shortcuts are read from the settings store, tested against a menu,
 * written back and applied to its items. The fixture builds a menu tree in code; assign() and
 * conflicts() judge a binding against that tree and the stored overrides, and the tests call
 * apply() before they look for a new shortcut on an item. The stored dictionary is shared state,
 * and several tests count on finding it empty at their start. The last tests read bindings through
 * the command catalogue and the tab number labels.
 */
#include "KeyBindingPrinting.h"
#include "core/ShortcutCatalog.h"
#include "core/ShortcutOverrides.h"
#include "core/TabNumberShortcut.h"
#include "core/Defaults.h"
#include "platform/commands/MenuItem.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QMenu>

#include <memory>
#include <ostream>

using namespace morwick;

namespace morwick {
// Found by argument-dependent lookup, which is why it sits in the type's own namespace. A conflict
// with no id, such as one held by a hidden alias, prints as {none, Increase Font Size (alias)}.
void PrintTo(const ShortcutOverrides::Conflict& conflict, std::ostream* out)
{
    *out << "{" << conflict.id.value_or(QStringLiteral("none")).toStdString() << ", "
         << conflict.title.toStdString() << "}";
}
} // namespace morwick

namespace {

constexpr KeyBinding::Modifiers command = KeyBinding::command;
constexpr KeyBinding::Modifiers shiftCommandKeys = KeyBinding::shift | KeyBinding::command;

// A small main menu with the shapes the rules care about: a fixed Quit
// item, submenus, hidden aliases, a shifted key equivalent and tagged items.
class ShortcutMenu : public testing::Test {
protected:
    // The order of menus and items matters: tests take File as root.actions().at(1), and the
    // catalogue test expects its commands in this order.
    void SetUp() override
    {
        QMenu* app = addMenu(QStringLiteral("Morwick"));
        add(app, QStringLiteral("Quit Morwick"), QStringLiteral("quit:"), QKeySequence(Qt::CTRL | Qt::Key_Q));

        QMenu* file = addMenu(QStringLiteral("File"));
        add(file, QStringLiteral("New Tab"), QStringLiteral("newTab:"), QKeySequence(Qt::CTRL | Qt::Key_N));
        add(file, QStringLiteral("Close Tab"), QStringLiteral("closeTab:"), QKeySequence(Qt::CTRL | Qt::Key_W));
        file->addSeparator();
        add(file, QStringLiteral("Print…"), QStringLiteral("printDocument:"), QKeySequence(Qt::CTRL | Qt::Key_P));

        QMenu* edit = addMenu(QStringLiteral("Edit"));
        QMenu* convert = edit->addMenu(QStringLiteral("Convert Case"));
        add(convert, QStringLiteral("UPPER CASE"), QStringLiteral("convertToUpperCase:"), {});
        add(edit, QStringLiteral("Toggle Bookmark"), QStringLiteral("toggleBookmark:"), QKeySequence(Qt::CTRL | Qt::Key_F3));
        // This hidden twin has no text of its own, yet the refusals below expect it to be called
        // Toggle Bookmark (alias), the title of the visible item with the same command.
        hide(add(edit, QString(), QStringLiteral("toggleBookmark:"), QKeySequence(Qt::CTRL | Qt::Key_F2)));

        // A single & marks the mnemonic and && is a literal ampersand, so the user reads Find &
        // Replace; the conflict and catalogue tests check that form.
        add(edit, QStringLiteral("&Find && Replace"), QStringLiteral("showFindBar:"), QKeySequence(Qt::CTRL | Qt::Key_F));

        QMenu* view = addMenu(QStringLiteral("View"));
        increase = add(view, QStringLiteral("Increase Font Size"), QStringLiteral("increaseFontSize:"),
                       QKeySequence(Qt::CTRL | Qt::Key_Plus));
        // The alias shares its command with the item above but holds Ctrl+=, whereas the catalogue
        // reads the visible item's Ctrl++ as shift and command with =. The two are thus different
        // chords.
        alias = add(view, QStringLiteral("Increase Font Size"), QStringLiteral("increaseFontSize:"),
                    QKeySequence(Qt::CTRL | Qt::Key_Equal));
        hide(alias);

        QMenu* window = addMenu(QStringLiteral("Window"));
        // Tags 0 to 8 give Ctrl+1 to Ctrl+9, since Qt::Key_1 + tag runs on to Qt::Key_9. The tag
        // also tells the nine commands apart: tag 0 has the bare id, and tag 2 has
        // selectTabByNumber:#2.
        for (int tag = 0; tag < 9; ++tag) {
            add(window, QStringLiteral("Go to Tab ") + QString::number(tag + 1), QStringLiteral("selectTabByNumber:"),
                QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key(Qt::Key_1 + tag))), tag);
        }
        add(window, QStringLiteral("Go to Tab 1 Again"), QStringLiteral("selectTabByNumber:"), {}, 0);
    }

    QMenu* addMenu(const QString& title)
    {
        QMenu* menu = root.addMenu(title);
        return menu;
    }

    MenuItem* add(QMenu* menu, const QString& title, const QString& action, const QKeySequence& shortcut, int tag = 0)
    {
        auto* item = new MenuItem(title, action, menu, tag);
        item->setShortcut(shortcut);
        menu->addAction(item);
        return item;
    }

    static void hide(QAction* item) { item->setVisible(false); }

    // Matches the raw item text, mnemonic marks included, and skips hidden items so that an alias
    // with the same title is not returned. The result is null when nothing matches, so pass a
    // title that is in the menu.
    MenuItem* find(const QString& title) const
    {
        for (QAction* item : ShortcutOverrides::everyItem(menu())) {
            if (item->text() == title && item->isVisible())
                return qobject_cast<MenuItem*>(item);
        }
        return nullptr;
    }

    QList<QAction*> menu() const { return root.actions(); }

    ShortcutOverrides::Assignment assign(const KeyBinding& binding, const QString& id,
                                         ShortcutOverrides::Reassigning reassigning = ShortcutOverrides::Reassigning::off)
    {
        return ShortcutOverrides::assign(binding, id, menu(), reassigning);
    }

    int postsOfChange()
    {
        return posts;
    }

    // Call this once, before the change to be counted; a second call would count each post twice.
    // The sender is shared between tests and the lambda captures this, so the fixture's own
    // context object is there to end the connection with the test.
    void countPosts()
    {
        QObject::connect(&ShortcutOverrides::shared(), &ShortcutOverrides::changed, &context, [this] { ++posts; });
    }

    QMenu root;
    MenuItem* increase = nullptr;
    MenuItem* alias = nullptr;
    QObject context;
    int posts = 0;
};

TEST_F(ShortcutMenu, StoredOverridesAreReadEntryByEntry)
{
    EXPECT_TRUE(ShortcutOverrides::all().isEmpty());
    // Of the three entries, "1179648 d" reads as d with shift and command, and "0 " as a removed
    // shortcut, which counts as an override too. "cmd w" does not parse and drops out alone, which
    // leaves 2.
    Defaults::store().setDictionary(ShortcutOverrides::storeKey,
                                    QJsonObject{{"newTab:", "1179648 d"}, {"closeTab:", "cmd w"}, {"splitRight:", "0 "}});
    const ShortcutOverrides::Overrides overrides = ShortcutOverrides::all();
    EXPECT_EQ(overrides.size(), 2);
    EXPECT_EQ(overrides.value(QStringLiteral("newTab:")), KeyBinding("d", shiftCommandKeys));
    EXPECT_EQ(overrides.value(QStringLiteral("splitRight:")), KeyBinding::unbound());
}

// A command renamed since an override was stored keeps its override; one
// stored under the new name as well wins.
TEST_F(ShortcutMenu, AnOverrideStoredUnderARenamedCommandStillApplies)
{
    Defaults::store().setDictionary(ShortcutOverrides::storeKey, QJsonObject{{"revealInFinder:", "1179648 d"}});
    EXPECT_EQ(ShortcutOverrides::all().keys(), QStringList{QStringLiteral("revealInFileManager:")});
    EXPECT_EQ(ShortcutOverrides::all().value(QStringLiteral("revealInFileManager:")), KeyBinding("d", shiftCommandKeys));

    QMenu* file = root.actions().at(1)->menu();
    MenuItem* reveal = add(file, QStringLiteral("Show in File Manager"), QStringLiteral("revealInFileManager:"),
                           QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R));
    ShortcutOverrides::apply(ShortcutOverrides::all(), menu());
    EXPECT_EQ(reveal->shortcut(), KeyBinding("d", shiftCommandKeys).keySequence());

    // With both names stored, the entry under the current name wins and the two merge into one, so
    // the size is 1 and the binding is e, not d.
    Defaults::store().setDictionary(ShortcutOverrides::storeKey,
                                    QJsonObject{{"revealInFinder:", "1179648 d"}, {"revealInFileManager:", KeyBinding("e", command).storageString()}});
    EXPECT_EQ(ShortcutOverrides::all().value(QStringLiteral("revealInFileManager:")), KeyBinding("e", command));
    EXPECT_EQ(ShortcutOverrides::all().size(), 1);
}

// Close Window's command had another desktop's name; a shortcut the user
// gave it then still closes the window.
TEST_F(ShortcutMenu, AnOverrideOfCloseWindowStoredUnderItsOldNameStillApplies)
{
    Defaults::store().setDictionary(ShortcutOverrides::storeKey, QJsonObject{{"performClose:", "1179648 x"}});
    EXPECT_EQ(ShortcutOverrides::all(), (ShortcutOverrides::Overrides{{QStringLiteral("closeWindow:"), KeyBinding("x", shiftCommandKeys)}}));

    QMenu* file = root.actions().at(1)->menu();
    MenuItem* close = add(file, QStringLiteral("Close Window"), QStringLiteral("closeWindow:"),
                          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W));
    ShortcutOverrides::apply(ShortcutOverrides::all(), menu());
    EXPECT_EQ(close->shortcut(), KeyBinding("x", shiftCommandKeys).keySequence());

    // Written back under the new name.
    ShortcutOverrides::set(KeyBinding("y", command), QStringLiteral("newTab:"));
    // Only newTab: was set, yet the performClose: entry has moved too: set() stores the whole set
    // as read, with old names already translated.
    const QJsonObject stored = Defaults::store().dictionaryValue(ShortcutOverrides::storeKey);
    EXPECT_FALSE(stored.contains(QStringLiteral("performClose:")));
    EXPECT_EQ(stored.value(QStringLiteral("closeWindow:")).toString(), QStringLiteral("1179648 x"));
}

TEST_F(ShortcutMenu, OneValueThatIsNotTextVoidsEveryOverride)
{
    // A number among the values is treated more harshly than malformed text: "cmd w" costs one
    // entry, while the 3 here takes newTab: down with it. A plain string in place of the
    // dictionary also yields no overrides.
    Defaults::store().setDictionary(ShortcutOverrides::storeKey, QJsonObject{{"newTab:", "1179648 d"}, {"closeTab:", 3}});
    EXPECT_TRUE(ShortcutOverrides::all().isEmpty());
    Defaults::store().setString(ShortcutOverrides::storeKey, QStringLiteral("1179648 d"));
    EXPECT_TRUE(ShortcutOverrides::all().isEmpty());
}

TEST_F(ShortcutMenu, WritingStoresTheStoredFormsAndAlwaysPosts)
{
    countPosts();
    ShortcutOverrides::write({{QStringLiteral("newTab:"), KeyBinding("d", shiftCommandKeys)}});
    EXPECT_EQ(Defaults::store().dictionaryValue(ShortcutOverrides::storeKey), QJsonObject({{"newTab:", "1179648 d"}}));
    EXPECT_EQ(postsOfChange(), 1);
    // Writing an empty set removes the key instead of storing an empty dictionary, and it still
    // posts, so the count goes to 2.
    ShortcutOverrides::write({});
    EXPECT_FALSE(Defaults::store().contains(ShortcutOverrides::storeKey));
    EXPECT_EQ(postsOfChange(), 2);
}

TEST_F(ShortcutMenu, SettingTheStoredBindingAgainPostsNothing)
{
    countPosts();
    ShortcutOverrides::set(KeyBinding("d", shiftCommandKeys), QStringLiteral("newTab:"));
    EXPECT_EQ(postsOfChange(), 1);
    // A capital D with command is the same binding as d with shift and command, so nothing changes
    // and the count stays at 1.
    ShortcutOverrides::set(KeyBinding("D", command), QStringLiteral("newTab:"));
    EXPECT_EQ(postsOfChange(), 1);
}

struct RefusalRow {
    const char* name;
    KeyBinding binding;
    const char* id;
    const char* message;
};

std::ostream& operator<<(std::ostream& out, const RefusalRow& row) { return out << row.name; }

class Refusal : public ShortcutMenu, public testing::WithParamInterface<RefusalRow> {};

TEST_P(Refusal, IsExplainedAndStoresNothing)
{
    const RefusalRow& row = GetParam();
    countPosts();
    const ShortcutOverrides::Assignment result = assign(row.binding, QString::fromLatin1(row.id));
    EXPECT_EQ(result.outcome, ShortcutOverrides::Assignment::Outcome::rejected);
    EXPECT_EQ(result.message, QString::fromUtf8(row.message));
    EXPECT_EQ(postsOfChange(), 0);
    EXPECT_FALSE(Defaults::store().contains(ShortcutOverrides::storeKey));
}

#ifndef Q_OS_MACOS
// The messages spell the modifiers Ctrl, Meta and Alt, so these rows are built for platforms other
// than macOS. The shift_alone row needs no shift flag because a capital A already implies it. The
// character 0xF705 stands for F2, as its messages show; the hidden alias blocks that chord even
// for toggleBookmark:, the command it belongs to.
INSTANTIATE_TEST_SUITE_P(
    ShortcutOverrides, Refusal,
    testing::Values(
        RefusalRow{"command_k_opens_chords", KeyBinding("k", command), "newTab:",
                   "Ctrl+K opens the two-stroke chords, so no single command can have it."},
        RefusalRow{"no_command_control_or_option", KeyBinding("j", 0), "newTab:",
                   "A shortcut needs Ctrl, Meta, or Alt. Without one it would fire every time you typed the key."},
        RefusalRow{"shift_alone", KeyBinding("A", 0), "newTab:",
                   "A shortcut needs Ctrl, Meta, or Alt. Without one it would fire every time you typed the key."},
        RefusalRow{"quit_cannot_move", KeyBinding("q", command), "closeTab:",
                   "Ctrl+Q is Quit Morwick, which can't be moved."},
        RefusalRow{"hidden_alias_holds_it", KeyBinding(QString(QChar(0xF705)), command), "newTab:",
                   "Ctrl+F2 is Toggle Bookmark (alias), which can't be moved."},
        RefusalRow{"hidden_alias_holds_it_against_its_own_command", KeyBinding(QString(QChar(0xF705)), command),
                   "toggleBookmark:", "Ctrl+F2 is Toggle Bookmark (alias), which can't be moved."},
        RefusalRow{"unoffered_item_cannot_move", KeyBinding("p", command), "newTab:",
                   "Ctrl+P is Print…, which can't be moved."}),
    [](const auto& info) { return std::string(info.param.name); });
#endif

TEST_F(ShortcutMenu, ConflictsNameItemsAsTheUserReadsThem)
{
    EXPECT_EQ(ShortcutOverrides::conflicts(KeyBinding("f", command), QStringLiteral("newTab:"), menu()),
              (QList<ShortcutOverrides::Conflict>{{QStringLiteral("showFindBar:"), QStringLiteral("Find & Replace")}}));
}

TEST_F(ShortcutMenu, ACommandsOwnShortcutIsNoConflict)
{
    EXPECT_TRUE(ShortcutOverrides::conflicts(KeyBinding("n", command), QStringLiteral("newTab:"), menu()).isEmpty());
    EXPECT_EQ(assign(KeyBinding("n", command), QStringLiteral("newTab:")).outcome,
              ShortcutOverrides::Assignment::Outcome::assigned);
    EXPECT_EQ(ShortcutOverrides::all().value(QStringLiteral("newTab:")), KeyBinding("n", command));
}

TEST_F(ShortcutMenu, ATakenChordListsItsHolderUntilReassigned)
{
    const ShortcutOverrides::Assignment refused = assign(KeyBinding("n", command), QStringLiteral("closeTab:"));
    EXPECT_EQ(refused.outcome, ShortcutOverrides::Assignment::Outcome::conflicts);
    EXPECT_EQ(refused.conflicts,
              (QList<ShortcutOverrides::Conflict>{{QStringLiteral("newTab:"), QStringLiteral("New Tab")}}));
    EXPECT_TRUE(ShortcutOverrides::all().isEmpty());

    const ShortcutOverrides::Assignment taken =
        assign(KeyBinding("n", command), QStringLiteral("closeTab:"), ShortcutOverrides::Reassigning::on);
    EXPECT_EQ(taken.outcome, ShortcutOverrides::Assignment::Outcome::assigned);
    const ShortcutOverrides::Overrides overrides = ShortcutOverrides::all();
    // Taking the chord leaves its old holder with an explicit unbound override; without that its
    // default Ctrl+N would clash with the new one.
    EXPECT_EQ(overrides.value(QStringLiteral("newTab:")), KeyBinding::unbound());
    EXPECT_EQ(overrides.value(QStringLiteral("closeTab:")), KeyBinding("n", command));

    ShortcutOverrides::apply(overrides, menu());
    EXPECT_TRUE(find(QStringLiteral("New Tab"))->shortcut().isEmpty());
    EXPECT_EQ(find(QStringLiteral("Close Tab"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
}

TEST_F(ShortcutMenu, ARemovedShortcutFreesItsDefaultChord)
{
    EXPECT_EQ(assign(KeyBinding::unbound(), QStringLiteral("newTab:")).outcome,
              ShortcutOverrides::Assignment::Outcome::assigned);
    // The menu item still carries Ctrl+N here, as apply() has not run; the chord is free only
    // because conflicts() goes by the stored override.
    EXPECT_TRUE(ShortcutOverrides::conflicts(KeyBinding("n", command), QStringLiteral("closeTab:"), menu()).isEmpty());
    ShortcutOverrides::apply(ShortcutOverrides::all(), menu());
    EXPECT_TRUE(find(QStringLiteral("New Tab"))->shortcut().isEmpty());
}

TEST_F(ShortcutMenu, TheHiddenAliasIsReportedButNeverOverridden)
{
    const QList<ShortcutOverrides::Conflict> found =
        ShortcutOverrides::conflicts(KeyBinding("=", command), QStringLiteral("newTab:"), menu());
    EXPECT_EQ(found, (QList<ShortcutOverrides::Conflict>{{std::nullopt, QStringLiteral("Increase Font Size (alias)")}}));

    // Both font items have the command increaseFontSize:, but the override goes to the visible one
    // alone, and the alias keeps Ctrl+=.
    ShortcutOverrides::apply({{QStringLiteral("increaseFontSize:"), KeyBinding("i", shiftCommandKeys)}}, menu());
    EXPECT_EQ(increase->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
    EXPECT_EQ(alias->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Equal));
}

TEST_F(ShortcutMenu, OverridesNeverTouchItemsKeptAsTheyAre)
{
    // Neither command may be changed, so apply() has to pass over both kinds of entry: a new chord
    // for Quit and a removal for Print.
    ShortcutOverrides::apply({{QStringLiteral("quit:"), KeyBinding("x", command)},
                              {QStringLiteral("printDocument:"), KeyBinding::unbound()}},
                             menu());
    EXPECT_EQ(find(QStringLiteral("Quit Morwick"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(find(QStringLiteral("Print…"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
}

TEST_F(ShortcutMenu, TheCatalogueListsOfferedCommandsOnceWithTheirPaths)
{
    const QList<ShortcutCatalog::Command> commands = ShortcutCatalog::commands(menu());
    QStringList ids;
    for (const ShortcutCatalog::Command& command : commands)
        ids.append(command.id);
    // Quit and Print are not offered, hidden items are skipped, and the second item with tag 0
    // repeats an id. A submenu's commands come where the submenu stands, so UPPER CASE precedes
    // Toggle Bookmark.
    EXPECT_EQ(ids, (QStringList{"newTab:", "closeTab:", "convertToUpperCase:", "toggleBookmark:", "showFindBar:", "increaseFontSize:",
                                "selectTabByNumber:", "selectTabByNumber:#1", "selectTabByNumber:#2",
                                "selectTabByNumber:#3", "selectTabByNumber:#4", "selectTabByNumber:#5",
                                "selectTabByNumber:#6", "selectTabByNumber:#7", "selectTabByNumber:#8"}));

    // The group is the top-level menu alone, while the path names each menu on the way down. A
    // command without a shortcut has an unbound default.
    const ShortcutCatalog::Command& upper = commands.at(2);
    EXPECT_EQ(upper.title, QStringLiteral("UPPER CASE"));
    EXPECT_EQ(upper.group, QStringLiteral("Edit"));
    EXPECT_EQ(upper.path, QStringLiteral("Edit: Convert Case: UPPER CASE"));
    EXPECT_TRUE(upper.defaultBinding.isUnbound());

    EXPECT_EQ(commands.at(4).title, QStringLiteral("Find & Replace"));
    const ShortcutCatalog::Command& increaseFont = commands.at(5);
    EXPECT_EQ(increaseFont.path, QStringLiteral("View: Increase Font Size"));
    EXPECT_EQ(increaseFont.defaultBinding, KeyBinding("=", shiftCommandKeys));
    EXPECT_EQ(commands.at(6).title, QStringLiteral("Go to Tab 1")); // the first of two items wins
}

TEST_F(ShortcutMenu, TabNumberLabelsFollowTheGoToTabBindings)
{
    // The argument counts tabs from 0, so 0 is labelled with 1 and 8 with 9; 9 and -1 have no
    // command and give no label.
    EXPECT_EQ(TabNumberShortcut::display(0), KeyBinding("1", command).displayText());
    EXPECT_EQ(TabNumberShortcut::display(8), KeyBinding("9", command).displayText());
#ifndef Q_OS_MACOS
    EXPECT_EQ(TabNumberShortcut::display(0), QStringLiteral("Ctrl+1"));
#endif
    EXPECT_EQ(TabNumberShortcut::display(9), std::nullopt);
    EXPECT_EQ(TabNumberShortcut::display(-1), std::nullopt);

    // The suffix is the zero-based tag: #2 is the third tab, whose label follows its new chord.
    // The bare id is tab 0, and an unbound shortcut gives no label rather than an empty one. No
    // apply() is needed, so the labels follow the stored overrides.
    ShortcutOverrides::write({{QStringLiteral("selectTabByNumber:#2"), KeyBinding("3", KeyBinding::option)},
                              {QStringLiteral("selectTabByNumber:"), KeyBinding::unbound()}});
    EXPECT_EQ(TabNumberShortcut::display(0), std::nullopt);
    EXPECT_EQ(TabNumberShortcut::display(2), KeyBinding("3", KeyBinding::option).displayText());
}

} // namespace
