#include "window/CommandPaletteController.h"

#include "core/FuzzyMatcher.h"
#include "editor/KeyChords.h"
#include "platform/commands/ActionName.h"
#include "platform/commands/CommandRouter.h"
#include "platform/commands/MenuItem.h"
#include "window/EditorColumnView.h"
#include "window/MorwickWindowController.h"
#include "window/OverlayHostView.h"

#include <QAction>
#include <QLineEdit>
#include <QMenuBar>
#include <QTimer>

#include <algorithm>

namespace morwick {

namespace {

constexpr int commandRowHeight = 34;
constexpr int visibleRows = 12;

} // namespace

CommandPaletteController::CommandPaletteController(const OneShotTimers& timers, QObject* parent)
    : QObject(parent)
    , m_panel(std::make_unique<OverlayListPanel>(OverlayListPanel::Config{
          QStringLiteral("chevron.right"), QStringLiteral("Run command…"), commandRowHeight, 560,
          OverlayRowDelegate::Style::titleAndShortcut, timers}))
{
    m_panel->onTextChanged = [this](const QString&) { refilter(); };
    m_panel->onMoveSelection = [this](int step) { moveSelection(step); };
    m_panel->onChoose = [this] { runSelected(-1); };
    m_panel->onCancel = [this] { dismiss(); };
    m_panel->onRowClicked = [this](int row) { runSelected(row); };
    m_panel->onDismiss = [this] { dismiss(); };
    m_panel->onKeyboardLeft = [this] { close(false); };
}

CommandPaletteController::~CommandPaletteController() = default;

QList<CommandPaletteController::MenuEntry> CommandPaletteController::menuEntries(QWidget* window)
{
    const QMenuBar* bar = window ? window->findChild<QMenuBar*>() : nullptr;
    return bar ? ShortcutCatalog::collectItems(bar->actions()) : QList<MenuEntry>();
}

QString CommandPaletteController::actionName(const QAction* item)
{
    return ShortcutCatalog::actionName(item);
}

// Asked while the user's editor still has the keyboard, so every command is
// judged against the responder walk of the work in front of the palette.
void CommandPaletteController::collectEntries(QWidget* window)
{
    m_entries.clear();
    for (const MenuEntry& entry : menuEntries(window)) {
        auto* item = qobject_cast<MenuItem*>(entry.item);
        if (!item || item->actionName() == ActionName::showCommandPalette)
            continue;
        if (!CommandRouter::validate(item, window))
            continue;
        const QString title = (entry.path + QStringList{ShortcutCatalog::title(item)}).join(QStringLiteral(": "));
        m_entries.append({title, KeyChords::shortcutText(item), item});
    }
}

void CommandPaletteController::toggle(MorwickWindowController* windowController)
{
    if (!windowController)
        return;
    if (m_panel->isShown()) {
        dismiss();
        return;
    }
    m_windowController = windowController;
    collectEntries(windowController->window());
    m_panel->showIn(windowController->editorColumn()->overlayHost(), [this] {
        {
            const QSignalBlocker quiet(m_panel->field());
            m_panel->field()->clear();
        }
        refilter();
    });
}

void CommandPaletteController::dismiss()
{
    close(true);
}

void CommandPaletteController::close(bool returningKeyboard)
{
    if (!m_panel->isShown())
        return;
    // The keyboard goes back before the panel goes: hiding the field that
    // holds it would pass it along the focus chain first.
    if (returningKeyboard && m_windowController)
        m_windowController->returnKeyboardFromOverlay();
    m_panel->close({});
}

void CommandPaletteController::refilter()
{
    const QString query = m_panel->field()->text();
    m_filtered = query.isEmpty() ? m_entries : FuzzyMatcher::ranked(m_entries, [&query](const CommandEntry& entry) {
        return FuzzyMatcher::score(query, entry.title);
    });
    const int count = int(m_filtered.size());
    QPointer<CommandPaletteController> self(this);
    m_panel->setRows(
        count, [self](int index) { return self ? self->row(index) : OverlayRow(); }, std::min(count, visibleRows));
    m_panel->selectRow(count > 0 ? 0 : -1);
}

OverlayRow CommandPaletteController::row(int index) const
{
    OverlayRow shown;
    if (index < 0 || index >= m_filtered.size())
        return shown;
    const CommandEntry& entry = m_filtered.at(index);
    shown.primary = entry.title;
    shown.trailing = entry.shortcut;
    const QString query = m_panel->field()->text();
    if (!query.isEmpty())
        shown.primaryMatches = FuzzyMatcher::matchRanges(query, entry.title).value_or(QList<Range>());
    shown.spokenLabel =
        entry.shortcut.isEmpty() ? entry.title : QString(entry.title + QStringLiteral(", ") + entry.shortcut);
    return shown;
}

void CommandPaletteController::moveSelection(int step)
{
    const int count = int(m_filtered.size());
    if (count == 0)
        return;
    m_panel->selectRow(std::clamp(m_panel->selectedRow() + step, 0, count - 1));
}

// The command runs on the next turn of the event loop, once the palette has
// closed and what had the keyboard (an editor, a terminal) has it again, so
// that it acts there as through its key, with its menu item as the sender
// (so its tag and represented object arrive as from the menu).
void CommandPaletteController::runSelected(int clickedRow)
{
    int index = m_panel->selectedRow();
    if (index < 0)
        index = clickedRow;
    if (index < 0 || index >= m_filtered.size()) {
        dismiss();
        return;
    }
    const QPointer<MenuItem> item = m_filtered.at(index).menuItem;
    QPointer<QWidget> window = m_windowController ? m_windowController->window() : nullptr;
    dismiss();
    QTimer::singleShot(0, this, [item, window] {
        if (item && window && !item->actionName().isEmpty())
            CommandRouter::send(item->actionName(), item, window);
    });
}

} // namespace morwick
