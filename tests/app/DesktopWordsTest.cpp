/*
 * Gathers the texts a user can read in the menus, the command palette, the settings and the
 * shortcuts window, then searches them for words and key glyphs of another desktop. The fixture
 * launches the application once per test and lends its single window to the test body. Readings
 * turns menus, widget trees and item models into flat "where: text" lines. One pattern is run over
 * those lines at the end, so a failure prints the offending text together with its place. A
 * minimum number of lines guards against a scan that passes because it found little to read.
 */
#include "app/AppDelegate.h"
#include "app/SettingsWindows.h"
#include "app/MainMenu.h"
#include "app/Launching.h"
#include "core/KeyBinding.h"
#include "editor/KeyChords.h"
#include "platform/Prompter.h"
#include "quickopen/OverlayListModel.h"
#include "quickopen/OverlayListPanel.h"
#include "quickopen/QuickOpenFieldIcon.h"
#include "settings/SettingsWindowController.h"
#include "settings/ShortcutsWindowController.h"
#include "sidebar/PinnedFilesView.h"
#include "sidebar/SidebarViewController.h"
#include "window/CommandPaletteController.h"
#include "window/MorwickWindowController.h"
#include "window/PaneViewController.h"
#include "window/SidebarPresenter.h"
#include "window/TabBarView.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>

#include <memory>

using namespace morwick;

namespace {

// Words and key glyphs of another desktop: its file manager, its dock and
// search, its names of the modifier keys and their glyphs.
const QRegularExpression& foreignWords()
{
    // Compiled on the first call and shared afterwards. The match is case-sensitive. "Command",
    // "Option" and "Control" count just when "-" or "+" follows, so "Command palette" passes while
    // "Command+P" does not. The word boundaries let "Optional" through although "Opt" is listed,
    // and the glyphs match anywhere in a text.
    static const QRegularExpression pattern(QStringLiteral(
        R"(\b(Finder|Dock|Spotlight|macOS|System Preferences|Cmd|Opt)\b|\b(Command|Option|Control)[-+]|[⌘⌥⇧⌃⎋⌫⌦⇥])"));
    return pattern;
}

// The symbols of the modifier keys of another desktop.
const QStringList keySymbols{QStringLiteral("command"), QStringLiteral("option"), QStringLiteral("control"),
                             QStringLiteral("shift")};

// Everything the user reads, each with where it is shown.
class Readings {
public:
    void add(const QString& where, const QString& text)
    {
        // Dropping empty texts lets callers pass tips, labels and shortcuts without checking them,
        // and keeps size() a count of real readings.
        if (!text.isEmpty())
            m_found.append(where + QStringLiteral(": ") + text);
    }

    // Titles, shortcuts as shown and key labels of a menu and its submenus.
    void addMenu(const QString& where, const QList<QAction*>& actions)
    {
        // The title becomes part of the place for what lies below it. An entry "Copy" in a menu
        // "Edit" would give "menu bar ▸ Edit: Copy", then its shortcut as "menu bar ▸ Edit ▸ Copy:
        // Ctrl+C".
        for (QAction* action : actions) {
            if (action->isSeparator())
                continue;
            const QString title = MainMenu::displayTitle(action);
            add(where, title);
            // An action may carry several shortcuts, so the whole list is read. NativeText is the
            // form Qt shows to users, which depends on the platform; the portable form would hide
            // foreign glyphs.
            for (const QKeySequence& shortcut : action->shortcuts())
                add(where + QStringLiteral(" ▸ ") + title, shortcut.toString(QKeySequence::NativeText));
            add(where + QStringLiteral(" ▸ ") + title, KeyChords::shortcutText(action));
            if (QMenu* submenu = action->menu())
                addMenu(where + QStringLiteral(" ▸ ") + title, submenu->actions());
        }
    }

    // The texts of a window's labels, buttons, fields, tips and lists.
    void addWidgets(const QString& where, const QWidget* root)
    {
        // findChildren returns the descendants but not the widget itself, so the root is put in
        // first. Hidden widgets are found too, which covers pages that are not showing.
        QList<const QWidget*> widgets{root};
        for (const QWidget* child : root->findChildren<QWidget*>())
            widgets.append(child);
        for (const QWidget* widget : widgets) {
            add(where, widget->toolTip());
            if (const auto* label = qobject_cast<const QLabel*>(widget))
                add(where, label->text());
            if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
                add(where, button->text());
            if (const auto* field = qobject_cast<const QLineEdit*>(widget)) {
                add(where, field->placeholderText());
                add(where, field->text());
            }
            // A view may have no model yet, hence the second condition. The invalid index stands
            // for the top level of the model.
            if (const auto* list = qobject_cast<const QAbstractItemView*>(widget); list && list->model())
                addModel(where, *list->model(), QModelIndex());
        }
    }

    // Lines naming what shows a word or glyph of another desktop.
    QStringList foreign() const
    {
        QStringList result;
        for (const QString& line : m_found) {
            // The place is searched along with the text, so a foreign submenu title is reported
            // again for the lines beneath it. The place names given by the test must therefore be
            // free of these words themselves.
            if (line.contains(foreignWords()))
                result.append(line);
        }
        return result;
    }

