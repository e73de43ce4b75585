#include "textmodel/UndoManager.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>
#include <QTest>
#include "support/Wait.h"

using namespace morwick;

namespace {

// A value with undoable set(): each change registers the inverse.
struct Value : QObject {
    UndoManager* undo = nullptr;
    QString text;
    void set(const QString& to)
    {
        const QString from = text;
        undo->registerUndo(this, [this, from] { set(from); }, from.size() * qsizetype(sizeof(QChar)));
        text = to;
    }
};

} // namespace

class UndoManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager.setGroupsByEvent(false);
        value.undo = &manager;
    }
    UndoManager manager;
    Value value;
};

TEST_F(UndoManagerTest, GroupIsOneStepWithItsName)
{
    manager.beginUndoGrouping();
    value.set(QStringLiteral("a"));
    value.set(QStringLiteral("ab"));
    manager.setActionName(QStringLiteral("Move Line Up"));
    manager.endUndoGrouping();

    EXPECT_EQ(manager.undoCount(), 1);
    EXPECT_EQ(manager.undoMenuItemTitle(), QStringLiteral("Undo Move Line Up"));
    manager.undo();
    EXPECT_EQ(value.text, QString());
    EXPECT_EQ(manager.redoMenuItemTitle(), QStringLiteral("Redo Move Line Up"));
    manager.redo();
    EXPECT_EQ(value.text, QStringLiteral("ab"));
    EXPECT_EQ(manager.undoMenuItemTitle(), QStringLiteral("Undo Move Line Up"));
}

TEST_F(UndoManagerTest, NestedGroupsJoinTheirParentAndTheTopLevelNameShows)
{
    manager.beginUndoGrouping();
    manager.setActionName(QStringLiteral("Outer"));
    value.set(QStringLiteral("1"));
    manager.beginUndoGrouping();
    value.set(QStringLiteral("2"));
    manager.endUndoGrouping();
    manager.endUndoGrouping();
    EXPECT_EQ(manager.undoCount(), 1);
    EXPECT_EQ(manager.undoActionName(), QStringLiteral("Outer"));
    manager.undo();
    EXPECT_EQ(value.text, QString());
    EXPECT_FALSE(manager.canUndo());
}

TEST_F(UndoManagerTest, NewRegistrationClearsRedoButRegistrationWhileUndoingFillsIt)
{
    value.set(QStringLiteral("a"));
    value.set(QStringLiteral("b"));
    manager.undo();
    EXPECT_TRUE(manager.canRedo());
    EXPECT_FALSE(manager.isUndoing());
    value.set(QStringLiteral("c"));
    EXPECT_FALSE(manager.canRedo());
    EXPECT_EQ(manager.undoCount(), 2);
}

TEST_F(UndoManagerTest, DisabledRegistrationRecordsNothing)
{
    manager.disableUndoRegistration();
    value.set(QStringLiteral("a"));
    manager.enableUndoRegistration();
    EXPECT_FALSE(manager.canUndo());
    value.set(QStringLiteral("b"));
    EXPECT_TRUE(manager.canUndo());
    manager.removeAllActions();
    EXPECT_FALSE(manager.canUndo());
    EXPECT_EQ(manager.undoMenuItemTitle(), QStringLiteral("Undo"));
}

TEST_F(UndoManagerTest, ActionsOfADeadTargetAreSkipped)
{
    auto* other = new Value;
    other->undo = &manager;
    manager.beginUndoGrouping();
    value.set(QStringLiteral("a"));
    other->set(QStringLiteral("x"));
    manager.endUndoGrouping();
    delete other;
    manager.undo();
    EXPECT_EQ(value.text, QString());
}

TEST_F(UndoManagerTest, OverTheMemoryBudgetTheOldestStepsGoAndTheNewestStays)
{
    manager.setMemoryBudget(100);
    value.set(QString(20, u'a')); // keeps "" (0 bytes)
    value.set(QString(20, u'b')); // keeps 20 a (40 bytes)
    value.set(QString(20, u'c')); // keeps 20 b (40 bytes)
    EXPECT_EQ(manager.undoCount(), 3);
    EXPECT_EQ(manager.historyBytes(), 80);
    value.set(QString(200, u'd')); // keeps 20 c: 120 bytes, over the budget
    EXPECT_EQ(manager.undoCount(), 2);
    EXPECT_LE(manager.historyBytes(), 100);
    value.set(QString()); // keeps 200 d (400 bytes) alone: still undoable
    EXPECT_EQ(manager.undoCount(), 1);
    manager.undo();
    EXPECT_EQ(value.text, QString(200, u'd'));
    EXPECT_FALSE(manager.canUndo());
}

