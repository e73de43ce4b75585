// The document format commands and their menus: the shared submenus in the
// status bar's menus, and the commands sent through the window's responder
// walk with the menus' own items as senders.

#include "WindowFixture.h"

#include "core/Document.h"
#include "core/TextFormat.h"
#include "platform/commands/CommandRouter.h"
#include "platform/commands/MenuItem.h"
#include "window/DocumentFormatMenus.h"
#include "window/MenuLookup.h"
#include "window/StatusBarView.h"

#include <QMenu>

namespace morwick {
namespace {

using test::menuItem;

// Separators appear as "-", so comparing the list checks the grouping and order of a menu as well
// as its texts.
QStringList titles(QMenu* menu)
{
    QStringList result;
    for (QAction* action : menu->actions())
        result << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return result;
}

// Looks only at the menu's own items, not deeper. The result is null when no item with a submenu
// has that title.
QMenu* submenu(QMenu* menu, const QString& title)
{
    for (QAction* action : menu->actions()) {
        if (action->menu() && action->text() == title)
            return action->menu();
    }
    return nullptr;
}

// The item of `menu` titled `title`.
MenuItem* titled(QMenu* menu, const QString& title)
{
    // The cast passes over plain actions such as separators. The menu itself must not be null, so
    // a submenu that was looked up has to exist before it is searched.
    for (QAction* action : menu->actions()) {
        if (auto* item = qobject_cast<MenuItem*>(action); item && item->text() == title)
            return item;
    }
    return nullptr;
}

// Builds the format submenus with the same builders the status bar's menus are compared with. The
// other tests then send items from this menu, so what is chosen in them is what a user could
// choose there.
class FormatCommands : public test::WindowFixture {
protected:
    void SetUp() override
    {
        // Overriding SetUp replaces the base version, so it has to be called here for the window
        // to exist before any command is sent.
        WindowFixture::SetUp();
        menu = std::make_unique<QMenu>();
        DocumentFormatMenus::addIndentationItems(submenuOf(QStringLiteral("Indentation")));
        DocumentFormatMenus::addSyntaxItems(submenuOf(QStringLiteral("Syntax")));
        DocumentFormatMenus::addLineEndingItems(submenuOf(QStringLiteral("Line Endings")));
        DocumentFormatMenus::addSaveEncodingItems(submenuOf(QStringLiteral("Save with Encoding")));
        DocumentFormatMenus::addReopenEncodingItems(submenuOf(QStringLiteral("Reopen with Encoding")));
    }

    // The new submenu belongs to the outer menu and is deleted with it.
    QMenu* submenuOf(const QString& title) { return menu->addMenu(title); }

    std::shared_ptr<Document> openFile(const QString& name, const QByteArray& bytes)
    {
        return controller->documentOpener().open(write(name, bytes), std::nullopt, true, OpenPolicy::insertAfterActive);
    }

    // Sends the item's action along the window's walk, the item as sender.
    bool choose(const QString& submenuTitle, const QString& title)
    {
        MenuItem* item = titled(submenu(menu.get(), submenuTitle), title);
        // A missing item is recorded as a failure but does not stop the function, so the return
        // line tests for null again before using it. The result tells whether the command was
        // handled, not whether it changed anything.
        EXPECT_NE(item, nullptr) << qPrintable(title);
        return item && CommandRouter::send(item->actionName(), item, controller->window());
    }