    qsizetype size() const { return m_found.size(); }

private:
    void addModel(const QString& where, const QAbstractItemModel& model, const QModelIndex& parent)
    {
        for (int row = 0; row < model.rowCount(parent); ++row) {
            for (int column = 0; column < model.columnCount(parent); ++column) {
                const QModelIndex index = model.index(row, column, parent);
                // A role the model does not supply gives an invalid QVariant, whose string is
                // empty and is dropped by add().
                add(where, index.data(Qt::DisplayRole).toString());
                add(where, index.data(Qt::AccessibleTextRole).toString());
                add(where, index.data(Qt::ToolTipRole).toString());
                // Qt models hang children on column 0 by convention, so descending from there
                // alone reads a subtree once however many columns its row has.
                if (column == 0 && model.hasChildren(index))
                    addModel(where, model, index);
            }
        }
    }

    QStringList m_found;
};

class DesktopWords : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installed before the launch, so that a prompt raised while launching already comes here
        // and is left unanswered.
        Prompter::setScript([](const std::shared_ptr<Prompter::Pending>&) {});
        delegate = morwick::test::launch();
        // A fatal failure in SetUp skips the test body, so front() and the tests can count on one
        // window.
        ASSERT_EQ(delegate->windowControllers().size(), 1);
        controller = delegate->windowControllers().front();
    }

    void TearDown() override
    {
        // The delegate goes while the script is still in place, so a prompt raised during its
        // destruction is still caught.
        delegate.reset();
        Prompter::setScript({});
    }

    std::unique_ptr<AppDelegate> delegate;
    // Borrowed from the delegate; valid until TearDown resets it.
    MorwickWindowController* controller = nullptr;
};

TEST_F(DesktopWords, MenusAndKeyLabelsUseTheWordsOfThisDesktop)
{
    Readings readings;

    // The window's menu bar, every title and shortcut as shown.
    const QMenuBar* bar = controller->window()->findChild<QMenuBar*>();
    ASSERT_TRUE(bar);
    readings.addMenu(QStringLiteral("menu bar"), bar->actions());

    // The context menus of the tab bar, the file tree and the pinned list
    // (the sidebar's, once it is shown).
    controller->sidebarPresenter().setSidebarVisible(true, false);
    TabBarView* tabs = controller->focusedPane()->tabBar();
    // The menu is built for the middle of the first tab and belongs to the test, which frees it
    // through the unique_ptr.
    const std::unique_ptr<QMenu> tabMenu(tabs->menuFor(tabs->tabRect(0).center()));
    ASSERT_TRUE(tabMenu);
    readings.addMenu(QStringLiteral("tab menu"), tabMenu->actions());
    ASSERT_TRUE(controller->sidebar()->contextMenu().menu());
    readings.addMenu(QStringLiteral("file tree menu"), controller->sidebar()->contextMenu().menu()->actions());
    ASSERT_TRUE(controller->sidebar()->pinnedList()->contextMenu());
    readings.addMenu(QStringLiteral("pinned list menu"), controller->sidebar()->pinnedList()->contextMenu()->actions());

    // The command palette: its field, its symbol and every row's label.
    CommandPaletteController* palette = controller->commandPalette();
    palette->toggle(controller);
    OverlayListPanel& panel = palette->panel();
    ASSERT_TRUE(panel.isShown());
    readings.add(QStringLiteral("palette field"), panel.field()->placeholderText());
    const auto* icon = panel.field()->parentWidget()->findChild<QuickOpenFieldIcon*>();
    ASSERT_TRUE(icon);
    // Checked by exact name and not through Readings: the pattern would let a lower-case "command"
    // pass.
    EXPECT_FALSE(keySymbols.contains(icon->symbol())) << icon->symbol().toStdString();
    ASSERT_GT(panel.rowCount(), 0);
    for (int row = 0; row < panel.rowCount(); ++row) {
        const OverlayRow shown = panel.model()->row(row);
        // The bar keeps the two parts from running together. Without it "Open" and "Cmd" would
        // become "OpenCmd", which has no word boundary before "Cmd" and would escape the pattern.
        readings.add(QStringLiteral("palette row"), shown.primary + QLatin1Char('|') + shown.trailing);
        readings.add(QStringLiteral("palette row"), shown.spokenLabel);
    }
    palette->toggle(controller);

    // The shortcuts in the settings, what they say of a refused chord, and
    // the keyboard shortcuts window.
    delegate->settingsWindows().showSettingsPane(QStringLiteral("Shortcuts"));
    SettingsWindowController* settings = delegate->settingsWindows().settingsWindowController();
    ASSERT_TRUE(settings);
    readings.addWidgets(QStringLiteral("settings"), settings->window());
    ASSERT_FALSE(settings->visibleShortcuts().isEmpty());
    settings->selectShortcutRow(0);
    // The test needs this binding to be refused, because the refusal carries the message to be
    // read. An empty result stops the test before it is dereferenced.
    const std::optional<ShortcutOverrides::Assignment> refused =
        settings->assignShortcut(KeyBinding(QStringLiteral("y"), 0), ShortcutOverrides::Reassigning::off);
    ASSERT_TRUE(refused);
    readings.add(QStringLiteral("refused chord"), refused->message);
    delegate->perform(QStringLiteral("showKeyboardShortcuts:"), nullptr);
    ASSERT_TRUE(delegate->settingsWindows().shortcutsWindowController());
    readings.addWidgets(QStringLiteral("keyboard shortcuts"), delegate->settingsWindows().shortcutsWindowController()->window());

    // Without this floor, a menu or window that came up nearly empty would make the next check
    // pass for want of text.
    EXPECT_GT(readings.size(), 300);
    // Comparing with an empty list, rather than asking whether it is empty, makes a failure print
    // the lines found.
    EXPECT_EQ(readings.foreign(), QStringList());
}

} // namespace
