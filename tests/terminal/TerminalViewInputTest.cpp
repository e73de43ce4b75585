// What the view sends its program for pastes, drops, keys and the wheel:
// the program is cat -vT on a raw terminal, which shows every byte it gets.

#include "platform/NativePath.h"
#include "platform/commands/CommandRouter.h"
#include "platform/commands/MenuItem.h"
#include "platform/commands/Responder.h"
#include "terminal/ChildReaper.h"
#include "terminal/TerminalView.h"

#include "support/Wait.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProcessEnvironment>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

using namespace morwick;
using morwick::test::processWaitMs;
using morwick::test::waitUntil;

namespace {

class CatTerminal {
public:
    CatTerminal()
    {
        window = std::make_unique<QWidget>();
        window->resize(800, 400);
        view = new TerminalView(window.get());
        view->setGeometry(0, 0, 800, 400);
        window->show();
    }

    ~CatTerminal()
    {
        view->terminateProcess();
        window.reset();
        EXPECT_TRUE(waitUntil([] { return ChildReaper::instance().pendingCount() == 0; }, processWaitMs));
    }

    // Starts cat -v and waits for it; false when it does not come.
    bool start()
    {
        QStringList environment = QProcessEnvironment::systemEnvironment().toStringList();
        environment.append(QStringLiteral("TERM=xterm-256color"));
        if (!view->startProcess(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("stty raw -echo; printf READY; exec cat -vT")}, environment,
                QStringLiteral("sh"), QDir::tempPath()))
            return false;
        view->setFocus();
        return waitUntil([this] { return shown().startsWith(QStringLiteral("READY")); }, processWaitMs);
    }

    // What cat showed after READY, the rows joined, blanks left out (a row
    // ends in blanks where the text wrapped).
    QString shown() const
    {
        QString text = view->screenText().join(QString());
        text.remove(QLatin1Char(' '));
        return text;
    }

    // Waits until cat showed exactly `expected` after READY (after nothing
    // on an alternate screen); types a z after it so that what nothing was
    // sent for shows as nothing.
    bool showsExactly(const QString& expected, bool alternateScreen = false)
    {
        QTest::keyClick(view, Qt::Key_Z);
        const QString wanted = (alternateScreen ? QString() : QStringLiteral("READY")) + expected + QStringLiteral("z");
        return waitUntil([&] { return shown() == wanted; }, processWaitMs);
    }

    std::unique_ptr<QWidget> window;
    TerminalView* view = nullptr;
};

// The text of the report: pasting it ends a bracketed paste where it says
// so, and Return runs the second command, unless the paste is filtered.
const QString injection = QStringLiteral("echo safe\x1b[201~\necho INJECTED\n");
// As cat -v shows the filtered paste, blanks left out.
const QString injectionShown = QStringLiteral("^[[200~echosafe[201~^MechoINJECTED^M^[[201~");

TEST(TerminalViewPaste, TheClipboardPastedWithTheKeysCannotEndABracketedPaste)
{
    CatTerminal terminal;
    ASSERT_TRUE(terminal.start());
    terminal.view->feed(QByteArrayLiteral("\x1b[?2004h"));
    QApplication::clipboard()->setText(injection);
    QTest::keyClick(terminal.view, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(terminal.showsExactly(injectionShown)) << terminal.shown().toStdString();
}

TEST(TerminalViewPaste, AMiddleClickPastesThePrimarySelectionFiltered)
{
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard->supportsSelection())
        GTEST_SKIP() << "this platform has no primary selection (run under an X server)";
    CatTerminal terminal;
    ASSERT_TRUE(terminal.start());
    terminal.view->feed(QByteArrayLiteral("\x1b[?2004h"));
    clipboard->setText(injection, QClipboard::Selection);
    QTest::mouseClick(terminal.view, Qt::MiddleButton, {}, QPoint(40, 40));
    EXPECT_TRUE(terminal.showsExactly(injectionShown)) << terminal.shown().toStdString();
}

// Drags a `data` drop onto the view; returns whether the view took it.
bool drop(TerminalView* view, QMimeData* data)
{
    const QPoint at(40, 40);
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &dropped);
    return dropped.isAccepted();
}

