// What one typed key costs the views of the edited text: each view follows
// the edit once (its caret decorations, its gutter and its report to the
// caret readout), whichever view typed it and whatever else shows the text.
#include "WindowFixture.h"

#include "core/AppSettings.h"
#include "editor/EditorTextView.h"
#include "editor/CaretDecorationsPart.h"
#include "editor/LineNumberRulerView.h"
#include "textview/TextScrollView.h"
#include "search/FindBarView.h"
#include "window/DocumentOpener.h"
#include "window/OpenPolicy.h"
#include "window/StatusBarView.h"

#include <QApplication>
#include <QLineEdit>

#include <array>

namespace morwick::test {
namespace {

class KeystrokeFanOut : public WindowFixture {
protected:
    // What a view has done so far to follow edits and caret moves.
    struct Counts {
        int gutter = 0;
        int decorations = 0;
        int readoutReports = 0;
        bool operator==(const Counts&) const = default;
    };

    static LineNumberRulerView* gutter(EditorTextView* view)
    {
        TextScrollView* scrollView = view->enclosingScrollView();
        return scrollView ? qobject_cast<LineNumberRulerView*>(scrollView->verticalRuler()) : nullptr;
    }

    Counts counts(int index) const
    {
        EditorTextView* view = views[index];
        return {gutter(view)->editsFollowed(), view->caretDecorations().passes(), reports[index]};
    }

    // Counts the view's reports to its pane, passing each on.
    void listen(int index)
    {
        EditorTextView* view = views[index];
        const std::function<void()> edited = view->onTextEdited;
        view->onTextEdited = [this, index, edited] {
            ++reports[index];
            if (edited)
                edited();
        };
        const std::function<void()> selected = view->onSelectionChange;
        view->onSelectionChange = [this, index, selected] {
            ++reports[index];
            if (selected)
                selected();
        };
    }

    std::array<QPointer<EditorTextView>, 2> views;
    std::array<int, 2> reports{0, 0};
};

TEST_F(KeystrokeFanOut, OneKeyWithTwoPanesOnOneTextAndTheFindBarOpenIsFollowedOncePerView)
{
    AppSettings::setLineNumbers(true);
    controller->documentOpener().open(write(QStringLiteral("a.txt"), QByteArrayLiteral("alpha\nbeta\nalpha\n")), std::nullopt, true,
                     OpenPolicy::insertAfterActive);
    controller->split(pane(0), true);
    ASSERT_EQ(controller->panes().size(), 2);
    ASSERT_TRUE(pane(0)->activeTab() && pane(1)->activeTab());
    ASSERT_EQ(pane(0)->activeTab()->document, pane(1)->activeTab()->document);
    views = {pane(0)->activeTab()->textView, pane(1)->activeTab()->textView};
    ASSERT_TRUE(views[0] && views[1] && views[0] != views[1]);
    ASSERT_TRUE(gutter(views[0]) && gutter(views[1]));

    // The find bar of the pane typed in is open and has found something.
    pane(1)->showFindBar();
    ASSERT_TRUE(pane(1)->isFindBarVisible());
    pane(1)->findBar()->searchField()->setText(QStringLiteral("alpha"));
    pane(1)->findBar()->runSearch(false);

    controller->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
    views[1]->setFocus(Qt::OtherFocusReason);
    ASSERT_EVENTUALLY(QApplication::focusWidget() == views[1].data());
    views[1]->setSelectedRange(Range(5, 0));
    ASSERT_EVENTUALLY(!views[0]->isEditFollowUpPending() && !views[1]->isEditFollowUpPending()
                      && controller->statusBar()->caretText().startsWith(QStringLiteral("Line 1, Column 6")));
    listen(0);
    listen(1);
    const std::array<Counts, 2> before{counts(0), counts(1)};

    QTest::keyClick(views[1], Qt::Key_S);
    ASSERT_EQ(views[1]->string(), QStringLiteral("alphas\nbeta\nalpha\n"));
    ASSERT_EVENTUALLY(!views[0]->isEditFollowUpPending() && !views[1]->isEditFollowUpPending()
                      && controller->statusBar()->caretText().startsWith(QStringLiteral("Line 1, Column 7")));
    // Whatever was still to come for this key has come.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    for (int i : {0, 1}) {
        const Counts after = counts(i);
        EXPECT_EQ(after.gutter - before[i].gutter, 1) << "gutter of view " << i;
        EXPECT_EQ(after.decorations - before[i].decorations, 1) << "decorations of view " << i;
        EXPECT_EQ(after.readoutReports - before[i].readoutReports, 1) << "readout reports of view " << i;
    }
    EXPECT_EQ(views[1]->selectedRange(), Range(6, 0));
    EXPECT_EQ(views[0]->string(), views[1]->string());
}

} // namespace
} // namespace morwick::test