// What the history keeps follows every way a step comes and goes: added to,
// undone onto the redo stack, redone, dropped with a new registration and
// with the actions of a target that goes away.
TEST_F(UndoManagerTest, HistoryBytesFollowEveryChangeOfTheStacks)
{
    value.set(QString(10, u'a'));                     // keeps "" (0 bytes)
    value.set(QString(20, u'b'));                     // keeps 10 a (20 bytes)
    const quint64 step = manager.lastUndoStepId();
    ASSERT_TRUE(manager.appendToLastStep(step, &value, [] {}, 6));
    EXPECT_EQ(manager.historyBytes(), 26);
    manager.undo(); // the step is redone by setting 20 b back: 40 bytes
    EXPECT_EQ(manager.historyBytes(), 40);
    manager.redo();
    EXPECT_EQ(manager.historyBytes(), 20);
    manager.undo();
    value.set(QStringLiteral("c")); // clears the redo step; keeps 10 a
    EXPECT_EQ(manager.historyBytes(), 20);
    auto* other = new Value;
    other->undo = &manager;
    other->set(QString(5, u'x')); // keeps "" in a step of its own
    other->set(QString(7, u'y')); // keeps 5 x (10 bytes)
    EXPECT_EQ(manager.historyBytes(), 30);
    manager.removeAllActions(other);
    delete other;
    EXPECT_EQ(manager.historyBytes(), 20);
    manager.removeAllActions();
    EXPECT_EQ(manager.historyBytes(), 0);
}

TEST(UndoManagerByEvent, EachEventLoopTurnIsOneStep)
{
    UndoManager manager;
    Value value;
    value.undo = &manager;
    value.set(QStringLiteral("a"));
    value.set(QStringLiteral("ab"));
    manager.setActionName(QStringLiteral("Reload"));
    EXPECT_TRUE(manager.canUndo());
    EXPECT_EQ(manager.undoActionName(), QStringLiteral("Reload"));
    ASSERT_EVENTUALLY((manager.undoCount()) == (1));
    value.set(QStringLiteral("abc"));
    ASSERT_EVENTUALLY((manager.undoCount()) == (2));
    manager.undo();
    EXPECT_EQ(value.text, QStringLiteral("ab"));
    manager.undo();
    EXPECT_EQ(value.text, QString());
}

TEST(UndoManagerByEvent, UndoClosesTheOpenTurnFirst)
{
    UndoManager manager;
    Value value;
    value.undo = &manager;
    value.set(QStringLiteral("a"));
    manager.undo(); // same turn: the implicit group closes and is undone
    EXPECT_EQ(value.text, QString());
    EXPECT_TRUE(manager.canRedo());
}

// The clean state: undo and redo come back to it; a new step made after it
// was undone, an addition to its last step or the budget dropping it loses
// it for good.
TEST_F(UndoManagerTest, UndoAndRedoComeBackToTheCleanState)
{
    EXPECT_TRUE(manager.isClean()); // an empty history is where the text was read
    value.set(QStringLiteral("a"));
    EXPECT_FALSE(manager.isClean());
    manager.markClean();
    value.set(QStringLiteral("ab"));
    EXPECT_FALSE(manager.isClean());
    manager.undo();
    EXPECT_TRUE(manager.isClean());
    manager.undo();
    EXPECT_FALSE(manager.isClean());
    manager.redo();
    EXPECT_TRUE(manager.isClean());
    manager.redo();
    EXPECT_FALSE(manager.isClean());

    // Undone past it, then a new step: it was on the redo stack, now gone.
    manager.undo();
    manager.undo();
    value.set(QStringLiteral("x"));
    manager.undo();
    EXPECT_FALSE(manager.isClean());
}

TEST_F(UndoManagerTest, AnAdditionToTheCleanStepLosesIt)
{
    value.set(QStringLiteral("a"));
    manager.markClean();
    ASSERT_TRUE(manager.appendToLastStep(manager.lastUndoStepId(), &value, [] {}));
    EXPECT_FALSE(manager.isClean());
    manager.undo();
    manager.redo();
    EXPECT_FALSE(manager.isClean());
}

TEST_F(UndoManagerTest, TheCleanStateFollowsTheBudgetAndGoesWithIt)
{
    manager.setMemoryBudget(100);
    value.set(QString(20, u'a'));
    value.set(QString(20, u'b'));
    manager.markClean();
    value.set(QString(20, u'c'));
    value.set(QString(20, u'd')); // the two oldest steps go
    ASSERT_EQ(manager.undoCount(), 2);
    manager.undo();
    manager.undo();
    EXPECT_TRUE(manager.isClean());
    EXPECT_EQ(value.text, QString(20, u'b'));
    manager.redo();
    manager.redo();
    value.set(QString(20, u'e')); // the oldest goes: the clean state with it
    while (manager.canUndo())
        manager.undo();
    EXPECT_FALSE(manager.isClean());
}

TEST_F(UndoManagerTest, AForgottenOrClearedCleanState)
{
    manager.forgetClean();
    EXPECT_FALSE(manager.isClean());
    value.set(QStringLiteral("a"));
    manager.undo();
    EXPECT_FALSE(manager.isClean());
    manager.markClean();
    manager.removeAllActions(); // clean with nothing in it
    EXPECT_TRUE(manager.isClean());
    value.set(QStringLiteral("b"));
    manager.removeAllActions(); // not clean: stays so
    EXPECT_FALSE(manager.isClean());
}
