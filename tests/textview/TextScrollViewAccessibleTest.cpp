// The scroll view, its ruler and the ruler's elements as a screen reader
// meets them: reachable from the window by child() and by hit test, each
// listed where its parent() says, and every change to the elements
// announced with the element in its place.
#include "TextViewFixture.h"

#include "textview/RulerView.h"
#include "textview/TextScrollView.h"
#include "support/AccessibleEventLog.h"
#include "support/AccessibleTree.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>

using namespace morwick;
using namespace morwick::test;

namespace {

// A ruler whose elements a test sets: one per listed line, 20 points tall
// and as wide as the ruler.
struct Marks : RulerView {
    using RulerView::RulerView;
    // Line numbers counted from 1, in the order in which the elements are listed; an element's
    // index among the ruler's children is its index here.
    QList<int> lines;
    QList<AccessibleElement> accessibilityChildren() const override
    {
        QList<AccessibleElement> elements;
        for (int line : lines)
            elements.append({QStringLiteral("Bookmark, line %1").arg(line), QRectF(0, 20 * (line - 1), width(), 20), line});
        return elements;
    }
    void mark(QList<int> now)
    {
        lines = std::move(now);
        // Must follow the assignment, so that the ruler, when it looks at its elements, finds the
        // new lines.
        accessibilityChildrenMayHaveChanged();
    }
};

// Puts a scroll view with a text view and a Marks ruler in a window that is really shown, so that
// hit tests have screen positions to work with. Each test gets a fresh set and differs from the
// others only in what it marks or hides.
class ScrollViewAccessibility : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        scroll = new TextScrollView;
        // Adding the widget to the window's layout makes the window its parent, which then deletes
        // it.
        layout->addWidget(scroll);
        // release gives up the owning pointer that makeView returns; otherwise the view would be
        // deleted at the end of this statement, before the scroll view gets it.
        view = doc.makeView().release();
        scroll->setDocumentView(view);
        QString text;
        for (int i = 0; i < 200; ++i)
            text += QStringLiteral("row %1\n").arg(i);
        doc.storage.setString(text);
        marks = new Marks(view, scroll);
        marks->setAccessibleName(QStringLiteral("Line numbers"));
        marks->setRuleThickness(36);
        scroll->setVerticalRuler(marks);
        scroll->setRulersVisible(true);
        window.resize(400, 240);
        window.show();
        // Nothing about positions on the screen can be relied on until the window is exposed. A
        // failure here ends SetUp, and the test body is then not run.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Qt keeps one interface per object and returns it again while it exists, which is why the
    // tests can compare these pointers directly.
    QAccessibleInterface* accessible(QObject* object) const { return QAccessible::queryAccessibleInterface(object); }

    // Runs the turn's queued work, the ruler's look at its elements included.
    static void settle()
    {
        // What is already posted is delivered first; processEvents then takes care of anything
        // those deliveries have queued in turn.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    QWidget window;
    SharedText doc;
    TextScrollView* scroll = nullptr;
    TextView* view = nullptr;
    Marks* marks = nullptr;
};

} // namespace

TEST_F(ScrollViewAccessibility, TheRulerAndItsElementsAreReachableFromTheWindowChildByChild)
{
    marks->mark({2, 5});
    // Walks down from the window by child() alone. Each step holds an interface and the index at
    // which its parent gave it, so the path can be checked from below as well.
    const std::vector<AccessibleStep> path = accessiblePath(accessible(&window), [](QAccessibleInterface* i) {
        return i->text(QAccessible::Name) == QStringLiteral("Bookmark, line 5");
    });
    // Window, scroll area, ruler and bookmark make four steps. The lines below index back from the
    // end of the path and need at least that many.
    ASSERT_GE(path.size(), 4u) << "the bookmark cannot be reached from the window";
    for (size_t k = 1; k < path.size(); ++k) {
        QAccessibleInterface* parent = path[k - 1].iface;
        QAccessibleInterface* child = path[k].iface;
        EXPECT_EQ(child->parent(), parent) << "step " << k;
        EXPECT_EQ(parent->indexOfChild(child), path[k].index) << "step " << k;
        EXPECT_EQ(parent->child(path[k].index), child) << "step " << k;
    }
    // Counted from the end, so that further levels between the window and the scroll area would
    // not upset the test.
    QAccessibleInterface* scrollArea = path[path.size() - 3].iface;
    QAccessibleInterface* ruler = path[path.size() - 2].iface;
    EXPECT_EQ(scrollArea->object(), scroll);
    EXPECT_EQ(ruler->object(), marks);
    EXPECT_EQ(ruler->role(), QAccessible::Grouping);
    EXPECT_EQ(ruler->text(QAccessible::Name), QStringLiteral("Line numbers"));
    EXPECT_EQ(path.back().index, 1);
    EXPECT_EQ(path.back().iface->role(), QAccessible::StaticText);

    // The text comes first, the ruler after it, whether asked from above or
    // from below.
    EXPECT_EQ(scrollArea->child(0), accessible(view));
    EXPECT_EQ(scrollArea->indexOfChild(accessible(view)), 0);
    EXPECT_EQ(accessible(marks)->parent(), scrollArea);
    EXPECT_EQ(scrollArea->indexOfChild(accessible(marks)), 1);
}

