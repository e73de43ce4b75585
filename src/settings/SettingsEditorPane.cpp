// The Editor and Appearance tabs: every control writes one setting at once.
#include "settings/SettingsWindowController.h"

#include "core/ChromeFont.h"
#include "core/Defaults.h"
#include "core/Theme.h"
#include "platform/Prompter.h"
#include "settings/FontPopupButton.h"
#include "settings/HairlineView.h"
#include "settings/SettingsLayout.h"
#include "settings/SettingsStepper.h"
#include "settings/SettingsSwitch.h"
#include "settings/UtilityWindow.h"
#include "widgets/RinglessItemDelegate.h"
#include "widgets/RoundedFieldBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include <cmath>

namespace morwick {

namespace {

// The sizes the field and the stepper take, in whole points.
constexpr int fontSizeMinimum = 8;
// Both limits are themselves allowed: 8 and 72 are taken, 7 and 73 are not. The field's check and
// the stepper's range are built from this same pair, so a change here moves both together.
constexpr int fontSizeMaximum = 72;

// The index of the entry nearest to a value; the earlier entry on a tie.
int nearestIndex(const QList<SettingsWindowController::Choice>& choices, double value)
{
    // Index 0 is also the answer when nothing can be compared: an empty list, or a value that is
    // not a number.
    int best = 0;
    // A negative distance cannot occur, so -1 marks that no entry has been measured yet.
    double bestDistance = -1;
    for (qsizetype i = 0; i < choices.size(); ++i) {
        const double distance = std::abs(choices.at(i).value - value);
        // If a NaN were taken as the best distance, each later comparison with it would be false
        // and the search would stick there.
        if (std::isnan(distance))
            continue;
        // The strict comparison is what keeps the earlier entry on a tie. For 1.2 among the line
        // heights the distances are 0.1, 0.14, 0.4 and 0.7, so index 0 stays the best.
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = int(i);
        }
    }
    return best;
}

// The switch starts without a parent and without the stored state. The layout it is later added to
// takes it over, and refreshEditorControls() sets whether it is on.
QCheckBox* makeSwitch(const char* name)
{
    auto* box = new SettingsSwitch;
    box->setObjectName(QLatin1String(name));
    return box;
}

// The items keep the order of `titles`, and callers turn an activated index straight back into a
// value, so the order of the titles is part of each pop-up's meaning.
QComboBox* makePopup(const char* name, const QStringList& titles)
{
    auto* popup = new QComboBox;
    popup->setObjectName(QLatin1String(name));
    popup->addItems(titles);
    return popup;
}

// The default font of a category when none is chosen: the system font for
// prose, the system's fixed-pitch font for code.
QString defaultFontTitle(AppSettings::FontCategory category)
{
    // Prose gets a fixed title rather than a family name. For code the fixed-pitch font is passed
    // through QFontInfo, which reports the family really in use rather than the one asked for.
    if (category == AppSettings::FontCategory::prose)
        return QStringLiteral("System");
    return QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
}

// Shows a stored state without acting on it. QCheckBox sends toggled for changes made by code too,
// so without the blocker showing a setting would run the handler that writes it. The blocker
// restores the earlier signal state when it goes out of scope.
void setCheckedQuietly(QCheckBox* box, bool on)
{
    const QSignalBlocker blocker(box);
    box->setChecked(on);
}

// The handlers in these panes listen to activated, which setCurrentIndex() does not send. The
// blocker also holds back currentIndexChanged, so anything else connected to the pop-up hears
// nothing of a refresh.
void setIndexQuietly(QComboBox* popup, int index)
{
    const QSignalBlocker blocker(popup);
    popup->setCurrentIndex(index);
}

} // namespace

// The one source for both the pop-up's titles and the values it stores: row i of the pop-up is
// entry i here. Entries may be added or reordered without touching the handler, as long as both
// keep reading this table.
const QList<SettingsWindowController::Choice>& SettingsWindowController::lineHeights()
{
    static const QList<Choice> table{
        {QStringLiteral("Tight"), 1.1},
        {QStringLiteral("Normal"), 1.34},
        {QStringLiteral("Relaxed"), 1.6},
        {QStringLiteral("Loose"), 1.9},
    };
    return table;
}

