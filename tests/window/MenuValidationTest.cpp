// When a window's commands are enabled, ticked and titled: the rule table on
// facts alone, and the same answers read back from the real main menu after
// it is about to show over a real window.

#include "WindowFixture.h"

#include "app/AppDelegate.h"
#include "app/MainMenu.h"
#include "core/AssetFile.h"
#include "core/Document.h"
#include "platform/commands/MenuItem.h"
#include "terminal/TerminalDrawerController.h"
#include "window/DocumentCloser.h"
#include "window/EditorColumnView.h"
#include "window/MenuLookup.h"
#include "window/MenuValidation.h"

#include <QApplication>
#include <QMenu>

namespace morwick {
namespace {

using test::menuItem;

// ---- The rules on facts

struct FactsRow {
    // Names the row in the test's name, so it has to be unique in the table and made of letters
    // and digits.
    const char* name;
    // Changes the starting facts that the test has set up; a row may also take one of them back.
    std::function<void(WindowFacts&)> set;
    const char* action;
    // Tells apart commands that share an action, such as the number in "selectTabByNumber:"; 0
    // where the action needs none.
    int tag;
    bool enabled;
};

// GoogleTest finds this overload by the type's namespace and prints the row's name in a failure
// message in place of the bytes of the struct.
void PrintTo(const FactsRow& row, std::ostream* out) { *out << row.name; }

class Rules : public ::testing::TestWithParam<FactsRow> {};

TEST_P(Rules, EnableTheCommandFromTheFacts)
{
    // Rows start from a window with one focused pane and nothing else set. The row's function runs
    // after this, so "nextTabNoPane" can take the pane away again.
    WindowFacts facts;
    facts.hasFocusedPane = true;
    facts.paneCount = 1;
    GetParam().set(facts);
    const std::optional<CommandState> state =
        MenuValidation::validate(facts, QString::fromLatin1(GetParam().action), GetParam().tag, {});
    // An empty result would mean that the table has no rule for the action, so it has to be ruled
    // out before the state is read.
    ASSERT_TRUE(state);
    EXPECT_EQ(state->enabled, GetParam().enabled);
}

// For rows that test the starting facts as they are.
const auto none = [](WindowFacts&) {};

// A rule is often shown from both sides, once with the fact that enables it and once without. In
// the conversion rows the function answers for the direction asked: returning `tabs` says yes to
// tabs and no to spaces, so the same facts enable one command and disable the other.
INSTANTIATE_TEST_SUITE_P(
    Table, Rules,
    ::testing::Values(
        FactsRow{"saveAllClean", none, "saveAllDocuments:", 0, false},
        FactsRow{"saveAllDirty", [](WindowFacts& f) { f.anyDocumentDirty = true; }, "saveAllDocuments:", 0, true},
        FactsRow{"closeAllNoTabs", none, "closeAllTabs:", 0, false},
        FactsRow{"closeAllTabs", [](WindowFacts& f) { f.anyPaneHasTabs = true; }, "closeAllTabs:", 0, true},
        FactsRow{"closeAllDrawer", [](WindowFacts& f) { f.drawerHasFocus = true; f.drawerTabCount = 1; },
                 "closeAllTabs:", 0, true},
        FactsRow{"otherTabsDrawerOne", [](WindowFacts& f) { f.drawerHasFocus = true; f.drawerTabCount = 1;
                                                            // The pane's five tabs would enable the command, but
                                                            // while the drawer has the focus its own tabs count,
                                                            // and its single tab has no others to close.
                                                            f.focusedPaneTabCount = 5; },
                 "closeOtherTabs:", 0, false},
        FactsRow{"nextTabTwo", [](WindowFacts& f) { f.focusedPaneTabCount = 2; }, "selectNextTab:", 0, true},
        FactsRow{"nextTabNoPane", [](WindowFacts& f) { f.hasFocusedPane = false; f.focusedPaneTabCount = 2; },
                 "selectPreviousTab:", 0, false},
        FactsRow{"tabNumberInside", [](WindowFacts& f) { f.focusedPaneTabCount = 2; }, "selectTabByNumber:", 1, true},
        FactsRow{"tabNumberOutside", [](WindowFacts& f) { f.focusedPaneTabCount = 2; }, "selectTabByNumber:", 2, false},
        FactsRow{"tabNumberDrawer", [](WindowFacts& f) { f.drawerHasFocus = true; f.drawerTabCount = 1;
                                                         // Tags count tabs from zero, so tag 1 asks for a
                                                         // second tab. The focused drawer has one, and the
                                                         // nine tabs of the pane do not help.
                                                         f.focusedPaneTabCount = 9; },
                 "selectTabByNumber:", 1, false},
        FactsRow{"tabNumberDrawerFirst", [](WindowFacts& f) { f.drawerHasFocus = true; f.drawerTabCount = 1; },
                 "selectTabByNumber:", 0, true},
        FactsRow{"newFileNoFolder", none, "newFile:", 0, false},
        FactsRow{"newFolderWithFolder", [](WindowFacts& f) { f.folderOpen = true; }, "newFolder:", 0, true},
        FactsRow{"revealFolder", [](WindowFacts& f) { f.folderOpen = true; }, "revealInFileManager:", 0, true},
        FactsRow{"revealNothing", none, "revealInFileManager:", 0, false},
        FactsRow{"reopenClosedEmpty", none, "reopenClosedTab:", 0, false},
        FactsRow{"reopenClosed", [](WindowFacts& f) { f.closedTabsEmpty = false; }, "reopenClosedTab:", 0, true},
        FactsRow{"closePaneOne", none, "closePane:", 0, false},
        FactsRow{"closePaneTwo", [](WindowFacts& f) { f.paneCount = 2; }, "closePane:", 0, true},
        FactsRow{"focusOnePane", none, "focusPaneLeft:", 0, false},
        FactsRow{"focusDrawerSplit", [](WindowFacts& f) { f.drawerHasFocus = true; f.drawerHasSplitLayout = true; },
                 "focusPaneDown:", 0, true},
        FactsRow{"closeSessionShown", [](WindowFacts& f) { f.drawerShown = true; f.drawerTabCount = 1; },
                 "closeTerminalSession:", 0, true},
        FactsRow{"clearNeedsFocus", [](WindowFacts& f) { f.drawerShown = true; f.drawerTabCount = 1; },
                 "clearTerminal:", 0, false},
        FactsRow{"renameWithFocus", [](WindowFacts& f) { f.drawerShown = true; f.drawerHasFocus = true;
                                                         // Closing a session is enabled once the drawer is
                                                         // shown with a tab, while clearing stays disabled
                                                         // without the focus. This row adds the focus to the
                                                         // same facts.
                                                         f.drawerTabCount = 1; },
                 "renameTerminalTab:", 0, true},
        FactsRow{"findDrawerEmpty", [](WindowFacts& f) { f.drawerHasFocus = true; }, "findNextMatch:", 0, false},
        FactsRow{"findNoDocument", none, "showFindBar:", 0, true},
        FactsRow{"saveNoDocument", none, "saveDocument:", 0, false},
        FactsRow{"convertNotNeeded", [](WindowFacts& f) { f.needsIndentationConversion = [](bool) { return false; }; },
                 "convertIndentationToTabs:", 0, false},
        FactsRow{"convertNeeded", [](WindowFacts& f) { f.needsIndentationConversion = [](bool tabs) { return tabs; }; },
                 "convertIndentationToTabs:", 0, true},
        FactsRow{"convertOther", [](WindowFacts& f) { f.needsIndentationConversion = [](bool tabs) { return tabs; }; },
                 "convertIndentationToSpaces:", 0, false}),
    [](const ::testing::TestParamInfo<FactsRow>& info) { return std::string(info.param.name); });

TEST(RulesOnDocuments, AnAssetPreviewTakesNoTextCommandsButRevealsItsFile)
{
    // The facts hold a plain pointer to the document, so the test keeps ownership until its last
    // question has been asked.
    std::unique_ptr<Document> image = Document::previewing(QStringLiteral("/tmp/picture.png"), AssetFile::Kind::image);
    WindowFacts facts;
    facts.hasFocusedPane = true;
    facts.activeDocument = image.get();
    // The result is dereferenced at once, so each action listed here must have a rule in the
    // table.
    for (const char* action : {"saveDocument:", "printDocument:", "showGoToLine:", "toggleIndentUsingSpaces:",
                               "setTabWidth:", "setSyntaxLanguage:", "setLineEnding:", "showFindBar:",
                               "findNextMatch:", "findPreviousMatch:", "useSelectionForFind:"})
        EXPECT_FALSE(MenuValidation::validate(facts, QString::fromLatin1(action), 0, {})->enabled) << action;
    // No folder is open in these facts, so it is the document's own path that enables the command.
    EXPECT_TRUE(MenuValidation::validate(facts, QStringLiteral("revealInFileManager:"), 0, {})->enabled);
}

TEST(RulesOnDocuments, CommandsOutsideTheTableAreLeftAlone)
{
    WindowFacts facts;
    // An empty optional is not the same as disabled: it says that the table has no opinion and
    // leaves the command as it is.
    for (const char* action : {"newTab:", "closeTab:", "splitRight:", "splitDown:", "showQuickOpen:", "hideFindBar:"})
        EXPECT_FALSE(MenuValidation::validate(facts, QString::fromLatin1(action), 0, {}).has_value()) << action;
}

TEST(RulesOnDocuments, TitlesFollowTheSidebarAndTheDrawer)
{
    // The facts are changed one at a time and kept, so each pair of questions differs by a single
    // fact.
    WindowFacts facts;
    EXPECT_EQ(MenuValidation::validate(facts, QStringLiteral("toggleTerminal:"), 0, {})->title,
              QStringLiteral("Show Bottom Terminal Panel"));
    facts.drawerShown = true;
    EXPECT_EQ(MenuValidation::validate(facts, QStringLiteral("toggleTerminal:"), 0, {})->title,
              QStringLiteral("Hide Bottom Terminal Panel"));
    EXPECT_EQ(MenuValidation::validate(facts, QStringLiteral("toggleSidebarVisibility:"), 0, {})->title,
              QStringLiteral("Show Sidebar"));
    facts.sidebarShown = true;
    EXPECT_EQ(MenuValidation::validate(facts, QStringLiteral("toggleSidebarVisibility:"), 0, {})->title,
              QStringLiteral("Hide Sidebar"));
    // The sidebar is already shown here, yet the title still offers to show the terminals: it
    // turns only when the sidebar is showing them.
    EXPECT_EQ(MenuValidation::validate(facts, QStringLiteral("toggleTerminalSessionsList:"), 0, {})->title,
              QStringLiteral("Show Terminal View"));
    facts.sidebarShowsTerminals = true;
    EXPECT_EQ(MenuValidation::validate(facts, QStringLiteral("toggleTerminalSessionsList:"), 0, {})->title,
              QStringLiteral("Hide Terminal View"));
}

// ---- Through the real main menu

class MenuValidationThroughTheMenu : public test::WindowFixture {
protected:
    void SetUp() override
    {
        // The base class makes the window, so it has to run before the window can be activated.
        WindowFixture::SetUp();
        menu = MainMenu::buildMainMenu();
        controller->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
    }

