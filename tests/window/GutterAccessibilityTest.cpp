// The gutter of an editor tab in the real window, as a screen reader finds
// it: from the window's accessible down by child() to the "Line numbers"
// group and its "Bookmark, line N" children, each listed where its parent()
// says, and by a hit test over the gutter.
#include "WindowFixture.h"

#include "core/AppSettings.h"
#include "editor/EditorTextView.h"
#include "editor/LineNumberRulerView.h"
#include "textview/TextScrollView.h"
#include "support/AccessibleTree.h"
#include "window/DocumentOpener.h"
#include "window/OpenPolicy.h"

#include <QAccessible>

namespace morwick::test {
namespace {

// The shared helper opens a file of four lines with one bookmark, and leaves the text view and its
// gutter in the fixture for the tests to compare with what accessibility reports.
class GutterAccessibility : public WindowFixture {
protected:
    void openWithBookmarkOnLine3()
    {
        AppSettings::setLineNumbers(true);
        controller->documentOpener().open(write(QStringLiteral("a.txt"), QByteArrayLiteral("one\ntwo\nthree\nfour\n")),
                                          std::nullopt, true, OpenPolicy::insertAfterActive);
        ASSERT_TRUE(pane(0)->activeTab());
        view = pane(0)->activeTab()->textView;
        ASSERT_TRUE(view);
        pane(0)->activeTab()->document->setBookmarks({8}); // "three"
        TextScrollView* scrollView = view->enclosingScrollView();
        ASSERT_NE(scrollView, nullptr);
        gutter = qobject_cast<LineNumberRulerView*>(scrollView->verticalRuler());
        ASSERT_NE(gutter, nullptr);
        // The gutter is ready for the tests once it is visible and lists the bookmark, which need
        // not be so right after opening; hence the wait.
        ASSERT_EVENTUALLY(gutter->isVisible() && !gutter->accessibilityChildren().isEmpty());
    }

    // QPointer turns null when the widget is destroyed, so a closed tab cannot leave a dangling
    // pointer here.
    QPointer<EditorTextView> view;
    QPointer<LineNumberRulerView> gutter;
};

TEST_F(GutterAccessibility, TheBookmarkIsReachedFromTheWindowChildByChildAndKnowsItsWayBack)
{
    openWithBookmarkOnLine3();
    QAccessibleInterface* top = QAccessible::queryAccessibleInterface(controller->window());
    const std::vector<AccessibleStep> path = accessiblePath(top, [](QAccessibleInterface* i) {
        return i->role() == QAccessible::StaticText && i->text(QAccessible::Name) == QStringLiteral("Bookmark, line 3");
    });
    ASSERT_GE(path.size(), 3u) << "no bookmark below the window";
    // Each link is checked both ways: the child names its parent, and the parent finds the child
    // at the index by which the walk went down.
    for (size_t k = 1; k < path.size(); ++k) {
        QAccessibleInterface* parent = path[k - 1].iface;
        QAccessibleInterface* child = path[k].iface;
        EXPECT_EQ(child->parent(), parent) << "step " << k;
        EXPECT_EQ(parent->indexOfChild(child), path[k].index) << "step " << k;
    }
    // The path ends at the bookmark, so counting back from the end gives the gutter and then the
    // scroll view. That is why at least three steps were asserted above.
    QAccessibleInterface* ruler = path[path.size() - 2].iface;
    EXPECT_EQ(ruler->object(), gutter.data());
    EXPECT_EQ(ruler->role(), QAccessible::Grouping);
    EXPECT_EQ(ruler->text(QAccessible::Name), QStringLiteral("Line numbers"));
    EXPECT_EQ(path[path.size() - 3].iface->object(), view->enclosingScrollView());

    // The text view is found the same way, beside the gutter.
    const std::vector<AccessibleStep> toText
        = accessiblePath(top, [this](QAccessibleInterface* i) { return i->object() == view.data(); });
    ASSERT_GE(toText.size(), 2u);
    // Gutter and text view have to be children of the very same scroll view interface.
    EXPECT_EQ(toText[toText.size() - 2].iface, path[path.size() - 3].iface);
}

TEST_F(GutterAccessibility, AHitTestOverTheBookmarkFindsItAndElsewhereInTheGutterTheGroup)
{
    openWithBookmarkOnLine3();
    QAccessibleInterface* top = QAccessible::queryAccessibleInterface(controller->window());
    const QRectF mark = gutter->accessibilityChildren().first().frame;
    // The frame is in the gutter's coordinates, while a hit test takes a point on the screen.
    const QPoint overMark = gutter->mapToGlobal(mark.center().toPoint());
    QAccessibleInterface* found = accessibleAt(top, overMark);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->text(QAccessible::Name), QStringLiteral("Bookmark, line 3"));
    // Qt caches the interface of an object, so asking again gives the same pointer and comparing
    // pointers is enough.
    EXPECT_EQ(found->parent(), QAccessible::queryAccessibleInterface(gutter.data()));

    const QPoint overLine2 = gutter->mapToGlobal(QPoint(gutter->width() / 2, int(mark.top() - mark.height() / 2)));
    EXPECT_EQ(accessibleAt(top, overLine2), QAccessible::queryAccessibleInterface(gutter.data()));
}

} // namespace
} // namespace morwick::test
