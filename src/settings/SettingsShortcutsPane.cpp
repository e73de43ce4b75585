// The Shortcuts tab: every re-bindable command with its chord, a search,
// a recorder per row, and clearing and resetting.
#include "settings/SettingsWindowController.h"

#include "core/ChromeFont.h"
#include "core/Theme.h"
#include "editor/KeyChords.h"
#include "platform/Appearance.h"
#include "platform/Prompter.h"
#include "platform/commands/ActionName.h"
#include "settings/SettingsLabel.h"
#include "settings/SettingsLayout.h"
#include "settings/ShortcutRecorderView.h"
#include "settings/ShortcutTableView.h"
#include "settings/UtilityWindow.h"
#include "widgets/RoundedFieldBox.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace morwick {

namespace {

// Spaces and tabs at both ends go; line breaks stay.
QString trimmedHorizontally(const QString& text)
{
    // Separator_Space is the Unicode class of space characters, the no-break space among them; the
    // tab is a control character and has to be named apart.
    const auto horizontal = [](QChar c) { return c.category() == QChar::Separator_Space || c == QLatin1Char('\t'); };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && horizontal(text.at(start)))
        ++start;
    while (end > start && horizontal(text.at(end - 1)))
        --end;
    // For text of two blanks start reaches 2, the second loop does not run, and mid(2, 0) gives an
    // empty string.
    return text.mid(start, end - start);
}

// Tells the owner when the search field gains or loses the focus.
class FocusWatcher final : public QObject {
public:
    // The parent owns the watcher, so a watcher parented to the field it watches goes away with
    // it.
    FocusWatcher(QObject* parent, std::function<void(bool)> onFocus)
        : QObject(parent)
        , m_onFocus(std::move(onFocus))
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            m_onFocus(event->type() == QEvent::FocusIn);
        // The base class returns false, so the watched widget still handles the event itself.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(bool)> m_onFocus;
};

} // namespace

// The dash stands both for an unbound binding and for one whose display text is empty, so a
// message never starts with a blank.
QString SettingsWindowController::chordText(const KeyBinding& binding)
{
    const QString text = binding.isUnbound() ? QString() : binding.displayText();
    return text.isEmpty() ? QStringLiteral("—") : text;
}