// Used as lineHeights() is: the titles fill the pop-up in this order and the activated index picks
// the scale, so "Large" at index 2 stores 1.15.
const QList<SettingsWindowController::Choice>& SettingsWindowController::interfaceSizes()
{
    static const QList<Choice> table{
        {QStringLiteral("Small"), 0.9},
        {QStringLiteral("Normal"), 1.0},
        {QStringLiteral("Large"), 1.15},
        {QStringLiteral("Extra Large"), 1.3},
    };
    return table;
}

// A stored height need not be one of the four. With 1.5 the distances are 0.4, 0.16, 0.1 and 0.4,
// so "Relaxed" is shown while the setting itself stays 1.5.
int SettingsWindowController::nearestLineHeightIndex()
{
    return nearestIndex(lineHeights(), AppSettings::lineHeight());
}

// A scale between two entries is shown as the nearer one: 1.08 is 0.08 from "Normal" and 0.07 from
// "Large", so index 2 is returned.
int SettingsWindowController::nearestInterfaceSizeIndex()
{
    return nearestIndex(interfaceSizes(), AppSettings::interfaceScale());
}

// Builds and connects the controls first, then lays them out in sections, then adds the list that
// switches between the sections. Apart from the font buttons the controls do not hold the stored
// settings yet; refreshEditorControls() fills them in and needs the members assigned here.
QWidget* SettingsWindowController::makeEditorPane()
{
    // Font size: a field in a rounded box, a stepper and "pt".
    m_sizeField = new QLineEdit;
    m_sizeField->setObjectName(QStringLiteral("sizeField"));
    m_sizeField->setAlignment(Qt::AlignRight);
    m_sizeField->setFrame(false);
    m_sizeField->setAttribute(Qt::WA_MacShowFocusRect, false);
    SettingsLayout::clearBackground(m_sizeField);
    m_sizeField->setFont(ChromeFont::system(12.5));
    // Only a whole number from 8 to 72 is a size; anything else is refused
    // and the field shows the stored size again. The check is made here, on
    // Return and when focus leaves, rather than by a validator: a validator
    // lets "99" or "5" stand as unfinished input that never commits, so the
    // field would keep showing a size that is not the one in use.
    connect(m_sizeField, &QLineEdit::editingFinished, this, [this] {
        // toInt() leaves this false for empty text, for "12.5" and for a number too large for an
        // int, so all of these are refused along with sizes out of range.
        bool isNumber = false;
        const int size = m_sizeField->text().trimmed().toInt(&isNumber);
        if (isNumber && size >= fontSizeMinimum && size <= fontSizeMaximum)
            AppSettings::setFontSize(size);
        // Called whether or not the size was taken: a new size has to reach the stepper as well,
        // and a refused one has to be replaced in the field.
        refresh();
    });
    auto* sizeBox = new RoundedFieldBox;
    sizeBox->setSurface(Theme::panelSurface());
    sizeBox->setFixedSize(54, 22);
    auto* sizeBoxLayout = new QHBoxLayout(sizeBox);
    sizeBoxLayout->setContentsMargins(6, 0, 6, 0);
    sizeBoxLayout->addWidget(m_sizeField, 0, Qt::AlignVCenter);
    m_sizeStepper = new SettingsStepper(fontSizeMinimum, fontSizeMaximum);
    m_sizeStepper->setObjectName(QStringLiteral("sizeStepper"));
    // No range check is needed as in the field, because the stepper was given the same two limits
    // when it was made.
    connect(m_sizeStepper, &SettingsStepper::valueChanged, this, [this](int value) {
        AppSettings::setFontSize(value);
        refresh();
    });
    QWidget* sizeStack = SettingsLayout::makeRow(
        {sizeBox, m_sizeStepper,
         SettingsLayout::label(QStringLiteral("pt"), 13, QFont::Normal, SettingsLayout::Tone::secondary)},
        4);

    QStringList lineHeightTitles;
    for (const Choice& choice : lineHeights())
        lineHeightTitles << choice.title;
    m_lineHeightPopup = makePopup("lineHeightPopup", lineHeightTitles);
    // Only a choice by the user sends activated. A stored 1.5 shown as "Relaxed" is therefore not
    // rewritten as 1.6 until someone picks that row.
    connect(m_lineHeightPopup, &QComboBox::activated, this, [](int index) {
        if (index >= 0 && index < lineHeights().size())
            AppSettings::setLineHeight(lineHeights().at(index).value);
    });
    m_tabWidthPopup = makePopup("tabWidthPopup", {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                                  QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                                                  QStringLiteral("7"), QStringLiteral("8")});
    // The rows run from 1 without gaps, so the width is the index plus one: row 3, titled "4",
    // stores 4. The limit of 8 repeats the number of titles above and has to change with them.
    connect(m_tabWidthPopup, &QComboBox::activated, this, [](int index) {
        if (index >= 0 && index < 8)
            AppSettings::setTabWidth(index + 1);
    });

    m_indentUsingTabsSwitch = makeSwitch("indentUsingTabsSwitch");
    m_wrapSwitch = makeSwitch("wrapSwitch");
    m_syntaxSwitch = makeSwitch("syntaxSwitch");
    m_lineNumbersSwitch = makeSwitch("lineNumbersSwitch");
    m_currentLineSwitch = makeSwitch("currentLineSwitch");
    m_matchBracketsSwitch = makeSwitch("matchBracketsSwitch");
    m_autoPairSwitch = makeSwitch("autoPairSwitch");
    m_trimWhitespaceSwitch = makeSwitch("trimWhitespaceSwitch");
    m_confirmReplaceSwitch = makeSwitch("confirmReplaceSwitch");
    m_restoreSessionSwitch = makeSwitch("restoreSessionSwitch");
    m_keepUnsavedSwitch = makeSwitch("keepUnsavedSwitch");
    // The setter is captured by value, since the parameters of this helper are gone by the time a
    // switch is toggled. Any change of state by code must go through setCheckedQuietly(), or it
    // would call the setter as a click does.
    const auto onToggle = [this](QCheckBox* box, void (*setter)(bool)) {
        connect(box, &QCheckBox::toggled, this, [setter](bool on) { setter(on); });
    };
    onToggle(m_indentUsingTabsSwitch, &AppSettings::setIndentUsingTabs);
    onToggle(m_wrapSwitch, &AppSettings::setWordWrap);
    onToggle(m_syntaxSwitch, &AppSettings::setSyntaxHighlighting);
    onToggle(m_lineNumbersSwitch, &AppSettings::setLineNumbers);
    onToggle(m_currentLineSwitch, &AppSettings::setHighlightCurrentLine);
    onToggle(m_matchBracketsSwitch, &AppSettings::setMatchBrackets);
    // These four are read when they are needed; nothing listens for them.
    const auto writesStraight = [this](QCheckBox* box, QLatin1String key) {
        connect(box, &QCheckBox::toggled, this, [key](bool on) { Defaults::store().setBool(key, on); });
    };
    writesStraight(m_autoPairSwitch, AppSettings::autoPairKey);
    writesStraight(m_trimWhitespaceSwitch, AppSettings::trimTrailingWhitespaceOnSaveKey);
    writesStraight(m_confirmReplaceSwitch, AppSettings::confirmsProjectReplaceKey);
    writesStraight(m_keepUnsavedSwitch, AppSettings::keepsUnsavedChangesKey);
    // This switch has a handler of its own because turning it off must be confirmed before
    // anything is stored.
    connect(m_restoreSessionSwitch, &QCheckBox::toggled, this, [this](bool on) { restoreSessionToggled(on); });

    auto* proseFontButton = new FontPopupButton;
    proseFontButton->setObjectName(QStringLiteral("proseFontButton"));
    auto* codeFontButton = new FontPopupButton;
    codeFontButton->setObjectName(QStringLiteral("codeFontButton"));
    // The local pointers keep the FontPopupButton type, which the picked signal below is connected
    // through; rebuildFontButton() needs only the QComboBox side.
    m_proseFontButton = proseFontButton;
    m_codeFontButton = codeFontButton;
    for (auto [button, category] : {std::pair{proseFontButton, AppSettings::FontCategory::prose},
                                    std::pair{codeFontButton, AppSettings::FontCategory::code}}) {
        button->setMinimumWidth(190);
        // A plain copy, because a structured binding cannot be captured by a lambda before C++20.
        const AppSettings::FontCategory mine = category;
        connect(button, &FontPopupButton::picked, this, [this, mine](int index) { fontButtonPicked(index, mine); });
    }
    // Filled before the rows are made: SettingsGroupView::addRow() takes a note's width from the
    // control's size hint at that moment. A hint of 190 in a group of 402 leaves the note 402 -
    // 190 - 24 = 188.
    rebuildFontButton(m_proseFontButton, AppSettings::FontCategory::prose);
    rebuildFontButton(m_codeFontButton, AppSettings::FontCategory::code);

    // Beside the list's 116 and the gap of 18 between the columns, this makes the two columns 536
    // wide together.
    constexpr int groupWidth = 402;
    using Row = SettingsGroupView::Row;
    // A title here serves three times: as the label over the section, as its entry in the list
    // and, with "Section" added, as the object name, such as "FontsSection". The order here is the
    // order of the list's rows.
    const QList<std::pair<QString, QList<Row>>> groups{
        {QStringLiteral("Fonts"),
         {
             {QStringLiteral("Prose Font"), m_proseFontButton, QStringLiteral("Plain text, Markdown, and files with no extension.")},
             {QStringLiteral("Code Font"), m_codeFontButton, QStringLiteral("Files whose extension names a language.")},
             {QStringLiteral("Font Size"), sizeStack, QStringLiteral("Shared by both fonts.")},
             {QStringLiteral("Line Height"), m_lineHeightPopup, QStringLiteral("Space between lines, relative to the font size.")},
         }},
        {QStringLiteral("Indentation"),
         {
             {QStringLiteral("Indent Using Tabs"), m_indentUsingTabsSwitch,
              QStringLiteral("What the Tab key puts in. Files you open keep whatever they already use.")},
             {QStringLiteral("Tab Width"), m_tabWidthPopup,
              QStringLiteral("How wide one level of indentation is, and how wide a hard tab is drawn.")},
         }},
        {QStringLiteral("Display"),
         {
             {QStringLiteral("Line Numbers"), m_lineNumbersSwitch, QStringLiteral("Show a numbered gutter down the left edge.")},
             {QStringLiteral("Wrap Long Lines"), m_wrapSwitch, QStringLiteral("Soft-wrap text to the window width.")},
             {QStringLiteral("Syntax Highlighting"), m_syntaxSwitch,
              QStringLiteral("Color code in files whose type Morwick recognizes.")},
             {QStringLiteral("Highlight Current Line"), m_currentLineSwitch,
              QStringLiteral("Tint the line each caret is on. Off while anything is selected.")},
         }},
        {QStringLiteral("Editing"),
         {
             {QStringLiteral("Match Brackets"), m_matchBracketsSwitch,
              QStringLiteral("Box the bracket at the caret and the one that closes it, or flag it red when nothing does.")},
             {QStringLiteral("Auto-Pair Brackets"), m_autoPairSwitch,
              QStringLiteral("Typing (, [, {, \" or ' puts the closing one in after the caret.")},
             {QStringLiteral("Trim Trailing Whitespace on Save"), m_trimWhitespaceSwitch,
              QStringLiteral("Strip the spaces and tabs off the end of every line when a file is saved.")},
             {QStringLiteral("Confirm Replace in Folder"), m_confirmReplaceSwitch,
              QStringLiteral("Ask before a replace that spans more than one file. The sheet's Don't ask again turns "
                             "this off; this is the way back on.")},
         }},
        {QStringLiteral("Session"),
         {
             {QStringLiteral("Restore Session on Launch"), m_restoreSessionSwitch,
              QStringLiteral("Reopen the windows, folders, tabs and splits you left, each file where you were reading "
                             "it. Off, Morwick starts on one empty buffer and forgets what is already saved.")},
             {QStringLiteral("Keep Unsaved Changes on Quit"), m_keepUnsavedSwitch,
              QStringLiteral("Hold unsaved text until you come back, so quitting never stops to ask. Closing a window "
                             "still asks — a window that goes takes its buffers with it. Needs Restore Session on "
                             "Launch.")},
         }},
    };

    // The sections share one host as tall as the tallest, so the pane keeps
    // its height whichever is shown.
    auto* host = new QWidget;
    host->setFixedWidth(groupWidth);
    int hostHeight = 0;
    // Rows of the list are matched to sections by index, so entries left from an earlier build
    // would shift every match and point at the wrong widgets.
    m_editorSections.clear();
    for (const auto& [title, rows] : groups) {
        QWidget* section = SettingsLayout::makeStack(
            {{SettingsLayout::makeSectionLabel(title)}, {SettingsLayout::makeGroup(rows, groupWidth)}});
        // No layout manages the sections: they all lie at the host's top left corner, one over
        // another. Giving a widget a new parent also hides it, so showEditorSection() has to bring
        // the chosen one back.
        section->setParent(host);
        section->setObjectName(title + QStringLiteral("Section"));
        section->adjustSize();
        section->move(0, 0);
        // Takes the larger height at each step, so sections of 210, 260 and 180 would give a host
        // of 260.
        hostHeight = std::max(hostHeight, section->sizeHint().height());
        m_editorSections.append({title, section});
    }
    host->setFixedHeight(hostHeight);
    // Each section gets the full group width but keeps its own height, so a short one is not
    // stretched to fill the host.
    for (const auto& [title, section] : m_editorSections)
        section->resize(groupWidth, section->sizeHint().height());

    m_editorSectionTable = new QListWidget;
    m_editorSectionTable->setObjectName(QStringLiteral("editorSectionTable"));
    m_editorSectionTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_editorSectionTable->setFrameShape(QFrame::NoFrame);
    // It takes the keyboard like any list (arrows choose a section) but
    // draws no focus ring: its selected row shows where the keyboard is.
    m_editorSectionTable->setFocusPolicy(Qt::StrongFocus);
    // A view does not own its delegate; passing the table as its parent is what gets it deleted.
    m_editorSectionTable->setItemDelegate(new RinglessItemDelegate(m_editorSectionTable));
    m_editorSectionTable->setAccessibleName(QStringLiteral("Sections"));
    m_editorSectionTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editorSectionTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SettingsLayout::clearBackground(m_editorSectionTable);
    for (const auto& [title, section] : m_editorSections) {
        auto* item = new QListWidgetItem(title);
        item->setSizeHint(QSize(116, 26));
        item->setFont(ChromeFont::system(13));
        m_editorSectionTable->addItem(item);
    }
    // The size is exact because the scroll bars are off: five sections of 26 make 130. The row
    // size set above and this one have to change together.
    m_editorSectionTable->setFixedSize(116, 26 * int(m_editorSections.size()));
    connect(m_editorSectionTable, &QListWidget::currentRowChanged, this, [this](int row) { showEditorSection(row); });
    // Qt signals currentRowChanged only if the row really changes. The direct call that follows
    // shows the first section without relying on that, and running it twice does no harm.
    m_editorSectionTable->setCurrentRow(0);
    showEditorSection(0);

    auto* columns = new QWidget;
    auto* columnsLayout = new QHBoxLayout(columns);
    columnsLayout->setContentsMargins(0, 0, 0, 0);
    columnsLayout->setSpacing(18);
    columnsLayout->addWidget(m_editorSectionTable, 0, Qt::AlignTop);
    columnsLayout->addWidget(host, 0, Qt::AlignTop);
    // Tab reaches the list first, then the shown section, as they read.
    QWidget::setTabOrder(m_editorSectionTable, m_proseFontButton);

    auto* content = new QWidget;
    content->setFixedWidth(SettingsLayout::paneWidth);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    contentLayout->addWidget(columns, 0, Qt::AlignLeft | Qt::AlignTop);
    contentLayout->addSpacing(22);
    auto* hairline = new HairlineView;
    hairline->setFixedSize(SettingsLayout::contentWidth, 1);
    contentLayout->addWidget(hairline, 0, Qt::AlignHCenter);
    contentLayout->addSpacing(16);
    // The shortcut in the note is put together here rather than looked up, so if the Command
    // Palette gets another key, this binding has to be changed too.
    auto* services = SettingsLayout::makeStack(
        {{SettingsLayout::makeSectionLabel(QStringLiteral("Speech & Spelling"))},
         {SettingsLayout::makeNote(QStringLiteral("In the Edit menu, or by name in the Command Palette (")
                                   + KeyBinding(QStringLiteral("p"), KeyBinding::shift | KeyBinding::command).displayText()
                                   + QStringLiteral("): Speech reads the selection, or the whole document, aloud with "
                                                    "the system’s speech engine; Spelling checks words against the "
                                                    "installed dictionaries. This system has no grammar checker."))}});
    contentLayout->addWidget(services, 0, Qt::AlignHCenter);
    return SettingsLayout::makePane(content, SettingsLayout::paneWidth);
}

