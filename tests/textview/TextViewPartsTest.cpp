#include "TextViewFixture.h"

#include "platform/commands/ActionName.h"
#include "platform/commands/MenuItem.h"
#include "textview/TextViewPart.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPainter>

using namespace morwick;
using namespace morwick::test;

namespace text_view_parts_test {

// A part that writes down what it hears, tagged with its name, and takes the
// keys and commands it is told to.
class RecordingPart final : public TextViewPart {
public:
    RecordingPart(QString name, QStringList& log) : m_name(std::move(name)), m_log(log) {}

    QString takesAction;
    std::optional<bool> enables;
    int takesKey = 0;

    void drawUnderText(QPainter*, const QRectF&) override { note(QStringLiteral("under")); }
    void drawOverText(QPainter*, const QRectF&) override { note(QStringLiteral("over")); }
    bool handleKey(QKeyEvent* event) override { return event->key() == takesKey; }
    bool respondsTo(const QString& action) const override { return action == takesAction; }
    bool perform(const QString& action) override
    {
        note(QStringLiteral("perform ") + action);
        return action == takesAction;
    }
    std::optional<bool> validate(const QString& action) const override
    {
        return action == takesAction ? enables : std::nullopt;
    }
    void editWillBeMade(const QList<Range>&) override { note(QStringLiteral("willBeMade")); }
    void editWillBeLaidOut(const TextChange&) override { note(QStringLiteral("willBeLaidOut")); }
    void editFollowed(const TextChange&) override { note(QStringLiteral("followed")); }
    void caretsChanged(const CaretSet&, bool) override { note(QStringLiteral("caretsChanged")); }
    void caretsSettled(bool afterEdits) override
    {
        note(afterEdits ? QStringLiteral("settledAfterEdits") : QStringLiteral("settled"));
    }

private:
    void note(const QString& what) { m_log.append(m_name + QLatin1Char(' ') + what); }

    QString m_name;
    QStringList& m_log;
};

class TextViewParts : public testing::Test {
protected:
    void SetUp() override
    {
        view = doc.makeView();
        setMarked(*view, QStringLiteral("ab|c"));
        view->attachPart(first);
        view->attachPart(second);
        nextTurn();
        log.clear();
    }

    // The log of one part alone, without its name.
    QStringList logOf(const QString& name) const
    {
        QStringList entries;
        for (const QString& entry : log) {
            if (entry.startsWith(name + QLatin1Char(' ')))
                entries.append(entry.mid(name.size() + 1));
        }
        return entries;
    }

    SharedText doc;
    std::unique_ptr<TextView> view;
    QStringList log;
    RecordingPart first{QStringLiteral("first"), log};
    RecordingPart second{QStringLiteral("second"), log};
};

// A typed character is one edit: the parts hear it before it is made, before
// it is laid out and once followed, in the order they were attached, and
// hear the carets settle once, after the edit.
TEST_F(TextViewParts, HearATypedCharacterOnceInOrderAndTheCaretsSettleAfterIt)
{
    type(*view, QStringLiteral("x"));
    EXPECT_EQ(marked(*view), QStringLiteral("abx|c"));
    EXPECT_EQ(logOf(QStringLiteral("first")),
              (QStringList{QStringLiteral("willBeMade"), QStringLiteral("willBeLaidOut"), QStringLiteral("followed"),
                           QStringLiteral("caretsChanged"), QStringLiteral("settledAfterEdits")}));
    EXPECT_EQ(logOf(QStringLiteral("second")), logOf(QStringLiteral("first")));
    EXPECT_EQ(log.indexOf(QStringLiteral("first followed")) + 1, log.indexOf(QStringLiteral("second followed")));
}

// An edit the view did not make (another view's, the document's) is heard
// as it comes; what waits for the carets is heard once the turn ends, once
// for all the edits of the turn.
TEST_F(TextViewParts, EditsMadeElsewhereSettleOnceAtTheEndOfTheTurn)
{
    view->textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("1"));
    view->textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("2"));
    EXPECT_EQ(logOf(QStringLiteral("first")).count(QStringLiteral("followed")), 2);
    EXPECT_FALSE(logOf(QStringLiteral("first")).contains(QStringLiteral("settledAfterEdits")));
    EXPECT_TRUE(view->isEditFollowUpPending());
    nextTurn();
    EXPECT_EQ(logOf(QStringLiteral("first")).count(QStringLiteral("settledAfterEdits")), 1);
    EXPECT_FALSE(view->isEditFollowUpPending());
}

TEST_F(TextViewParts, CaretsMovedWithoutAnEditSettleAtOnce)
{
    view->doCommand(ActionName::moveLeft);
    EXPECT_EQ(marked(*view), QStringLiteral("a|bc"));
    EXPECT_EQ(logOf(QStringLiteral("first")), (QStringList{QStringLiteral("perform moveLeft:"),
                                                          QStringLiteral("caretsChanged"), QStringLiteral("settled")}));
}

// A part is offered each command before the view's own; the first that
// performs it ends the offer, and one that declines leaves it to the next
// and at last to the standard command.
TEST_F(TextViewParts, AreOfferedCommandsFirstAndTheFirstThatTakesOneEndsTheOffer)
{
    first.takesAction = ActionName::moveLeft;
    second.takesAction = ActionName::moveLeft;
    view->doCommand(ActionName::moveLeft);
    EXPECT_EQ(marked(*view), QStringLiteral("ab|c"));
    EXPECT_EQ(logOf(QStringLiteral("first")), QStringList{QStringLiteral("perform moveLeft:")});
    EXPECT_TRUE(logOf(QStringLiteral("second")).isEmpty());

    first.takesAction.clear();
    second.takesAction.clear();
    log.clear();
    view->perform(ActionName::moveLeft, nullptr);
    EXPECT_EQ(marked(*view), QStringLiteral("a|bc"));
    EXPECT_TRUE(logOf(QStringLiteral("second")).contains(QStringLiteral("perform moveLeft:")));
}

TEST_F(TextViewParts, AnswerForTheCommandsTheyRespondToBeforeTheView)
{
    const QString own = QStringLiteral("partOnly:");
    EXPECT_FALSE(view->respondsTo(own));
    second.takesAction = own;
    EXPECT_TRUE(view->respondsTo(own));

    // Select All is enabled by the view with text; a part may say otherwise.
    MenuItem item(QStringLiteral("Select All"), ActionName::selectAll);
    EXPECT_TRUE(view->validate(&item));
    first.takesAction = ActionName::selectAll;
    first.enables = false;
    EXPECT_FALSE(view->validate(&item));
    // A part with no say leaves the answer to the next.
    first.enables = std::nullopt;
    EXPECT_TRUE(view->validate(&item));
}

TEST_F(TextViewParts, AKeyAPartTakesNeitherTypesNorReachesTheBindings)
{
    second.takesKey = Qt::Key_X;
    type(*view, QStringLiteral("xy"));
    EXPECT_EQ(marked(*view), QStringLiteral("aby|c"));
}

TEST_F(TextViewParts, DrawUnderTheTextThenOverItAndADetachedPartHearsNothing)
{
    view->grab();
    EXPECT_EQ(log.mid(0, 4), (QStringList{QStringLiteral("first under"), QStringLiteral("second under"),
                                          QStringLiteral("first over"), QStringLiteral("second over")}));

    view->detachPart(first);
    log.clear();
    type(*view, QStringLiteral("x"));
    view->grab();
    EXPECT_TRUE(logOf(QStringLiteral("first")).isEmpty());
    EXPECT_FALSE(logOf(QStringLiteral("second")).isEmpty());
}

} // namespace text_view_parts_test
