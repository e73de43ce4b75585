// The menu bar and the keyboard in the running application: after Escape
// out of a menu the editor's commands stay enabled and what is typed
// reaches the editor; Alt with a menu's letter opens it, an item's letter
// chooses it, and an Alt chord no binding takes types nothing.

#include "app/AppDelegate.h"
#include "app/MainMenu.h"
#include "app/Launching.h"
#include "core/Document.h"
#include "editor/EditorTextView.h"
#include "platform/Prompter.h"
#include "platform/SpeechSynthesizer.h"
#include "platform/commands/CommandRouter.h"
#include "platform/commands/MenuItem.h"
#include "platform/commands/MenuMnemonics.h"
#include "textmodel/TextStorage.h"
#include "support/RecordingSpeechEngine.h"
#include "support/RowName.h"
#include "support/Wait.h"
#include "window/MenuLookup.h"
#include "window/MorwickWindowController.h"
#include "window/PaneViewController.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QInputMethodEvent>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace morwick {
namespace {

const QString sourceText = QStringLiteral("int main(void)\n{\n    return 0;\n}\n");

class MenuBarKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        Prompter::setScript([](const std::shared_ptr<Prompter::Pending>&) {});
        // Start Speaking is offered with an engine that can speak.
        SpeechSynthesizer::shared().setEngines({test::RecordingSpeechEngine::name()});
        QFile file(folder.filePath(QStringLiteral("main.c")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(sourceText.toUtf8()), sourceText.toUtf8().size());
        file.close();
        delegate = morwick::test::launchOpening({file.fileName()});
        ASSERT_NO_FATAL_FAILURE(morwick::test::showWithTheEditorFocused(*delegate, controller, window, editor));
        bar = window->findChild<QMenuBar*>();
        ASSERT_NE(bar, nullptr);
    }

    void TearDown() override
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        if (window)
            window->close();
        delegate.reset();
        Prompter::setScript({});
    }

    // The menu of the bar titled `title` as people read it.
    QMenu* menuTitled(const QString& title) const
    {
        for (QAction* top : bar->actions()) {
            if (top->menu() && MainMenu::displayTitle(top) == title)
                return top->menu();
        }
        return nullptr;
    }

    // Opens a menu of the bar as a click on its title does.
    void clickMenu(const QString& title)
    {
        QMenu* menu = menuTitled(title);
        ASSERT_NE(menu, nullptr) << title.toStdString();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        ASSERT_EVENTUALLY(QApplication::activePopupWidget() == menu);
        settle();
    }

    // Lets the window system's news of a menu that opened arrive.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    QString text() const { return editor->textStorage()->string(); }

    QTemporaryDir folder;
    std::unique_ptr<AppDelegate> delegate;
    MorwickWindowController* controller = nullptr;
    QPointer<QWidget> window;
    QPointer<EditorTextView> editor;
    QMenuBar* bar = nullptr;
};

// The editor items the menu bar's keyboard used to grey out.
const char* const editorActions[] = {"undo:",          "cut:",           "copy:",          "selectAll:",
                                     "toggleComment:", "indentLines:",   "duplicateLines:", "startSpeaking:"};

TEST_F(MenuBarKeys, AfterEscapeOutOfAMenuTheEditorsCommandsStayEnabledAndKeysReachTheEditor)
{
    QTest::keyClicks(editor, QStringLiteral("x"));
    ASSERT_TRUE(text().startsWith(u'x'));
    clickMenu(QStringLiteral("File"));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    // Qt gives the menu bar the keyboard as the menu closes: the commands
    // are still the editor's.
    ASSERT_EQ(QApplication::focusWidget(), bar);
    for (const char* action : editorActions) {
        MenuItem* item = test::menuItem(MainMenu::mainMenu(), QString::fromLatin1(action));
        ASSERT_NE(item, nullptr) << action;
        EXPECT_TRUE(CommandRouter::validate(item, window)) << action << " with the menu bar holding the keyboard";
    }
    // And the menu bar lets go: what is typed next is the editor's.
    ASSERT_EVENTUALLY(QApplication::focusWidget() == editor);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab"));
    EXPECT_TRUE(text().startsWith(QStringLiteral("xab"))) << text().toStdString();

    // The Edit menu clicked open next offers the editor's items.
    clickMenu(QStringLiteral("Edit"));
    for (const char* action : editorActions) {
        MenuItem* item = test::menuItem(menuTitled(QStringLiteral("Edit")), QString::fromLatin1(action));
        ASSERT_NE(item, nullptr) << action;
        EXPECT_TRUE(item->isEnabled()) << action;
    }
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    ASSERT_EVENTUALLY(QApplication::focusWidget() == editor);
}

