/*
 * Maps action names to the application's commands, and uses that one table to say whether a name
 * is known, to run it and to validate its menu item. The table is built on first use and shared
 * from then on; its entries hold no delegate, but get the one stored here, along with the sender
 * and the target window, as arguments. Validation does more than answer yes or no: many validators
 * also set the item's title or check mark. Running a command does not validate it first, so the
 * entries test their own pointers.
 */
#include "app/ApplicationCommands.h"

#include "app/AppDelegate.h"
#include "app/ApplicationQuit.h"
#include "app/ClosedWindowStack.h"
#include "app/OutsideServices.h"
#include "app/SettingsWindows.h"
#include "app/ShellCommandToggle.h"
#include "app/ThemeSetting.h"
#include "app/VaultCommands.h"
#include "app/WindowList.h"
#include "app/WindowRouter.h"
#include "core/AppSettings.h"
#include "core/Defaults.h"
#include "core/FontSizeRule.h"
#include "core/RecentDocuments.h"
#include "platform/Prompter.h"
#include "platform/SpeechSynthesizer.h"
#include "platform/commands/ActionName.h"
#include "platform/commands/CommandRouter.h"
#include "platform/commands/MenuItem.h"
#include "settings/UpdaterService.h"
#include "sidebar/SidebarViewController.h"
#include "terminal/TerminalDrawerController.h"
#include "window/DocumentOpener.h"
#include "window/EditorColumnView.h"
#include "window/MorwickWindowController.h"
#include "window/PageSetup.h"
#include "window/SidebarPresenter.h"
#include "window/WindowServices.h"

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

