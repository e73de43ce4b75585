// An input method's composition ends, committed as it shows, before anything
// that acts on the text behind it: an undo or redo, a command, a click, a
// caret key, a key it lets through, a focus change, a menu, an edit of
// another's. The undo then takes back what the user saw, and the history
// stays whole.

#include "EditorViewFixture.h"
#include "support/RowName.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>

#include <vector>

using namespace morwick;
using namespace morwick::test;

namespace {

class CompositionEnds;

struct EndRow {
    const char* name;
    // Carets at the ends of the first line, or of the first three.
    int carets;
    // Whether "QR" was undone before composing (so a redo is waiting).
    bool qrUndone;
    void (*act)(CompositionEnds&);
    // The text and its carets once the act is done, and the history then.
    const char* afterAct;
    int undoSteps;
    int redoSteps;
    // Once "z" is typed after it.
    const char* afterTyping;
    // The texts one undo after another gives back, to the start.
    std::vector<const char*> undone;
};

class CompositionEnds : public EditorViewTest, public testing::WithParamInterface<EndRow> {
public:
    // What the acts of the table reach.
    using EditorViewTest::document;
    using EditorViewTest::nextTurn;
    using EditorViewTest::view;
    using EditorViewTest::window;

    void compose(const QString& preedit)
    {
        QInputMethodEvent composing(preedit, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, 1, 1)});
        QCoreApplication::sendEvent(view, &composing);
        nextTurn();
    }

    // A point on the caret position `at`.
    QPoint pointAt(int at) const
    {
        return view->widgetPoint(view->insertionPointRect(at).center()).toPoint();
    }

    void clickAt(int at)
    {
        QTest::mouseClick(view, Qt::LeftButton, {}, pointAt(at));
        nextTurn();
    }

    QLineEdit* otherField = nullptr;
};

