/*
 * Waits out the callbacks from showing and focusing, sends one key, then checks that a single
 * callback follows, at a pixel inside the view and with the new text already in place.
 */
#include "TextViewFixture.h"

#include "platform/SettlingWindow.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QTest>

#include <vector>

using namespace morwick;
using namespace morwick::test;

TEST(TextViewSettling, AKeysFrameIsSettledAtAPixelOfTheTextAfterTheTextIsPainted)
{
    SharedText doc;
    std::vector<QRect> settled;
    TextView* view = nullptr;
    std::vector<QString> textWhenSettled;
    SettlingWindow window([&](QBackingStore&, const QRect& pixel) {
        settled.push_back(pixel);
        // `view` is null until makeView() below, so the window must not be shown before it is set.
        textWhenSettled.push_back(view->string());
    });
    window.resize(500, 400);
    auto owned = doc.makeView();
    view = owned.release();
    // The window now owns the released view and, declared after `doc`, deletes it before the text
    // goes.
    view->setParent(&window);
    view->setGeometry(50, 40, 400, 300);
    doc.storage.setString(QStringLiteral("first line\nsecond line"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    view->setFocus();
    ASSERT_EVENTUALLY(!settled.empty());
    settled.clear();
    textWhenSettled.clear();

    QTest::keyClick(view, Qt::Key_X);
    ASSERT_EVENTUALLY(!settled.empty());
    EXPECT_EQ(settled.size(), 1u);
    EXPECT_TRUE(view->geometry().contains(settled.front().topLeft())) << settled.front().x() << "," << settled.front().y();
    EXPECT_EQ(textWhenSettled.front(), QStringLiteral("xfirst line\nsecond line"));
}