// Shows the section whose index equals the row and hides the others. Qt reports -1 when the list
// has no current row; no index matches that, so every section is then hidden.
void SettingsWindowController::showEditorSection(int row)
{
    for (qsizetype i = 0; i < m_editorSections.size(); ++i)
        m_editorSections.at(i).second->setVisible(i == row);
}

QWidget* SettingsWindowController::makeAppearancePane()
{
    // The three titles must stand in the order of themeNames(), since the handler uses the index
    // to look up the name there. The choice is handed to onThemeSelected and not stored here; with
    // no callback set, nothing happens.
    m_themePopup = makePopup("themePopup", {QStringLiteral("Light"), QStringLiteral("Dark"), QStringLiteral("System")});
    connect(m_themePopup, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < themeNames().size() && onThemeSelected)
            onThemeSelected(themeNames().at(index));
    });
    m_sidebarPopup = makePopup("sidebarPopup", {QStringLiteral("Left"), QStringLiteral("Right")});
    // Row 0 is left and the other row is right; refreshEditorControls() makes the same match in
    // reverse.
    connect(m_sidebarPopup, &QComboBox::activated, this, [](int index) {
        AppSettings::setSidebarSide(index == 0 ? AppSettings::SidebarSide::left : AppSettings::SidebarSide::right);
    });
    QStringList sizeTitles;
    for (const Choice& choice : interfaceSizes())
        sizeTitles << choice.title;
    m_interfaceSizePopup = makePopup("interfaceSizePopup", sizeTitles);
    connect(m_interfaceSizePopup, &QComboBox::activated, this, [](int index) {
        if (index >= 0 && index < interfaceSizes().size())
            AppSettings::setInterfaceScale(interfaceSizes().at(index).value);
    });
    // All three pop-ups take the width of the one with the longest title, "Extra Large", so their
    // edges line up. A longer title in another pop-up would need this choice made again.
    const int width = m_interfaceSizePopup->sizeHint().width();
    for (QComboBox* popup : {m_themePopup, m_sidebarPopup, m_interfaceSizePopup})
        popup->setFixedWidth(width);
    SettingsGroupView* group = SettingsLayout::makeGroup(
        {
            {QStringLiteral("Theme"), m_themePopup, {}},
            {QStringLiteral("Sidebar Position"), m_sidebarPopup, {}},
            {QStringLiteral("Interface Size"), m_interfaceSizePopup,
             QStringLiteral("Sidebar, tabs, and find bars. The editor keeps its own font size.")},
        },
        SettingsLayout::contentWidth);
    return SettingsLayout::makePane(
        SettingsLayout::makeStack({{SettingsLayout::makeSectionLabel(QStringLiteral("Window"))}, {group}}),
        SettingsLayout::paneWidth);
}