    void TearDown() override
    {
        // Taken down in the reverse order of SetUp(), so the menu is gone before the window it was
        // asked about.
        menu.reset();
        WindowFixture::TearDown();
    }

    // The item sending `action` (the one with `tag`, else `title`), after its
    // menu was about to show.
    MenuItem* shown(const QString& action, int tag = 0, const QString& title = {})
    {
        MenuItem* found = find(menu.get(), action, tag, title);
        // A missing item is recorded as a failure here, so a test that expects a disabled command
        // cannot pass just because no such item exists.
        EXPECT_NE(found, nullptr) << qPrintable(action);
        if (!found)
            return nullptr;
        // Opening a menu emits this signal, and the items are brought up to date on it. Emitting
        // it by hand gives the same refresh without a popup. The state is as of that moment: after
        // a change the item has to be fetched through shown() again, even if the test still holds
        // the pointer.
        if (auto* owner = qobject_cast<QMenu*>(found->parent()))
            Q_EMIT owner->aboutToShow();
        return found;
    }

    bool enabled(const char* action, int tag = 0)
    {
        MenuItem* item = shown(QString::fromLatin1(action), tag);
        // False both for a disabled item and for one that was not found; the second case has
        // already been reported by shown().
        return item && item->isEnabled();
    }

    static MenuItem* find(QMenu* in, const QString& action, int tag, const QString& title)
    {
        for (QAction* entry : in->actions()) {
            // Action and tag do not always single out an item: the syntax languages share an
            // action and are told apart by title. An empty title matches any. Hidden items are
            // passed over, and the search goes on to the submenus.
            if (auto* item = qobject_cast<MenuItem*>(entry); item && item->actionName() == action
                && item->tag() == tag && (title.isEmpty() || MainMenu::displayTitle(item) == title) && item->isVisible())
                return item;
            if (entry->menu()) {
                if (MenuItem* found = find(entry->menu(), action, tag, title))
                    return found;
            }
        }
        return nullptr;
    }

