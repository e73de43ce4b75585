// The find-in-folder panel on its own: activation, the debounce, the
// summary and tone, stored options, the outline's memory of collapsed
// files, keys in the fields and when Replace All may run.

#include "core/AppSettings.h"
#include "core/ChromeMetrics.h"
#include "core/Defaults.h"
#include "platform/AnnouncementView.h"
#include "search/FindPushButton.h"
#include "search/FindToggleButton.h"
#include "search/ProjectSearchOutlineView.h"
#include "search/ProjectSearchPanelView.h"
#include "support/Wait.h"
#include "core/Theme.h"
#include "widgets/FileIcon.h"
#include "widgets/RoundedFieldBox.h"
#include "window/SidebarPresenter.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace morwick::test {
namespace {

// Shows a real ProjectSearchPanelView over a temporary folder with two small files and drives it
// through its fields, buttons and keys. A search starts from an activation, from typing or from a
// direct call and ends later on the event loop, so the tests wait for isSearching() to turn false,
// or for the summary to change, before they read the results, the outline or the buttons. What the
// panel hands out through its callbacks lands in the fixture's members, where the tests compare
// it. Options and the last query pass through Defaults::store(), which outlives a single panel.
// The two width suites build on the same fixture and check geometry instead of results.
class Panel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp makes the test body be skipped, so no test runs without its
        // folder.
        ASSERT_TRUE(folder.isValid());
        // The counts in the tests rest on these two files: "needle" stands twice in a.txt and once
        // in b.md, which gives "3 matches in 2 files", while "again" stands once in all.
        write(QStringLiteral("a.txt"), "alpha needle\nneedle again\n");
        write(QStringLiteral("docs/guide/b.md"), "one needle\n");
        panel = std::make_unique<ProjectSearchPanelView>();
        panel->resize(320, 480);
        // Records the number of files handed over, not of matches: for "needle" that is 2, though
        // there are 3 matches.
        panel->onReplaceAll = [this](const QList<SearchFileResult>& results, const SearchQuery&, const QString& with) {
            replaced = results.size();
            replacement = with;
        };
        panel->onOpenResult = [this](const QString& path, Range range) { opened.append({path, range}); };
        panel->onDismiss = [this] { ++dismissed; };
        panel->show();
        // The tests that grab pixels, set the focus or measure visible regions need a window that
        // is really on the screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }

