// The find bar of a pane in a real window, as wide as one pane and as
// narrow as three side by side in the narrowest window: its rows keep their
// leading edge, the search and replace boxes giving up their width first,
// and the controls keep their order after them.

#include "core/ChromeMetrics.h"
#include "search/FindBarView.h"
#include "search/FindPushButton.h"
#include "search/FindToggleButton.h"
#include "support/RowName.h"
#include "widgets/ChromeButton.h"
#include "widgets/RoundedFieldBox.h"
#include "window/WindowFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace morwick::test {
namespace {

struct PaneRow {
    const char* name;
    int panes;
    bool fits; // the rows are wide enough for every control
};

class FindBarInNarrowPanes : public WindowFixture, public ::testing::WithParamInterface<PaneRow> {};

TEST_P(FindBarInNarrowPanes, KeepTheLeadingEdgeAndTheOrderOfTheControls)
{
    controller->documentOpener().open(write(QStringLiteral("notes.txt"), "one two three\n"), std::nullopt, true,
                                      OpenPolicy::insertAfterActive);
    for (int n = 1; n < GetParam().panes; ++n)
        controller->split(controller->focusedPane(), true);
    ASSERT_EQ(int(controller->panes().size()), GetParam().panes);
    QWidget* window = controller->window();
    window->resize(GetParam().fits ? 1200 : window->minimumWidth(), 600);
    ASSERT_EVENTUALLY(window->width() == (GetParam().fits ? 1200 : window->minimumWidth()));

    controller->focusedPane()->showFindBar();
    FindBarView* bar = controller->focusedPane()->findBar();
    ASSERT_NE(bar, nullptr);
    bar->setReplaceShown(true, false);
    ASSERT_EVENTUALLY(bar->isVisible() && bar->replaceBox()->isVisible());
    ASSERT_EVENTUALLY(bar->width() == controller->focusedPane()->view()->width());
    bar->searchField()->setText(QStringLiteral("two"));
    QCoreApplication::processEvents();

    const int edge = int(Chrome::pad(10));
    const auto checkRow = [&](RoundedFieldBox* box, QWidget* field, const QList<QWidget*>& after) {
        SCOPED_TRACE(box == bar->searchBox() ? "search row" : "replace row");
        EXPECT_EQ(box->geometry().left(), edge);
        EXPECT_GE(box->width(), 0);
        EXPECT_GE(field->mapTo(bar, QPoint(0, 0)).x(), edge);
        int x = box->geometry().left() + box->width();
        for (QWidget* control : after) {
            EXPECT_GE(control->geometry().left(), x) << control->metaObject()->className();
            x = control->geometry().left() + control->width();
        }
        if (GetParam().fits) {
            EXPECT_EQ(x, bar->width() - edge);
        }
    };
    checkRow(bar->searchBox(), bar->searchField(),
             {bar->caseButton(), bar->wordButton(), bar->regexButton(), bar->replaceToggle(), bar->countLabel(),
              bar->prevButton(), bar->nextButton(), bar->closeButton()});
    checkRow(bar->replaceBox(), bar->replaceField(), {bar->replaceButton(), bar->replaceAllButton()});
    if (GetParam().fits) {
        EXPECT_GE(bar->searchBox()->width(), int(Chrome::pad(60)));
    } else {
        // Too narrow for every control: the toggles nearest the field stay
        // in the bar.
        EXPECT_LT(bar->width(), 300);
        EXPECT_LE(bar->caseButton()->geometry().right(), bar->width());
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, FindBarInNarrowPanes,
                         ::testing::Values(PaneRow{"one_wide_pane", 1, true}, PaneRow{"three_panes_narrowest_window", 3, false}),
                         rowName<PaneRow>);

} // namespace
} // namespace morwick::test