// No conflicts give an empty string and a single one its bare title; A, B and C come out as "A, B
// and C", the last title being taken off before the rest are joined by commas.
QString SettingsWindowController::list(const QList<ShortcutOverrides::Conflict>& conflicts)
{
    QStringList titles;
    for (const ShortcutOverrides::Conflict& conflict : conflicts)
        titles << conflict.title;
    if (titles.size() < 2)
        return titles.value(0);
    const QString last = titles.takeLast();
    return titles.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

// Words an outcome for a screen reader. Only a conflict leaves the switch, for the question at the
// end; an assignment of the unbound binding is worded as a removal, because there is no chord to
// name.
QString SettingsWindowController::announcement(const ShortcutOverrides::Assignment& outcome, const KeyBinding& binding,
                                               const QString& command)
{
    using Outcome = ShortcutOverrides::Assignment::Outcome;
    switch (outcome.outcome) {
    case Outcome::rejected:
        return outcome.message;
    case Outcome::assigned:
        if (binding.isUnbound())
            return QStringLiteral("Shortcut removed from ") + command;
        return chordText(binding) + QStringLiteral(" set for ") + command;
    case Outcome::conflicts:
        break;
    }
    return chordText(binding) + QStringLiteral(" is already ") + list(outcome.conflicts) + QStringLiteral(". Reassign it?");
}

// Builds the widgets into members, joins them in a stack and loads the commands last. The order
// matters: filling the table reads the search field and refreshes the buttons, and the table's
// selection handler also writes to the message field, so these must exist before the first row
// does.
QWidget* SettingsWindowController::makeShortcutsPane()
{
    m_shortcutTable = new ShortcutTableView;
    m_shortcutTable->setObjectName(QStringLiteral("shortcutTable"));
    m_shortcutTable->setAccessibleName(QStringLiteral("Commands and shortcuts"));
    m_shortcutTable->setSelectionMode(QAbstractItemView::SingleSelection);
    SettingsLayout::makePanelList(m_shortcutTable, SettingsLayout::contentWidth, 260);
    // The table's callbacks are plain functions, not connections that end with their receiver, so
    // they hold a guarded pointer and do nothing once the controller is gone.
    QPointer<SettingsWindowController> self(this);
    m_shortcutTable->onReturn = [self] {
        if (!self)
            return false;
        const int row = self->m_shortcutTable->currentRow();
        const QList<QListWidgetItem*> selected = self->m_shortcutTable->selectedItems();
        // A list can have a current row that is not selected, so both are checked, and the row
        // must also lie within the commands now shown. False reports that no recording was begun.
        if (selected.isEmpty() || row < 0 || row >= self->m_visibleShortcuts.size())
            return false;
        self->beginRecording(row);
        return true;
    };
    m_shortcutTable->onDelete = [self] { return self && self->clearSelectedShortcutFromKeyboard(); };
    connect(m_shortcutTable, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { beginRecording(m_shortcutTable->row(item)); });
    // A running recording and the message both belong to the row that was selected before, so a
    // new selection ends the one and clears the other.
    connect(m_shortcutTable, &QListWidget::itemSelectionChanged, this, [this] {
        cancelShortcutRecording();
        setShortcutMessage(QString());
        refreshShortcutButtons();
    });

    m_shortcutSearchField = new QLineEdit;
    m_shortcutSearchField->setObjectName(QStringLiteral("shortcutSearchField"));
    m_shortcutSearchField->setPlaceholderText(QStringLiteral("Search commands"));
    // A placeholder is only a description to a reader: the field is named by it.
    m_shortcutSearchField->setAccessibleName(QStringLiteral("Search commands"));
    m_shortcutSearchField->setFrame(false);
    SettingsLayout::clearBackground(m_shortcutSearchField);
    m_shortcutSearchField->setFont(ChromeFont::system(13));
    connect(m_shortcutSearchField, &QLineEdit::textChanged, this, [this] {
        filterShortcuts();
        // The filter empties the table with its signals blocked, so the selection handler does not
        // run and the buttons have to be refreshed here.
        refreshShortcutButtons();
    });
    m_shortcutSearchBox = new RoundedFieldBox;
    m_shortcutSearchBox->setSurface(Theme::panelSurface());
    m_shortcutSearchBox->setFixedSize(SettingsLayout::contentWidth, 28);
    auto* searchLayout = new QHBoxLayout(m_shortcutSearchBox);
    searchLayout->setContentsMargins(8, 0, 8, 0);
    searchLayout->addWidget(m_shortcutSearchField, 0, Qt::AlignVCenter);
    m_shortcutSearchField->installEventFilter(new FocusWatcher(m_shortcutSearchField,
        [this](bool focused) { m_shortcutSearchBox->setFocused(focused); }));

    m_clearShortcutButton = new QPushButton(QStringLiteral("Clear"));
    m_clearShortcutButton->setObjectName(QStringLiteral("clearShortcutButton"));
    m_resetShortcutButton = new QPushButton(QStringLiteral("Reset"));
    m_resetShortcutButton->setObjectName(QStringLiteral("resetShortcutButton"));
    m_resetAllShortcutsButton = new QPushButton(QStringLiteral("Reset All"));
    m_resetAllShortcutsButton->setObjectName(QStringLiteral("resetAllShortcutsButton"));
    // In a dialog, an auto-default button can be pressed by Return; these are pressed only when
    // meant.
    for (QPushButton* button : {m_clearShortcutButton, m_resetShortcutButton, m_resetAllShortcutsButton})
        button->setAutoDefault(false);
    connect(m_clearShortcutButton, &QPushButton::clicked, this, [this] { clearSelectedShortcut(); });
    connect(m_resetShortcutButton, &QPushButton::clicked, this, [this] { resetSelectedShortcut(); });
    connect(m_resetAllShortcutsButton, &QPushButton::clicked, this, [this] { resetAllShortcuts(); });
    QWidget* buttons =
        SettingsLayout::makeRow({m_clearShortcutButton, m_resetShortcutButton, nullptr, m_resetAllShortcutsButton}, 8);
    // The full content width gives the stretch in the row its room, which sets Reset All apart at
    // the trailing edge.
    buttons->setFixedWidth(SettingsLayout::contentWidth);

    auto* message = new SettingsLabel(QString(), Theme::systemSecondaryLabel());
    message->setObjectName(QStringLiteral("shortcutMessageField"));
    message->setFont(ChromeFont::system(11));
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::NoTextInteraction);
    message->setFixedWidth(SettingsLayout::contentWidth);
    m_shortcutMessageField = message;
    setShortcutMessage(QString());

    const QString recordKeys = QStringLiteral("Double-click a shortcut to record a new one, then press the chord. ")
        + QStringLiteral("Backspace takes the shortcut away, Esc gives up.");
    const QString chords = QStringLiteral("The two-stroke chords (") + KeyChords::shortcutString(ActionName::convertToUpperCase).value_or(QString())
        + QStringLiteral(", …) are fixed — give their commands a key of its own and it answers to both.");
    // The chords in the note come from KeyBinding's own display text, the same source that the
    // rows' spoken text uses, so the two are written alike.
    const QString rest = QStringLiteral("Anything else missing from this list has no shortcut to begin with, and ")
        + KeyBinding(QStringLiteral("p"), KeyBinding::shift | KeyBinding::command).displayText()
        + QStringLiteral(" reaches all of it by name. The full listing is on Help ▸ Keyboard Shortcuts (")
        + KeyBinding(QStringLiteral("/"), KeyBinding::control | KeyBinding::command).displayText() + QStringLiteral(").");

    // The caption gives no spacing and so gets the 4 points of a section label; the views between
    // it and the closing note name their own.
    QWidget* stack = SettingsLayout::makeStack({
        {SettingsLayout::makeSectionLabel(QStringLiteral("Shortcuts"))},
        {m_shortcutSearchBox, 8},
        {m_shortcutTable, 10},
        {buttons, 14},
        {m_shortcutMessageField, 14},
        {SettingsLayout::makeHairline(), 14},
        {SettingsLayout::makeNote(recordKeys + QStringLiteral("\n\n") + chords + QStringLiteral("\n\n") + rest)},
    });
    reloadShortcuts();
    return SettingsLayout::makePane(stack, SettingsLayout::paneWidth);
}