    // Writes one file under the folder, making its parent folders first, because QFile does not
    // create them. The file closes when the function returns, so its bytes are on disk before a
    // search starts.
    void write(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Activates the panel and waits until its search has ended. Where no search starts,
    // isSearching() is already false and the wait ends at once. A failed wait leaves only this
    // helper; the test that called it goes on.
    void activate(const std::optional<QString>& seed)
    {
        panel->activate(folder.path(), seed);
        ASSERT_EVENTUALLY(!panel->isSearching());
    }

    // Declared before the panel and so destroyed after it: the folder is still there while the
    // panel goes away.
    QTemporaryDir folder;
    std::unique_ptr<ProjectSearchPanelView> panel;
    // -1 means that onReplaceAll was never called, which keeps that case apart from a call with an
    // empty list.
    qsizetype replaced = -1;
    QString replacement;
    QList<std::pair<QString, Range>> opened;
    int dismissed = 0;
};

TEST_F(Panel, theFieldsAreNamedByTheirPlaceholders)
{
    EXPECT_EQ(QAccessible::queryAccessibleInterface(panel->searchField())->text(QAccessible::Name),
              QStringLiteral("Find in folder…"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(panel->replaceField())->text(QAccessible::Name),
              QStringLiteral("Replace with"));
}

// The count is news to a reader once the search ends (a label's text alone
// is never spoken), and the results are a named tree.
TEST_F(Panel, theCountIsAnnouncedWhenTheSearchEndsAndTheResultsAreNamed)
{
    activate(QStringLiteral("needle"));
    AnnouncementView* announcer = AnnouncementView::of(panel.get(), AnnouncementView::Make::never);
    ASSERT_NE(announcer, nullptr);
    EXPECT_EQ(announcer->text(), QStringLiteral("3 matches in 2 files"));
    // As plain text "(" is a valid query; only the click on the regex button turns it into a
    // broken pattern. The summary then carries an error, and the announcer has to have followed
    // it. The comparison is with summaryText(), so the test does not depend on the wording of that
    // error.
    panel->searchField()->setText(QStringLiteral("("));
    panel->regexButton()->click();
    ASSERT_EVENTUALLY(!panel->isSearching());
    EXPECT_EQ(announcer->text(), panel->summaryText());
    QAccessibleInterface* results = QAccessible::queryAccessibleInterface(panel->outline());
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->text(QAccessible::Name), QStringLiteral("Results"));
}

TEST_F(Panel, activatesWithASingleLineSeedAndStoresTheQuery)
{
    activate(QStringLiteral("needle"));
    EXPECT_EQ(panel->summaryText(), QStringLiteral("3 matches in 2 files"));
    EXPECT_EQ(Defaults::store().stringValue(ProjectSearchPanelView::queryKey), QStringLiteral("needle"));
    // Results alone enable the button; no replacement text has been set here.
    EXPECT_TRUE(panel->replaceAllButton()->isEnabled());
    // A seed with a line break is ignored; the field keeps its text.
    activate(QStringLiteral("x\ny"));
    EXPECT_EQ(panel->searchField()->text(), QStringLiteral("needle"));
}

TEST_F(Panel, anEmptyFieldTakesTheStoredQuery)
{
    // The panel was built in SetUp, before this value was stored, so the query has to be read when
    // the panel is activated and not when it is constructed.
    Defaults::store().setString(ProjectSearchPanelView::queryKey, QStringLiteral("again"));
    activate(std::nullopt);
    EXPECT_EQ(panel->searchField()->text(), QStringLiteral("again"));
    EXPECT_EQ(panel->summaryText(), QStringLiteral("1 match in 1 file"));
}

TEST_F(Panel, activatingWithNothingStartsNothing)
{
    // This needs an empty field and no stored query: a stored one would be taken into the field
    // and searched, as the test above shows.
    activate(std::nullopt);
    EXPECT_TRUE(panel->summaryText().isEmpty());
    EXPECT_TRUE(panel->summaryLabel()->isHidden());
    EXPECT_FALSE(panel->replaceAllButton()->isEnabled());
}

TEST_F(Panel, typingSearchesOnceAfterThePause)
{
    activate(std::nullopt);
    panel->searchField()->setFocus();
    QTest::keyClicks(panel->searchField(), QStringLiteral("nee"));
    // The keys have just gone in and the pause is still running, so neither a search nor a summary
    // may exist yet.
    EXPECT_FALSE(panel->isSearching());
    EXPECT_TRUE(panel->summaryText().isEmpty());
    // Waits for the summary and not for isSearching(), which is still false during the pause and
    // would end the wait before the search had begun.
    ASSERT_EVENTUALLY(panel->summaryText() == QStringLiteral("3 matches in 2 files"));
}

TEST_F(Panel, clearingTheFieldClearsTheResults)
{
    activate(QStringLiteral("needle"));
    panel->searchField()->clear();
    // Skips the typing pause. The checks follow without a wait, so an empty query has to clear the
    // results within this very call.
    panel->runSearchNow();
    EXPECT_TRUE(panel->results().isEmpty());
    EXPECT_TRUE(panel->summaryLabel()->isHidden());
    EXPECT_FALSE(panel->replaceAllButton()->isEnabled());
}

TEST_F(Panel, noResultsMarksTheBoxEmpty)
{
    activate(QStringLiteral("absent"));
    EXPECT_EQ(panel->summaryText(), QStringLiteral("No results"));
    EXPECT_EQ(panel->searchBox()->tone(), RoundedFieldBox::Tone::empty);
}

TEST_F(Panel, anInvalidPatternIsShownAndNeverSearched)
{
    // Clicked while the field is empty, so that the pattern option is already on when the seed
    // arrives.
    panel->regexButton()->click();
    EXPECT_TRUE(Defaults::store().boolValue(ProjectSearchPanelView::regexKey));
    // Calls the panel directly and not the fixture's helper: the helper waits for a search to end
    // and would hide one that had wrongly begun.
    panel->activate(folder.path(), QStringLiteral("a["));
    EXPECT_FALSE(panel->isSearching());
    EXPECT_TRUE(panel->summaryText().startsWith(QStringLiteral("Invalid pattern — ")));
    EXPECT_EQ(panel->searchBox()->tone(), RoundedFieldBox::Tone::invalid);
    // The escaped bracket makes the pattern valid. The tone is read straight after the call,
    // because neither file holds "a[" and a finished search without results would mark the box
    // empty.
    panel->searchField()->setText(QStringLiteral("a\\["));
    panel->runSearchNow();
    EXPECT_EQ(panel->searchBox()->tone(), RoundedFieldBox::Tone::plain);
}

TEST_F(Panel, optionsAreRestoredByANewPanel)
{
    // The two clicks change the stored options, and the second panel, built while the first still
    // exists, has to read them. The word button was not touched, so its state shows that the
    // options are stored apart from one another.
    panel->caseButton()->click();
    panel->replaceToggle()->click();
    ProjectSearchPanelView second;
    EXPECT_TRUE(second.caseButton()->isChecked());
    EXPECT_FALSE(second.wordButton()->isChecked());
    EXPECT_TRUE(second.replaceToggle()->isChecked());
}

TEST_F(Panel, collapsedFilesStayCollapsedAcrossSearches)
{
    activate(QStringLiteral("needle"));
    ProjectSearchOutlineView* outline = panel->outline();
    const QModelIndex first = outline->model()->index(0, 0);
    ASSERT_TRUE(outline->isExpanded(first));
    outline->collapse(first);
    // The first result belongs to the outline's first row. The memory is kept by path and not by
    // row, which is how it can outlast a search that builds the rows anew.
    const QString path = panel->results().front().path;
    EXPECT_TRUE(panel->collapsedFiles().contains(path));
    panel->runSearchNow();
    ASSERT_EVENTUALLY(!panel->isSearching());
    // The index is asked for again, because a plain QModelIndex must not be kept across changes of
    // the model.
    EXPECT_FALSE(outline->isExpanded(outline->model()->index(0, 0)));
    EXPECT_TRUE(outline->isExpanded(outline->model()->index(1, 0)));
    // Opening the file by hand has to take its path out of the memory, or the next search would
    // close it again.
    outline->expand(outline->model()->index(0, 0));
    EXPECT_FALSE(panel->collapsedFiles().contains(path));
}

TEST_F(Panel, arrowsStepThroughRowsAndReturnOpensTheSelection)
{
    activate(QStringLiteral("needle"));
    QLineEdit* field = panel->searchField();
    // The keys go to the search field and not to the outline, so the field has to pass them on to
    // the selection while it keeps the focus.
    QTest::keyClick(field, Qt::Key_Up); // no selection: the last row
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.back().first.endsWith(QStringLiteral("docs/guide/b.md")));
    // In "one needle" the match starts after the four characters of "one " and is six characters
    // long, hence 4 and 6.
    EXPECT_EQ(opened.back().second, Range(4, 6));
    QTest::keyClick(field, Qt::Key_Down); // on the last row it stays
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(opened.back().second, Range(4, 6));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(dismissed, 1);
}

