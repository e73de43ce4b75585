// The settings window by the keyboard, as a screen reader's user meets it:
// Tab reaches the Editor tab's section list and the arrows choose a
// section; arrowing through a font pop-up moves only what it shows (its
// label, then its value, reach a reader) and Return on "Choose…" opens the
// picker; the Shortcuts tab's rows tell their chords and its search field
// is named.

#include "SettingsWindowFixture.h"

#include "core/AppSettings.h"
#include "settings/SettingsComboAccessible.h"
#include "settings/ShortcutTableView.h"
#include "support/AccessibleEventRecorder.h"
#include "support/Wait.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QListWidget>

namespace morwick::test {
namespace {

// The widgets Tab walks from the window's first focus, in order, until it
// comes round again (at most `limit`).
QList<QWidget*> tabWalk(QWidget* window, int limit = 40)
{
    QList<QWidget*> walked;
    for (int i = 0; i < limit; ++i) {
        QWidget* from = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        QTest::keyClick(from, Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (!now || walked.contains(now))
            break;
        walked << now;
    }
    return walked;
}

TEST_F(SettingsWindowTest, TabReachesTheSectionListBeforeTheSectionAndTheArrowsChooseASection)
{
    auto* sections = child<QListWidget>("editorSectionTable");
    auto* prose = child<QComboBox>("proseFontButton");
    const QList<QWidget*> walked = tabWalk(controller->window());
    const qsizetype list = walked.indexOf(sections);
    ASSERT_GE(list, 0) << "Tab never reaches the section list";
    EXPECT_LT(list, walked.indexOf(prose));
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(sections);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Sections"));

    sections->setFocus(Qt::TabFocusReason);
    QTest::keyClick(sections, Qt::Key_Down);
    EXPECT_EQ(sections->currentRow(), 1);
    EXPECT_TRUE(child<QWidget>("IndentationSection")->isVisible());
    EXPECT_FALSE(child<QWidget>("FontsSection")->isVisible());
    QTest::keyClick(sections, Qt::Key_End);
    EXPECT_TRUE(child<QWidget>("SessionSection")->isVisible());
}

TEST_F(SettingsWindowTest, ArrowingThroughAFontPopupOpensNoPickerAndReturnOnChooseDoes)
{
    auto* prose = child<QComboBox>("proseFontButton");
    ASSERT_EQ(prose->itemText(1), QStringLiteral("Choose…"));
    prose->setFocus(Qt::TabFocusReason);
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(prose);
    ASSERT_NE(element, nullptr);
    // The label, then the value: the value is the text a reader reads.
    EXPECT_EQ(element->role(), QAccessible::ComboBox);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Prose Font"));
    ASSERT_NE(element->textInterface(), nullptr);
    EXPECT_EQ(element->textInterface()->text(0, element->textInterface()->characterCount()), prose->itemText(0));

    AccessibleEventRecorder recorder;
    QTest::keyClick(prose, Qt::Key_Down);
    EXPECT_EQ(prose->currentIndex(), 1);
    EXPECT_FALSE(controller->fontDialog() && controller->fontDialog()->isVisible()) << "the picker opened on an arrow";
    EXPECT_EQ(element->text(QAccessible::Value), QStringLiteral("Choose…"));
    EXPECT_EQ(element->textInterface()->text(0, element->textInterface()->characterCount()), QStringLiteral("Choose…"));
    // The new value reaches a reader as the text replaced.
    const QList<AccessibleEventRecorder::Event> told = recorder.events(prose, AccessibleEventRecorder::Kind::Update);
    ASSERT_FALSE(told.isEmpty());
    EXPECT_EQ(told.last().inserted, QStringLiteral("Choose…"));
    QTest::keyClick(prose, Qt::Key_Up);
    EXPECT_EQ(prose->currentIndex(), 0);
    EXPECT_FALSE(controller->fontDialog() && controller->fontDialog()->isVisible());

    QTest::keyClick(prose, Qt::Key_Down);
    QTest::keyClick(prose, Qt::Key_Return);
    ASSERT_TRUE(controller->fontDialog());
    EXPECT_TRUE(controller->fontDialog()->isVisible());
    EXPECT_EQ(controller->editingFontCategory(), AppSettings::FontCategory::prose);
    EXPECT_EQ(prose->currentIndex(), 0) << "the pop-up shows the font in use again";
}

// A pop-up filled while a reader listened (Qt made its element then, named
// by the value and without text) still reads as its label, then its value.
TEST(SettingsPopup, MadeWhileAReaderListenedReadsAsItsLabelThenItsValue)
{
    AccessibleEventRecorder listening;
    QComboBox combo;
    combo.addItems({QStringLiteral("System"), QStringLiteral("Choose…")});
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&combo);
    ASSERT_NE(made, nullptr);
    SettingsComboAccessible::present(&combo);
    combo.setAccessibleName(QStringLiteral("Prose Font"));
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&combo);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Prose Font"));
    ASSERT_NE(element->textInterface(), nullptr) << "Qt's own element: a reader hears no value";
    EXPECT_EQ(element->textInterface()->text(0, element->textInterface()->characterCount()), QStringLiteral("System"));
}

// Left on "Choose…" without choosing, the pop-up shows the font in use.
TEST_F(SettingsWindowTest, AFontPopupLeftOnChooseShowsTheFontInUse)
{
    auto* prose = child<QComboBox>("proseFontButton");
    auto* code = child<QComboBox>("codeFontButton");
    prose->setFocus(Qt::TabFocusReason);
    QTest::keyClick(prose, Qt::Key_Down);
    ASSERT_EQ(prose->currentIndex(), 1);
    code->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(prose->currentIndex(), 0);
    EXPECT_FALSE(controller->fontDialog() && controller->fontDialog()->isVisible());
}

TEST_F(SettingsWindowTest, ShortcutRowsTellTheCommandAndItsChordAndTheSearchFieldIsNamed)
{
    controller->selectPane(QStringLiteral("Shortcuts"));
    auto* table = controller->window()->findChild<ShortcutTableView*>();
    ASSERT_NE(table, nullptr);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(table);
    ASSERT_NE(list, nullptr);
    QStringList names;
    for (int i = 0; i < list->childCount(); ++i) {
        if (QAccessibleInterface* row = list->child(i))
            names << row->text(QAccessible::Name);
    }
    const QString newTab = QStringLiteral("File: New Tab, ") + KeyBinding(QStringLiteral("n"), KeyBinding::command).displayText();
    EXPECT_TRUE(names.contains(newTab)) << names.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("File: Save All, no shortcut"))) << names.join(QStringLiteral(" | ")).toStdString();

    // Down walks the rows as a reader hears them.
    table->setFocus(Qt::TabFocusReason);
    table->setCurrentRow(0);
    AccessibleEventRecorder recorder;
    QTest::keyClick(table, Qt::Key_Down);
    QStringList focused;
    for (const AccessibleEventRecorder::Event& e : recorder.of(QAccessible::Focus)) {
        QAccessibleInterface* row = list->child(e.child);
        if (e.object == table && row)
            focused << row->text(QAccessible::Name);
    }
    EXPECT_EQ(focused.value(0), QStringLiteral("File: Save, ") + KeyBinding(QStringLiteral("s"), KeyBinding::command).displayText());

    QAccessibleInterface* search = QAccessible::queryAccessibleInterface(child<QLineEdit>("shortcutSearchField"));
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->text(QAccessible::Name), QStringLiteral("Search commands"));
}

} // namespace
} // namespace morwick::test
