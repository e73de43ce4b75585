// A focused terminal of a launched application and what is laid over it or
// pressed in it: the command palette's commands act on the terminal, as
// their keys do, and the keyboard comes back to the terminal; the desktop's
// tab keys cycle the drawer's tabs while a terminal has the keyboard and
// the editor's tabs otherwise.

#include "TerminalDrawerFixture.h"

#include "core/AppSettings.h"
#include "core/Defaults.h"
#include "core/Document.h"
#include "platform/Prompter.h"
#include "quickopen/OverlayListPanel.h"
#include "support/RowName.h"
#include "textmodel/TextStorage.h"
#include "terminal/RenameTerminalTabPrompt.h"
#include "terminal/TerminalTabGroup.h"
#include "window/CommandPaletteController.h"

#include <QLineEdit>

#include <functional>

namespace morwick {
namespace {

class TerminalDrawerOverlays : public test::TerminalDrawerFixture {
protected:
    // The tests' scripts capture local variables by reference, so an empty script replaces them
    // before those variables could be used after the test body.
    void TearDown() override
    {
        Prompter::setScript({});
        TerminalDrawerFixture::TearDown();
    }

public:
    // Public here because the lambdas in the palette rows are not members and could not reach the
    // fixture's protected one.
    TerminalDrawerController* drawer() const { return TerminalDrawerFixture::drawer(); }

protected:
    CommandPaletteController& palette() const { return *controller->commandPalette(); }