// The menu is made at the first need and then held by the controller. The result is null if there
// is no maker or the maker gives nothing, so callers have to check it.
const QMenu* SettingsWindowController::defaultMenu()
{
    if (!m_defaultMenu && m_makeDefaultMenu)
        m_defaultMenu = m_makeDefaultMenu();
    return m_defaultMenu.get();
}

// An override wins even if it is the unbound binding: a command whose override is unbound has no
// shortcut, whatever its default is. The default counts only where the command has no entry at
// all.
KeyBinding SettingsWindowController::effectiveBinding(const ShortcutCatalog::Command& command) const
{
    const ShortcutOverrides::Overrides overrides = ShortcutOverrides::all();
    return overrides.value(command.id, command.defaultBinding);
}

// Finds the command through its row, which relies on the table's items and m_visibleShortcuts
// having the same order. The command is returned as a copy, so a caller can go on using it after a
// reload has replaced the lists.
std::optional<ShortcutCatalog::Command> SettingsWindowController::selectedShortcutCommand() const
{
    const QList<QListWidgetItem*> selected = m_shortcutTable->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    const int row = m_shortcutTable->row(selected.front());
    if (row < 0 || row >= m_visibleShortcuts.size())
        return std::nullopt;
    return m_visibleShortcuts.at(row);
}