TEST(TerminalViewPaste, DroppedTextIsPastedFiltered)
{
    CatTerminal terminal;
    ASSERT_TRUE(terminal.start());
    terminal.view->feed(QByteArrayLiteral("\x1b[?2004h"));
    QMimeData data;
    data.setText(injection);
    ASSERT_TRUE(drop(terminal.view, &data));
    EXPECT_TRUE(terminal.showsExactly(injectionShown)) << terminal.shown().toStdString();
}

TEST(TerminalViewPaste, DroppedFilesAreTypedAsQuotedNamesWithoutControls)
{
    CatTerminal terminal;
    ASSERT_TRUE(terminal.start());
    terminal.view->feed(QByteArrayLiteral("\x1b[?2004h"));
    QMimeData data;
    // A plain name, and one made to end a paste and run a command.
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a b")),
        NativePath::fileUrl(NativePath::decode(QByteArrayLiteral("/tmp/it's\x1b[201~\necho INJECTED\n")))});
    ASSERT_TRUE(drop(terminal.view, &data));
    EXPECT_TRUE(terminal.showsExactly(
        QStringLiteral("^[[200~'/tmp/ab''/tmp/it'\\''s'?'[201~'?'echoINJECTED'?''^[[201~")))
        << terminal.shown().toStdString();
}

TEST(TerminalViewPaste, NothingIsTakenWithoutAProgram)
{
    CatTerminal terminal;
    QMimeData data;
    data.setText(QStringLiteral("text"));
    EXPECT_FALSE(drop(terminal.view, &data));
}

// A key and what the program gets for it, as cat -v shows it.
struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* shown;
};

void PrintTo(const KeyCase& row, std::ostream* stream)
{
    *stream << row.name;
}

class TerminalViewKeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(TerminalViewKeyTest, SendsWhatXtermSends)
{
    CatTerminal terminal;
    ASSERT_TRUE(terminal.start());
    QTest::keyClick(terminal.view, GetParam().key, GetParam().modifiers);
    EXPECT_TRUE(terminal.showsExactly(QString::fromLatin1(GetParam().shown))) << terminal.shown().toStdString();
}

constexpr Qt::KeyboardModifiers ctrl = Qt::ControlModifier;

const KeyCase keyCases[] = {
    {"ctrl_6_is_record_separator", Qt::Key_6, ctrl, "^^"},
    {"ctrl_2_is_nul", Qt::Key_2, ctrl, "^@"},
    {"ctrl_3_is_escape", Qt::Key_3, ctrl, "^["},
    {"ctrl_5_is_group_separator", Qt::Key_5, ctrl, "^]"},
    {"ctrl_8_is_delete", Qt::Key_8, ctrl, "^?"},
    {"ctrl_slash_is_unit_separator", Qt::Key_Slash, ctrl, "^_"},
    {"ctrl_space_is_nul", Qt::Key_Space, ctrl, "^@"},
    {"ctrl_i_is_tab", Qt::Key_I, ctrl, "^I"},
    {"ctrl_m_is_return", Qt::Key_M, ctrl, "^M"},
    {"ctrl_bracket_is_escape", Qt::Key_BracketLeft, ctrl, "^["},
    {"ctrl_shift_a_is_control_a", Qt::Key_A, ctrl | Qt::ShiftModifier, "^A"},
    {"ctrl_alt_a_has_an_escape_before", Qt::Key_A, ctrl | Qt::AltModifier, "^[^A"},
    {"backspace_is_delete", Qt::Key_Backspace, Qt::NoModifier, "^?"},
    {"ctrl_backspace_is_backspace", Qt::Key_Backspace, ctrl, "^H"},
    {"shift_backspace_is_delete", Qt::Key_Backspace, Qt::ShiftModifier, "^?"},
    {"alt_backspace_has_an_escape_before", Qt::Key_Backspace, Qt::AltModifier, "^[^?"},
    {"ctrl_return_is_return", Qt::Key_Return, ctrl, "^M"},
    {"shift_return_is_return", Qt::Key_Return, Qt::ShiftModifier, "^M"},
    {"shift_tab_is_back_tab", Qt::Key_Tab, Qt::ShiftModifier, "^[[Z"},
    {"shift_escape_is_escape", Qt::Key_Escape, Qt::ShiftModifier, "^["},
    {"ctrl_up_is_modified", Qt::Key_Up, ctrl, "^[[1;5A"},
};