    // A new document has no file behind it, which is what separates it from the tabs opened with
    // write().
    void openUntitled()
    {
        pane()->open(std::make_shared<Document>(), nullptr, true, OpenPolicy::insertAfterActive);
    }

    std::unique_ptr<QMenu> menu;
};

TEST_F(MenuValidationThroughTheMenu, AnUntitledTabWithoutAFolder)
{
    openUntitled();
    EXPECT_TRUE(enabled("saveDocument:"));
    EXPECT_TRUE(enabled("printDocument:"));
    EXPECT_TRUE(enabled("saveWithEncoding:"));
    // Reverting and reopening read the file again, and an untitled document has none.
    EXPECT_FALSE(enabled("revertDocumentToSaved:"));
    EXPECT_FALSE(enabled("reopenWithEncoding:"));
    EXPECT_FALSE(enabled("revealInFileManager:"));
    EXPECT_FALSE(enabled("showProjectSearch:"));
    // The document is still empty and unchanged, so there is nothing to save until the typing
    // below.
    EXPECT_FALSE(enabled("saveAllDocuments:"));
    EXPECT_FALSE(enabled("reopenClosedTab:"));
    EXPECT_FALSE(enabled("closeOtherTabs:"));
    EXPECT_FALSE(enabled("selectNextTab:"));
    EXPECT_FALSE(enabled("closePane:"));
    EXPECT_FALSE(enabled("focusPaneLeft:"));
    // With a single tab, tag 0 names it and tag 1 lies beyond the end.
    EXPECT_TRUE(enabled("selectTabByNumber:", 0));
    EXPECT_FALSE(enabled("selectTabByNumber:", 1));
    EXPECT_TRUE(enabled("closeAllTabs:"));
    // There is no indentation in the empty text yet, in either direction.
    EXPECT_FALSE(enabled("convertIndentationToTabs:"));
    // The text changes two answers at once: the document becomes dirty, and its eight leading
    // spaces can be turned into tabs. It has no tab to turn into spaces, so the opposite command
    // stays disabled.
    type(*pane()->activeDocument(), QStringLiteral("        indented\n"));
    EXPECT_TRUE(enabled("saveAllDocuments:"));
    EXPECT_TRUE(enabled("convertIndentationToTabs:"));
    EXPECT_FALSE(enabled("convertIndentationToSpaces:"));
}

TEST_F(MenuValidationThroughTheMenu, TabsPanesFolderAndClosedTabs)
{
    openUntitled();
    openUntitled();
    // The same commands were disabled with one tab, so the second untitled tab makes the
    // difference.
    EXPECT_TRUE(enabled("closeOtherTabs:"));
    EXPECT_TRUE(enabled("selectPreviousTab:"));
    EXPECT_TRUE(enabled("selectTabByNumber:", 1));
    EXPECT_FALSE(enabled("selectTabByNumber:", 2));
    // The split adds a second pane, which both closing a pane and moving the focus between panes
    // require.
    controller->split(pane(), true);
    EXPECT_TRUE(enabled("closePane:"));
    EXPECT_TRUE(enabled("focusPaneRight:"));
    // The active tab is still untitled, so it is the folder that enables these two commands.
    controller->documentOpener().applyFolder(folder.path());
    EXPECT_TRUE(enabled("showProjectSearch:"));
    EXPECT_TRUE(enabled("revealInFileManager:"));
    const QString path = write(QStringLiteral("a.txt"), "a");
    controller->documentOpener().open(path, std::nullopt, true, OpenPolicy::insertAfterActive);
    EXPECT_TRUE(enabled("revertDocumentToSaved:"));
    EXPECT_TRUE(enabled("reopenWithEncoding:"));
    controller->documentCloser().requestCloseTab(controller->focusedPane(), controller->focusedPane()->activeIndex());
    // The request to close need not be carried out at once, so the test waits for the tab to
    // appear among the closed ones.
    ASSERT_EVENTUALLY(!controller->documentOpener().closedTabs().isEmpty());
    EXPECT_TRUE(enabled("reopenClosedTab:"));
}

TEST_F(MenuValidationThroughTheMenu, AFileDeletedOnDiskCannotBeRevertedButCanBeSaved)
{
    const QString path = write(QStringLiteral("a.txt"), "a");
    std::shared_ptr<Document> document = controller->documentOpener().open(path, std::nullopt, true,
                                                                           OpenPolicy::insertAfterActive);
    // The flag is set by hand and the file stays where it is, so the answers below come from the
    // flag and not from a look at the disk.
    document->setMissingOnDisk(true);
    EXPECT_FALSE(enabled("revertDocumentToSaved:"));
    EXPECT_FALSE(enabled("reopenWithEncoding:"));
    EXPECT_TRUE(enabled("saveDocument:"));
}

TEST_F(MenuValidationThroughTheMenu, AnImagePreviewTakesNoTextCommands)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    const QString path = folder.filePath(QStringLiteral("p.png"));
    // A real picture is written because the opener has to take it for an image, which is asserted
    // below before any command is asked about.
    ASSERT_TRUE(image.save(path));
    controller->documentOpener().open(path, std::nullopt, true, OpenPolicy::insertAfterActive);
    ASSERT_TRUE(pane()->activeDocument() && pane()->activeDocument()->assetKind());
    for (const char* action : {"saveDocument:", "printDocument:", "showGoToLine:", "showGoToSymbol:",
                               "toggleIndentUsingSpaces:", "setSyntaxPlainText:", "showFindBar:", "findNextMatch:",
                               "useSelectionForFind:", "guessIndentationFromBuffer:"})
        EXPECT_FALSE(enabled(action)) << action;
    // The items of these two actions are told apart by their tags, so they are asked about outside
    // the loop, which passes tag 0.
    EXPECT_FALSE(enabled("setTabWidth:", 2));
    EXPECT_FALSE(enabled("setLineEnding:", 1));
    EXPECT_TRUE(enabled("revealInFileManager:"));
}

TEST_F(MenuValidationThroughTheMenu, FormatItemsAreTickedFromTheDocument)
{
    // The file sets up the ticks below: CRLF line ends, a line indented with a tab, and a suffix
    // that selects Rust.
    const QString path = write(QStringLiteral("a.rs"), "fn main() {\r\n\tx();\r\n}\r\n");
    std::shared_ptr<Document> document = controller->documentOpener().open(path, std::nullopt, true,
                                                                           OpenPolicy::insertAfterActive);
    ASSERT_TRUE(document);
    // Both items send the same action; tag 1 stands for the Windows line ending and tag 2 for the
    // Unix one.
    MenuItem* windows = shown(QStringLiteral("setLineEnding:"), 1);
    MenuItem* unix = shown(QStringLiteral("setLineEnding:"), 2);
    EXPECT_TRUE(windows->isChecked());
    EXPECT_FALSE(unix->isChecked());
    EXPECT_FALSE(shown(QStringLiteral("toggleIndentUsingSpaces:"))->isChecked());
    // The width is read from the document and not assumed, so the test holds whatever width the
    // document settled on.
    const int width = document->indentation().width;
    EXPECT_TRUE(shown(QStringLiteral("setTabWidth:"), width)->isChecked());
    // Picks another width that has an item as well: a width of 4 checks 5, and a width of 8 wraps
    // round to 1.
    EXPECT_FALSE(shown(QStringLiteral("setTabWidth:"), width == 8 ? 1 : width + 1)->isChecked());
    // Languages share the action and tag 0, so the title selects the item.
    EXPECT_TRUE(shown(QStringLiteral("setSyntaxLanguage:"), 0, QStringLiteral("Rust"))->isChecked());
    EXPECT_FALSE(shown(QStringLiteral("setSyntaxLanguage:"), 0, QStringLiteral("Go"))->isChecked());
    EXPECT_FALSE(shown(QStringLiteral("setSyntaxPlainText:"))->isChecked());
    document->setSyntax(SyntaxLanguage::Choice::plainText());
    // Choosing plain text has to move the tick and not add a second one, so Rust is asked about
    // again.
    EXPECT_TRUE(shown(QStringLiteral("setSyntaxPlainText:"))->isChecked());
    EXPECT_FALSE(shown(QStringLiteral("setSyntaxLanguage:"), 0, QStringLiteral("Rust"))->isChecked());
}

TEST_F(MenuValidationThroughTheMenu, PreviewItemIsTitledByTheFileAndTickedWhileShown)
{
    const QString svg = write(QStringLiteral("d.svg"),
                              "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'><rect width='4' height='4'/></svg>");
    controller->documentOpener().open(svg, std::nullopt, true, OpenPolicy::insertAfterActive);
    // One command serves both kinds of preview, and its title follows the active file: an SVG
    // here, Markdown below.
    EXPECT_EQ(MainMenu::displayTitle(shown(QStringLiteral("toggleMarkdownPreview:"))), QStringLiteral("Image Preview"));

    controller->documentOpener().open(write(QStringLiteral("n.md"), "# Title\n"), std::nullopt, true,
                                      OpenPolicy::insertAfterActive);
    MenuItem* item = shown(QStringLiteral("toggleMarkdownPreview:"));
    EXPECT_EQ(MainMenu::displayTitle(item), QStringLiteral("Markdown Preview"));
    EXPECT_TRUE(item->isEnabled());
    EXPECT_FALSE(item->isChecked());
    pane()->toggleMarkdownPreview();
    EXPECT_TRUE(shown(QStringLiteral("toggleMarkdownPreview:"))->isChecked());
    // shown() on the line above refreshed this same item. It has to stay enabled while the preview
    // is up, or the command could not switch back.
    EXPECT_TRUE(item->isEnabled());
}

TEST_F(MenuValidationThroughTheMenu, TerminalViewIsTitledByTheSidebarsTerminalList)
{
    // Set before the terminal list is shown, so that a terminal started by it runs a known shell.
    // The sessions are ended at the close of the test.
    qputenv("SHELL", "/bin/bash");
    MenuItem* item = shown(QStringLiteral("toggleTerminalSessionsList:"));
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(MainMenu::displayTitle(item), QStringLiteral("Show Terminal View"));
    controller->perform(QStringLiteral("toggleTerminalSessionsList:"), nullptr);
    item = shown(QStringLiteral("toggleTerminalSessionsList:"));
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(MainMenu::displayTitle(item), QStringLiteral("Hide Terminal View"));
    // Switching the sidebar to the files takes the terminal list away, so the title has to go back
    // although the terminal command itself was not sent.
    controller->perform(QStringLiteral("showFiles:"), nullptr);
    EXPECT_EQ(MainMenu::displayTitle(shown(QStringLiteral("toggleTerminalSessionsList:"))), QStringLiteral("Show Terminal View"));
    controller->terminalDrawer()->terminateAll();
}

TEST_F(MenuValidationThroughTheMenu, ThePaletteAsksTheSameQuestion)
{
    openUntitled();
    // The controller is asked directly, with no menu involved, and has to give the same titles and
    // states as the items do.
    const CommandState terminal = controller->validateCommand(QStringLiteral("toggleTerminal:"));
    EXPECT_EQ(terminal.title, QStringLiteral("Show Bottom Terminal Panel"));
    controller->editorColumn()->setTerminalVisible(true, false);
    EXPECT_EQ(controller->validateCommand(QStringLiteral("toggleTerminal:")).title,
              QStringLiteral("Hide Bottom Terminal Panel"));
    // Making the drawer visible is not enough to clear a terminal, as in the "clearNeedsFocus"
    // row.
    EXPECT_FALSE(controller->validateCommand(QStringLiteral("clearTerminal:")).enabled);
    EXPECT_EQ(controller->validateCommand(QStringLiteral("toggleSidebarVisibility:")).title, QStringLiteral("Show Sidebar"));
    // The tag is passed on here too: with one untitled tab, number 3 is out of range and number 0
    // is that tab.
    EXPECT_FALSE(controller->validateCommand(QStringLiteral("selectTabByNumber:"), 3).enabled);
    EXPECT_TRUE(controller->validateCommand(QStringLiteral("selectTabByNumber:"), 0).enabled);
}

TEST_F(MenuValidationThroughTheMenu, PinItemsFollowThePinnedListAndTheActiveFile)
{
    MenuItem* list = shown(QStringLiteral("togglePinnedList:"));
    EXPECT_EQ(MainMenu::displayTitle(list), QStringLiteral("Show Pinned Files"));
    EXPECT_TRUE(list->isEnabled());
    EXPECT_FALSE(list->isChecked());
    controller->perform(QStringLiteral("togglePinnedList:"), nullptr);
    EXPECT_EQ(MainMenu::displayTitle(shown(QStringLiteral("togglePinnedList:"))), QStringLiteral("Hide Pinned Files"));
    // This item tells its state by its title alone and is never ticked. The line above has just
    // refreshed it, so the pointer from the start shows the current state.
    EXPECT_FALSE(list->isChecked());

    // No file behind the active tab: disabled, and "Pin File".
    openUntitled();
    MenuItem* pin = shown(QStringLiteral("togglePin:"));
    EXPECT_FALSE(pin->isEnabled());
    EXPECT_EQ(MainMenu::displayTitle(pin), QStringLiteral("Pin File"));

    const QString path = write(QStringLiteral("a.txt"), "a");
    controller->documentOpener().open(path, std::nullopt, true, OpenPolicy::insertAfterActive);
    // The new file is active now and not yet pinned, so the title stays the same and only the
    // enabled state changes.
    pin = shown(QStringLiteral("togglePin:"));
    EXPECT_TRUE(pin->isEnabled());
    EXPECT_EQ(MainMenu::displayTitle(pin), QStringLiteral("Pin File"));
    controller->perform(QStringLiteral("togglePin:"), nullptr);
    // The menu item and the controller are asked the same question one after the other, so that
    // they cannot drift apart.
    EXPECT_EQ(MainMenu::displayTitle(shown(QStringLiteral("togglePin:"))), QStringLiteral("Unpin File"));
    EXPECT_EQ(controller->validateCommand(QStringLiteral("togglePin:")).title, QStringLiteral("Unpin File"));

    // Back on the untitled tab the item is "Pin File" again, disabled.
    pane()->selectTab(0);
    // a.txt is still pinned; the title follows the active tab, and the untitled one has no file
    // that could be pinned.
    pin = shown(QStringLiteral("togglePin:"));
    EXPECT_FALSE(pin->isEnabled());
    EXPECT_EQ(MainMenu::displayTitle(pin), QStringLiteral("Pin File"));

    controller->perform(QStringLiteral("togglePinnedList:"), nullptr);
    EXPECT_EQ(MainMenu::displayTitle(shown(QStringLiteral("togglePinnedList:"))), QStringLiteral("Show Pinned Files"));
}

} // namespace
} // namespace morwick