// Brings the table in line with the menu's commands and the stored overrides, keeping the
// selection where it can. Without a menu the list of commands is empty.
void SettingsWindowController::reloadShortcuts()
{
    // Taken before the filter runs, since rebuilding the table drops its selection.
    const std::optional<ShortcutCatalog::Command> selected = selectedShortcutCommand();
    const QMenu* menu = defaultMenu();
    QList<ShortcutCatalog::Command> commands =
        menu ? ShortcutCatalog::commands(menu->actions()) : QList<ShortcutCatalog::Command>{};
    // Rows that would come back the same stay: made anew, each would tell a
    // reader its name and shortcut again (a hundred rows and more), on every
    // showing of the window and every change of the editor's style.
    if (m_shownOverrides && commands == m_shortcutCommands && *m_shownOverrides == ShortcutOverrides::all()) {
        refreshShortcutButtons();
        return;
    }
    m_shortcutCommands = std::move(commands);
    filterShortcuts();
    // The command is looked up by its id because its row may have moved. If the search now hides
    // it, nothing is selected and the refresh below turns Clear and Reset off.
    if (selected) {
        for (qsizetype row = 0; row < m_visibleShortcuts.size(); ++row) {
            if (m_visibleShortcuts.at(row).id == selected->id) {
                // Putting the old selection back is not a new choice: unblocked, it would run the
                // selection handler and clear the message.
                const QSignalBlocker blocker(m_shortcutTable);
                m_shortcutTable->setCurrentRow(int(row), QItemSelectionModel::ClearAndSelect);
                break;
            }
        }
    }
    refreshShortcutButtons();
}

// Rebuilds the rows from m_shortcutCommands and the search text. It leaves the table without a
// selection and the buttons as they were, so callers restore the one and refresh the other.
void SettingsWindowController::filterShortcuts()
{
    // This comes first because the active recorder sits in one of the rows that are about to be
    // removed.
    cancelShortcutRecording();
    const QString query = trimmedHorizontally(m_shortcutSearchField->text());
    m_visibleShortcuts.clear();
    for (const ShortcutCatalog::Command& command : std::as_const(m_shortcutCommands)) {
        // The search looks for the text anywhere in the path, whatever its case: "save" finds a
        // path with "Save As" in it. An empty or blank search shows the whole list.
        if (query.isEmpty() || command.path.contains(query, Qt::CaseInsensitive))
            m_visibleShortcuts.append(command);
    }
    // Clearing a table with a selected row would otherwise run the selection handler in the middle
    // of the rebuild.
    const QSignalBlocker blocker(m_shortcutTable);
    m_shortcutTable->clear();
    const ShortcutOverrides::Overrides overrides = ShortcutOverrides::all();
    // These are the overrides the rows below are drawn from; reloadShortcuts compares them with
    // the stored ones to tell whether the rows are still right.
    m_shownOverrides = overrides;
    for (const ShortcutCatalog::Command& command : std::as_const(m_visibleShortcuts)) {
        auto* item = new QListWidgetItem;
        item->setSizeHint(QSize(SettingsLayout::contentWidth - 16, 26));
        // A reader hears the command and its chord, as the row shows them.
        const KeyBinding binding = overrides.value(command.id, command.defaultBinding);
        // Words take the place of the dash that chordText would give, as a dash says little when
        // read aloud.
        const QString chord = binding.isUnbound() || binding.displayText().isEmpty() ? QStringLiteral("no shortcut")
                                                                                      : binding.displayText();
        item->setData(Qt::AccessibleTextRole, QString(command.path + QStringLiteral(", ") + chord));
        m_shortcutTable->addItem(item);
        // The item has to be in the table before it can be given a widget; from then on the table
        // owns the cell.
        m_shortcutTable->setItemWidget(item, shortcutCell(command, overrides));
    }
}

