/*
 * Checks that the settings window and the stored settings agree in both directions. Values written
 * to the store must show in the controls, and what is clicked, typed or chosen in the controls
 * must reach AppSettings. The parameterised tests take one row per setting, write or click through
 * it and compare the control with the store; a value written straight to the store shows after
 * refresh(), while the AppSettings setters update the window by themselves. Later tests cover the
 * prompt for session restore, the font choice, the layout of sections and notes, choosing panes,
 * closing by command and the separators of a group.
 */
#include "SettingsWindowFixture.h"

#include "core/AppSettings.h"
#include "core/Defaults.h"
#include "platform/commands/CommandRouter.h"
#include "settings/SettingsGroupView.h"
#include "settings/SettingsStepper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <ostream>

using namespace morwick;
using morwick::test::SettingsWindowTest;

namespace {

// One number as it lies in the store and the text its control must show for it. The control is
// given by its object name, and may be a line edit or a combo box.
struct StoredNumber {
    const char* name;
    const char* key;
    double stored;
    const char* control;
    QString shown;
};

// GoogleTest prints a parameter through this operator, so a failure names its row instead of
// listing the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const StoredNumber& row)
{
    return out << row.name;
}

// The window fixture is already a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ShownValue : public SettingsWindowTest, public ::testing::WithParamInterface<StoredNumber> {};

TEST_P(ShownValue, IsTheEffectiveValueOfTheStore)
{
    const StoredNumber& row = GetParam();
    // Written past the AppSettings setters, so that a value out of range gets into the store and
    // has to be dealt with when it is read.
    Defaults::store().setDouble(QLatin1String(row.key), row.stored);
    controller->refresh();
    // The lookup goes by type as well as name, so a combo box is not found as a line edit and
    // falls through to the next branch.
    if (auto* field = child<QLineEdit>(row.control))
        EXPECT_EQ(field->text(), row.shown);
    else if (auto* popup = child<QComboBox>(row.control))
        EXPECT_EQ(popup->currentText(), row.shown);
    else
        FAIL() << "no control " << row.control;
}

// A stored 0 stands for a setting that is absent and gives the default: font size 0 shows 13, not
// the lower limit 8. Other values are held to the range, so 5 shows 8, 100 shows 72 and a tab
// width of 12 shows 8.
INSTANTIATE_TEST_SUITE_P(
    SettingsWindow, ShownValue,
    ::testing::Values(StoredNumber{"font_size_absent", "MorwickFontSize", 0, "sizeField", "13"},
                      StoredNumber{"font_size_below", "MorwickFontSize", 5, "sizeField", "8"},
                      StoredNumber{"font_size_above", "MorwickFontSize", 100, "sizeField", "72"},
                      StoredNumber{"tab_width_absent", "MorwickTabWidth", 0, "tabWidthPopup", "2"},
                      StoredNumber{"tab_width_above", "MorwickTabWidth", 12, "tabWidthPopup", "8"},
                      StoredNumber{"line_height_absent", "MorwickLineHeight", 0, "lineHeightPopup", "Normal"},
                      StoredNumber{"line_height_clamped", "MorwickLineHeight", 3.0, "lineHeightPopup", "Loose"},
                      StoredNumber{"line_height_tight", "MorwickLineHeight", 1.0, "lineHeightPopup", "Tight"},
                      StoredNumber{"scale_absent", "MorwickInterfaceScale", 0, "interfaceSizePopup", "Normal"},
                      StoredNumber{"scale_below", "MorwickInterfaceScale", 0.5, "interfaceSizePopup", "Small"},
                      StoredNumber{"scale_above", "MorwickInterfaceScale", 2.0, "interfaceSizePopup", "Extra Large"}));

// One switch with the key it writes. The key is spelt out here, so renaming it in the settings
// code fails the test instead of silently losing stored choices.
struct SwitchRow {
    const char* name;
    const char* control;
    const char* key;
    // Whether the switch goes through a setter that announces the change.
    bool notifies;
};

std::ostream& operator<<(std::ostream& out, const SwitchRow& row)
{
    return out << row.name;
}

class Switch : public SettingsWindowTest, public ::testing::WithParamInterface<SwitchRow> {};

TEST_P(Switch, WritesItsSettingAndFollowsTheStore)
{
    const SwitchRow& row = GetParam();
    auto* box = child<QCheckBox>(row.control);
    ASSERT_TRUE(box);
    int posts = 0;
    // The context object of the connection below. It is declared after the count and so destroyed
    // before it, which disconnects the lambda while its reference is still good; the shared
    // settings object lives on after the test.
    QObject counter;
    QObject::connect(&AppSettings::shared(), &AppSettings::editorStyleChanged, &counter, [&posts] { ++posts; });
    // The test works from whatever the switch shows at first, so a row need not state the default.
    const bool before = box->isChecked();
    box->click();
    EXPECT_EQ(box->isChecked(), !before);
    // The old value is passed as the fallback, so a click that stored nothing would read as the
    // old value and fail here.
    EXPECT_EQ(Defaults::store().boolValue(QLatin1String(row.key), before), !before);
    // Exactly one signal for a click: a second one would mean that updating the window wrote the
    // setting again.
    EXPECT_EQ(posts, row.notifies ? 1 : 0);
    // A change made elsewhere shows at the next refresh.
    Defaults::store().setBool(QLatin1String(row.key), before);
    controller->refresh();
    EXPECT_EQ(box->isChecked(), before);
}

// The first six switches are announced as a change of the editor's style. The last four are stored
// without that signal.
INSTANTIATE_TEST_SUITE_P(
    SettingsWindow, Switch,
    ::testing::Values(SwitchRow{"indent_using_tabs", "indentUsingTabsSwitch", "MorwickIndentUsingTabs", true},
                      SwitchRow{"wrap", "wrapSwitch", "MorwickWordWrap", true},
                      SwitchRow{"syntax", "syntaxSwitch", "MorwickSyntaxHighlighting", true},
                      SwitchRow{"line_numbers", "lineNumbersSwitch", "MorwickLineNumbers", true},
                      SwitchRow{"current_line", "currentLineSwitch", "MorwickHighlightCurrentLine", true},
                      SwitchRow{"match_brackets", "matchBracketsSwitch", "MorwickMatchBrackets", true},
                      SwitchRow{"auto_pair", "autoPairSwitch", "MorwickAutoPair", false},
                      SwitchRow{"trim_whitespace", "trimWhitespaceSwitch", "MorwickTrimTrailingWhitespaceOnSave", false},
                      SwitchRow{"confirm_replace", "confirmReplaceSwitch", "MorwickConfirmsProjectReplace", false},
                      SwitchRow{"keep_unsaved", "keepUnsavedSwitch", "MorwickKeepsUnsavedChanges", false}));

TEST_F(SettingsWindowTest, ASettingChangedElsewhereShowsAtOnce)
{
    auto* wrap = child<QCheckBox>("wrapSwitch");
    ASSERT_TRUE(wrap->isChecked());
    // Unlike the tests above, this one never calls refresh() and runs no events, so the setter
    // must have updated the window by the time it returns.
    AppSettings::setWordWrap(false);
    EXPECT_FALSE(wrap->isChecked());
    AppSettings::setInterfaceScale(1.3);
    EXPECT_EQ(child<QComboBox>("interfaceSizePopup")->currentText(), QStringLiteral("Extra Large"));
    AppSettings::setSidebarSide(AppSettings::SidebarSide::right);
    EXPECT_EQ(child<QComboBox>("sidebarPopup")->currentIndex(), 1);
}

TEST_F(SettingsWindowTest, FontSizeFieldAndStepperWriteTheClampedSize)
{
    auto* field = child<QLineEdit>("sizeField");
    // With the text selected, the typed digits replace the old size instead of being added to it.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("20"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(AppSettings::fontSize(), 20);
    // The field refuses what is not a size from 8 to 72.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("99"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(AppSettings::fontSize(), 20);
    auto* stepper = child<SettingsStepper>("sizeStepper");
    // The refused 99 left 20 in place, so one step gives 21, and the field has to follow the
    // stepper.
    stepper->stepBy(1);
    EXPECT_EQ(AppSettings::fontSize(), 21);
    EXPECT_EQ(field->text(), QStringLiteral("21"));
}

// What typing into the font size field leaves behind: the stored size, and
// the field showing it again whatever was typed.
struct SizeEntry {
    const char* name;
    const char* typed;
    // The two ways to finish an entry. Both must store a good size and put the field back after a
    // bad one.
    enum class Ending { returnKey, focusLeaves } ending;
    double stored;
};

std::ostream& operator<<(std::ostream& out, const SizeEntry& row)
{
    return out << row.name;
}

class FontSizeEntry : public SettingsWindowTest, public ::testing::WithParamInterface<SizeEntry> {};

TEST_P(FontSizeEntry, StoresAValidSizeAndAlwaysShowsTheStoredOne)
{
    const SizeEntry& row = GetParam();
    auto* field = child<QLineEdit>("sizeField");
    ASSERT_TRUE(field);
    ASSERT_EQ(field->text(), QStringLiteral("13"));
    field->setFocus();
    // The focus may arrive only after some events, and the field has to hold it first, or the
    // later move to another control would be no loss of focus.
    ASSERT_EVENTUALLY(field->hasFocus());
    // Emptied with keys, as a user would do it; setText() would not count as an edit by the user.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, QString::fromUtf8(row.typed));
    // Text that is no size still gets into the field as typed, so the refusal under test happens
    // when the entry ends, not key by key.
    ASSERT_EQ(field->text(), QString::fromUtf8(row.typed));
    if (row.ending == SizeEntry::Ending::returnKey) {
        QTest::keyClick(field, Qt::Key_Return);
    } else {
        // Any other control that takes the focus would do; this one is not changed by the test.
        auto* other = child<QComboBox>("lineHeightPopup");
        ASSERT_TRUE(other);
        other->setFocus();
        ASSERT_EVENTUALLY(!field->hasFocus());
    }
    EXPECT_EQ(AppSettings::fontSize(), row.stored);
    EXPECT_EQ(field->text(), QString::number(row.stored));
    // The stepper must agree as well, or its next step would start from another size than the
    // stored one.
    EXPECT_EQ(child<SettingsStepper>("sizeStepper")->value(), int(row.stored));
}

// 13 is the size before each entry, so a refused entry stays at 13. Typing is not clamped as
// stored values are: 99 gives 13, not 72, and 5 gives 13, not 8. The limits 8 and 72 are
// themselves accepted, while 12.5 is refused although it lies between them, as only whole sizes
// count.
INSTANTIATE_TEST_SUITE_P(
    SettingsWindow, FontSizeEntry,
    ::testing::Values(SizeEntry{"too_large", "99", SizeEntry::Ending::returnKey, 13},
                      SizeEntry{"too_large_focus_leaves", "99", SizeEntry::Ending::focusLeaves, 13},
                      SizeEntry{"far_too_large", "1000", SizeEntry::Ending::returnKey, 13},
                      SizeEntry{"too_small", "5", SizeEntry::Ending::returnKey, 13},
                      SizeEntry{"too_small_focus_leaves", "5", SizeEntry::Ending::focusLeaves, 13},
                      SizeEntry{"zero", "0", SizeEntry::Ending::returnKey, 13},
                      SizeEntry{"negative", "-12", SizeEntry::Ending::returnKey, 13},
                      SizeEntry{"not_a_number", "abc", SizeEntry::Ending::returnKey, 13},
                      SizeEntry{"not_a_number_focus_leaves", "1x", SizeEntry::Ending::focusLeaves, 13},
                      SizeEntry{"a_fraction", "12.5", SizeEntry::Ending::returnKey, 13},
                      SizeEntry{"nothing", "", SizeEntry::Ending::returnKey, 13},
                      SizeEntry{"valid", "20", SizeEntry::Ending::returnKey, 20},
                      SizeEntry{"valid_focus_leaves", "36", SizeEntry::Ending::focusLeaves, 36},
                      SizeEntry{"smallest", "8", SizeEntry::Ending::returnKey, 8},
                      SizeEntry{"largest", "72", SizeEntry::Ending::returnKey, 72}),
    [](const ::testing::TestParamInfo<SizeEntry>& info) { return std::string(info.param.name); });

TEST_F(SettingsWindowTest, PopupsWriteTheirChoice)
{
    // Emitting activated() acts as a user's choice but does not move the popup's current index, so
    // the window must use the index it is given. That index is a place in the list, not the value:
    // entry 2 is a line height of 1.6, and entry 3 a tab width of 4.
    child<QComboBox>("lineHeightPopup")->activated(2);
    EXPECT_DOUBLE_EQ(AppSettings::lineHeight(), 1.6);
    child<QComboBox>("tabWidthPopup")->activated(3);
    EXPECT_EQ(AppSettings::tabWidth(), 4);
    child<QComboBox>("interfaceSizePopup")->activated(0);
    EXPECT_DOUBLE_EQ(AppSettings::interfaceScale(), 0.9);
    child<QComboBox>("sidebarPopup")->activated(1);
    EXPECT_EQ(AppSettings::sidebarSide(), AppSettings::SidebarSide::right);
}

TEST_F(SettingsWindowTest, ThemeChoiceGoesToTheApplicationAndAnUnknownNameLeavesThePopup)
{
    QString chosen;
    // The window does not apply a theme itself. It hands the name to this callback and reads the
    // current one through the callback below.
    controller->onThemeSelected = [&chosen](const QString& name) { chosen = name; };
    controller->currentThemeName = [] { return QStringLiteral("dark"); };
    controller->refresh();
    auto* theme = child<QComboBox>("themePopup");
    EXPECT_EQ(theme->currentText(), QStringLiteral("Dark"));
    theme->activated(0);
    // The callback gets the lower-case name, not the title shown in the popup.
    EXPECT_EQ(chosen, QStringLiteral("light"));
    // No entry matches this name, so the popup keeps the last theme it could show instead of going
    // blank.
    controller->currentThemeName = [] { return QStringLiteral("sepia"); };
    controller->refresh();
    EXPECT_EQ(theme->currentText(), QStringLiteral("Dark"));
}

TEST_F(SettingsWindowTest, TurningSessionRestoreOffAsksThenDeletesTheSavedSession)
{
    auto* restore = child<QCheckBox>("restoreSessionSwitch");
    auto* keep = child<QCheckBox>("keepUnsavedSwitch");
    ASSERT_TRUE(restore->isChecked());
    restore->click();
    // The click only opens the prompt. The setting and the saved session wait for the answer,
    // which the test gives further down.
    ASSERT_TRUE(lastPrompt());
    EXPECT_EQ(lastPrompt()->alert().messageText, QStringLiteral("Stop restoring the session?"));
    // Nothing is deleted before the answer.
    EXPECT_EQ(sessionClears, 0);
    EXPECT_TRUE(AppSettings::restoresSession());
    lastPrompt()->answerButton(QStringLiteral("Cancel"));
    // The click had already unchecked the box, so cancelling has to check it again to match the
    // unchanged setting.
    EXPECT_TRUE(restore->isChecked());
    EXPECT_TRUE(AppSettings::restoresSession());
    EXPECT_EQ(sessionClears, 0);

    restore->click();
    lastPrompt()->answerButton(QStringLiteral("Stop Restoring"));
    EXPECT_FALSE(restore->isChecked());
    EXPECT_FALSE(AppSettings::restoresSession());
    EXPECT_EQ(sessionClears, 1);
    // Keeping unsaved changes depends on restoring the session, so its switch is disabled along
    // with it.
    EXPECT_FALSE(keep->isEnabled());

    // Back on: nothing is restored or asked, the other switch comes back.
    const size_t asked = prompts.size();
    restore->click();
    EXPECT_TRUE(AppSettings::restoresSession());
    EXPECT_TRUE(keep->isEnabled());
    EXPECT_EQ(prompts.size(), asked);
    EXPECT_EQ(sessionClears, 1);
}

TEST_F(SettingsWindowTest, ACustomCodeFontOffersTheDefaultBack)
{
    auto* code = child<QComboBox>("codeFontButton");
    // Kept to compare at the end, when the default font should be named again.
    const QString defaultTitle = code->itemText(0);
    EXPECT_EQ(code->itemText(1), QStringLiteral("Choose…"));
    // The second entry changes its meaning: with the default font it opens the font dialog, and
    // with a custom font it goes back to the default.
    code->activated(1);
    ASSERT_TRUE(controller->fontDialog());
    EXPECT_EQ(controller->editingFontCategory(), AppSettings::FontCategory::code);
    // The prose font serves as the choice because its family is at hand; the size is changed to
    // see that it is stored along with the name.
    QFont chosen = AppSettings::font(AppSettings::FontCategory::prose);
    chosen.setPointSizeF(17);
    // Stands in for a choice in the dialog. The font goes to the category being edited, here code.
    controller->changeFont(chosen);
    EXPECT_EQ(AppSettings::fontName(AppSettings::FontCategory::code), chosen.family());
    EXPECT_EQ(AppSettings::fontSize(), 17);
    EXPECT_EQ(code->itemText(1), QStringLiteral("Use Default"));
    EXPECT_EQ(code->currentIndex(), 0);
    // The same index as before, now titled Use Default, so it clears the stored name instead of
    // opening the dialog.
    code->activated(1);
    EXPECT_EQ(AppSettings::fontName(AppSettings::FontCategory::code), std::nullopt);
    EXPECT_EQ(code->itemText(0), defaultTitle);
    EXPECT_EQ(code->itemText(1), QStringLiteral("Choose…"));
}

TEST_F(SettingsWindowTest, TheSizeChosenForProseIsTheSharedEditorSize)
{
    child<QComboBox>("proseFontButton")->activated(0);
    QFont chosen = AppSettings::font(AppSettings::FontCategory::code);
    chosen.setPointSizeF(24);
    controller->changeFont(chosen);
    // The size is read back through the code font although it was chosen from the prose button, as
    // both share one stored size.
    EXPECT_EQ(AppSettings::font(AppSettings::FontCategory::code).pointSizeF(), 24);
    EXPECT_EQ(child<QLineEdit>("sizeField")->text(), QStringLiteral("24"));
}

TEST_F(SettingsWindowTest, TheSectionListShowsOneSectionAtATime)
{
    auto* sections = child<QListWidget>("editorSectionTable");
    ASSERT_EQ(sections->count(), 5);
    EXPECT_EQ(sections->currentRow(), 0);
    QWidget* fonts = child<QWidget>("FontsSection");
    QWidget* session = child<QWidget>("SessionSection");
    EXPECT_TRUE(fonts->isVisible());
    EXPECT_FALSE(session->isVisible());
    // Taken before the section changes, to show that the window does not grow or shrink with the
    // section shown.
    const int paneHeight = controller->window()->height();
    sections->setCurrentRow(4);
    EXPECT_TRUE(session->isVisible());
    EXPECT_FALSE(fonts->isVisible());
    EXPECT_EQ(controller->window()->height(), paneHeight);
}

// Each note under a row is as high as its lines at its width, and nothing
// of it is cut off by its row or section.
TEST_F(SettingsWindowTest, EveryNoteOfTheEditorTabShowsAllItsLines)
{
    auto* sections = child<QListWidget>("editorSectionTable");
    int notes = 0;
    for (int row = 0; row < sections->count(); ++row) {
        sections->setCurrentRow(row);
        // Delivers the layout requests posted by the change of section; without this the labels
        // could be measured at an old size.
        QCoreApplication::sendPostedEvents();
        for (QLabel* label : controller->window()->findChildren<QLabel*>()) {
            // Word wrap marks a label as a note here. Labels of the sections not shown are
            // skipped, and get their turn when their row is current.
            if (!label->wordWrap() || !label->isVisible())
                continue;
            ++notes;
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
            // The visible region is clipped by the parent widgets, so a note cut off by its row or
            // section has a smaller one than its own rectangle.
            EXPECT_EQ(label->visibleRegion().boundingRect(), label->rect()) << label->text().toStdString();
        }
    }
    // Keeps the test from passing with nothing measured. It is a total over all sections, not a
    // count for each.
    EXPECT_GE(notes, sections->count());
}

TEST_F(SettingsWindowTest, PanesAreChosenByTheirExactLabel)
{
    EXPECT_EQ(controller->selectedPaneLabel(), QStringLiteral("Editor"));
    EXPECT_EQ(controller->window()->windowTitle(), QStringLiteral("Editor"));
    controller->selectPane(QStringLiteral("Shortcuts"));
    EXPECT_EQ(controller->selectedPaneLabel(), QStringLiteral("Shortcuts"));
    EXPECT_EQ(controller->window()->windowTitle(), QStringLiteral("Shortcuts"));
    // Neither a label in other capitals nor an unknown one may change the pane, so Shortcuts stays
    // selected.
    controller->selectPane(QStringLiteral("vaults"));
    controller->selectPane(QStringLiteral("Nowhere"));
    EXPECT_EQ(controller->selectedPaneLabel(), QStringLiteral("Shortcuts"));
    EXPECT_EQ(controller->window()->width(), 560);
}

TEST_F(SettingsWindowTest, TheSpeechAndSpellingNoteSaysWhereTheyAreAndWhatThisBuildOffers)
{
    QLabel* note = nullptr;
    // The note is found by its words, so rewording "Edit menu" breaks the search before any of the
    // checks below.
    for (QLabel* label : controller->window()->findChildren<QLabel*>()) {
        if (label->text().contains(QStringLiteral("Edit menu")))
            note = label;
    }
    ASSERT_NE(note, nullptr);
    const QString text = note->text();
    EXPECT_TRUE(text.contains(QStringLiteral("Command Palette (Ctrl+Shift+P)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("speech engine"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("installed dictionaries"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("no grammar checker"))) << text.toStdString();
    // The Mac symbols for Command, Shift, Option and Control, which have no place in a text that
    // names the keys as Ctrl and Shift.
    for (const QChar glyph : {QChar(0x2318), QChar(0x21E7), QChar(0x2325), QChar(0x2303)})
        EXPECT_FALSE(text.contains(glyph)) << text.toStdString();
}

TEST_F(SettingsWindowTest, CloseTabClosesTheWindow)
{
    // The settings window has no tabs to close, so it takes the command for itself, and is hidden
    // by the time send() returns.
    EXPECT_TRUE(CommandRouter::send(QStringLiteral("closeTab:"), nullptr, controller->window()));
    EXPECT_FALSE(controller->window()->isVisible());
}

// Separators lie only between rows, so their number is one less than the rows: 1 row has 0 and 3
// rows have 2.
struct GroupRow {
    int rows;
    int separators;
};

class GroupSeparators : public ::testing::TestWithParam<GroupRow> {};

TEST_P(GroupSeparators, LieBetweenConsecutiveRows)
{
    SettingsGroupView group(300);
    for (int i = 0; i < GetParam().rows; ++i)
        group.addRow({QStringLiteral("Row"), new QCheckBox, QStringLiteral("A note under the row.")});
    group.show();
    // The positions come from the laid-out rows, so the group has to be on screen before they are
    // read.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&group));
    const QList<int> positions = group.separatorPositions();
    EXPECT_EQ(positions.size(), GetParam().separators);
    for (int y : positions) {
        // Strictly inside the group: a line on the top or bottom edge would mean one drawn before
        // the first row or after the last.
        EXPECT_GT(y, 0);
        EXPECT_LT(y, group.height());
    }
    // Half a point thick without a window to ask.
    EXPECT_DOUBLE_EQ(group.separatorThickness(), 0.5);
}

INSTANTIATE_TEST_SUITE_P(SettingsWindow, GroupSeparators,
                         ::testing::Values(GroupRow{1, 0}, GroupRow{3, 2}));

} // namespace