TEST_F(MenuBarKeys, AMenuOpenedByItsAltKeyOffersTheEditorsItemsAndEscapeGivesTheKeyboardBack)
{
    QTest::keyClicks(editor, QStringLiteral("x"));
    QTest::keyClick(editor, Qt::Key_E, Qt::AltModifier);
    QMenu* edit = menuTitled(QStringLiteral("Edit"));
    ASSERT_EVENTUALLY(QApplication::activePopupWidget() == edit);
    settle();
    // Opened from the keyboard, the menu bar holds it meanwhile.
    EXPECT_EQ(QApplication::focusWidget(), bar);
    for (const char* action : editorActions) {
        MenuItem* item = test::menuItem(edit, QString::fromLatin1(action));
        ASSERT_NE(item, nullptr) << action;
        EXPECT_TRUE(item->isEnabled()) << action;
    }
    QTest::keyClick(edit, Qt::Key_Escape);
    ASSERT_EVENTUALLY(QApplication::focusWidget() == editor);
    QTest::keyClicks(editor, QStringLiteral("y"));
    EXPECT_TRUE(text().startsWith(QStringLiteral("xy"))) << text().toStdString();
}

// The letter an item of an open menu is chosen by.
Qt::Key letterOf(const QAction* item)
{
    const QKeySequence letter = QKeySequence::mnemonic(item->text());
    return letter.isEmpty() ? Qt::Key_unknown : Qt::Key(letter[0].key());
}

// A menu opened by its Alt letter borrows the keyboard: the editor keeps
// every caret, and a command chosen from it acts at each.
TEST_F(MenuBarKeys, AMenuOpenedByItsLetterKeepsEveryCaret)
{
    editor->setCaretRanges({Range(0, 0), Range(15, 0)});
    ASSERT_EQ(editor->carets().size(), 2);
    QTest::keyClick(editor, Qt::Key_E, Qt::AltModifier);
    QMenu* edit = menuTitled(QStringLiteral("Edit"));
    ASSERT_EVENTUALLY(QApplication::activePopupWidget() == edit);
    settle();
    EXPECT_EQ(editor->carets().size(), 2);
    MenuItem* toggle = test::menuItem(edit, QStringLiteral("toggleComment:"));
    ASSERT_NE(toggle, nullptr);
    ASSERT_TRUE(toggle->isEnabled());
    // The letter may be shared: it is pressed until the item is the one chosen.
    const Qt::Key letter = letterOf(toggle);
    ASSERT_NE(letter, Qt::Key_unknown);
    for (int presses = 0; presses < 8 && QApplication::activePopupWidget() == edit && edit->activeAction() != toggle;
         ++presses)
        QTest::keyClick(edit, letter);
    if (QApplication::activePopupWidget() == edit)
        QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_EVENTUALLY(text().startsWith(QStringLiteral("// int main(void)\n// {\n")));
    ASSERT_EVENTUALLY(QApplication::focusWidget() == editor);

    // Opened and left with Escape, it leaves both carets to type at.
    editor->setCaretRanges({Range(0, 0), Range(int(text().indexOf(u'\n')) + 1, 0)});
    ASSERT_EQ(editor->carets().size(), 2);
    QTest::keyClick(editor, Qt::Key_E, Qt::AltModifier);
    ASSERT_EVENTUALLY(QApplication::activePopupWidget() == edit);
    settle();
    QTest::keyClick(edit, Qt::Key_Escape);
    ASSERT_EVENTUALLY(QApplication::focusWidget() == editor);
    QTest::keyClicks(editor, QStringLiteral("x"));
    EXPECT_TRUE(text().startsWith(QStringLiteral("x// int main(void)\nx// {\n"))) << text().toStdString();
}

