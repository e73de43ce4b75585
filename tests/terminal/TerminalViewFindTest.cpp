/*
 * Drives a terminal view's find commands, wheel scrolling and input-method handling with synthetic
 * events and checks what the view reports or draws. The fixture's tests write text straight into
 * the view, so a result depends on that text and the view's size alone. Find tests feed first,
 * then show the find bar, then type into its field; the view turns the typing into a current
 * match, a selection, a count and a scroll offset. The last test needs a real shell, because
 * committed text is sent to the program and not put on the screen by the view itself.
 */
#include "platform/commands/ActionName.h"
#include "platform/commands/MenuItem.h"
#include "terminal/ChildReaper.h"
#include "terminal/MorwickTerminalView.h"
#include "terminal/TerminalFindBar.h"
#include "terminal/TerminalSession.h"

#include "support/Wait.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace morwick;
using morwick::test::waitUntil;

namespace {

// A terminal view in a shown window, fed its text directly (no shell).
class ViewFindTest : public testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(640, 400);
        // The window owns the view as its Qt parent, so the raw pointer is valid just as long as
        // `window` is.
        view = new MorwickTerminalView(window.get());
        view->setGeometry(0, 0, 640, 400);
        window->show();
        view->setFocus();
        // Focus and drawing depend on the window system, so no test goes on before the window is
        // really exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Lines "line 0" ... with "needle" on the given ones.
    void feedLines(int count, std::initializer_list<int> needles)
    {
        // Numbering starts at 0 on each call, and the last line break leaves the cursor on a blank
        // row of its own. The odd capitals of the needle let a search for "needle" prove that case
        // is ignored.
        QByteArray text;
        for (int line = 0; line < count; ++line) {
            text += "line " + QByteArray::number(line);
            if (std::find(needles.begin(), needles.end(), line) != needles.end())
                text += " NeeDLE here";
            text += "\r\n";
        }
        view->feed(text);
    }

    void typeInFindField(const QString& text)
    {
        // The field is not cleared first: keys go in wherever its caret or selection stands.
        QTest::keyClicks(view->findBar()->searchField(), text);
    }

    std::unique_ptr<QWidget> window;
    MorwickTerminalView* view = nullptr;
};

TEST_F(ViewFindTest, TheTypeTestKnowsTerminalViews)
{
    QLineEdit other(window.get());
    EXPECT_TRUE(TerminalView::isTerminalView(view));
    EXPECT_FALSE(TerminalView::isTerminalView(&other));
    EXPECT_FALSE(TerminalView::isTerminalView(nullptr));
}

TEST_F(ViewFindTest, ShowingTheFindInterfaceFocusesItsField)
{
    // The last argument is the number of the find action; one action name serves all of them, and
    // the view tells them apart by this number.
    MenuItem item(QStringLiteral("Find…"), QString::fromLatin1(ActionName::performFindAction), nullptr,
        TerminalView::showFindInterface);
    ASSERT_TRUE(view->respondsTo(item.actionName()));
    EXPECT_TRUE(view->validate(&item));
    view->perform(item.actionName(), &item);
    ASSERT_TRUE(view->isFindBarShown());
    EXPECT_EVENTUALLY(view->findBar()->searchField()->hasFocus());
    EXPECT_LE(view->findBar()->geometry().right(), view->width());
}

