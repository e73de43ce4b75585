// What a screen reader gets of a terminal: a terminal element named as its
// tab with a text interface over the screen (rows as lines, the cursor as
// the caret), and new output told as text removed and inserted, gathered per
// burst so that a flood reaches the reader as a few reports, each in step
// with the screen.

#include "support/AccessibleEventRecorder.h"
#include "support/Wait.h"

#include "terminal/TerminalView.h"
#include "terminal/TerminalViewAccessible.h"

#include <gtest/gtest.h>

#include <QAccessible>

using namespace morwick;
using namespace morwick::test;

namespace {

using Kind = AccessibleEventRecorder::Kind;

class TerminalViewAccessibility : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.resize(640, 400);
        view.setAccessibleName(QStringLiteral("zsh"));
        view.show();
        accessible = QAccessible::queryAccessibleInterface(&view);
        ASSERT_NE(accessible, nullptr);
        text = accessible->textInterface();
        ASSERT_NE(text, nullptr);
    }

    QString shownText() const { return text->text(0, text->characterCount()); }

    // Applies the text events heard so far to `mirror` as a reader that
    // keeps its own copy does; the number of text events.
    int applyTo(QString& mirror)
    {
        int count = 0;
        for (const AccessibleEventRecorder::Event& e : recorder.events(&view)) {
            if (e.kind == Kind::Remove || e.kind == Kind::Update) {
                EXPECT_EQ(mirror.mid(e.position, e.removed.size()), e.removed);
                mirror.remove(e.position, e.removed.size());
            }
            if (e.kind == Kind::Insert || e.kind == Kind::Update)
                mirror.insert(e.position, e.inserted);
            if (e.kind != Kind::Cursor && e.kind != Kind::Other)
                ++count;
        }
        return count;
    }

    AccessibleEventRecorder recorder;
    TerminalView view;
    QAccessibleInterface* accessible = nullptr;
    QAccessibleTextInterface* text = nullptr;
};

} // namespace

TEST_F(TerminalViewAccessibility, ATerminalNamedAsItsTabThatReadsItsScreen)
{
    EXPECT_EQ(accessible->role(), QAccessible::Terminal);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("zsh"));
    QAccessibleInterface* parent = QAccessible::queryAccessibleInterface(view.window());
    ASSERT_NE(parent, nullptr);

    view.feed(QByteArrayLiteral("$ echo hello\r\nhello\r\n$ "));
    // Rows are lines; the prompt's blank stays up to the cursor, the caret.
    int start = -1;
    int end = -1;
    EXPECT_EQ(text->textAtOffset(2, QAccessible::LineBoundary, &start, &end), QStringLiteral("$ echo hello\n"));
    EXPECT_EQ(text->textAtOffset(14, QAccessible::LineBoundary, &start, &end), QStringLiteral("hello\n"));
    EXPECT_TRUE(shownText().startsWith(QStringLiteral("$ echo hello\nhello\n$ ")));
    EXPECT_EQ(text->cursorPosition(), int(QStringLiteral("$ echo hello\nhello\n$ ").size()));
}

TEST_F(TerminalViewAccessibility, NewOutputIsToldAsInsertedText)
{
    // Reading catches up with what waited to be told: the copy starts here.
    QString mirror = shownText();
    recorder.clear();
    view.feed(QByteArrayLiteral("$ echo hello\r\n"));
    view.feed(QByteArrayLiteral("hello\r\n$ "));
    ASSERT_EVENTUALLY(!recorder.events(&view, Kind::Insert).isEmpty() || !recorder.events(&view, Kind::Update).isEmpty());
    applyTo(mirror);
    EXPECT_EQ(mirror.toStdString(), shownText().toStdString());
    // One burst, one change, that carries what arrived.
    QList<AccessibleEventRecorder::Event> changes = recorder.events(&view, Kind::Update);
    changes += recorder.events(&view, Kind::Insert);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_TRUE(changes.first().inserted.contains(QStringLiteral("hello\n$ "))) << changes.first().inserted.toStdString();
    ASSERT_FALSE(recorder.events(&view, Kind::Cursor).isEmpty());
    EXPECT_EQ(recorder.events(&view, Kind::Cursor).last().cursor, text->cursorPosition());
}

// Output that scrolls: the rows that left the top go first, then only what
// is new arrives, so a reader hears the new line, not the whole screen.
TEST_F(TerminalViewAccessibility, ScrolledRowsLeaveAndOnlyTheNewLineArrives)
{
    for (int i = 0; i < view.rows() + 5; ++i)
        view.feed(QStringLiteral("line %1\r\n").arg(i).toUtf8());
    ASSERT_EVENTUALLY(!recorder.events(&view, Kind::Cursor).isEmpty());
    // Reading catches up with what waited to be told: the copy starts here.
    QString mirror = shownText();
    recorder.clear();
    view.feed(QByteArrayLiteral("fresh output\r\n"));
    ASSERT_EVENTUALLY(!recorder.events(&view, Kind::Cursor).isEmpty());
    applyTo(mirror);
    EXPECT_EQ(mirror.toStdString(), shownText().toStdString());
    const QList<AccessibleEventRecorder::Event> removals = recorder.events(&view, Kind::Remove);
    ASSERT_FALSE(removals.isEmpty());
    EXPECT_EQ(removals.first().position, 0);
    QString inserted;
    for (const AccessibleEventRecorder::Event& e : recorder.events(&view)) {
        inserted += e.inserted;
    }
    EXPECT_TRUE(inserted.contains(QStringLiteral("fresh output")));
    EXPECT_FALSE(inserted.contains(QStringLiteral("line 10")));
}

// A flood of output reaches the reader as a few reports, each at most a
// screen, and the reader's copy ends in step with the screen.
TEST_F(TerminalViewAccessibility, AFloodIsToldInAFewReportsThatKeepInStep)
{
    // Reading catches up with what waited to be told: the copy starts here.
    QString mirror = shownText();
    recorder.clear();
    for (int i = 0; i < 20000; ++i)
        view.feed(QStringLiteral("flood %1\r\n").arg(i).toUtf8());
    const auto lastArrived = [&] {
        for (const AccessibleEventRecorder::Event& e : recorder.events(&view)) {
            if (e.inserted.contains(QStringLiteral("flood 19999")))
                return true;
        }
        return false;
    };
    ASSERT_EVENTUALLY(lastArrived());
    const int textEvents = applyTo(mirror);
    EXPECT_EQ(mirror.toStdString(), shownText().toStdString());
    EXPECT_LE(textEvents, 4);
    const int screenSize = view.rows() * (view.columns() + 1);
    for (const AccessibleEventRecorder::Event& e : recorder.events(&view)) {
        EXPECT_LE(e.inserted.size(), screenSize);
        EXPECT_LE(e.removed.size(), screenSize);
    }
}