    std::unique_ptr<QMenu> menu;
};

TEST_F(FormatCommands, TheStatusBarMenusHoldTheSameItemsAsTheBuilders)
{
    std::unique_ptr<QMenu> file(controller->statusBar()->makeFileMenu());
    QMenu* indentation = submenu(file.get(), QStringLiteral("Indentation"));
    ASSERT_NE(indentation, nullptr);
    EXPECT_EQ(titles(indentation),
              (QStringList{"Indent Using Spaces", "-", "Tab Width: 1", "Tab Width: 2", "Tab Width: 3", "Tab Width: 4",
                           "Tab Width: 5", "Tab Width: 6", "Tab Width: 7", "Tab Width: 8", "-",
                           "Guess Settings From Buffer", "Convert Indentation to Spaces", "Convert Indentation to Tabs"}));
    // The tag carries the width that the command reads, so it must match the number in the title.
    for (int width = 1; width <= 8; ++width)
        EXPECT_EQ(titled(indentation, QStringLiteral("Tab Width: %1").arg(width))->tag(), width);

    QMenu* endings = submenu(file.get(), QStringLiteral("Line Endings"));
    ASSERT_NE(endings, nullptr);
    EXPECT_EQ(titles(endings), (QStringList{"Windows", "Unix", "Mac OS 9"}));
    const QList<TextFormat::LineEnding> represented{TextFormat::LineEnding::crlf, TextFormat::LineEnding::lf,
                                                    TextFormat::LineEnding::cr};
    // Checks the tags 1 to 3 in menu order together with the line ending each item carries, so
    // reordering the menu without its values fails.
    for (int i = 0; i < 3; ++i) {
        auto* item = qobject_cast<MenuItem*>(endings->actions()[i]);
        EXPECT_EQ(item->tag(), i + 1);
        EXPECT_EQ(item->representedObject().value<TextFormat::LineEnding>(), represented[i]);
    }

    // Counts the items between separators. {6, 32} means six items, one separator, then 32 more.
    // It starts with one group at zero, and each separator opens another.
    const auto shape = [](QMenu* m) {
        QList<int> groups{0};
        for (QAction* action : m->actions()) {
            if (action->isSeparator())
                groups << 0;
            else
                ++groups.last();
        }
        return groups;
    };
    EXPECT_EQ(shape(submenu(file.get(), QStringLiteral("Save with Encoding"))), (QList<int>{6, 32}));
    EXPECT_EQ(shape(submenu(file.get(), QStringLiteral("Reopen with Encoding"))), (QList<int>{3, 32}));
    EXPECT_EQ(titled(submenu(file.get(), QStringLiteral("Save with Encoding")), QStringLiteral("UTF-16 LE with BOM"))
                  ->representedObject()
                  .value<TextFormat::EncodingOption>()
                  .hasByteOrderMark,
              true);

    std::unique_ptr<QMenu> syntax(controller->statusBar()->makeSyntaxMenu());
    EXPECT_EQ(shape(syntax.get()), (QList<int>{1, 35}));
    EXPECT_EQ(syntax->actions().first()->text(), QStringLiteral("Plain Text"));
}

TEST_F(FormatCommands, TabWidthIsClampedAndTheSameWidthAnnouncesNothingButIsChosen)
{
    std::shared_ptr<Document> document = openFile(QStringLiteral("a.txt"), "x\n");
    ASSERT_TRUE(document);
    const int width = document->indentation().width;
    // The counter is declared before the context object, so the context is destroyed first and
    // ends the connection before the counter goes away.
    int posts = 0;
    QObject context;
    QObject::connect(document.get(), &Document::didChange, &context, [&posts] { ++posts; });
    // Built by hand instead of taken from the menu, so that the tag can hold any number, including
    // ones the menu does not offer.
    MenuItem same(QStringLiteral("Tab Width"), QStringLiteral("setTabWidth:"), nullptr, width);
    ASSERT_TRUE(CommandRouter::send(same.actionName(), &same, controller->window()));
    EXPECT_EQ(posts, 0);
    // Choosing the width already in use posts no change, yet it must still be remembered as the
    // user's choice.
    EXPECT_EQ(document->indentationOrigin(), Document::IndentationOrigin::chosen);

    // Widths are held between 1 and 8: 0 becomes 1, 12 becomes 8, and 4 stays. The last value is
    // also what the check after the loop expects to find unchanged.
    for (auto [tag, expected] : {std::pair{0, 1}, {12, 8}, {4, 4}}) {
        MenuItem item(QStringLiteral("Tab Width"), QStringLiteral("setTabWidth:"), nullptr, tag);
        ASSERT_TRUE(CommandRouter::send(item.actionName(), &item, controller->window()));
        EXPECT_EQ(document->indentation().width, expected) << tag;
    }
    // A sender that is no menu item changes nothing.
    QObject plain;
    CommandRouter::send(QStringLiteral("setTabWidth:"), &plain, controller->window());
    EXPECT_EQ(document->indentation().width, 4);
}

TEST_F(FormatCommands, IndentSyntaxAndLineEndingFollowTheChosenItems)
{
    std::shared_ptr<Document> document = openFile(QStringLiteral("a.py"), "def f():\n    pass\n");
    ASSERT_TRUE(document);
    // Read from the document instead of assumed, since the item is a toggle: one choice turns
    // whichever setting was in force into the other.
    const bool tabs = document->indentation().usesTabs;
    ASSERT_TRUE(choose(QStringLiteral("Indentation"), QStringLiteral("Indent Using Spaces")));
    EXPECT_EQ(document->indentation().usesTabs, !tabs);

    ASSERT_TRUE(choose(QStringLiteral("Syntax"), QStringLiteral("Rust")));
    EXPECT_EQ(document->syntaxIdentifier(), std::optional<QString>(QStringLiteral("rust")));
    ASSERT_TRUE(choose(QStringLiteral("Syntax"), QStringLiteral("Plain Text")));
    EXPECT_EQ(document->syntaxIdentifier(), std::nullopt);
    // The identifier has no value for plain text, so the choice is compared too, to show that
    // plain text was picked and not merely left unset.
    EXPECT_EQ(document->syntaxChoice(), SyntaxLanguage::Choice::plainText());

    ASSERT_TRUE(choose(QStringLiteral("Line Endings"), QStringLiteral("Windows")));
    EXPECT_EQ(document->format().lineEnding, TextFormat::LineEnding::crlf);
    EXPECT_TRUE(document->isDirty());

    ASSERT_TRUE(choose(QStringLiteral("Indentation"), QStringLiteral("Convert Indentation to Tabs")));
    // The four leading spaces become one tab. The text still holds plain line feeds after Windows
    // was chosen: the line ending lives in the format, not in the text.
    EXPECT_EQ(document->textStorage()->string(), QStringLiteral("def f():\n\tpass\n"));
}

TEST_F(FormatCommands, SavingUntitledWithAnEncodingAndCancellingPutsTheEncodingBack)
{
    pane()->open(std::make_shared<Document>(), nullptr, true, OpenPolicy::insertAfterActive);
    // The pane now holds the document, so this plain pointer stays valid while the tab is open.
    Document* document = pane()->activeDocument();
    ASSERT_NE(document, nullptr);
    const TextFormat before = document->format();
    // An untitled document has no path, so saving it must ask for one with a save panel.
    ASSERT_TRUE(choose(QStringLiteral("Save with Encoding"), QStringLiteral("UTF-16 BE with BOM")));
    std::shared_ptr<Prompter::Pending> panel = nextPrompt();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->kind(), Prompter::Kind::SavePanel);
    // The new encoding is already set while the panel is open, which is why cancelling has to put
    // the old format back.
    EXPECT_TRUE(document->format().hasByteOrderMark);
    panel->cancel();
    EXPECT_EVENTUALLY(document->format() == before);
}

TEST_F(FormatCommands, SavingAFileWithAnEncodingWritesItInThatEncoding)
{
    std::shared_ptr<Document> document = openFile(QStringLiteral("a.txt"), "hi\n");
    ASSERT_TRUE(choose(QStringLiteral("Save with Encoding"), QStringLiteral("UTF-16 LE with BOM")));
    // The length is given because the bytes contain zeros, where a plain C string would end. Two
    // bytes of order mark and three characters of two bytes each, low byte first, make 8.
    EXPECT_EVENTUALLY(read(folder.filePath(QStringLiteral("a.txt"))) == QByteArray("\xFF\xFEh\0i\0\n\0", 8));
}

TEST_F(FormatCommands, ReopeningAsksOnlyForUnsavedTextAndCancelKeepsIt)
{
    // The byte E9 alone before a line break is not valid UTF-8, while ISO 8859-1 reads it as é.
    // Reopening with that encoding gives the intended word.
    std::shared_ptr<Document> document = openFile(QStringLiteral("latin.txt"), "caf\xE9\n");
    ASSERT_TRUE(document);
    ASSERT_TRUE(choose(QStringLiteral("Reopen with Encoding"), QStringLiteral("Western (ISO 8859-1)")));
    EXPECT_EQ(document->textStorage()->string(), QStringLiteral("caf\u00E9\n"));
    EXPECT_TRUE(prompts.empty());

    // Now there is text that rereading the file would lose, so the second reopen must ask first.
    type(*document, QStringLiteral("more"));
    ASSERT_TRUE(choose(QStringLiteral("Reopen with Encoding"), QStringLiteral("Western (Windows 1252)")));
    std::shared_ptr<Prompter::Pending> alert = nextPrompt();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alert().messageText, QStringLiteral("Reopen \u201clatin.txt\u201d as Western (Windows 1252)?"));
    EXPECT_EQ(alert->window(), controller->window());
    alert->answerButton(QStringLiteral("Cancel"));
    // Lets pending events run, so a reopen that went ahead in spite of Cancel would have a chance
    // to show before the text is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(document->textStorage()->string().endsWith(QStringLiteral("more")));
}

TEST_F(FormatCommands, ReopeningUntitledDoesNothing)
{
    pane()->open(std::make_shared<Document>(), nullptr, true, OpenPolicy::insertAfterActive);
    type(*pane()->activeDocument(), QStringLiteral("text"));
    // The command counts as handled, but with no file to read again it neither asks nor touches
    // the unsaved text.
    ASSERT_TRUE(choose(QStringLiteral("Reopen with Encoding"), QStringLiteral("UTF-8")));
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(pane()->activeDocument()->textStorage()->string(), QStringLiteral("text"));
}

} // namespace
} // namespace morwick