TEST_F(ScrollViewAccessibility, AHitTestOverTheGutterFindsTheRulerAndOverAMarkItsElement)
{
    marks->mark({3});
    QAccessibleInterface* top = accessible(&window);
    const QPoint overMark = marks->mapToGlobal(QPoint(10, 20 * 2 + 10));
    QAccessibleInterface* found = accessibleAt(top, overMark);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->text(QAccessible::Name), QStringLiteral("Bookmark, line 3"));
    EXPECT_EQ(found->parent(), accessible(marks));
    // childAt goes down one level only, so the scroll area answers with the ruler even over a
    // mark; accessibleAt above goes on to the element.
    EXPECT_EQ(accessible(scroll)->childAt(overMark.x(), overMark.y()), accessible(marks));

    const QPoint besideMarks = marks->mapToGlobal(QPoint(10, 20 * 5 + 10));
    EXPECT_EQ(accessibleAt(top, besideMarks), accessible(marks));
    const QPoint overText = view->mapToGlobal(QPoint(30, 30));
    EXPECT_EQ(accessibleAt(top, overText), accessible(view));
}

TEST_F(ScrollViewAccessibility, TheRulerComingAndGoingIsAnnouncedAndListedOnlyWhileItShows)
{
    // Made once SetUp has shown the ruler, so that its first appearance is not among the events
    // counted here.
    AccessibleEventLog log;
    QAccessibleInterface* scrollArea = accessible(scroll);
    const int shown = scrollArea->childCount();

    scroll->setRulersVisible(false);
    EXPECT_EQ(scrollArea->childCount(), shown - 1);
    EXPECT_EQ(scrollArea->indexOfChild(accessible(marks)), -1);
    // Read with no settle in between: hiding and showing the ruler must be announced within the
    // call, unlike changes to its elements, which wait for queued work.
    auto events = log.of({QAccessible::ObjectCreated, QAccessible::ObjectDestroyed});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, QAccessible::ObjectDestroyed);
    // The ruler is announced as destroyed though the widget lives on; to a reader it has left the
    // tree. The same object is announced as created when it shows again.
    EXPECT_EQ(events[0].object, marks);
    EXPECT_EQ(events[0].indexInParent, 1); // announced while still listed

    log.clear();
    scroll->setRulersVisible(true);
    EXPECT_EQ(scrollArea->indexOfChild(accessible(marks)), 1);
    events = log.of({QAccessible::ObjectCreated, QAccessible::ObjectDestroyed});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, QAccessible::ObjectCreated);
    EXPECT_EQ(events[0].object, marks);
    EXPECT_EQ(events[0].indexInParent, 1);
}

TEST_F(ScrollViewAccessibility, ElementsKeepTheirIdentityWhileListed)
{
    marks->mark({2, 5});
    QAccessibleInterface* ruler = accessible(marks);
    ASSERT_EQ(ruler->childCount(), 2);
    const QAccessible::Id first = QAccessible::uniqueId(ruler->child(0));
    const QAccessible::Id second = QAccessible::uniqueId(ruler->child(1));
    // Asks a second time with nothing changed. A reader holds on to ids between queries, so
    // listing the elements again must not give them new ones.
    ASSERT_EQ(ruler->childCount(), 2);
    EXPECT_EQ(QAccessible::uniqueId(ruler->child(0)), first);
    EXPECT_EQ(QAccessible::uniqueId(ruler->child(1)), second);
    // Goes the other way, from the id a reader has kept back to the element and its place.
    EXPECT_EQ(ruler->indexOfChild(QAccessible::accessibleInterface(second)), 1);
}

// ---- Changes to the elements, as announced