// Copies the stored settings into the controls of both tabs, so makeEditorPane() and
// makeAppearancePane() must both have run before it. Pop-ups and switches are set through the
// quiet helpers, so showing a value does not store it again.
void SettingsWindowController::refreshEditorControls()
{
    // Only what changed is set: a field or a button set to what it shows
    // tells a reader of a change that is none.
    const int size = int(std::lround(AppSettings::fontSize()));
    // The field holds whole points, so a stored 12.5 is rounded to 13. The text is compared rather
    // than the number, so a typed "013" is also tidied to "13".
    if (m_sizeField->text() != QString::number(size))
        m_sizeField->setText(QString::number(size));
    m_sizeStepper->setValue(size);
    setIndexQuietly(m_lineHeightPopup, nearestLineHeightIndex());
    // The reverse of the handler's index plus one: a width of 4 selects row 3.
    setIndexQuietly(m_tabWidthPopup, AppSettings::tabWidth() - 1);
    setCheckedQuietly(m_indentUsingTabsSwitch, AppSettings::indentUsingTabs());
    setCheckedQuietly(m_wrapSwitch, AppSettings::wordWrap());
    setCheckedQuietly(m_syntaxSwitch, AppSettings::syntaxHighlighting());
    setCheckedQuietly(m_lineNumbersSwitch, AppSettings::lineNumbers());
    setCheckedQuietly(m_currentLineSwitch, AppSettings::highlightCurrentLine());
    setCheckedQuietly(m_matchBracketsSwitch, AppSettings::matchBrackets());
    setCheckedQuietly(m_autoPairSwitch, AppSettings::autoPair());
    setCheckedQuietly(m_trimWhitespaceSwitch, AppSettings::trimTrailingWhitespaceOnSave());
    setCheckedQuietly(m_confirmReplaceSwitch, AppSettings::confirmsProjectReplace());
    setCheckedQuietly(m_restoreSessionSwitch, AppSettings::restoresSession());
    setCheckedQuietly(m_keepUnsavedSwitch, AppSettings::keepsUnsavedChanges());
    // Only the enabled state follows the session switch. The stored choice is left alone, so it is
    // still there when restoring is turned on again.
    m_keepUnsavedSwitch->setEnabled(AppSettings::restoresSession());
    rebuildFontButton(m_proseFontButton, AppSettings::FontCategory::prose);
    rebuildFontButton(m_codeFontButton, AppSettings::FontCategory::code);
    setIndexQuietly(m_sidebarPopup, AppSettings::sidebarSide() == AppSettings::SidebarSide::right ? 1 : 0);
    // A name that is not in themeNames() gives -1, and the pop-up then keeps the item it already
    // shows.
    if (const qsizetype theme = themeNames().indexOf(currentThemeName ? currentThemeName() : QString()); theme >= 0)
        setIndexQuietly(m_themePopup, int(theme));
    setIndexQuietly(m_interfaceSizePopup, nearestInterfaceSizeIndex());
}