QString compositionText(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

TEST_P(CompositionEnds, CommitsAsItShowsAndKeepsTheHistoryWhole)
{
    const EndRow& row = GetParam();
    open(QStringLiteral("aa\nbb\ncc\n|"));
    otherField = new QLineEdit(window.get());
    window->layout()->addWidget(otherField);
    type(QStringLiteral("QR"));
    if (row.qrUndone)
        undo();
    view->setCaretRanges(row.carets == 3 ? QList<Range>{Range(2, 0), Range(5, 0), Range(8, 0)}
                                         : QList<Range>{Range(2, 0)});
    nextTurn();
    compose(QStringLiteral("\u00a4"));
    ASSERT_TRUE(view->composition().hasMarkedText());
    ASSERT_EQ(view->composition().markedRanges().size(), row.carets);

    row.act(*this);
    EXPECT_FALSE(view->composition().hasMarkedText());
    EXPECT_EQ(marked(), compositionText(row.afterAct));
    EXPECT_EQ(document->undoManager()->undoCount(), row.undoSteps);
    EXPECT_EQ(document->undoManager()->redoCount(), row.redoSteps);

    // What is typed next goes where the carets are now, as plain typing, in
    // the window active again.
    if (!view->hasFocus()) {
        QApplication::setActiveWindow(window.get());
        view->setFocus();
        ASSERT_EVENTUALLY(view->hasFocus());
    }
    type(QStringLiteral("z"));
    EXPECT_EQ(marked(), compositionText(row.afterTyping));

    std::vector<QString> undone;
    while (document->undoManager()->canUndo() && undone.size() < 8) {
        undo();
        undone.push_back(view->string());
    }
    std::vector<QString> expected;
    for (const char* t : row.undone)
        expected.push_back(compositionText(t));
    EXPECT_EQ(undone, expected);
}

void endByUndoKey(CompositionEnds& t)
{
    QTest::keyClick(t.view, Qt::Key_Z, Qt::ControlModifier);
    CompositionEnds::nextTurn();
}

void endByRedoKey(CompositionEnds& t)
{
    QTest::keyClick(t.view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    CompositionEnds::nextTurn();
}

void endByClickAtTheEnd(CompositionEnds& t)
{
    t.clickAt(int(t.view->string().size()));
}

void endByLeftKey(CompositionEnds& t)
{
    QTest::keyClick(t.view, Qt::Key_Left);
    CompositionEnds::nextTurn();
}

void endByTypingY(CompositionEnds& t)
{
    QTest::keyClicks(t.view, QStringLiteral("y"));
    CompositionEnds::nextTurn();
}

void endByFocusElsewhere(CompositionEnds& t)
{
    t.otherField->setFocus(Qt::MouseFocusReason);
    ASSERT_EVENTUALLY(t.otherField->hasFocus());
    CompositionEnds::nextTurn();
}

void endByPopupMenu(CompositionEnds& t)
{
    QMenu menu(t.window.get());
    menu.addAction(QStringLiteral("Item"));
    menu.popup(t.window->mapToGlobal(QPoint(10, 10)));
    ASSERT_EVENTUALLY(QApplication::activePopupWidget() == &menu);
    menu.close();
    ASSERT_EVENTUALLY(QApplication::activePopupWidget() == nullptr);
    CompositionEnds::nextTurn();
}

void endByDuplicatingLines(CompositionEnds& t)
{
    t.view->perform(QString::fromLatin1(ActionName::duplicateLines), nullptr);
    CompositionEnds::nextTurn();
}

void endByDocumentEdit(CompositionEnds& t)
{
    t.document->applyReplacements({{Range(0, 2), QStringLiteral("AA")}}, QStringLiteral("Replace All"));
    CompositionEnds::nextTurn();
}

INSTANTIATE_TEST_SUITE_P(Table, CompositionEnds, testing::Values(
    // Undo undoes the composition the user sees, then what came before it.
    EndRow{"undo_one_caret", 1, false, &endByUndoKey, "aa|\nbb\ncc\nQR", 1, 1, "aaz|\nbb\ncc\nQR",
           {"aa\nbb\ncc\nQR", "aa\nbb\ncc\n"}},
    EndRow{"undo_three_carets", 3, false, &endByUndoKey, "aa|\nbb\ncc\nQR", 1, 1, "aaz|\nbb\ncc\nQR",
           {"aa\nbb\ncc\nQR", "aa\nbb\ncc\n"}},
    // The composition is typing, which a waiting redo gives way to.
    EndRow{"redo_one_caret", 1, true, &endByRedoKey, "aa¤|\nbb\ncc\n", 1, 0, "aa¤z|\nbb\ncc\n", {"aa\nbb\ncc\n"}},
    EndRow{"redo_three_carets", 3, true, &endByRedoKey, "aa¤|\nbb¤|\ncc¤|\n", 1, 0, "aa¤z|\nbb¤z|\ncc¤z|\n",
           {"aa¤\nbb¤\ncc¤\n", "aa\nbb\ncc\n"}},
    // A click elsewhere: the keys that follow type there.
    EndRow{"click_one_caret", 1, false, &endByClickAtTheEnd, "aa¤\nbb\ncc\nQR|", 2, 0, "aa¤\nbb\ncc\nQRz|",
           {"aa¤\nbb\ncc\nQR", "aa\nbb\ncc\nQR", "aa\nbb\ncc\n"}},
    EndRow{"click_three_carets", 3, false, &endByClickAtTheEnd, "aa¤\nbb¤\ncc¤\nQR|", 2, 0, "aa¤\nbb¤\ncc¤\nQRz|",
           {"aa¤\nbb¤\ncc¤\nQR", "aa\nbb\ncc\nQR", "aa\nbb\ncc\n"}},
    EndRow{"caret_key_one_caret", 1, false, &endByLeftKey, "aa|¤\nbb\ncc\nQR", 2, 0, "aaz|¤\nbb\ncc\nQR",
           {"aa¤\nbb\ncc\nQR", "aa\nbb\ncc\nQR", "aa\nbb\ncc\n"}},
    EndRow{"caret_key_three_carets", 3, false, &endByLeftKey, "aa|¤\nbb|¤\ncc|¤\nQR", 2, 0, "aaz|¤\nbbz|¤\nccz|¤\nQR",
           {"aa¤\nbb¤\ncc¤\nQR", "aa\nbb\ncc\nQR", "aa\nbb\ncc\n"}},
    // A key the input method lets through is typed after the composition.
    EndRow{"typed_key_one_caret", 1, false, &endByTypingY, "aa¤y|\nbb\ncc\nQR", 2, 0, "aa¤yz|\nbb\ncc\nQR",
           {"aa\nbb\ncc\nQR", "aa\nbb\ncc\n"}},
    EndRow{"typed_key_three_carets", 3, false, &endByTypingY, "aa¤y|\nbb¤y|\ncc¤y|\nQR", 3, 0, "aa¤yz|\nbb¤yz|\ncc¤yz|\nQR",
           {"aa¤y\nbb¤y\ncc¤y\nQR", "aa¤\nbb¤\ncc¤\nQR", "aa\nbb\ncc\nQR", "aa\nbb\ncc\n"}},
    // Another widget taking the keyboard: the first caret stays.
    EndRow{"focus_change_one_caret", 1, false, &endByFocusElsewhere, "aa¤|\nbb\ncc\nQR", 2, 0, "aa¤z|\nbb\ncc\nQR",
           {"aa\nbb\ncc\nQR", "aa\nbb\ncc\n"}},
    EndRow{"focus_change_three_carets", 3, false, &endByFocusElsewhere, "aa¤|\nbb¤\ncc¤\nQR", 2, 0, "aa¤z|\nbb¤\ncc¤\nQR",
           {"aa¤\nbb¤\ncc¤\nQR", "aa\nbb\ncc\nQR", "aa\nbb\ncc\n"}},
    // A menu borrows the keyboard and gives it back: every caret stays.
    EndRow{"menu_one_caret", 1, false, &endByPopupMenu, "aa¤|\nbb\ncc\nQR", 2, 0, "aa¤z|\nbb\ncc\nQR",
           {"aa\nbb\ncc\nQR", "aa\nbb\ncc\n"}},
    EndRow{"menu_three_carets", 3, false, &endByPopupMenu, "aa¤|\nbb¤|\ncc¤|\nQR", 2, 0, "aa¤z|\nbb¤z|\ncc¤z|\nQR",
           {"aa¤\nbb¤\ncc¤\nQR", "aa\nbb\ncc\nQR", "aa\nbb\ncc\n"}},
    EndRow{"command_one_caret", 1, false, &endByDuplicatingLines, "aa¤\naa¤|\nbb\ncc\nQR", 3, 0, "aa¤\naa¤z|\nbb\ncc\nQR",
           {"aa¤\naa¤\nbb\ncc\nQR", "aa¤\nbb\ncc\nQR", "aa\nbb\ncc\nQR", "aa\nbb\ncc\n"}},
    EndRow{"command_three_carets", 3, false, &endByDuplicatingLines, "aa¤\naa¤|\nbb¤\nbb¤|\ncc¤\ncc¤|\nQR", 3, 0,
           "aa¤\naa¤z|\nbb¤\nbb¤z|\ncc¤\ncc¤z|\nQR",
           {"aa¤\naa¤\nbb¤\nbb¤\ncc¤\ncc¤\nQR", "aa¤\nbb¤\ncc¤\nQR", "aa\nbb\ncc\nQR", "aa\nbb\ncc\n"}},
    // An edit the document makes (a replacement across the text).
    EndRow{"document_edit_one_caret", 1, false, &endByDocumentEdit, "AA¤|\nbb\ncc\nQR", 3, 0, "AA¤z|\nbb\ncc\nQR",
           {"AA¤\nbb\ncc\nQR", "aa¤\nbb\ncc\nQR", "aa\nbb\ncc\nQR", "aa\nbb\ncc\n"}},
    EndRow{"document_edit_three_carets", 3, false, &endByDocumentEdit, "AA¤|\nbb¤|\ncc¤|\nQR", 3, 0,
           "AA¤z|\nbb¤z|\ncc¤z|\nQR",
           {"AA¤\nbb¤\ncc¤\nQR", "aa¤\nbb¤\ncc¤\nQR", "aa\nbb\ncc\nQR", "aa\nbb\ncc\n"}}),
    rowName<EndRow>);

// Undo reached from the undo manager itself, with no command of the view's
// before it, replays a history measured without the composition: the
// composition is taken back out first.
TEST_F(EditorViewTest, UndoWithoutTheViewTakesTheCompositionBackFirst)
{
    open(QStringLiteral("aa\nbb\ncc\n|"));
    type(QStringLiteral("QR"));
    view->setCaretRanges({Range(2, 0), Range(5, 0)});
    nextTurn();
    QInputMethodEvent composing(QStringLiteral("\u00a4"), {});
    QCoreApplication::sendEvent(view, &composing);
    document->undoManager()->undo();
    nextTurn();
    EXPECT_EQ(view->string(), QStringLiteral("aa\nbb\ncc\n"));
    EXPECT_FALSE(view->composition().hasMarkedText());
    document->undoManager()->redo();
    EXPECT_EQ(view->string(), QStringLiteral("aa\nbb\ncc\nQR"));
}

} // namespace

namespace {

// Some input methods commit what they composed once more when they are
// reset, after the view has ended the composition itself: the same text,
// with no composition open, is not typed a second time. Anything else the
// input method commits is.
TEST_F(EditorViewTest, AnInputMethodThatCommitsAgainWhenResetTypesNothingTwice)
{
    open(QStringLiteral("aa\nbb|"));
    QInputMethodEvent composing(QStringLiteral("QR"), {});
    QCoreApplication::sendEvent(view, &composing);
    QTest::mouseClick(view, Qt::LeftButton, {}, view->widgetPoint(view->insertionPointRect(0).center()).toPoint());
    nextTurn();
    EXPECT_EQ(marked(), QStringLiteral("|aa\nbbQR"));
    QInputMethodEvent again;
    again.setCommitString(QStringLiteral("QR"));
    QCoreApplication::sendEvent(view, &again);
    nextTurn();
    EXPECT_EQ(marked(), QStringLiteral("|aa\nbbQR"));
    // Once is all: the next commit of the same text is typing.
    QCoreApplication::sendEvent(view, &again);
    nextTurn();
    EXPECT_EQ(marked(), QStringLiteral("QR|aa\nbbQR"));
}

} // namespace