// Spelling and Grammar offers the same whichever way Edit was opened.
TEST_F(MenuBarKeys, SpellingItemsAreOfferedAlikeFromTheKeyboardAndTheMouse)
{
    QMenu* edit = menuTitled(QStringLiteral("Edit"));
    ASSERT_NE(edit, nullptr);
    QMenu* spelling = nullptr;
    for (QAction* action : edit->actions()) {
        if (action->menu() && MainMenu::displayTitle(action) == QStringLiteral("Spelling and Grammar"))
            spelling = action->menu();
    }
    ASSERT_NE(spelling, nullptr);
    const auto offered = [spelling] {
        QStringList enabled;
        for (QAction* item : spelling->actions()) {
            if (!item->isSeparator())
                enabled.append(MainMenu::displayTitle(item) + (item->isEnabled() ? QStringLiteral(" on") : QStringLiteral(" off")));
        }
        return enabled;
    };

    clickMenu(QStringLiteral("Edit"));
    QTest::mouseMove(edit, edit->actionGeometry(spelling->menuAction()).center());
    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->actionGeometry(spelling->menuAction()).center());
    ASSERT_EVENTUALLY(QApplication::activePopupWidget() == spelling);
    settle();
    const QStringList byMouse = offered();
    EXPECT_TRUE(byMouse.contains(QStringLiteral("Check Document Now on"))) << byMouse.join(u',').toStdString();
    QTest::keyClick(spelling, Qt::Key_Escape);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    ASSERT_EVENTUALLY(QApplication::focusWidget() == editor);

    QTest::keyClick(editor, Qt::Key_E, Qt::AltModifier);
    ASSERT_EVENTUALLY(QApplication::activePopupWidget() == edit);
    settle();
    const Qt::Key letter = letterOf(spelling->menuAction());
    ASSERT_NE(letter, Qt::Key_unknown);
    for (int presses = 0; presses < 8 && QApplication::activePopupWidget() == edit; ++presses) {
        QTest::keyClick(edit, letter);
        if (edit->activeAction() == spelling->menuAction() && QApplication::activePopupWidget() == edit)
            QTest::keyClick(edit, Qt::Key_Right);
    }
    ASSERT_EVENTUALLY(QApplication::activePopupWidget() == spelling);
    settle();
    EXPECT_EQ(offered(), byMouse);
    QTest::keyClick(spelling, Qt::Key_Escape);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    ASSERT_EVENTUALLY(QApplication::focusWidget() == editor);
}

// A composition ends as it shows before a menu opens and before a save:
// the file holds what the user saw, and undo takes it back out.
TEST_F(MenuBarKeys, ACompositionEndsBeforeAMenuOrASave)
{
    editor->setCaretRanges({Range(4, 0), Range(16, 0)});
    QInputMethodEvent composing(QStringLiteral("\u00a4"), {});
    QCoreApplication::sendEvent(editor, &composing);
    ASSERT_TRUE(editor->composition().hasMarkedText());
    QTest::keyClick(editor, Qt::Key_E, Qt::AltModifier);
    QMenu* edit = menuTitled(QStringLiteral("Edit"));
    ASSERT_EVENTUALLY(QApplication::activePopupWidget() == edit);
    settle();
    EXPECT_FALSE(editor->composition().hasMarkedText());
    EXPECT_EQ(editor->carets().size(), 2);
    QTest::keyClick(edit, Qt::Key_Escape);
    ASSERT_EVENTUALLY(QApplication::focusWidget() == editor);
    EXPECT_TRUE(text().startsWith(QStringLiteral("int \u00a4main(void)\n{\u00a4\n"))) << text().toStdString();

    // Composing again, then Ctrl+S: the file gets the text as it shows.
    QInputMethodEvent again(QStringLiteral("\u00e9"), {});
    QCoreApplication::sendEvent(editor, &again);
    ASSERT_TRUE(editor->composition().hasMarkedText());
    QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(editor->composition().hasMarkedText());
    QFile saved(folder.filePath(QStringLiteral("main.c")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), QStringLiteral("int \u00a4\u00e9main(void)\n{\u00a4\u00e9\n    return 0;\n}\n"));
    // The saved text is clean; an undo takes the last composition out.
    EXPECT_FALSE(controller->focusedPane()->activeTab()->document->isDirty());
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(text(), QStringLiteral("int \u00a4main(void)\n{\u00a4\n    return 0;\n}\n"));
}

// Alt with a letter that no binding and no menu takes types nothing.
struct AltLetterRow {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

class AltLetters : public MenuBarKeys, public ::testing::WithParamInterface<AltLetterRow> {};

TEST_P(AltLetters, TypeNothing)
{
    const QString before = text();
    QTest::keyClick(QApplication::focusWidget(), GetParam().key, GetParam().modifiers);
    QCoreApplication::processEvents();
    EXPECT_EQ(text(), before);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), editor);
}

INSTANTIATE_TEST_SUITE_P(Table, AltLetters,
                         ::testing::Values(AltLetterRow{"alt_x", Qt::Key_X, Qt::AltModifier},
                                           AltLetterRow{"alt_q", Qt::Key_Q, Qt::AltModifier},
                                           AltLetterRow{"alt_j", Qt::Key_J, Qt::AltModifier},
                                           AltLetterRow{"alt_shift_x", Qt::Key_X, Qt::AltModifier | Qt::ShiftModifier},
                                           AltLetterRow{"ctrl_alt_j", Qt::Key_J, Qt::AltModifier | Qt::ControlModifier}),
                         test::rowName<AltLetterRow>);

// Alt with a menu's underlined letter opens it.
struct MenuLetterRow {
    const char* name;
    const char* menu;
    Qt::Key key;
};

class MenuLetters : public MenuBarKeys, public ::testing::WithParamInterface<MenuLetterRow> {};