// Gives the button two items: the font in use, which stays the current item and is drawn in that
// font, and one action. The action is "Use Default" when a font is stored and "Choose…" when none
// is, and fontButtonPicked() relies on exactly this arrangement.
void SettingsWindowController::rebuildFontButton(QComboBox* button, AppSettings::FontCategory category)
{
    const std::optional<QString> stored = AppSettings::fontName(category);
    const QFont font = AppSettings::font(category, 12);
    QStringList items;
    if (stored) {
        // Names the family that is really used, which may differ from the stored name if that font
        // is not installed. The stored name stands in only when no family is reported.
        const QString family = QFontInfo(AppSettings::font(category)).family();
        items = {family.isEmpty() ? *stored : family, QStringLiteral("Use Default")};
    } else {
        items = {defaultFontTitle(category), QStringLiteral("Choose…")};
    }
    // The count is compared first, so a button not yet filled fails at once. The current index
    // counts too: if the action item has become current, the button is rebuilt to show the font
    // again.
    const bool same = button->count() == int(items.size()) && button->itemText(0) == items.at(0)
        && button->itemText(1) == items.at(1) && button->itemData(0, Qt::FontRole) == QVariant(font)
        && button->currentIndex() == 0;
    if (same)
        return;
    // Clearing and refilling moves the current index to -1 and back to 0; listeners should not
    // take those steps for a choice.
    const QSignalBlocker blocker(button);
    button->clear();
    button->addItems(items);
    button->setItemData(0, font, Qt::FontRole);
    button->setCurrentIndex(0);
}