struct ElementChange {
    const char* name;
    QList<int> before;
    QList<int> after;
    // What a reader hears, in order: "came 5 @1" (listed at index 1), "went
    // 3 @0", "renamed 9 @1".
    QStringList heard;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of ElementChange.
// Failures then show the case's name and not the bytes of the struct.
void PrintTo(const ElementChange& change, std::ostream* out)
{
    *out << change.name;
}

// The fixture it extends takes no parameter, so WithParamInterface is added beside it and SetUp is
// inherited unchanged.
class ElementChanges : public ScrollViewAccessibility, public ::testing::WithParamInterface<ElementChange> {};

// Lists one set of marks as a reader would, swaps it for another, and turns the events that follow
// into short strings to compare with the table. Afterwards it checks the resulting list, the
// identity of elements that were only renamed, and that reading the list announces nothing more.
TEST_P(ElementChanges, AreAnnouncedWithTheElementInItsPlace)
{
    const ElementChange& change = GetParam();
    marks->mark(change.before);
    QAccessibleInterface* ruler = accessible(marks);
    ASSERT_EQ(ruler->childCount(), change.before.size()); // a reader has read them
    // Ids taken before the change, by index, for the comparison of identities at the end.
    std::vector<QAccessible::Id> ids;
    for (int i = 0; i < ruler->childCount(); ++i)
        ids.push_back(QAccessible::uniqueId(ruler->child(i)));

    AccessibleEventLog log;
    marks->mark(change.after);
    // The ruler looks at its elements in queued work, so without this the log would be read too
    // early.
    settle();
    QStringList heard;
    const QString prefix = QStringLiteral("Bookmark, line ");
    for (const auto& e : log.of({QAccessible::ObjectCreated, QAccessible::ObjectDestroyed, QAccessible::NameChanged})) {
        EXPECT_EQ(e.parentId, QAccessible::uniqueId(ruler));
        const QString what = e.type == QAccessible::ObjectCreated ? QStringLiteral("came")
            : e.type == QAccessible::ObjectDestroyed             ? QStringLiteral("went")
                                                                 : QStringLiteral("renamed");
        heard.append(QStringLiteral("%1 %2 @%3").arg(what, e.name.mid(prefix.size())).arg(e.indexInParent));
    }
    // Compares order as well as content, since an index only has meaning for the list as the
    // earlier events have left it.
    EXPECT_EQ(heard, change.heard);

    // The list stands as the ruler has it; the elements that stayed (or
    // moved with their line) are the same ones a reader already knows.
    ASSERT_EQ(ruler->childCount(), change.after.size());
    for (int i = 0; i < change.after.size(); ++i)
        EXPECT_EQ(ruler->child(i)->text(QAccessible::Name), prefix + QString::number(change.after[i]));
    // Also true for an empty list, so the case in which nothing changes has its ids checked too.
    // With arrivals or departures the indices shift, and ids could no longer be matched by
    // position.
    const bool onlyMoved = std::all_of(change.heard.begin(), change.heard.end(),
                                       [](const QString& h) { return h.startsWith(QStringLiteral("renamed")); });
    if (onlyMoved) {
        for (int i = 0; i < ruler->childCount(); ++i)
            EXPECT_EQ(QAccessible::uniqueId(ruler->child(i)), ids[size_t(i)]);
    }
    // Looks at the log again after the queries above. The total must still be what was heard the
    // first time.
    EXPECT_TRUE(log.of({QAccessible::ObjectCreated, QAccessible::ObjectDestroyed, QAccessible::NameChanged}).size()
                == size_t(change.heard.size()))
        << "a query announced again what the ruler already told";
}

// Departures are told before arrivals, and from the end: when all go, 7 leaves index 1 before 3
// leaves index 0, so each index is valid when heard. From 3, 7 to 2, 6 no line is shared and both
// elements are renamed in place. From 3, 10 to 10, 90 the mark on 10 stays the same element, so 3
// goes and 90 comes, though the count is equal.
INSTANTIATE_TEST_SUITE_P(
    Rows, ElementChanges,
    ::testing::Values(ElementChange{"nothing_changed", {3, 7}, {3, 7}, {}},
                      ElementChange{"one_comes_between", {3, 7}, {3, 5, 7}, {QStringLiteral("came 5 @1")}},
                      ElementChange{"the_first_goes", {3, 7}, {7}, {QStringLiteral("went 3 @0")}},
                      ElementChange{"the_last_goes_and_one_comes_first", {3, 7}, {1, 3},
                                    {QStringLiteral("went 7 @1"), QStringLiteral("came 1 @0")}},
                      // Lines added between the marks: the second moves down.
                      ElementChange{"lines_added_above_the_second", {3, 7}, {3, 9}, {QStringLiteral("renamed 9 @1")}},
                      ElementChange{"lines_removed_above_all", {3, 7}, {2, 6},
                                    {QStringLiteral("renamed 2 @0"), QStringLiteral("renamed 6 @1")}},
                      // Scrolled: one left at the top, another came in below.
                      ElementChange{"one_scrolls_out_and_another_in", {3, 10}, {10, 90},
                                    {QStringLiteral("went 3 @0"), QStringLiteral("came 90 @1")}},
                      ElementChange{"all_go", {3, 7}, {}, {QStringLiteral("went 7 @1"), QStringLiteral("went 3 @0")}},
                      ElementChange{"first_ones_come", {}, {4}, {QStringLiteral("came 4 @0")}}),
    [](const ::testing::TestParamInfo<ElementChange>& info) { return std::string(info.param.name); });