// A selected row is filled in one colour from the panel's edge to its
// other edge, the indentation under the file included; no accent colour
// shows beside it.
TEST_F(Panel, aSelectedRowIsFilledInOneColourAcrossItsWidth)
{
    activate(QStringLiteral("needle"));
    ProjectSearchOutlineView* outline = panel->outline();
    QAbstractItemModel* model = outline->model();
    const QModelIndex file = model->index(0, 0);
    ASSERT_TRUE(outline->isExpanded(file));
    const QModelIndex match = model->index(0, 0, file);
    const QModelIndex other = model->index(1, 0, file);
    ASSERT_TRUE(match.isValid() && other.isValid());
    // ClearAndSelect makes the match both the current and the only selected row, so the row under
    // it can serve as the unselected one to compare with.
    outline->selectionModel()->setCurrentIndex(match, QItemSelectionModel::ClearAndSelect);
    const QImage image = outline->viewport()->grab().toImage();
    // The grabbed image is measured in device pixels but visualRect() in logical ones; at a ratio
    // of 2, the logical point x = 10 is read at pixel 20.
    const qreal ratio = image.devicePixelRatio();
    const auto colourAt = [&](int x, const QModelIndex& row) {
        const int y = outline->visualRect(row).center().y();
        return image.pixelColor(int(x * ratio), int(y * ratio));
    };
    // The left edge of a match's rectangle is the width of the indentation before it. The samples
    // at 2 and at half this width therefore fall outside the item's own rectangle, and the check
    // for more than 4 makes sure that x = 2 does so too.
    const int indentation = outline->visualRect(match).left();
    ASSERT_GT(indentation, 4);
    const int blank = outline->viewport()->width() - 3;
    EXPECT_EQ(colourAt(2, match), colourAt(blank, match));
    EXPECT_EQ(colourAt(indentation / 2, match), colourAt(blank, match));
    // Without this check a selection that is not painted at all would pass the two comparisons
    // above.
    EXPECT_NE(colourAt(blank, match), colourAt(blank, other)) << "the selection does not show";
    EXPECT_EQ(colourAt(2, other), colourAt(blank, other));
}