// What an index means depends on whether a font is stored. With one stored, index 1 returns to the
// default and index 0 opens the dialog; with none stored, either index opens the dialog.
void SettingsWindowController::fontButtonPicked(int index, AppSettings::FontCategory category)
{
    if (AppSettings::fontName(category) && index == 1) {
        AppSettings::setFontName(std::nullopt, category);
        refresh();
        return;
    }
    // One dialog serves both buttons, and this records where its result goes. Using the other
    // button while the dialog is open turns the dialog over to that category.
    m_editingFontCategory = category;
    // Made on first use and then kept. The connection is made inside this branch so that opening
    // the dialog again does not add a second one and store each choice twice.
    if (!m_fontDialog) {
        m_fontDialog = new QFontDialog(m_window.get());
        m_fontDialog->setObjectName(QStringLiteral("fontDialog"));
        m_fontDialog->setWindowModality(Qt::NonModal);
        // QFontDialog sends fontSelected when a font is accepted, so browsing through the list
        // changes no setting.
        connect(m_fontDialog, &QFontDialog::fontSelected, this, [this](const QFont& font) { changeFont(font); });
    }
    m_fontDialog->setWindowTitle(category == AppSettings::FontCategory::code ? QStringLiteral("Code Font")
                                                                              : QStringLiteral("Prose Font"));
    m_fontDialog->setCurrentFont(AppSettings::font(category));
    m_fontDialog->show();
    m_fontDialog->raise();
    m_fontDialog->activateWindow();
    // If the pick made the action item current, this lets rebuildFontButton() put the font's own
    // name back on the button while the dialog is open.
    refresh();
}