TEST_F(ViewFindTest, TypingFindsAndReturnStepsWithWrapAround)
{
    feedLines(10, {2, 5, 7});
    view->performFindAction(TerminalView::showFindInterface);
    typeInFindField(QStringLiteral("needle"));
    ASSERT_TRUE(view->currentMatch());
    EXPECT_EQ(view->selectedText(), QStringLiteral("NeeDLE"));
    EXPECT_EQ(view->findBar()->countText(), QStringLiteral("1 of 3"));
    QTest::keyClick(view->findBar()->searchField(), Qt::Key_Return);
    EXPECT_EQ(view->findBar()->countText(), QStringLiteral("2 of 3"));
    // From 2 of 3 these two steps go to 3 and then round to 1; Shift+Return then goes backwards
    // from 1 round to 3.
    view->performFindAction(TerminalView::nextMatch);
    view->performFindAction(TerminalView::nextMatch);
    EXPECT_EQ(view->findBar()->countText(), QStringLiteral("1 of 3"));
    QTest::keyClick(view->findBar()->searchField(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(view->findBar()->countText(), QStringLiteral("3 of 3"));
    view->performFindAction(TerminalView::previousMatch);
    EXPECT_EQ(view->findBar()->countText(), QStringLiteral("2 of 3"));

    // No fed line holds "zz", so the search fails whether the keys replace "needle" or follow it.
    typeInFindField(QStringLiteral("zz"));
    EXPECT_FALSE(view->currentMatch());
    EXPECT_EQ(view->findBar()->countText(), QStringLiteral("No results"));
}

TEST_F(ViewFindTest, AMatchInTheScrollbackIsScrolledIntoView)
{
    feedLines(300, {3});
    ASSERT_GT(view->screen().scrollback().size(), 250u);
    view->performFindAction(TerminalView::showFindInterface);
    typeInFindField(QStringLiteral("needle"));
    ASSERT_TRUE(view->currentMatch());
    EXPECT_GT(view->scrollOffset(), 250);
    EXPECT_EQ(view->selectedText(), QStringLiteral("NeeDLE"));
}

TEST_F(ViewFindTest, TheSelectionBecomesTheSearchString)
{
    feedLines(3, {1});
    view->selectAll();
    view->performFindAction(TerminalView::setSearchString);
    // The selection spans three lines, but a search string is one line, so the first is taken.
    EXPECT_EQ(view->findText(), QStringLiteral("line 0"));
    EXPECT_FALSE(view->isFindBarShown());
    view->performFindAction(TerminalView::showFindInterface);
    EXPECT_EQ(view->findBar()->searchField()->text(), QStringLiteral("line 0"));
}

TEST_F(ViewFindTest, EscapeClosesTheFindInterfaceAndTheTerminalTakesTheKeys)
{
    view->performFindAction(TerminalView::showFindInterface);
    // The field must hold the focus first, or the last check could pass without Escape having
    // given it back.
    ASSERT_EVENTUALLY(view->findBar()->searchField()->hasFocus());
    QTest::keyClick(view->findBar()->searchField(), Qt::Key_Escape);
    EXPECT_FALSE(view->isFindBarShown());
    EXPECT_EVENTUALLY(view->hasFocus());
}

TEST_F(ViewFindTest, AnActionTheViewHasNotIsRefused)
{
    EXPECT_FALSE(view->performFindAction(4));
    // The action name is one the view knows, so the refusal has to come from the number 4.
    MenuItem item(QStringLiteral("Replace"), QString::fromLatin1(ActionName::performFindAction), nullptr, 4);
    EXPECT_FALSE(view->validate(&item));
}

TEST_F(ViewFindTest, AViewScrolledBackKeepsItsLinesWhileTheFullScrollbackMoves)
{
    view->setScrollbackLines(100);
    feedLines(200, {});
    // 120 units are one notch and a notch scrolls three rows, so a row is 40 units and 400 units
    // scroll back ten.
    QWheelEvent wheel(QPointF(10, 10), view->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 40 * 10), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    ASSERT_EQ(view->scrollOffset(), 10);
    view->performFindAction(TerminalView::showFindInterface);
    typeInFindField(QStringLiteral("line 160"));
    ASSERT_TRUE(view->currentMatch());
    const qint64 line = view->currentMatch()->start.line;
    const int offset = view->scrollOffset();
    feedLines(20, {});
    // Twenty more rows pushed twenty old ones out: the view still shows
    // row `line` at the same place.
    EXPECT_EQ(view->scrollOffset(), offset + 20);
    EXPECT_EQ(view->currentMatch()->start.line, line);
}

TEST_F(ViewFindTest, TheInputMethodLearnsWhereTheCursorIs)
{
    view->feed("abc");
    const QRect rectangle = view->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QSizeF cell = view->cellSize();
    // Three letters put the cursor in column 3, counted from 0; the tolerance of a pixel allows
    // for rounding to whole pixels.
    EXPECT_NEAR(rectangle.left(), TerminalView::gridInset + 3 * cell.width(), 1.0);
    EXPECT_NEAR(rectangle.top(), TerminalView::gridInset, 1.0);
    EXPECT_TRUE(view->inputMethodQuery(Qt::ImEnabled).toBool());
    EXPECT_TRUE(view->testAttribute(Qt::WA_InputMethodEnabled));
}

TEST_F(ViewFindTest, TextBeingComposedIsDrawnAtTheCursor)
{
    view->feed("abc");
    const QImage before = view->grab().toImage();
    QInputMethodEvent composing(QStringLiteral("kan"), {});
    QApplication::sendEvent(view, &composing);
    EXPECT_EQ(view->preeditText(), QStringLiteral("kan"));
    const QImage during = view->grab().toImage();
    // The three cells after "abc", where the composed text goes.
    const QSizeF cell = view->cellSize();
    const QRect area(int(TerminalView::gridInset + 3 * cell.width()), int(TerminalView::gridInset),
        int(3 * cell.width()), int(cell.height()));
    EXPECT_NE(before.copy(area), during.copy(area));
    // An event with neither composed nor committed text ends the composition.
    QInputMethodEvent done;
    QApplication::sendEvent(view, &done);
    EXPECT_TRUE(view->preeditText().isEmpty());
}

// Committed input-method text reaches a real shell as UTF-8.
TEST(TerminalViewInputMethod, CommittedTextReachesTheShell)
{
    QWidget window;
    window.resize(640, 400);
    auto session = std::make_unique<TerminalSession>(QStringLiteral("/bin/bash"), QDir::homePath(), std::nullopt, 1);
    // Without startup files the user's own settings cannot change the prompt or the output; this
    // has to be set before the shell starts.
    session->shellArguments = {QStringLiteral("--norc"), QStringLiteral("--noprofile")};
    MorwickTerminalView* view = session->terminalView();
    view->setParent(&window);
    view->setGeometry(0, 0, 640, 400);
    window.show();
    session->ensureStarted();
    ASSERT_TRUE(session->isRunning());
    view->send("export LANG=C.UTF-8 LC_ALL=C.UTF-8; PS1='$ '\r");
    // The list of rows is searched for a row that is exactly "$", so neither the echoed command
    // nor bash's first prompt ends the wait early.
    ASSERT_TRUE(waitUntil([&] { return view->screenText().contains(QStringLiteral("$")); }, 60000));
    // No Return yet: the quote stays open so that the input method's text lands inside it.
    view->send("echo \"<");
    QInputMethodEvent composing(QStringLiteral("kan"), {});
    QApplication::sendEvent(view, &composing);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("héllo漢"));
    QApplication::sendEvent(view, &commit);
    // The final echo ends the row after the hex digits, so they stand alone on it. Had the
    // composed "kan" been sent too, 6b616e would appear among them.
    view->send(">\" | od -An -tx1 | tr -d ' \\n'; echo\r");
    // h c3a9 l l o e6bca2, between the brackets: what the shell read.
    const QString bytes = QStringLiteral("3c68c3a96c6c6fe6bca23e0a");
    EXPECT_TRUE(waitUntil([&] { return view->screenText().contains(bytes); }, 60000)) << view->screenText().join('\n').toStdString();
    session->terminate();
    session.reset();
    // The ended shell must be reaped before the test returns, so that no child is left over for
    // later tests.
    EXPECT_TRUE(waitUntil([] { return ChildReaper::instance().pendingCount() == 0; }, 60000));
}

} // namespace