// Each file row starts with the file's icon, in the icon's colour.
TEST_F(Panel, fileRowsShowTheFilesIcon)
{
    activate(QStringLiteral("needle"));
    ProjectSearchOutlineView* outline = panel->outline();
    QAbstractItemModel* model = outline->model();
    QModelIndex markdown;
    for (int row = 0; row < model->rowCount(); ++row) {
        // The last row meets the condition whatever its text is, so the index ends on the last
        // file row, here docs/guide/b.md, also when the model's text does not end in the file's
        // name.
        if (model->index(row, 0).data().toString().endsWith(QStringLiteral(".md")) || row == model->rowCount() - 1)
            markdown = model->index(row, 0);
    }
    const QColor iconColour = FileIcon::style(QStringLiteral("b.md")).color.current();
    // If the icon had the colour of the labels, the pixels of the text could be taken for the
    // icon.
    ASSERT_NE(iconColour, Theme::labelColor().current());
    const QImage image = outline->viewport()->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    const QRect row = outline->visualRect(markdown);
    // Only a strip of about the icon's width at the start of the row is searched, which leaves the
    // rest of the row out of the count.
    const int side = int(std::lround(Chrome::pad(14)));
    int inIconColour = 0;
    for (int x = row.left(); x < row.left() + side; ++x) {
        for (int y = row.top(); y < row.bottom(); ++y) {
            const QColor pixel = image.pixelColor(int(x * ratio), int(y * ratio));
            // The differences of the three channels are added up, at most 765, and a sum below 60
            // counts as the icon's colour. This lets in pixels slightly blended at the icon's
            // edges.
            if (std::abs(pixel.red() - iconColour.red()) + std::abs(pixel.green() - iconColour.green())
                    + std::abs(pixel.blue() - iconColour.blue()) < 60)
                ++inIconColour;
        }
    }
    EXPECT_GT(inIconColour, 4);
}

TEST_F(Panel, replaceAllWaitsForResultsOfTheFieldsText)
{
    activate(QStringLiteral("needle"));
    panel->replaceField()->setText(QStringLiteral("pin"));
    // The results at hand still belong to "needle" while the field says "needles", so the request
    // has to be refused: otherwise it would replace matches of a text the user no longer sees.
    panel->searchField()->setText(QStringLiteral("needles"));
    panel->requestReplaceAll();
    EXPECT_EQ(replaced, -1);
    // With the old text back in the field the results fit it again, and Return goes through
    // without waiting for another search. The 2 counts files.
    panel->searchField()->setText(QStringLiteral("needle"));
    QTest::keyClick(panel->replaceField(), Qt::Key_Return);
    EXPECT_EQ(replaced, 2);
    EXPECT_EQ(replacement, QStringLiteral("pin"));
}

TEST_F(Panel, replaceAllIsDisabledWhileSearching)
{
    activate(QStringLiteral("needle"));
    // The event loop does not run between this call and the wait below, so both checks see the
    // search under way.
    panel->runSearchNow();
    EXPECT_TRUE(panel->isSearching());
    EXPECT_FALSE(panel->replaceAllButton()->isEnabled());
    ASSERT_EVENTUALLY(!panel->isSearching());
    EXPECT_TRUE(panel->replaceAllButton()->isEnabled());
}

