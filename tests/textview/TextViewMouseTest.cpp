/*
 * Sends mouse clicks and drags to a shown view and checks the selection or text they leave. The
 * fixture loads three lines and turns character offsets into widget points by asking the layout,
 * so no test depends on pixel positions of its own. Offsets count from the start of the whole
 * text: "beta" covers 6 to 9 and the second line starts at 17.
 */
#include "TextViewFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include "support/Wait.h"

using namespace morwick;
using namespace morwick::test;

namespace {

class TextViewMouse : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = doc.makeView(500, 200);
        // The inset moves the text away from the view's corner, so a click that ignored the
        // container origin would miss its character.
        view->setTextContainerInset(QSizeF(10, 8));
        doc.storage.setString(QStringLiteral("alpha beta gamma\nsecond line here\nthird"));
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    // The widget point at the middle of the character at `index`.
    QPoint pointAt(int index) const
    {
        // The layout gives its rectangle in container coordinates, so the container origin is
        // added before the conversion to widget coordinates. The caret rectangle in caretAt needs
        // no such step.
        const QRectF box = view->layoutManager()->boundingRect(Range(index, 1)).translated(view->textContainerOrigin());
        return view->widgetPoint(box.center()).toPoint();
    }
    // The widget point of the caret position `index`.
    QPoint caretAt(int index) const
    {
        return view->widgetPoint(view->insertionPointRect(index).center()).toPoint();
    }
    // Declared before the view, so the storage and undo manager are still there when the view is
    // destroyed.
    SharedText doc;
    std::unique_ptr<TextView> view;
};

} // namespace

TEST_F(TextViewMouse, ClickPlacesTheCaret)
{
    const QRectF caret = view->insertionPointRect(8);
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, view->widgetPoint(caret.center()).toPoint());
    EXPECT_EQ(view->selectedRange(), Range(8, 0));
}

TEST_F(TextViewMouse, ShiftClickExtendsFromTheCaret)
{
    view->setSelectedRange(Range(3, 0));
    const QRectF caret = view->insertionPointRect(20);
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::ShiftModifier, view->widgetPoint(caret.center()).toPoint());
    EXPECT_EQ(view->selectedRange(), Range::fromBounds(3, 20));
}

TEST_F(TextViewMouse, DoubleClickSelectsTheWord)
{
    QTest::mouseDClick(view.get(), Qt::LeftButton, {}, pointAt(8));
    // Seventeen characters are 15 of text and the two brackets.
    EXPECT_EQ(marked(*view).left(17), QStringLiteral("alpha [beta] gamm"));
}

TEST_F(TextViewMouse, TripleClickSelectsTheLine)
{
    const QPoint p = pointAt(20);
    QTest::mouseDClick(view.get(), Qt::LeftButton, {}, p);
    // A click at the same point right after the double click counts as the third. The selected
    // line includes its newline: 16 characters plus 1, from 17.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, p);
    EXPECT_EQ(view->selectedRange(), Range(17, 17)); // "second line here\n"
}

TEST_F(TextViewMouse, DragSelectsAndReportsStillSelecting)
{
    QTest::mousePress(view.get(), Qt::LeftButton, {}, caretAt(2));
    // As in a real drag, the move names no button of its own but reports the left one as held.
    QMouseEvent move(QEvent::MouseMove, caretAt(9), view->mapToGlobal(caretAt(9)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(view.get(), &move);
    EXPECT_EQ(view->selectedRange(), Range::fromBounds(2, 9));
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, caretAt(9));
    EXPECT_EQ(view->selectedRange(), Range::fromBounds(2, 9));
}

TEST_F(TextViewMouse, MiddleClickPastesThePrimarySelection)
{
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard->supportsSelection())
        GTEST_SKIP() << "this platform has no primary selection (run under an X server)";
    // Selecting with the mouse fills the primary selection.
    QTest::mouseDClick(view.get(), Qt::LeftButton, {}, pointAt(8));
    // The paste must wait until the primary selection holds "beta", or it could insert older
    // contents.
    ASSERT_EVENTUALLY((clipboard->text(QClipboard::Selection)) == (QStringLiteral("beta")));
    QTest::mouseClick(view.get(), Qt::MiddleButton, {}, caretAt(0));
    EXPECT_TRUE(view->string().startsWith(QStringLiteral("betaalpha")));
}