// Makes one row: the command's path and a recorder for its chord. The overrides are passed in, so
// the rows of one rebuild show the same state and the store is not read again for each.
QWidget* SettingsWindowController::shortcutCell(const ShortcutCatalog::Command& command,
                                                const ShortcutOverrides::Overrides& overrides)
{
    auto* cell = new QWidget;
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(6, 0, 4, 0);
    layout->setSpacing(12);
    auto* title = new SettingsLabel(command.path, Theme::labelColor());
    title->setFont(ChromeFont::system(12));
    title->setMinimumWidth(0);
    // With its own width ignored, a long path cannot widen the row or push the recorder out; the
    // title gets what the recorder's 150 points and the margins leave.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(title, 1, Qt::AlignVCenter);
    auto* recorder = new ShortcutRecorderView;
    recorder->setFixedSize(150, 21);
    recorder->setBinding(overrides.value(command.id, command.defaultBinding));
    // What counts is that an override exists, even one equal to the default; the Reset button goes
    // by the same rule.
    recorder->setCustomised(overrides.contains(command.id));
    recorder->focusReturnsTo = m_shortcutTable;
    // The recorder calls back through plain functions, so here too a guarded pointer stands in for
    // the controller.
    QPointer<SettingsWindowController> self(this);
    recorder->onRecord = [self](const KeyBinding& binding) {
        if (self)
            self->recorderFinished(binding);
    };
    recorder->onCancel = [self] {
        if (self)
            self->recorderCancelled();
    };
    layout->addWidget(recorder, 0, Qt::AlignVCenter);
    return cell;
}

// Gives null for a row outside the table and for an item without a cell. The search by type is
// enough because shortcutCell puts one recorder in each cell.
ShortcutRecorderView* SettingsWindowController::recorderView(int row) const
{
    QListWidgetItem* item = m_shortcutTable->item(row);
    QWidget* cell = item ? m_shortcutTable->itemWidget(item) : nullptr;
    return cell ? cell->findChild<ShortcutRecorderView*>() : nullptr;
}

void SettingsWindowController::selectShortcutRow(int row)
{
    m_shortcutTable->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    // Needed when the row was selected already: then no selection change is signalled and the
    // handler does not refresh the buttons.
    refreshShortcutButtons();
}

// Clear needs a selected command that has a shortcut now, and Reset a selected command with an
// override. Reset All looks at the stored overrides alone, so it also counts those of commands the
// search hides.
void SettingsWindowController::refreshShortcutButtons()
{
    const std::optional<ShortcutCatalog::Command> command = selectedShortcutCommand();
    const ShortcutOverrides::Overrides overrides = ShortcutOverrides::all();
    m_clearShortcutButton->setEnabled(command && !effectiveBinding(*command).isUnbound());
    m_resetShortcutButton->setEnabled(command && overrides.contains(command->id));
    m_resetAllShortcutsButton->setEnabled(!overrides.isEmpty());
}

// A row outside the visible list is ignored, such as the -1 that the table gives for an item it
// does not hold.
void SettingsWindowController::beginRecording(int row)
{
    if (row < 0 || row >= m_visibleShortcuts.size())
        return;
    // The row is selected before the recording state is set: a change of selection runs the
    // handler that cancels recording, which would wipe out the command and recorder stored below.
    selectShortcutRow(row);
    setShortcutMessage(QString());
    const ShortcutCatalog::Command command = m_visibleShortcuts.at(row);
    m_recordingCommandID = command.id;
    ShortcutRecorderView* recorder = recorderView(row);
    m_activeRecorder = recorder;
    if (recorder)
        recorder->beginRecording();
    announceShortcut(QStringLiteral("Recording a shortcut for ") + command.path
                     + QStringLiteral(". Press the chord, Delete to clear it, Escape to give up."));
}

