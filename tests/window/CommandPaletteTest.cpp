// The command palette over the real main menu: the menu paths, never its
// own command, commands the responder walk disables left out until they are
// enabled, ranking and running a command as its menu item would, at every
// caret of the editor it hands the keyboard back to.

#include <QAction>

#include "app/AppDelegate.h"
#include "app/Launching.h"
#include "platform/commands/MenuItem.h"
#include "core/Document.h"
#include "editor/EditorTextView.h"
#include "textmodel/TextStorage.h"
#include "quickopen/OverlayListPanel.h"
#include "sidebar/SidebarOutlineView.h"
#include "sidebar/SidebarViewController.h"
#include "support/AccessibleEventRecorder.h"
#include "support/Wait.h"
#include "window/CommandPaletteController.h"
#include "window/DocumentOpener.h"
#include "window/MorwickWindowController.h"
#include "window/PaneViewController.h"
#include "window/QuickOpenController.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

namespace morwick {
namespace {

class CommandPalette : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QFile file(folder.filePath(QStringLiteral("notes.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("hello world\n");
        file.close();
        delegate = morwick::test::launchOpening({file.fileName()});
        ASSERT_NO_FATAL_FAILURE(morwick::test::showWithTheEditorFocused(*delegate, controller, window, editor));
    }

    void TearDown() override
    {
        if (window)
            window->close();
        delegate.reset();
    }

    CommandPaletteController& palette() const { return *controller->commandPalette(); }

    QStringList titles() const
    {
        QStringList result;
        for (const CommandPaletteController::CommandEntry& entry : palette().filtered())
            result << entry.title;
        return result;
    }

    void open()
    {
        if (palette().isShown())
            palette().dismiss();
        controller->perform(QStringLiteral("showCommandPalette:"), nullptr);
        ASSERT_TRUE(palette().isShown());
    }

    QTemporaryDir folder;
    std::unique_ptr<AppDelegate> delegate;
    MorwickWindowController* controller = nullptr;
    QPointer<QWidget> window;
    QPointer<EditorTextView> editor;
};

TEST_F(CommandPalette, listsMenuPathsButNeverItself)
{
    editor->setSelectedRange(Range(0, 5));
    open();
    const QStringList all = titles();
    EXPECT_TRUE(all.contains(QStringLiteral("Edit: Convert Case: UPPER CASE")));
    EXPECT_FALSE(all.contains(QStringLiteral("View: Command Palette…")));
    for (const CommandPaletteController::CommandEntry& entry : palette().entries())
        EXPECT_NE(entry.menuItem->actionName(), QStringLiteral("showCommandPalette:"));
    EXPECT_FALSE(all.contains(QStringLiteral("Edit: Convert Case"))) << "a submenu is not a row";
    EXPECT_EQ(palette().panel().field()->placeholderText(), QStringLiteral("Run command…"));
    EXPECT_EQ(palette().panel().selectedRow(), 0);
    EXPECT_EQ(palette().panel().listHeight(), 12 * 34);
}

// An overlay opening is told to a reader as its field taking the keyboard,
// before anything about the field or its rows: text cleared or seeded and
// rows filled while it was not yet the focus would move the reader there
// silently, and the field's focus would then be no news. Each overlay is
// opened once and left with text typed, then opened again with the recorder
// listening.
struct OverlayOpening {
    const char* name;
    const char* action;
    bool palette;
};

class OverlayOpeningTold : public CommandPalette, public ::testing::WithParamInterface<OverlayOpening> {};

TEST_P(OverlayOpeningTold, TheFieldTakingTheKeyboardIsTheFirstNews)
{
    const OverlayOpening& opening = GetParam();
    const auto panel = [&]() -> OverlayListPanel& {
        return opening.palette ? controller->commandPalette()->panel() : controller->quickOpen()->panel();
    };
    controller->perform(QString::fromLatin1(opening.action), nullptr);
    ASSERT_EVENTUALLY(panel().field()->hasFocus());
    QTest::keyClicks(panel().field(), QStringLiteral("no"));
    QTest::keyClick(panel().field(), Qt::Key_Escape);
    ASSERT_EVENTUALLY(editor->hasFocus());

    test::AccessibleEventRecorder recorder;
    controller->perform(QString::fromLatin1(opening.action), nullptr);
    ASSERT_EVENTUALLY(panel().field()->hasFocus());
    const QObject* field = panel().field();
    const QObject* list = panel().list();
    bool focused = false;
    for (const test::AccessibleEventRecorder::Event& event : recorder.events()) {
        if (event.type == QAccessible::Focus && event.object == field) {
            focused = true;
            break;
        }
        const bool aboutTheOverlay = event.object == field || event.object == list;
        EXPECT_FALSE(aboutTheOverlay && event.type != QAccessible::ObjectShow)
            << "told before the field has the keyboard: event 0x" << std::hex << int(event.type);
    }
    EXPECT_TRUE(focused);
    EXPECT_EQ(panel().selectedRow() >= 0, panel().rowCount() > 0);
}

INSTANTIATE_TEST_SUITE_P(Overlays, OverlayOpeningTold,
    ::testing::Values(OverlayOpening{"thePalette", "showCommandPalette:", true},
                      OverlayOpening{"quickOpen", "showQuickOpen:", false},
                      OverlayOpening{"goToLine", "showGoToLine:", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandPalette, hidesWhatTheResponderWalkDisables)
{
    // Find in Folder needs a folder.
    open();
    EXPECT_TRUE(titles().filter(QStringLiteral("Find in Folder…")).isEmpty());
    palette().dismiss();
    controller->documentOpener().applyFolder(folder.path());
    editor->setFocus();
    open();
    EXPECT_EQ(titles().filter(QStringLiteral("Find in Folder…")).size(), 1);
}

TEST_F(CommandPalette, typingRanksAndReturnRunsTheCommandOnTheEditor)
{
    editor->setSelectedRange(Range(0, 5));
    open();
    QTest::keyClicks(palette().panel().field(), "upper case");
    ASSERT_FALSE(palette().filtered().isEmpty());
    EXPECT_EQ(palette().filtered().first().title, QStringLiteral("Edit: Convert Case: UPPER CASE"));
    const OverlayRow row = palette().panel().model()->row(0);
    EXPECT_FALSE(row.primaryMatches.isEmpty());
    QTest::keyClick(palette().panel().field(), Qt::Key_Return);
    EXPECT_FALSE(palette().isShown());
    ASSERT_EVENTUALLY(editor->string().startsWith(QStringLiteral("HELLO world")));
    EXPECT_TRUE(editor->hasFocus());
}

TEST_F(CommandPalette, arrowsStopAtTheEnds)
{
    open();
    QTest::keyClick(palette().panel().field(), Qt::Key_Up);
    EXPECT_EQ(palette().panel().selectedRow(), 0);
    const int last = int(palette().filtered().size()) - 1;
    for (int i = 0; i < last + 3; ++i)
        QTest::keyClick(palette().panel().field(), Qt::Key_Down);
    EXPECT_EQ(palette().panel().selectedRow(), last);
}

// The palette takes the keyboard only to hand it back to the editor: the
// editor's carets wait for it, so a command run from the palette acts at
// each of them, as through its key.
class PaletteOverCarets : public CommandPalette {
protected:
    // The editor shows `text`, with one empty caret at its start.
    void show(const QString& text)
    {
        TextStorage* storage = editor->textStorage();
        storage->replaceCharacters(Range(0, storage->length()), text);
        editor->setSelectedRange(Range(0, 0));
    }

    // Ctrl+D grows the caret to its word, then adds the next occurrence.
    void twoCaretsByKey()
    {
        QTest::keyClick(editor, Qt::Key_D, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_D, Qt::ControlModifier);
        ASSERT_EQ(editor->carets().size(), 2);
    }

    QLineEdit* field() const { return palette().panel().field(); }

    // Opens the palette with its key and waits for its field to take the
    // keyboard.
    void openByKey()
    {
        QTest::keyClick(editor, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_TRUE(palette().isShown());
        ASSERT_EVENTUALLY(field()->hasFocus());
    }

    // Runs the first command the query finds, waiting for the editor to
    // have the keyboard again.
    void run(const QString& query, const QString& expectedTitle)
    {
        openByKey();
        QTest::keyClicks(field(), query);
        ASSERT_FALSE(palette().filtered().isEmpty());
        ASSERT_EQ(palette().filtered().first().title, expectedTitle);
        QTest::keyClick(field(), Qt::Key_Return);
        ASSERT_EVENTUALLY(editor->hasFocus());
    }

    QList<Range> caretRanges() const { return editor->caretRanges(); }
};

TEST_F(PaletteOverCarets, UpperCaseActsAtEveryCaret)
{
    show(QStringLiteral("hello world hello\n"));
    twoCaretsByKey();
    run(QStringLiteral("upper case"), QStringLiteral("Edit: Convert Case: UPPER CASE"));
    ASSERT_EVENTUALLY(editor->string() == QStringLiteral("HELLO world HELLO\n"));
    EXPECT_EQ(caretRanges(), (QList<Range>{Range(0, 5), Range(12, 5)}));
}

TEST_F(PaletteOverCarets, OpeningAndEscapingKeepTheCarets)
{
    show(QStringLiteral("hello world hello\n"));
    twoCaretsByKey();
    openByKey();
    QTest::keyClick(field(), Qt::Key_Escape);
    EXPECT_FALSE(palette().isShown());
    ASSERT_EVENTUALLY(editor->hasFocus());
    EXPECT_EQ(caretRanges(), (QList<Range>{Range(0, 5), Range(12, 5)}));
    // The carets are the editor's again: the next key acts at both.
    QTest::keyClick(editor, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(editor->carets().size(), 2) << "no third hello: the key kept both carets";
    QTest::keyClicks(editor, QStringLiteral("x"));
    EXPECT_EQ(editor->string(), QStringLiteral("x world x\n"));
}

TEST_F(PaletteOverCarets, AddNextOccurrenceGrowsPastTwoCarets)
{
    show(QStringLiteral("hello hello hello hello\n"));
    // The first run grows the caret to its word; each further one adds the
    // next hello. Each run has acted before the palette opens again.
    const QList<Range> words{Range(0, 5), Range(6, 5), Range(12, 5)};
    const QString title = QStringLiteral("Edit: Add Next Occurrence");
    for (qsizetype runs = 1; runs <= words.size(); ++runs) {
        SCOPED_TRACE(runs);
        ASSERT_NO_FATAL_FAILURE(run(QStringLiteral("add next occurrence"), title));
        ASSERT_EVENTUALLY(caretRanges() == words.first(runs));
    }
}

// Losing the keyboard any other way keeps only the first caret, even when
// the palette has borrowed it: a click into the sidebar, with the palette
// closed or open; quick open handing the keyboard to another tab's editor.
TEST_F(PaletteOverCarets, AClickIntoTheSidebarKeepsTheFirstCaret)
{
    controller->documentOpener().applyFolder(folder.path());
    show(QStringLiteral("hello world hello\n"));
    SidebarOutlineView* outline = controller->sidebar()->outlineView();
    ASSERT_TRUE(outline->isVisible());
    const auto clickIntoSidebar = [outline] {
        QTest::mouseClick(outline->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(8, outline->viewport()->height() - 4));
    };
    for (const bool paletteOpen : {false, true}) {
        SCOPED_TRACE(paletteOpen ? "palette open" : "palette closed");
        editor->setFocus();
        ASSERT_EVENTUALLY(editor->hasFocus());
        editor->setSelectedRange(Range(0, 0));
        twoCaretsByKey();
        if (paletteOpen)
            openByKey();
        clickIntoSidebar();
        ASSERT_EVENTUALLY(outline->hasFocus());
        EXPECT_EQ(caretRanges(), (QList<Range>{Range(0, 5)}));
    }
}

TEST_F(PaletteOverCarets, QuickOpenGoingToAnotherTabKeepsTheFirstCaret)
{
    QFile other(folder.filePath(QStringLiteral("other.txt")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("other\n");
    other.close();
    PaneViewController* pane = controller->focusedPane();
    controller->documentOpener().open(other.fileName(), std::nullopt, false, OpenPolicy::insertAfterActive);
    ASSERT_EQ(pane->tabs().size(), 2);
    show(QStringLiteral("hello world hello\n"));
    twoCaretsByKey();

    QTest::keyClick(editor, Qt::Key_P, Qt::ControlModifier);
    QuickOpenController* quickOpen = controller->quickOpen();
    ASSERT_TRUE(quickOpen->isShown());
    QLineEdit* quickField = quickOpen->panel().field();
    ASSERT_EVENTUALLY(quickField->hasFocus());
    EXPECT_EQ(editor->carets().size(), 2) << "lent, not lost";
    QTest::keyClicks(quickField, QStringLiteral("other.txt"));
    QTest::keyClick(quickField, Qt::Key_Return);
    ASSERT_EVENTUALLY(pane->activeTab() && pane->activeTab()->textView != editor
                      && pane->activeTab()->textView->hasFocus());
    EXPECT_EQ(caretRanges(), (QList<Range>{Range(0, 5)}));
}

} // namespace
} // namespace morwick