    // Opens the palette with its key from the focused terminal.
    void openPalette(MorwickTerminalView* view)
    {
        QTest::keyClick(view, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_TRUE(palette().isShown());
        // Callers type into the field right away, so it must have the focus by the time this
        // returns.
        ASSERT_EVENTUALLY(palette().panel().field()->hasFocus());
    }

    // The text the editor's active document holds.
    QString documentText() const
    {
        // Without an active tab or document the text is empty, so a before and after comparison
        // still works.
        const std::optional<PaneViewController::Tab> tab = controller->focusedPane()->activeTab();
        return tab && tab->document ? tab->document->textStorage()->string() : QString();
    }
};

// A command chosen in the palette over a focused terminal, and what shows
// that it acted on the terminal (the palette runs it once it has closed).
struct PaletteRow {
    const char* name;
    const char* query; // empty: the palette is left with Escape
    // The title the first match must have; not read when the query is empty.
    const char* title;
    // Optional setup, run after the shell has the focus and before the palette opens.
    std::function<void(TerminalDrawerOverlays&, MorwickTerminalView*)> before;
    // Polled until it holds, so it must only look at the state and bear being called repeatedly.
    std::function<bool(TerminalDrawerOverlays&, MorwickTerminalView*)> acted;
};

class PaletteOverATerminal : public TerminalDrawerOverlays, public ::testing::WithParamInterface<PaletteRow> {};

TEST_P(PaletteOverATerminal, ActsOnTheTerminalAndGivesItTheKeyboardBack)
{
    const PaletteRow& row = GetParam();
    std::shared_ptr<Prompter::Pending> asked;
    // The script only keeps the prompt and leaves it unanswered, so a row can observe it open
    // before the test cancels it.
    Prompter::setScript([&](const std::shared_ptr<Prompter::Pending>& pending) { asked = pending; });
    const std::shared_ptr<TerminalSession> shell = showFocusedShell();
    ASSERT_TRUE(shell);
    MorwickTerminalView* view = shell->terminalView();
    const QString document = documentText();
    if (row.before)
        row.before(*this, view);

    openPalette(view);
    if (QString::fromLatin1(row.query).isEmpty()) {
        QTest::keyClick(palette().panel().field(), Qt::Key_Escape);
    } else {
        QTest::keyClicks(palette().panel().field(), QString::fromLatin1(row.query));
        ASSERT_FALSE(palette().filtered().isEmpty());
        // Return is pressed without moving the selection, so the wanted command has to be the
        // first match. The title is read as UTF-8 because one of them holds an ellipsis character.
        ASSERT_EQ(palette().filtered().first().title, QString::fromUtf8(row.title));
        QTest::keyClick(palette().panel().field(), Qt::Key_Return);
    }
    EXPECT_FALSE(palette().isShown());
    ASSERT_EVENTUALLY(QApplication::focusWidget() == view);
    // For the Escape row this is true at once; that row rests on the focus and typing checks
    // around it.
    ASSERT_EVENTUALLY(row.acted(*this, view));
    // The editor's font is left as it was.
    EXPECT_EQ(Defaults::store().doubleValue(AppSettings::fontSizeKey, 0), 0);
    // Only a command that asks something gets here. Cancel closes its prompt, and the terminal
    // must have the keyboard again before the typing below.
    if (asked) {
        asked->answerButton(QStringLiteral("Cancel"));
        ASSERT_EVENTUALLY(QApplication::focusWidget() == view);
    }

    // What is typed next is the shell's, not the document's.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("echo after-$((40+2))"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The echoed command line holds the unevaluated sum, so "after-42" at the start of a row can
    // only be output: the shell received the whole line and computed 40+2.
    ASSERT_EVENTUALLY_WITHIN(screenShows(*shell, QStringLiteral("\nafter-42")), 20000);
    EXPECT_EQ(documentText(), document);
}

// Gives the clear command something to clear: 300 lines overflow the screen into the scrollback.
// The wait wants 300 alone on a row, which the echoed "seq 1 300" does not satisfy.
void fillScrollback(TerminalDrawerOverlays&, MorwickTerminalView* view)
{
    view->send(QByteArrayLiteral("seq 1 300\r"));
    ASSERT_EVENTUALLY_WITHIN(view->screenText().join(QLatin1Char('\n')).contains(QStringLiteral("\n300\n")), 60000);
    ASSERT_GT(view->screen().scrollback().size(), 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, PaletteOverATerminal,
    ::testing::Values(
        PaletteRow{"increase_font_size", "increase font size", "View: Increase Font Size", {},
                   [](TerminalDrawerOverlays&, MorwickTerminalView*) {
                       // No size is stored beforehand, so one step up from the default of 13
                       // stores 14; an untouched setting would read as the fallback 0.
                       return Defaults::store().doubleValue(AppSettings::terminalFontSizeKey, 0) == 14;
                   }},
        PaletteRow{"clear_terminal", "clear terminal", "View: Clear Terminal", &fillScrollback,
                   [](TerminalDrawerOverlays&, MorwickTerminalView* view) {
                       // Tells something only because fillScrollback has made sure that the
                       // scrollback was not empty before.
                       return view->screen().scrollback().size() == 0U;
                   }},
        PaletteRow{"rename_terminal_tab", "rename terminal tab", "View: Rename Terminal Tab…", {},
                   [](TerminalDrawerOverlays& test, MorwickTerminalView*) { return test.drawer()->isRenamePromptOpen(); }},
        PaletteRow{"escape", "", "", {}, [](TerminalDrawerOverlays&, MorwickTerminalView*) { return true; }}),
    test::rowName<PaletteRow>);

TEST_F(TerminalDrawerOverlays, RenameTerminalTabFromThePaletteAsksAboutTheDrawersTab)
{
    std::shared_ptr<Prompter::Pending> asked;
    Prompter::setScript([&](const std::shared_ptr<Prompter::Pending>& pending) { asked = pending; });
    const std::shared_ptr<TerminalSession> shell = showFocusedShell();
    ASSERT_TRUE(shell);
    openPalette(shell->terminalView());
    QTest::keyClicks(palette().panel().field(), QStringLiteral("rename terminal tab"));
    QTest::keyClick(palette().panel().field(), Qt::Key_Return);
    // The palette runs the command after it has closed, so the prompt may come later than the
    // Return key.
    ASSERT_EVENTUALLY(asked != nullptr);
    EXPECT_EQ(asked->alert().messageText, QString::fromLatin1(RenameTerminalTabPrompt::messageText));
    asked->answerButtonWithText(QStringLiteral("Rename"), QStringLiteral("logs"));
    ASSERT_EVENTUALLY(drawer()->activeTab()->customTitle == QStringLiteral("logs"));
}

// The desktop's keys for the next and previous tab, beside the menu's own.
struct TabKeyRow {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // Added to the selected index: 1 for the next tab, -1 for the previous one.
    int step;
};

class TabKeys : public TerminalDrawerOverlays, public ::testing::WithParamInterface<TabKeyRow> {
protected:
    // The remainder of a negative number is negative in C++, hence the added count: index -1 of 3
    // gives -1, then 2, and stays 2. The count must be above zero.
    static int wrapped(int index, int count) { return ((index % count) + count) % count; }
};

TEST_P(TabKeys, CycleTheEditorsTabs)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(name), qint64(qstrlen(name)));
        file.close();
        controller->documentOpener().open(file.fileName(), std::nullopt, true, OpenPolicy::insertAfterActive);
    }
    PaneViewController* pane = controller->focusedPane();
    const int count = int(pane->tabs().size());
    // The window may already hold a tab, so the count is not fixed. With three or more, the
    // neighbours of tab 1 differ (0 and 2), which tells the two directions apart; with two tabs
    // both steps would land on 0.
    ASSERT_GE(count, 3);
    pane->selectTab(1);
    controller->focusPane(pane);
    ASSERT_EVENTUALLY(QApplication::focusWidget() == editorView());
    const QString text = documentText();