void SettingsWindowController::changeFont(const QFont& font)
{
    // Without a category there is no setting to write to; fontButtonPicked() sets one before it
    // shows the dialog.
    if (!m_editingFontCategory)
        return;
    // The family is what the font settings keep; the size is the editor's,
    // shared by both categories.
    AppSettings::setFontName(font.family(), *m_editingFontCategory);
    // Qt reports -1 for a font whose size was given in pixels; the stored size is then left as it
    // is.
    if (font.pointSizeF() > 0)
        AppSettings::setFontSize(font.pointSizeF());
    refresh();
}

// Turning the switch on is stored at once. Turning it off only opens a question, and until it is
// answered the switch shows off while the setting is still on.
void SettingsWindowController::restoreSessionToggled(bool on)
{
    // The switch already agrees with the setting, so there is nothing to store and no reason to
    // ask.
    if (on == AppSettings::restoresSession())
        return;
    if (on) {
        Defaults::store().setBool(AppSettings::restoresSessionKey, true);
        m_keepUnsavedSwitch->setEnabled(true);
        return;
    }
    // Turning it off deletes the saved session and the unsaved texts kept
    // beside it: asked first, since that text may exist nowhere else.
    AlertSpec spec;
    spec.style = AlertStyle::Warning;
    spec.messageText = QStringLiteral("Stop restoring the session?");
    spec.informativeText = QStringLiteral("The saved windows and tabs, and the unsaved text kept for the next launch, "
                                          "are deleted now. The windows open now stay as they are.");
    // The answer is read by position: 0 is "Stop Restoring". Reordering the buttons would make the
    // handler below delete the session on "Cancel".
    spec.buttons = {QStringLiteral("Stop Restoring"), QStringLiteral("Cancel")};
    // The answer may arrive after the controller is gone. QPointer turns null in that case, where
    // a captured `this` would be left dangling.
    QPointer<SettingsWindowController> self(this);
    Prompter::showAlert(m_window.get(), spec, [self](const AlertAnswer& answer) {
        if (!self)
            return;
        // The setting is read again because it may have been turned off while the question was
        // open; the session is then not cleared a second time.
        if (answer.button == 0 && AppSettings::restoresSession()) {
            Defaults::store().setBool(AppSettings::restoresSessionKey, false);
            if (self->clearSavedSession)
                self->clearSavedSession();
        }
        // Both controls are set from the setting, not from the answer. After "Cancel" the setting
        // is still on, so the switch returns to on and the one that depends on it stays enabled.
        setCheckedQuietly(self->m_restoreSessionSwitch, AppSettings::restoresSession());
        self->m_keepUnsavedSwitch->setEnabled(AppSettings::restoresSession());
    });
}

} // namespace morwick