INSTANTIATE_TEST_SUITE_P(Keys, TerminalViewKeyTest, testing::ValuesIn(keyCases),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// With the backarrow key mode on, Backspace sends BS and Ctrl+Backspace DEL.
TEST(TerminalViewKeys, TheBackarrowKeyModeSwapsBackspaceAndDelete)
{
    CatTerminal terminal;
    ASSERT_TRUE(terminal.start());
    terminal.view->feed(QByteArrayLiteral("\x1b[?67h"));
    QTest::keyClick(terminal.view, Qt::Key_Backspace);
    QTest::keyClick(terminal.view, Qt::Key_Backspace, ctrl);
    terminal.view->feed(QByteArrayLiteral("\x1b[?67l"));
    QTest::keyClick(terminal.view, Qt::Key_Backspace);
    EXPECT_TRUE(terminal.showsExactly(QStringLiteral("^H^?^?"))) << terminal.shown().toStdString();
}

// Stands in for a window's owner that can insert a line after the caret.
class LineInserter final : public Responder {
public:
    bool respondsTo(const QString& action) const override { return action == QLatin1String("insertLineAfter:"); }
    void perform(const QString&, QObject*) override { ++inserted; }
    int inserted = 0;
};

// Ctrl+Return is the shell's (a carriage return, as xterm sends it) while
// the menu item that shows it cannot do its command there; when it can, the
// command runs and the shell gets nothing.
TEST(TerminalViewKeys, CtrlReturnGoesToTheShellUnlessAShownMenuItemTakesIt)
{
    CatTerminal terminal;
    auto* bar = new QMenuBar(terminal.window.get());
    QMenu* edit = bar->addMenu(QStringLiteral("Edit"));
    auto* item = new MenuItem(QStringLiteral("Insert Line After"), QStringLiteral("insertLineAfter:"), edit);
    item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    edit->addAction(item);
    // Its key works in the window, as the main menu's keys do.
    terminal.window->addAction(item);
    ASSERT_TRUE(terminal.start());
    QTest::keyClick(terminal.view, Qt::Key_Return, ctrl);
    EXPECT_TRUE(terminal.showsExactly(QStringLiteral("^M"))) << terminal.shown().toStdString();

    LineInserter inserter;
    CommandRouter::setWindowResponder(terminal.window.get(), &inserter);
    QTest::keyClick(terminal.view, Qt::Key_Return, ctrl);
    // Nothing more than before (z, z after it).
    EXPECT_TRUE(terminal.showsExactly(QStringLiteral("^Mz"))) << terminal.shown().toStdString();
    EXPECT_EQ(inserter.inserted, 1);
    CommandRouter::setWindowResponder(terminal.window.get(), nullptr);
}

// With newline mode on (as vttest turns it on) Return sends a line feed
// after its carriage return, whatever is held with it; without, it does not.
TEST(TerminalViewKeys, ReturnFollowsNewlineMode)
{
    for (const Qt::KeyboardModifiers held : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier),
                                             Qt::KeyboardModifiers(Qt::AltModifier)}) {
        for (const bool newlineMode : {true, false}) {
            CatTerminal terminal;
            ASSERT_TRUE(terminal.start());
            if (newlineMode)
                terminal.view->feed(QByteArrayLiteral("\x1b[20h"));
            QTest::keyClick(terminal.view, Qt::Key_Return, held);
            QTest::keyClick(terminal.view, Qt::Key_Z);
            const QString escape = held == Qt::AltModifier ? QStringLiteral("^[") : QString();
            const QStringList wanted = newlineMode ? QStringList{QStringLiteral("READY") + escape + QStringLiteral("^M"), QStringLiteral("z")}
                                                   : QStringList{QStringLiteral("READY") + escape + QStringLiteral("^Mz"), QString()};
            const auto rows = [&] {
                QStringList shown = terminal.view->screenText().mid(0, 2);
                for (QString& row : shown)
                    row.remove(QLatin1Char(' '));
                return shown;
            };
            EXPECT_TRUE(waitUntil([&] { return rows() == wanted; }, processWaitMs))
                << int(held) << " newline mode " << newlineMode << ": " << rows().join(QLatin1Char('|')).toStdString();
        }
    }
}