void SettingsWindowController::cancelShortcutRecording()
{
    // The recorder is kept in a local because the member is cleared before the cancel is sent. The
    // pointer is guarded, so it is null if the recorder has been deleted in the meantime.
    const QPointer<ShortcutRecorderView> recorder = m_activeRecorder;
    m_recordingCommandID.reset();
    m_activeRecorder = nullptr;
    // Silent: the recorder's cancel finds no recording command.
    if (recorder && recorder->isRecording())
        recorder->cancelRecording();
}

void SettingsWindowController::recorderCancelled()
{
    // The stored id tells the two kinds of cancel apart: it is still set when the user gives up,
    // and already cleared when cancelShortcutRecording ends the recording, which then goes
    // unannounced.
    if (!m_recordingCommandID)
        return;
    m_recordingCommandID.reset();
    m_activeRecorder = nullptr;
    refreshShortcutButtons();
    announceShortcut(QStringLiteral("Recording cancelled"));
}

// Tries the new chord without taking it from another command, and asks only if that ends in a
// conflict. A rejected or a successful assignment has been fully reported by assignShortcut.
void SettingsWindowController::recorderFinished(const KeyBinding& binding)
{
    // Cleared before the assignment, because assignShortcut reloads the table and a rebuild
    // cancels the recorder still held as active.
    m_recordingCommandID.reset();
    m_activeRecorder = nullptr;
    const std::optional<ShortcutOverrides::Assignment> outcome = assignShortcut(binding, ShortcutOverrides::Reassigning::off);
    if (!outcome || outcome->outcome != ShortcutOverrides::Assignment::Outcome::conflicts || !m_window)
        return;
    AlertSpec spec;
    spec.style = AlertStyle::Warning;
    spec.messageText = chordText(binding) + QStringLiteral(" is already ") + list(outcome->conflicts) + QStringLiteral(".");
    spec.informativeText = outcome->conflicts.size() == 1
        ? QStringLiteral("Give the shortcut to this command instead? The other one is left with none.")
        : QStringLiteral("Give the shortcut to this command instead? The others are left with none.");
    spec.buttons = {QStringLiteral("Reassign"), QStringLiteral("Cancel")};
    QPointer<SettingsWindowController> self(this);
    Prompter::showAlert(m_window.get(), spec, [self, binding](const AlertAnswer& answer) {
        // Button 0 is the first entry of spec.buttons, Reassign, so the order of that list and
        // this number belong together. Another answer leaves the shortcuts as they are.
        if (self && answer.button == 0)
            self->assignShortcut(binding, ShortcutOverrides::Reassigning::on);
    });
}

// Gives the binding to the command selected at the time of the call, then updates the rows, the
// message and the spoken text together. The result is empty, and nothing has changed, if no
// command is selected or there is no menu.
std::optional<ShortcutOverrides::Assignment> SettingsWindowController::assignShortcut(const KeyBinding& binding,
                                                                                       ShortcutOverrides::Reassigning reassigning)
{
    const std::optional<ShortcutCatalog::Command> command = selectedShortcutCommand();
    const QMenu* menu = defaultMenu();
    if (!command || !menu)
        return std::nullopt;
    const ShortcutOverrides::Assignment outcome = ShortcutOverrides::assign(binding, command->id, menu->actions(), reassigning);
    QString message;
    switch (outcome.outcome) {
    case ShortcutOverrides::Assignment::Outcome::rejected:
        message = outcome.message;
        break;
    case ShortcutOverrides::Assignment::Outcome::conflicts:
        message = chordText(binding) + QStringLiteral(" is already ") + list(outcome.conflicts) + QStringLiteral(".");
        break;
    case ShortcutOverrides::Assignment::Outcome::assigned:
        // An assignment leaves the message empty, which hides the field; the row itself shows the
        // new chord.
        break;
    }
    reloadShortcuts();
    setShortcutMessage(message);
    // The spoken text is worded apart from the visible one: it also reports success, and for a
    // conflict it adds the question.
    announceShortcut(announcement(outcome, binding, command->path));
    return outcome;
}

