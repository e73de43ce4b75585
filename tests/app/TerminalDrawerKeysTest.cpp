// Keys typed into a focused terminal of a launched application: which reach
// the shell, which the menu takes, and what the terminal's own keys do.

#include "TerminalDrawerFixture.h"

#include "core/AppSettings.h"
#include "core/Defaults.h"

namespace morwick {
namespace {

using TerminalDrawerKeys = test::TerminalDrawerFixture;

TEST_F(TerminalDrawerKeys, F2ReachesTheShellInsteadOfTheBookmarks)
{
    const std::shared_ptr<TerminalSession> shell = showFocusedShell();
    ASSERT_TRUE(shell);
    MorwickTerminalView* view = shell->terminalView();
    view->send(QByteArrayLiteral("cat -v\r"));
    ASSERT_EVENTUALLY_WITHIN(foregroundProgram(*shell) == QByteArrayLiteral("cat"), 60000);

    QTest::keyClick(view, Qt::Key_F2);
    QTest::keyClick(view, Qt::Key_Return);
    // `cat -v` shows the escape that F2 sends.
    ASSERT_EVENTUALLY_WITHIN(screenShows(*shell, QStringLiteral("^[OQ")), 20000);
    EXPECT_EQ(QApplication::focusWidget(), view);
}

TEST_F(TerminalDrawerKeys, CtrlShiftKClearsAnIdleShellAndItDrawsItsPromptAtTheTop)
{
    const std::shared_ptr<TerminalSession> shell = showFocusedShell();
    ASSERT_TRUE(shell);
    MorwickTerminalView* view = shell->terminalView();
    view->send(QByteArrayLiteral("seq 1 300\r"));
    ASSERT_EVENTUALLY_WITHIN(screenShows(*shell, QStringLiteral("\n300\n")) && !shell->hasForegroundChildProcess(), 60000);
    ASSERT_GT(view->screen().scrollback().size(), 0U);

    QTest::keyClick(view, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view->screen().scrollback().size(), 0U);
    EXPECT_FALSE(screenShows(*shell, QStringLiteral("300")));
    // Ctrl+L makes the shell draw its prompt again, on the top row.
    ASSERT_EVENTUALLY_WITHIN(!view->screenText().value(0).isEmpty(), 20000);
    const QStringList rows = view->screenText();
    for (int row = 1; row < rows.size(); ++row)
        EXPECT_TRUE(rows[row].isEmpty()) << "row " << row << ": " << rows[row].toStdString();

    // The menu's Clear Terminal does the same.
    view->send(QByteArrayLiteral("seq 1 300\r"));
    ASSERT_EVENTUALLY_WITHIN(screenShows(*shell, QStringLiteral("\n300\n")) && !shell->hasForegroundChildProcess(), 60000);
    ASSERT_GT(view->screen().scrollback().size(), 0U);
    choose(QStringLiteral("clearTerminal:"));
    EXPECT_EQ(view->screen().scrollback().size(), 0U);
    EXPECT_FALSE(screenShows(*shell, QStringLiteral("300")));
}

TEST_F(TerminalDrawerKeys, CtrlShiftKLeavesTheInputOfAForegroundProgramAlone)
{
    const std::shared_ptr<TerminalSession> shell = showFocusedShell();
    ASSERT_TRUE(shell);
    MorwickTerminalView* view = shell->terminalView();
    view->send(QByteArrayLiteral("cat -v\r"));
    ASSERT_EVENTUALLY_WITHIN(foregroundProgram(*shell) == QByteArrayLiteral("cat"), 60000);
    // The command's echo has arrived: the cursor is on the line under it.
    const auto commandRow = [view] {
        const QStringList rows = view->screenText();
        // The last one: typed ahead of the prompt, the command shows twice.
        for (int row = int(rows.size()) - 1; row >= 0; --row) {
            if (rows[row].endsWith(QLatin1String("cat -v")))
                return row;
        }
        return -2;
    };
    ASSERT_EVENTUALLY_WITHIN(view->screen().cursor().row == commandRow() + 1, 20000);

    QTest::keyClick(view, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClicks(view, QStringLiteral("xyz"));
    QTest::keyClick(view, Qt::Key_Return);
    // The typed line (echoed) and cat's copy of it, from the top: no Ctrl+L
    // went to cat, which would show it as "^L".
    ASSERT_EVENTUALLY_WITHIN(view->screenText().value(1) == QLatin1String("xyz"), 20000);
    EXPECT_EQ(view->screenText().value(0), QLatin1String("xyz"));
    EXPECT_FALSE(screenShows(*shell, QStringLiteral("^L")));
}

TEST_F(TerminalDrawerKeys, CtrlMetaLettersMoveTheFocusBetweenTerminalPanes)
{
    const std::shared_ptr<TerminalSession> left = showFocusedShell();
    ASSERT_TRUE(left);
    drawer()->splitActiveSession(true);
    ASSERT_EQ(drawer()->allSessions().size(), 2);
    const std::shared_ptr<TerminalSession> right = drawer()->allSessions().value(1);
    ASSERT_EVENTUALLY(QApplication::focusWidget() == right->terminalView());

    QTest::keyClick(right->terminalView(), Qt::Key_H, Qt::ControlModifier | Qt::MetaModifier);
    ASSERT_EVENTUALLY(QApplication::focusWidget() == left->terminalView());
    QTest::keyClick(left->terminalView(), Qt::Key_L, Qt::ControlModifier | Qt::MetaModifier);
    ASSERT_EVENTUALLY(QApplication::focusWidget() == right->terminalView());
    // The editor's panes stayed as they were.
    EXPECT_EQ(controller->panes().size(), 1);
}

// The font keys change the size of whatever has the focus: the terminals'
// while a terminal has it, else the editor's.
struct FontKeyRow {
    const char* name;
    Qt::Key key;
    bool terminalFocused;
    double storedBefore; // both sizes; 0 is unset
    double terminalAfter;
    double editorAfter;
};

class TerminalDrawerFontKeys : public test::TerminalDrawerFixture, public ::testing::WithParamInterface<FontKeyRow> {};

TEST_P(TerminalDrawerFontKeys, ChangeTheSizeOfWhatHasTheFocus)
{
    const FontKeyRow& row = GetParam();
    const std::shared_ptr<TerminalSession> shell = showFocusedShell();
    ASSERT_TRUE(shell);
    if (row.storedBefore != 0) {
        Defaults::store().setDouble(AppSettings::terminalFontSizeKey, row.storedBefore);
        Defaults::store().setDouble(AppSettings::fontSizeKey, row.storedBefore);
    }
    if (!row.terminalFocused) {
        editorView()->setFocus();
        ASSERT_EVENTUALLY(!controller->terminalPresenter().terminalHasFocus());
    }
    int terminalChanges = 0;
    int editorChanges = 0;
    QObject observer;
    QObject::connect(&AppSettings::shared(), &AppSettings::terminalStyleChanged, &observer, [&] { ++terminalChanges; });
    QObject::connect(&AppSettings::shared(), &AppSettings::editorStyleChanged, &observer, [&] { ++editorChanges; });

    QTest::keyClick(QApplication::focusWidget(), row.key, Qt::ControlModifier);

    EXPECT_EQ(Defaults::store().doubleValue(AppSettings::terminalFontSizeKey, 0), row.terminalAfter);
    EXPECT_EQ(Defaults::store().doubleValue(AppSettings::fontSizeKey, 0), row.editorAfter);
    EXPECT_EQ(terminalChanges, row.terminalFocused ? 1 : 0);
    EXPECT_EQ(editorChanges, row.terminalFocused ? 0 : 1);
    if (row.terminalFocused) {
        EXPECT_EQ(QApplication::focusWidget(), shell->terminalView());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TerminalDrawerFontKeys,
    ::testing::Values(FontKeyRow{"CtrlEqualInATerminal", Qt::Key_Equal, true, 0, 14, 0},
                      FontKeyRow{"CtrlMinusInATerminal", Qt::Key_Minus, true, 0, 12, 0},
                      FontKeyRow{"CtrlZeroInATerminal", Qt::Key_0, true, 20, 13, 20},
                      FontKeyRow{"CtrlEqualInTheEditor", Qt::Key_Equal, false, 0, 0, 14},
                      FontKeyRow{"CtrlZeroInTheEditor", Qt::Key_0, false, 20, 20, 13}),
    [](const ::testing::TestParamInfo<FontKeyRow>& info) { return std::string(info.param.name); });

} // namespace
} // namespace morwick