namespace morwick {

namespace {

// A command of the application, action name -> what it does and whether
// its item is enabled (no validation: always). Commands that act on the key
// window are disabled while that window shows a sheet.
struct ApplicationAction {
    // `target` is the window CommandRouter names when the command runs and may be null, so the
    // entries that use it test it. `sender` matters where the menu item carries a path, as for
    // vaults and recent documents.
    std::function<void(AppDelegate&, QObject* sender, QWidget* target)> perform;
    // May be empty, which leaves the item enabled. It may also change the item's title or check
    // mark before it answers.
    std::function<bool(AppDelegate&, MenuItem* item)> validate;
    // Read by validate() ahead of the entry's own validator, which is therefore not called while
    // the window shows a sheet.
    bool actsOnKeyWindow = false;
};
using ApplicationActionTable = QHash<QString, ApplicationAction>;

// The item of one of three exclusive choices: checked when it is the
// current one; always enabled.
bool checkedWhen(MenuItem* item, bool checked)
{
    // Made checkable before it is checked, the order that Qt's own actions need. The on/off
    // settings, such as word wrap, use this as well as the themes.
    item->setCheckable(true);
    item->setChecked(checked);
    return true;
}

// New Tab opens a terminal tab when the key window's terminal drawer shows
// and holds the focus, else a new window.
void newTabOrTerminalTab(AppDelegate& d)
{
    // The active window may be none at all or one without a controller; both end in the new window
    // below.
    MorwickWindowController* controller = MorwickWindowController::of(QApplication::activeWindow());
    // The drawer must be presented, exist and hold the focus. The order matters, since each
    // pointer is tested before it is used.
    if (controller && controller->editorColumn()->terminalPresentation() != TerminalPresentation::hidden
        && controller->terminalDrawer() && controller->terminalDrawer()->containsFirstResponder()) {
        controller->documentOpener().newTab();
        return;
    }
    d.makeWindow(true);
}

void openDocumentPanel(AppDelegate& d)
{
    // The panel has no parent, and openPicked() is given no asking window, so the choice is not
    // tied to the window in front.
    OpenPanelSpec spec;
    spec.selection = PanelSelection::FilesAndFolders;
    spec.allowsMultiple = true;
    QPointer<AppDelegate> self(&d);
    // The panel may answer after this function has returned, hence the guarded pointer. An empty
    // list opens nothing.
    Prompter::showOpenPanel(nullptr, spec, [self](const QStringList& paths) {
        if (self && !paths.isEmpty())
            self->router().openPicked(paths, nullptr);
    });
}

// A font-size command ("increaseFontSize:" …).
void changeFontSize(AppDelegate& d, const QString& action, QObject* sender)
{
    // The key window's controller decides (a focused terminal takes the
    // terminals' size); without one the editor's size changes.
    if (MorwickWindowController* controller = d.keyWindowController()) {
        // The action's name is passed on unchanged, so the controller can tell the three size
        // commands apart.
        controller->perform(action, sender);
        return;
    }
    // A name that FontSizeRule does not know gives no command and is ignored.
    if (const std::optional<FontSizeRule::Command> command = FontSizeRule::command(action))
        FontSizeRule::perform(*command, FontSizeRule::Target::editor);
}

void toggleHiddenFiles()
{
    // With nothing stored the files count as hidden, so the first toggle sets true. The menu
    // item's validator reads the same key with the same default, which keeps its check mark in
    // step.
    const bool stored = Defaults::store().boolValue(AppSettings::showHiddenFilesKey, false);
    AppSettings::setShowHiddenFiles(!stored);
}

const ApplicationActionTable& applicationActions()
{
    using ActionTable = ApplicationActionTable;
    using Action = ApplicationAction;
    // The lambda runs once, when the function is first called, and later calls return the same
    // table. Entries must therefore not capture a window, a delegate or a local by reference: they
    // outlive the building of the table.
    static const ActionTable table = [] {
        ActionTable t;
        // Inserting a name twice would keep only the later entry, so each action needs a name of
        // its own.
        const auto add = [&t](const char* name, Action action) { t.insert(QString::fromLatin1(name), action); };
        // Runs `change` on the window of each controller and skips controllers that have none. The
        // entries capture this helper by value because they live on after the builder returns.
        const auto allWindows = [](AppDelegate& d, auto&& change) {
            for (MorwickWindowController* controller : d.windowControllers()) {
                if (QWidget* window = controller->window())
                    change(window);
            }
        };
        // Quitting reviews windows with sheets of their own; not while one
        // is already up.
        add(ActionName::quit, {[](AppDelegate& d, QObject*, QWidget*) { d.applicationQuit().requestQuit(); }, nullptr, true});
        // Hiding is done by minimizing, which leaves the windows in the state that the unhide
        // command below looks for.
        add(ActionName::hide, {[allWindows](AppDelegate& d, QObject*, QWidget*) {
                          allWindows(d, [](QWidget* window) { window->showMinimized(); });
                      },
                      nullptr});
        add(ActionName::unhideAllApplications, {[allWindows](AppDelegate& d, QObject*, QWidget*) {
                                           allWindows(d, [](QWidget* window) {
                                               // Only minimized windows are touched, because
                                               // showNormal() would also take a maximized or
                                               // full-screen window out of its state.
                                               if (window->isMinimized())
                                                   window->showNormal();
                                           });
                                       },
                                       nullptr});
        add(ActionName::reopenClosedWindow, {[](AppDelegate& d, QObject*, QWidget*) { d.closedWindowStack().reopenClosedWindow(); },
                                    [](AppDelegate& d, MenuItem*) { return d.closedWindowStack().canReopen(); }});
        add(ActionName::newWindow, {[](AppDelegate& d, QObject*, QWidget*) { d.makeWindow(true); }, nullptr});
        // New Tab may open a terminal tab in the key window.
        add(ActionName::newTab, {[](AppDelegate& d, QObject*, QWidget*) { newTabOrTerminalTab(d); }, nullptr, true});
        add(ActionName::openDocument, {[](AppDelegate& d, QObject*, QWidget*) { openDocumentPanel(d); }, nullptr});
        for (const auto& [name, theme] : {std::pair{ActionName::setThemeLight, ThemeSetting::Theme::light}, std::pair{ActionName::setThemeDark, ThemeSetting::Theme::dark},
                                          std::pair{ActionName::setThemeSystem, ThemeSetting::Theme::system}}) {
            // Copied into a plain variable for the lambdas to capture; before C++20 a name from a
            // structured binding cannot be captured.
            const ThemeSetting::Theme mine = theme;
            add(name, {[mine](AppDelegate& d, QObject*, QWidget*) { d.themeSetting().setTheme(mine); },
                       [mine](AppDelegate& d, MenuItem* item) { return checkedWhen(item, d.themeSetting().theme() == mine); }});
        }
        for (const char* name : {ActionName::increaseFontSize, ActionName::decreaseFontSize, ActionName::resetFontSize}) {
            // The entry keeps its own copy of the name, since changeFontSize() needs it to tell
            // which of the three commands was chosen.
            const QString action = QString::fromLatin1(name);
            add(name, {[action](AppDelegate& d, QObject* sender, QWidget*) { changeFontSize(d, action, sender); }, nullptr});
        }
        // Flips the stored setting without touching the item. The check mark follows at the next
        // validation, which reads the setting again; the toggles below work the same way.
        add(ActionName::toggleWordWrap, {[](AppDelegate&, QObject*, QWidget*) { AppSettings::setWordWrap(!AppSettings::wordWrap()); },
                                [](AppDelegate&, MenuItem* item) { return checkedWhen(item, AppSettings::wordWrap()); }});
        add(ActionName::toggleLineNumbers,
            {[](AppDelegate&, QObject*, QWidget*) { AppSettings::setLineNumbers(!AppSettings::lineNumbers()); },
             [](AppDelegate&, MenuItem* item) { return checkedWhen(item, AppSettings::lineNumbers()); }});
        add(ActionName::toggleContinuousSpellChecking,
            {[](AppDelegate&, QObject*, QWidget*) {
                 AppSettings::setContinuousSpellChecking(!AppSettings::continuousSpellChecking());
             },
             [](AppDelegate&, MenuItem* item) { return checkedWhen(item, AppSettings::continuousSpellChecking()); }});
        add(ActionName::toggleAutomaticSpellingCorrection,
            {[](AppDelegate&, QObject*, QWidget*) {
                 AppSettings::setAutomaticSpellingCorrection(!AppSettings::automaticSpellingCorrection());
             },
             [](AppDelegate&, MenuItem* item) {
                 return checkedWhen(item, AppSettings::automaticSpellingCorrection());
             }});
        add(ActionName::toggleShowHiddenFiles,
            {[](AppDelegate&, QObject*, QWidget*) { toggleHiddenFiles(); },
             [](AppDelegate&, MenuItem* item) {
                 return checkedWhen(item, Defaults::store().boolValue(AppSettings::showHiddenFilesKey, false));
             }});
        // The key window's file tree takes the keyboard; enabled with a folder.
        add(ActionName::focusFileTree, {[](AppDelegate& d, QObject*, QWidget*) {
                                   // Looked up again although the validator did so too, since
                                   // performing a command does not run its validator.
                                   if (MorwickWindowController* controller = d.keyWindowController())
                                       controller->sidebarPresenter().focusFileTree();
                               },
                               [](AppDelegate& d, MenuItem*) {
                                   MorwickWindowController* controller = d.keyWindowController();
                                   // A window without a folder has no tree to focus, so both the
                                   // controller and its folder are required.
                                   return controller && WindowList::folderOf(controller).has_value();
                               }});
        // The key window's tree renames or trashes the clicked row, else the
        // selected one, once its file tree is shown; enabled with a selected
        // row.
        const auto hasSelectedRow = [](AppDelegate& d, MenuItem*) {
            // Shared by renaming and moving to the trash. It asks for a selected row, while the
            // commands themselves may act on a clicked one.
            MorwickWindowController* controller = d.keyWindowController();
            return controller && controller->sidebar()->selectedNode() != nullptr;
        };
        add(ActionName::renameSelectedFile, {[](AppDelegate& d, QObject*, QWidget*) {
                                        if (MorwickWindowController* controller = d.keyWindowController())
                                            controller->sidebarPresenter().runOnFileTree(
                                                [](SidebarViewController& sidebar) {
                                                    // The target is a different question from the
                                                    // selection tested in validation and can be null, in
                                                    // which case nothing is renamed.
                                                    if (FileNode* node = sidebar.actionTarget())
                                                        sidebar.beginRenaming(node, false);
                                                });
                                    },
                                    hasSelectedRow});
        // No row is passed along: the sidebar works out for itself which one to move.
        add(ActionName::moveSelectedFileToTrash, {[](AppDelegate& d, QObject*, QWidget*) {
                                             if (MorwickWindowController* controller = d.keyWindowController())
                                                 controller->sidebarPresenter().runOnFileTree(
                                                     [](SidebarViewController& sidebar) { sidebar.contextMoveToTrash(); });
                                         },
                                         hasSelectedRow});
        add(ActionName::checkForUpdates, {[](AppDelegate& d, QObject*, QWidget*) { d.outsideServices().checkForUpdates(); },
                                 [](AppDelegate& d, MenuItem* item) {
                                     // The service may be null; the item then reads "Check for
                                     // Updates…" and is disabled.
                                     UpdaterService* service = d.outsideServices().updaterService();
                                     // The title is set before the answer is given, so it is
                                     // brought up to date even when the item ends up disabled.
                                     item->setText(service && service->pendingVersion()
                                                       ? QStringLiteral("Update Available…")
                                                       : QStringLiteral("Check for Updates…"));
                                     return service && service->canCheckForUpdates();
                                 }});
        add(ActionName::toggleShellCommand,
            {[](AppDelegate& d, QObject*, QWidget*) { d.shellCommand().toggleShellCommand(); },
             [](AppDelegate& d, MenuItem* item) {
                 // Every state but `installed` gets the install title, a link that belongs
                 // elsewhere included.
                 item->setText(d.shellCommand().cliInstaller().status().kind == CLIInstaller::Status::Kind::installed
                                   ? QStringLiteral("Uninstall ‘morwick’ Command from PATH")
                                   : QStringLiteral("Install ‘morwick’ Command in PATH…"));
                 return true;
             }});
        add(ActionName::showAbout, {[](AppDelegate& d, QObject*, QWidget*) { d.outsideServices().showAbout(); }, nullptr});
        // The paper, orientation and margins of every later print.
        add(ActionName::showPageSetup,
            {[](AppDelegate& d, QObject*, QWidget*) {
                 PageSetup::run(d.windows().alertWindow(), d.windowServices().presentPageSetup);
             },
             nullptr});
        add(ActionName::newVault, {[](AppDelegate& d, QObject*, QWidget*) { d.vaults().newVault(); }, nullptr});
        add(ActionName::showSettings, {[](AppDelegate& d, QObject*, QWidget*) { d.settingsWindows().showSettings(); }, nullptr});
        // Three commands share one action and differ only in the pane they open; feedback has no
        // window of its own and goes to Help.
        for (const auto& [name, label] : {std::pair{ActionName::showShortcutSettings, "Shortcuts"},
                                          std::pair{ActionName::showVaultSettings, "Vaults"},
                                          std::pair{ActionName::sendFeedback, "Help"}}) {
            const QString pane = QString::fromLatin1(label);
            add(name, {[pane](AppDelegate& d, QObject*, QWidget*) { d.settingsWindows().showSettingsPane(pane); },
                       nullptr});
        }
        add(ActionName::showKeyboardShortcuts,
            {[](AppDelegate& d, QObject*, QWidget*) { d.settingsWindows().showKeyboardShortcuts(); },
             [](AppDelegate& d, MenuItem* item) {
                 // The title names what the command will do next, so it is worked out again at
                 // each validation.
                 item->setText(d.settingsWindows().showsKeyboardShortcuts() ? QStringLiteral("Hide Keyboard Shortcuts")
                                                                           : QStringLiteral("Keyboard Shortcuts"));
                 return true;
             }});
        add(ActionName::openVault, {[](AppDelegate& d, QObject* sender, QWidget*) { d.vaults().openVault(sender); },
                           [](AppDelegate& d, MenuItem* item) {
                               MorwickWindowController* controller = d.keyWindowController();
                               // Stays empty both without a key window and with one that has no
                               // folder; the two cases are treated alike below.
                               const std::optional<QString> folder = controller ? WindowList::folderOf(controller) : std::nullopt;
                               const QVariant represented = item->representedObject();
                               // An item with a path is checked when that is the window's folder:
                               // with /notes open, the /notes item is checked and /work is not. An
                               // item without a path stands for having no folder, and is checked
                               // when `folder` is empty.
                               return checkedWhen(item, represented.isValid() && !represented.toString().isEmpty()
                                                      ? folder && *folder == represented.toString()
                                                      : !folder);
                           }});
        add(ActionName::addVault, {[](AppDelegate& d, QObject*, QWidget*) { d.vaults().addVault(); }, nullptr});
        add(ActionName::clearRecentDocuments, {[](AppDelegate&, QObject*, QWidget*) { RecentDocuments::clear(); }, nullptr});
        add(ActionName::openRecentDocument, {[](AppDelegate& d, QObject* sender, QWidget*) {
                                         // The cast gives null for a sender of another type and
                                         // for no sender at all. Then, or when the item carries no
                                         // path, nothing is opened.
                                         auto* item = qobject_cast<MenuItem*>(sender);
                                         if (item && !item->representedObject().toString().isEmpty())
                                             d.openPaths({item->representedObject().toString()});
                                     },
                                     nullptr});
        add(ActionName::closeWindow, {[](AppDelegate&, QObject*, QWidget* target) {
                                  // close() only asks: the window gets a close event and can
                                  // refuse it.
                                  if (target)
                                      target->close();
                              },
                              nullptr, true});
        add(ActionName::minimizeWindow, {[](AppDelegate&, QObject*, QWidget* target) {
                                        if (target)
                                            target->showMinimized();
                                    },
                                    nullptr, true});
        add(ActionName::zoomWindow, {[](AppDelegate&, QObject*, QWidget* target) {
                                 // Works as a toggle: a maximized window goes back to its normal
                                 // size, any other is maximized.
                                 if (target)
                                     target->isMaximized() ? target->showNormal() : target->showMaximized();
                             },
                             nullptr, true});
        add(ActionName::raiseAllWindows, {[allWindows](AppDelegate& d, QObject*, QWidget* target) {
                                    // Windows are raised in the order of the list, so each one
                                    // lands above those before it.
                                    allWindows(d, [](QWidget* window) {
                                        if (window->isVisible())
                                            window->raise();
                                    });
                                    // The target is raised last so that it ends on top; without
                                    // this the last window of the list would cover it.
                                    if (target)
                                        target->raise();
                                },
                                nullptr});
        // Speech is stopped from anywhere: the text view that started it
        // may have lost the keyboard, or its window may be gone.
        add(ActionName::stopSpeaking, {[](AppDelegate&, QObject*, QWidget*) {
                                  // There may be no synthesizer yet, and then there is nothing to
                                  // stop.
                                  if (SpeechSynthesizer* speech = SpeechSynthesizer::existing())
                                      speech->stop();
                              },
                              [](AppDelegate&, MenuItem*) {
                                  // Enabled only while something is being spoken, so the item is
                                  // disabled both before the first use and after speech has ended.
                                  const SpeechSynthesizer* speech = SpeechSynthesizer::existing();
                                  return speech && speech->isSpeaking();
                              }});
        add(ActionName::toggleFullScreen, {[](AppDelegate&, QObject*, QWidget* target) {
                                      // The window's present state decides the direction, so no
                                      // flag has to be kept in step with it.
                                      if (target)
                                          target->isFullScreen() ? target->showNormal() : target->showFullScreen();
                                  },
                                  nullptr, true});
        return t;
    }();
    return table;
}

} // namespace

// Only a reference is kept, so the delegate must outlive this object.
ApplicationCommands::ApplicationCommands(AppDelegate& delegate) : m_delegate(delegate) {}

bool ApplicationCommands::respondsTo(const QString& action) const
{
    // Says only that the name is in the table; a known action may still be disabled at the moment.
    return applicationActions().contains(action);
}

void ApplicationCommands::perform(const QString& action, QObject* sender)
{
    const ApplicationActionTable& actions = applicationActions();
    // An unknown name is ignored. The target window is looked up now, not when the menu was
    // validated, and may have changed in between.
    if (const auto found = actions.constFind(action); found != actions.constEnd() && found->perform)
        found->perform(m_delegate, sender, CommandRouter::targetWindow());
}

bool ApplicationCommands::validate(MenuItem* item)
{
    const QString action = item->actionName();
    // An item without an action name, like one whose name is not in the table, is left enabled, as
    // there is no rule here to disable it.
    if (action.isEmpty())
        return true;
    const ApplicationActionTable& actions = applicationActions();
    const auto found = actions.constFind(action);
    if (found == actions.constEnd())
        return true;
    // A window answering a sheet is asked nothing else until it is done.
    if (found->actsOnKeyWindow && CommandRouter::showsSheet(CommandRouter::targetWindow()))
        return false;
    // Comes after the sheet test, so a command held back by a sheet does not reach its validator,
    // and its title and check mark stay as they were.
    return found->validate ? found->validate(m_delegate, item) : true;
}

} // namespace morwick