// A pointer moved without a button is reported to a program that asked for
// every motion, and to no other.
TEST(TerminalViewMouse, MotionWithoutAButtonIsReportedOnlyWhenEveryMotionIsAsked)
{
    for (const bool everyMotion : {true, false}) {
        CatTerminal terminal;
        ASSERT_TRUE(terminal.start());
        terminal.view->feed(everyMotion ? QByteArrayLiteral("\x1b[?1003h\x1b[?1006h") : QByteArrayLiteral("\x1b[?1002h\x1b[?1006h"));
        const QSizeF cell = terminal.view->cellSize();
        const QPointF at(TerminalView::gridInset + 4.5 * cell.width(), TerminalView::gridInset + 2.5 * cell.height());
        QMouseEvent move(QEvent::MouseMove, at, terminal.view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(terminal.view, &move);
        EXPECT_TRUE(terminal.showsExactly(everyMotion ? QStringLiteral("^[[<35;5;3M") : QString()))
            << everyMotion << ": " << terminal.shown().toStdString();
    }
}

// The wheel turned over a program: what it asked for before, the modifiers
// held, the turn (120 a notch, up positive) and what the program gets. The
// pointer is over row 3, column 5.
struct WheelCase {
    const char* name;
    QByteArray asked;
    Qt::KeyboardModifiers modifiers;
    int delta;
    const char* shown;
};

void PrintTo(const WheelCase& row, std::ostream* stream)
{
    *stream << row.name;
}

class TerminalViewWheelTest : public testing::TestWithParam<WheelCase> {};

TEST_P(TerminalViewWheelTest, ReportsTheWheelAsTheProgramAsked)
{
    CatTerminal terminal;
    ASSERT_TRUE(terminal.start());
    terminal.view->feed(GetParam().asked);
    const QSizeF cell = terminal.view->cellSize();
    const QPointF at(TerminalView::gridInset + 4.5 * cell.width(), TerminalView::gridInset + 2.5 * cell.height());
    QWheelEvent wheel(at, terminal.view->mapToGlobal(at), QPoint(), QPoint(0, GetParam().delta), Qt::NoButton,
        GetParam().modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(terminal.view, &wheel);
    EXPECT_TRUE(terminal.showsExactly(QString::fromLatin1(GetParam().shown), terminal.view->screen().isAlternateScreen()))
        << terminal.shown().toStdString();
}

const WheelCase wheelCases[] = {
    {"up_as_button_4_in_sgr", "\x1b[?1000;1006h", Qt::NoModifier, 360, "^[[<64;5;3M^[[<64;5;3M^[[<64;5;3M"},
    {"down_as_button_5_in_sgr", "\x1b[?1002h\x1b[?1006h", Qt::NoModifier, -120, "^[[<65;5;3M"},
    {"up_as_button_4_of_old", "\x1b[?1000h", Qt::NoModifier, 120, "^[[M`%#"},
    {"notches_add_up", "\x1b[?1000;1006h", Qt::NoModifier, 200, "^[[<64;5;3M"},
    {"reports_on_the_alternate_screen_too", "\x1b[?1049h\x1b[?1000;1006h", Qt::NoModifier, 120, "^[[<64;5;3M"},
    {"half_a_notch_is_nothing_yet", "\x1b[?1000;1006h", Qt::NoModifier, 60, ""},
    {"shift_scrolls_the_view_instead", "\x1b[?1000;1006h", Qt::ShiftModifier, 120, ""},
    {"arrows_on_the_alternate_screen_without_reports", "\x1b[?1049h", Qt::NoModifier, 120, "^[[A^[[A^[[A"},
    {"nothing_on_the_normal_screen_without_reports", "", Qt::NoModifier, 120, ""},
};

INSTANTIATE_TEST_SUITE_P(Turns, TerminalViewWheelTest, testing::ValuesIn(wheelCases),
    [](const testing::TestParamInfo<WheelCase>& info) { return std::string(info.param.name); });

} // namespace