// Clearing is an assignment of the unbound binding, so it shares the reload, and its announcement
// reads as a removal.
void SettingsWindowController::clearSelectedShortcut()
{
    assignShortcut(KeyBinding::unbound(), ShortcutOverrides::Reassigning::off);
}

// The answer goes back to the table through onDelete: false means that no command was selected or
// that it had no shortcut to lose.
bool SettingsWindowController::clearSelectedShortcutFromKeyboard()
{
    const std::optional<ShortcutCatalog::Command> command = selectedShortcutCommand();
    if (!command || effectiveBinding(*command).isUnbound())
        return false;
    clearSelectedShortcut();
    return true;
}

void SettingsWindowController::resetSelectedShortcut()
{
    const std::optional<ShortcutCatalog::Command> command = selectedShortcutCommand();
    if (!command)
        return;
    ShortcutOverrides::Overrides overrides = ShortcutOverrides::all();
    // The store is written only if there was an override to remove.
    if (overrides.remove(command->id) > 0)
        ShortcutOverrides::write(overrides);
    setShortcutMessage(QString());
    reloadShortcuts();
    // With the override gone the effective binding is the default, so this names the restored
    // chord, or a dash if the command has none by default.
    announceShortcut(chordText(effectiveBinding(*command)) + QStringLiteral(" restored for ") + command->path);
}

// Asks before dropping the overrides, and does nothing if there are none.
void SettingsWindowController::resetAllShortcuts()
{
    const qsizetype count = ShortcutOverrides::all().size();
    if (count == 0)
        return;
    const auto reset = [](SettingsWindowController* controller) {
        // Looked at again because the overrides may have been emptied while the question was open.
        if (ShortcutOverrides::all().isEmpty())
            return;
        ShortcutOverrides::write({});
        controller->setShortcutMessage(QString());
        controller->reloadShortcuts();
        controller->announceShortcut(QStringLiteral("Every shortcut is back to its default"));
    };
    AlertSpec spec;
    spec.style = AlertStyle::Warning;
    spec.messageText = QStringLiteral("Put every shortcut back to its default?");
    // The wording follows the count: "The 1 shortcut you have set is forgotten", but "The 3
    // shortcuts you have set are forgotten".
    spec.informativeText = QStringLiteral("The ") + QString::number(count) + QStringLiteral(" shortcut")
        + (count == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" you have set ")
        + (count == 1 ? QStringLiteral("is") : QStringLiteral("are"))
        + QStringLiteral(" forgotten. Nothing else in Settings changes, and the shortcuts can be set again one at a time.");
    spec.buttons = {QStringLiteral("Reset All"), QStringLiteral("Cancel")};
    spec.defaultButton = DefaultButton::None;
    QPointer<SettingsWindowController> self(this);
    Prompter::showAlert(m_window.get(), spec, [self, reset](const AlertAnswer& answer) {
        if (self && answer.button == 0)
            reset(self);
    });
}

// Shows a message under the buttons, or hides the field if the text is empty.
void SettingsWindowController::setShortcutMessage(const QString& message)
{
    m_shortcutMessageField->setText(message);
    m_shortcutMessageField->setVisible(!message.isEmpty());
    // The name is set only if it differs, so that repeating a message does not give a reader the
    // same change again.
    if (m_shortcutMessageField->accessibleName() != message)
        m_shortcutMessageField->setAccessibleName(message);
    // Showing, hiding or rewrapping the field changes the height the content needs, so the pane is
    // refitted after each message.
    refitPane(QStringLiteral("Shortcuts"));
}

void SettingsWindowController::announceShortcut(const QString& text)
{
    // Without a window there is nothing to announce from, and the text is dropped.
    if (m_window)
        Appearance::announce(m_window.get(), text);
}

} // namespace morwick