// The panel as narrow as the sidebar goes and as wide as it starts, at the
// small, usual and largest interface sizes: no control shrinks out of
// sight. The option toggles, the Replace checkbox and Replace All keep their
// whole titles, the replace field keeps room to show what it holds, each
// lies inside the panel apart from the others, and the results start below
// them all.
struct WidthRow {
    // Becomes the last part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    double scale;
    double sidebarWidths; // in minimum sidebar widths
    bool showsReplace;
    bool wraps; // the checkbox and Replace All each go on a row of their own
};

// GoogleTest finds this function by the type of its argument and prints the name in a failure;
// otherwise it would print the struct's bytes.
void PrintTo(const WidthRow& row, std::ostream* os)
{
    *os << row.name;
}

class PanelWidth : public Panel, public ::testing::WithParamInterface<WidthRow> {
protected:
    // Gives a widget's rectangle in the panel's coordinates, so that widgets with different
    // parents can be compared. mapTo() needs the panel to be an ancestor of the widget.
    QRect placed(const QWidget* widget) const { return QRect(widget->mapTo(panel.get(), QPoint()), widget->size()); }
};

TEST_P(PanelWidth, everyControlStaysVisibleAndWhole)
{
    const WidthRow& row = GetParam();
    // Set after SetUp has built and shown the panel, so a panel that is already open has to take
    // on the new scale.
    AppSettings::setInterfaceScale(row.scale);
    // The checkbox comes back from the stored options and may be in either state, so it is clicked
    // only when it differs from what the row asks for.
    if (panel->replaceToggle()->isChecked() != row.showsReplace)
        panel->replaceToggle()->click();
    activate(QStringLiteral("needle"));
    panel->resize(int(SidebarPresenter::sidebarMinimumThickness() * row.sidebarWidths), 480);
    // Delivers the pending layout requests; without this the geometry below could still be that of
    // the old width.
    QCoreApplication::sendPostedEvents();

    const QRect inside = panel->rect();
    QCheckBox* toggle = panel->replaceToggle();
    ASSERT_TRUE(toggle->isVisibleTo(panel.get()));
    EXPECT_TRUE(inside.contains(placed(toggle))) << placed(toggle).x() << "+" << toggle->width() << " in " << inside.width();
    EXPECT_GE(toggle->width(), toggle->sizeHint().width());
    QList<QWidget*> controls{panel->searchBox(), panel->caseButton(), panel->wordButton(), panel->regexButton(), toggle};
    for (FindToggleButton* option : {panel->caseButton(), panel->wordButton(), panel->regexButton()})
        EXPECT_LE(QFontMetricsF(option->font()).horizontalAdvance(option->text()), option->width());

    if (row.showsReplace) {
        QLineEdit* field = panel->replaceField();
        // The frame around the field is what must not touch its neighbours, so the box and not the
        // field joins the controls compared below.
        QWidget* box = field->parentWidget();
        FindPushButton* all = panel->replaceAllButton();
        ASSERT_TRUE(field->isVisibleTo(panel.get()));
        ASSERT_TRUE(all->isVisibleTo(panel.get()));
        EXPECT_TRUE(all->isEnabled());
        EXPECT_TRUE(inside.contains(placed(box)));
        EXPECT_TRUE(inside.contains(placed(all)));
        // The visible region leaves out what the parents clip, so a field that is wide but mostly
        // covered fails here.
        EXPECT_GE(field->visibleRegion().boundingRect().width(), Chrome::pad(40));
        EXPECT_LE(QFontMetricsF(all->font()).horizontalAdvance(all->text()), all->width());
        controls << box << all;
        // Two controls count as standing on one row when their vertical centres differ by at most
        // one pixel, which allows for rounding between controls of different heights.
        const bool beside = std::abs(placed(all).center().y() - placed(box).center().y()) <= 1;
        EXPECT_EQ(beside, !row.wraps);
    }
    const bool besideToggles = std::abs(placed(toggle).center().y() - placed(panel->regexButton()).center().y()) <= 1;
    EXPECT_EQ(besideToggles, !row.wraps);

    // Compares each pair once: 10 pairs for the five controls without the replace row, 21 for the
    // seven with it.
    for (qsizetype i = 0; i < controls.size(); ++i) {
        for (qsizetype j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(placed(controls[i]).intersects(placed(controls[j]))) << i << " overlaps " << j;
        EXPECT_TRUE(inside.contains(placed(controls[i]))) << i;
        EXPECT_GE(panel->outline()->geometry().top(), placed(controls[i]).bottom()) << i;
    }
}

// At one minimum width the controls are expected to wrap at each scale listed, and at two widths
// to stand side by side.
INSTANTIATE_TEST_SUITE_P(
    Sidebars, PanelWidth,
    ::testing::Values(WidthRow{"narrowest", 1.0, 1, true, true}, WidthRow{"narrowest_small_interface", 0.85, 1, true, true},
                      WidthRow{"narrowest_largest_interface", 1.6, 1, true, true},
                      WidthRow{"narrowest_without_replace_row", 1.0, 1, false, true},
                      WidthRow{"starting_width", 1.0, 2, true, false},
                      WidthRow{"starting_width_largest_interface", 1.6, 2, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The summary keeps to its one line at whatever width it has: a text too
// long for it loses its tail to an ellipsis and fits, the whole text stays
// its tooltip and accessible name, and a resize cuts it afresh.
struct SummaryRow {
    const char* name;
    double sidebarWidths;
    // Whether the test adds a file with more matches than are kept, which gives the longer form of
    // the summary.
    bool hitsLimit;
    bool cut;
};

void PrintTo(const SummaryRow& row, std::ostream* os)
{
    *os << row.name;
}

class SummaryWidth : public Panel, public ::testing::WithParamInterface<SummaryRow> {
protected:
    // Checks the label at the panel's present width: what it shows has to fit, and the whole text
    // has to stay available to a reader whether or not it was cut.
    void expectShown(bool cut)
    {
        QCoreApplication::sendPostedEvents();
        const QString full = panel->summaryText();
        const QLabel* label = panel->summaryLabel();
        const QString shown = label->text();
        EXPECT_LE(QRect(label->mapTo(panel.get(), QPoint()), label->size()).right(), panel->width());
        EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->width()) << shown.toStdString();
        if (cut) {
            EXPECT_TRUE(shown.endsWith(u'…')) << shown.toStdString();
            // Without its ellipsis the shown text has to be the beginning of the whole one: "3
            // matches…" passes for "3 matches in 2 files", a cut in the middle does not.
            EXPECT_TRUE(full.startsWith(shown.chopped(1))) << shown.toStdString();
            EXPECT_EQ(label->toolTip(), full);
        } else {
            EXPECT_EQ(shown, full);
        }
        EXPECT_EQ(QAccessible::queryAccessibleInterface(const_cast<QLabel*>(label))->text(QAccessible::Name), full);
    }
};

TEST_P(SummaryWidth, isCutAtItsTailToFit)
{
    const SummaryRow& row = GetParam();
    // More matches in one file than a file may give: the summary's longest form.
    if (row.hitsLimit)
        write(QStringLiteral("many.txt"), QByteArray("needle\n").repeated(600));
    panel->resize(600, 480);
    activate(QStringLiteral("needle"));
    // Makes sure the case really arises: without the limit reached, the rows for the long summary
    // would test the short one.
    ASSERT_EQ(panel->hitLimit(), row.hitsLimit);
    expectShown(false);

    panel->resize(int(SidebarPresenter::sidebarMinimumThickness() * row.sidebarWidths), 480);
    expectShown(row.cut);
    // Widening again has to bring the whole text back, so each cut must start from the full
    // summary and not from what the label shows.
    panel->resize(600, 480);
    expectShown(false);
}

INSTANTIATE_TEST_SUITE_P(Sidebars, SummaryWidth,
                         ::testing::Values(SummaryRow{"counts_at_narrowest", 1, false, true},
                                           SummaryRow{"counts_at_starting_width", 2, false, false},
                                           SummaryRow{"limit_at_starting_width", 2, true, true},
                                           SummaryRow{"limit_at_narrowest", 1, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace morwick::test
