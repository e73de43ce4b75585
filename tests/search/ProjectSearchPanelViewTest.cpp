// The find-in-folder panel on its own: activation, the debounce, the
// summary and tone, stored options, the outline's memory of collapsed
// files, keys in the fields and when Replace All may run.

#include "core/Defaults.h"
#include "search/FindPushButton.h"
#include "search/FindToggleButton.h"
#include "search/ProjectSearchOutlineView.h"
#include "search/ProjectSearchPanelView.h"
#include "support/Wait.h"
#include "widgets/RoundedFieldBox.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace morwick::test {
namespace {

class Panel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        write(QStringLiteral("a.txt"), "alpha needle\nneedle again\n");
        write(QStringLiteral("docs/guide/b.md"), "one needle\n");
        panel = std::make_unique<ProjectSearchPanelView>();
        panel->resize(320, 480);
        panel->onReplaceAll = [this](const QList<SearchFileResult>& results, const SearchQuery&, const QString& with) {
            replaced = results.size();
            replacement = with;
        };
        panel->onOpenResult = [this](const QString& path, Range range) { opened.append({path, range}); };
        panel->onDismiss = [this] { ++dismissed; };
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }

    void write(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    void activate(const std::optional<QString>& seed)
    {
        panel->activate(folder.path(), seed);
        ASSERT_EVENTUALLY(!panel->isSearching());
    }

    QTemporaryDir folder;
    std::unique_ptr<ProjectSearchPanelView> panel;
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

TEST_F(Panel, activatesWithASingleLineSeedAndStoresTheQuery)
{
    activate(QStringLiteral("needle"));
    EXPECT_EQ(panel->summaryText(), QStringLiteral("3 matches in 2 files"));
    EXPECT_EQ(Defaults::store().stringValue(ProjectSearchPanelView::queryKey), QStringLiteral("needle"));
    EXPECT_TRUE(panel->replaceAllButton()->isEnabled());
    // A seed with a line break is ignored; the field keeps its text.
    activate(QStringLiteral("x\ny"));
    EXPECT_EQ(panel->searchField()->text(), QStringLiteral("needle"));
}

TEST_F(Panel, anEmptyFieldTakesTheStoredQuery)
{
    Defaults::store().setString(ProjectSearchPanelView::queryKey, QStringLiteral("again"));
    activate(std::nullopt);
    EXPECT_EQ(panel->searchField()->text(), QStringLiteral("again"));
    EXPECT_EQ(panel->summaryText(), QStringLiteral("1 match in 1 file"));
}

TEST_F(Panel, activatingWithNothingStartsNothing)
{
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
    EXPECT_FALSE(panel->isSearching());
    EXPECT_TRUE(panel->summaryText().isEmpty());
    ASSERT_EVENTUALLY(panel->summaryText() == QStringLiteral("3 matches in 2 files"));
}

TEST_F(Panel, clearingTheFieldClearsTheResults)
{
    activate(QStringLiteral("needle"));
    panel->searchField()->clear();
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
    panel->regexButton()->click();
    EXPECT_TRUE(Defaults::store().boolValue(ProjectSearchPanelView::regexKey));
    panel->activate(folder.path(), QStringLiteral("a["));
    EXPECT_FALSE(panel->isSearching());
    EXPECT_TRUE(panel->summaryText().startsWith(QStringLiteral("Invalid pattern — ")));
    EXPECT_EQ(panel->searchBox()->tone(), RoundedFieldBox::Tone::invalid);
    panel->searchField()->setText(QStringLiteral("a\\["));
    panel->runSearchNow();
    EXPECT_EQ(panel->searchBox()->tone(), RoundedFieldBox::Tone::plain);
}

TEST_F(Panel, optionsAreRestoredByANewPanel)
{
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
    const QString path = panel->results().front().path;
    EXPECT_TRUE(panel->collapsedFiles().contains(path));
    panel->runSearchNow();
    ASSERT_EVENTUALLY(!panel->isSearching());
    EXPECT_FALSE(outline->isExpanded(outline->model()->index(0, 0)));
    EXPECT_TRUE(outline->isExpanded(outline->model()->index(1, 0)));
    outline->expand(outline->model()->index(0, 0));
    EXPECT_FALSE(panel->collapsedFiles().contains(path));
}

TEST_F(Panel, arrowsStepThroughRowsAndReturnOpensTheSelection)
{
    activate(QStringLiteral("needle"));
    QLineEdit* field = panel->searchField();
    QTest::keyClick(field, Qt::Key_Up); // no selection: the last row
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.back().first.endsWith(QStringLiteral("docs/guide/b.md")));
    EXPECT_EQ(opened.back().second, Range(4, 6));
    QTest::keyClick(field, Qt::Key_Down); // on the last row it stays
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(opened.back().second, Range(4, 6));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(dismissed, 1);
}

TEST_F(Panel, replaceAllWaitsForResultsOfTheFieldsText)
{
    activate(QStringLiteral("needle"));
    panel->replaceField()->setText(QStringLiteral("pin"));
    panel->searchField()->setText(QStringLiteral("needles"));
    panel->requestReplaceAll();
    EXPECT_EQ(replaced, -1);
    panel->searchField()->setText(QStringLiteral("needle"));
    QTest::keyClick(panel->replaceField(), Qt::Key_Return);
    EXPECT_EQ(replaced, 2);
    EXPECT_EQ(replacement, QStringLiteral("pin"));
}

TEST_F(Panel, replaceAllIsDisabledWhileSearching)
{
    activate(QStringLiteral("needle"));
    panel->runSearchNow();
    EXPECT_TRUE(panel->isSearching());
    EXPECT_FALSE(panel->replaceAllButton()->isEnabled());
    ASSERT_EVENTUALLY(!panel->isSearching());
    EXPECT_TRUE(panel->replaceAllButton()->isEnabled());
}

} // namespace
} // namespace morwick::test