TEST_P(MenuLetters, OpenTheirMenu)
{
    QMenu* menu = menuTitled(QString::fromLatin1(GetParam().menu));
    ASSERT_NE(menu, nullptr);
    const QString before = text();
    QTest::keyClick(editor, GetParam().key, Qt::AltModifier);
    ASSERT_EVENTUALLY(QApplication::activePopupWidget() == menu);
    settle();
    // Underlined, as Linux menus show it.
    EXPECT_EQ(QKeySequence::mnemonic(menu->menuAction()->text()), QKeySequence(Qt::ALT | GetParam().key));
    QTest::keyClick(menu, Qt::Key_Escape);
    ASSERT_EVENTUALLY(QApplication::focusWidget() == editor);
    EXPECT_EQ(text(), before);
}

INSTANTIATE_TEST_SUITE_P(Table, MenuLetters,
                         ::testing::Values(MenuLetterRow{"application", "Morwick", Qt::Key_M},
                                           MenuLetterRow{"file", "File", Qt::Key_F},
                                           MenuLetterRow{"edit", "Edit", Qt::Key_E},
                                           MenuLetterRow{"view", "View", Qt::Key_V},
                                           MenuLetterRow{"window", "Window", Qt::Key_W},
                                           MenuLetterRow{"help", "Help", Qt::Key_H}),
                         test::rowName<MenuLetterRow>);

// Every shown item of every menu has a letter of its title, as Linux menus
// give them: one of its own wherever the menu has one to give, else one it
// shares, which pressing again cycles through.
TEST_F(MenuBarKeys, EveryShownItemOfAMenuHasALetter)
{
    for (QAction* top : bar->actions()) {
        QMenu* menu = top->menu();
        ASSERT_NE(menu, nullptr);
        Q_EMIT menu->aboutToShow();
        QHash<QChar, QStringList> holders;
        QList<std::pair<QString, QChar>> items;
        for (QAction* item : menu->actions()) {
            if (item->isSeparator() || !item->isVisible() || item->text().isEmpty())
                continue;
            const QString title = MainMenu::displayTitle(item);
            const QKeySequence mnemonic = QKeySequence::mnemonic(item->text());
            // The title people read is unchanged.
            EXPECT_EQ(MenuMnemonics::titleWithMnemonic(title, {}).size() + 1, item->text().size())
                << item->text().toStdString();
            ASSERT_FALSE(mnemonic.isEmpty()) << title.toStdString() << " has no letter";
            const QChar letter = QChar(char16_t(mnemonic[0].key())).toLower();
            EXPECT_TRUE(title.contains(letter, Qt::CaseInsensitive)) << title.toStdString();
            holders[letter].append(title);
            items.append({title, letter});
        }
        // A letter is shared only by an item none of whose letters is free.
        for (const auto& [title, letter] : std::as_const(items)) {
            if (holders.value(letter).size() < 2)
                continue;
            for (const QChar c : title) {
                if ((c.isLetter() && c.toLatin1()) || c.isDigit()) {
                    EXPECT_TRUE(holders.contains(c.toLower()))
                        << title.toStdString() << " shares " << letter.toLatin1() << " but " << c.toLatin1() << " is free";
                }
            }
        }
        Q_EMIT menu->aboutToHide();
    }
    // The items that went without a letter once.
    QMenu* file = menuTitled(QStringLiteral("File"));
    for (const char* action : {"saveDocument:", "saveDocumentAs:", "printDocument:"}) {
        MenuItem* item = test::menuItem(file, QString::fromLatin1(action));
        ASSERT_NE(item, nullptr) << action;
        EXPECT_FALSE(QKeySequence::mnemonic(item->text()).isEmpty()) << action;
    }
}

TEST_F(MenuBarKeys, AnItemsLetterChoosesIt)
{
    QTest::keyClick(editor, Qt::Key_E, Qt::AltModifier);
    QMenu* edit = menuTitled(QStringLiteral("Edit"));
    ASSERT_EVENTUALLY(QApplication::activePopupWidget() == edit);
    settle();
    MenuItem* selectAll = test::menuItem(edit, QStringLiteral("selectAll:"));
    ASSERT_NE(selectAll, nullptr);
    const Qt::Key letter = letterOf(selectAll);
    ASSERT_NE(letter, Qt::Key_unknown);
    // A letter two items share goes from one to the other; Return chooses.
    for (int presses = 0; presses < 8 && QApplication::activePopupWidget() == edit && edit->activeAction() != selectAll;
         ++presses)
        QTest::keyClick(edit, letter);
    if (QApplication::activePopupWidget() == edit)
        QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_EVENTUALLY(editor->selectedRange() == Range(0, int(text().size())));
    ASSERT_EVENTUALLY(QApplication::focusWidget() == editor);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

} // namespace
} // namespace morwick
