/*
 * Checks when a text view gives up first responder status and where dropped text lands. The focus
 * test moves activation between two real windows and waits for each change, because activation
 * arrives through the event loop; the drop test sends its drag events straight to the view. Both
 * attach the view to a SharedText, declared first so that the storage outlives the view.
 */
#include "TextViewFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QVBoxLayout>
#include "support/Wait.h"

using namespace morwick;
using namespace morwick::test;

namespace {

// Counts each call before passing it to TextView, so the view behaves as usual while the test sees
// how often it was asked.
struct CountingView : TextView {
    using TextView::TextView;
    int became = 0;
    int resigned = 0;
    bool becomeFirstResponder() override
    {
        ++became;
        return TextView::becomeFirstResponder();
    }
    bool resignFirstResponder() override
    {
        ++resigned;
        return TextView::resignFirstResponder();
    }
};

} // namespace

TEST(TextViewFocus, ResignsOnlyWhenFocusMovesWithinTheWindow)
{
    SharedText doc;
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* layout = new LayoutManager(&window);
    doc.storage.addListener(layout);
    auto* view = new CountingView(layout);
    view->setDelegate(&doc);
    auto* field = new QLineEdit;
    column->addWidget(view);
    column->addWidget(field);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    view->setFocus();
    ASSERT_EVENTUALLY((view->became) == (1));
    EXPECT_TRUE(view->isFirstResponderOfWindow());
    EXPECT_TRUE(view->isWindowKey());

    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_EVENTUALLY(!window.isActiveWindow());
    EXPECT_EQ(view->resigned, 0); // the window went to the background
    EXPECT_TRUE(view->isFirstResponderOfWindow());
    EXPECT_FALSE(view->isWindowKey());

    QApplication::setActiveWindow(&window);
    ASSERT_EVENTUALLY(window.isActiveWindow());
    field->setFocus();
    ASSERT_EVENTUALLY((view->resigned) == (1));
    // The window owns the layout manager and is destroyed before `doc`, so the layout leaves the
    // listener list while it still exists.
    doc.storage.removeListener(layout);
}

TEST(TextViewFocus, DroppedTextIsInsertedWhereItFalls)
{
    SharedText doc;
    auto view = doc.makeView();
    setMarked(*view, QStringLiteral("ab|cd"));
    auto* mime = new QMimeData;
    mime->setText(QStringLiteral("XY\r\nZ"));
    // Position 1 lies between a and b, away from the caret at 2, so the expected text shows that
    // the drop point decides, and that CR LF arrives as one newline.
    const QPointF at = view->widgetPoint(view->insertionPointRect(1).center());
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.get(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.get(), &move);
    QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.get(), &drop);
    EXPECT_EQ(marked(*view), QStringLiteral("a[XY\nZ]bcd"));
    EXPECT_EQ(doc.undo.undoActionName(), QStringLiteral("Drag"));
    // The drag events only borrow the mime data, so it is freed after the last one is sent.
    delete mime;
}