    QTest::keyClick(QApplication::focusWidget(), GetParam().key, GetParam().modifiers);
    EXPECT_EQ(pane->activeIndex(), wrapped(1 + GetParam().step, count));
    // Nothing was typed or indented.
    pane->selectTab(1);
    // The key moved to another tab, so tab 1 had to be selected again for this to read the same
    // document as before.
    EXPECT_EQ(documentText(), text);
}

TEST_P(TabKeys, CycleTheDrawersTabsWhileATerminalHasTheKeyboard)
{
    const std::shared_ptr<TerminalSession> first = showFocusedShell();
    ASSERT_TRUE(first);
    // Two more terminals beside the first make three tabs, so a step either way from the middle
    // one lands on a different tab.
    controller->perform(QStringLiteral("newTerminal:"), nullptr);
    controller->perform(QStringLiteral("newTerminal:"), nullptr);
    ASSERT_EQ(drawer()->tabs().size(), 3);
    drawer()->selectTab(1);
    // Every tab holds a single unsplit session here, so a tab's index also finds its session.
    ASSERT_EVENTUALLY(QApplication::focusWidget() == drawer()->allSessions().value(1)->terminalView());
    const int editorTabs = int(controller->focusedPane()->tabs().size());
    const int editorActive = controller->focusedPane()->activeIndex();

    QTest::keyClick(QApplication::focusWidget(), GetParam().key, GetParam().modifiers);
    // From tab 1 the step leads to 2 or 0, never back to 1, so a key that did nothing fails.
    const int expected = wrapped(1 + GetParam().step, 3);
    EXPECT_EQ(drawer()->selectedTabIndex(), expected);
    ASSERT_EVENTUALLY(QApplication::focusWidget() == drawer()->allSessions().value(expected)->terminalView());
    EXPECT_EQ(int(controller->focusedPane()->tabs().size()), editorTabs);
    EXPECT_EQ(controller->focusedPane()->activeIndex(), editorActive);
}

// Each row runs in both tests above, once for the editor and once for the drawer. Shift+Tab is
// given as Key_Backtab, the key Qt reports for it.
INSTANTIATE_TEST_SUITE_P(Keys, TabKeys,
                         ::testing::Values(TabKeyRow{"ctrl_tab", Qt::Key_Tab, Qt::ControlModifier, 1},
                                           TabKeyRow{"ctrl_page_down", Qt::Key_PageDown, Qt::ControlModifier, 1},
                                           TabKeyRow{"ctrl_shift_tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, -1},
                                           TabKeyRow{"ctrl_page_up", Qt::Key_PageUp, Qt::ControlModifier, -1}),
                         test::rowName<TabKeyRow>);

} // namespace
} // namespace morwick
