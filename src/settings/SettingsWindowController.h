#pragma once

#include "core/AppSettings.h"
#include "core/KeyBinding.h"
#include "core/ShortcutCatalog.h"
#include "core/ShortcutOverrides.h"
#include "platform/OneShotTimer.h"
#include "platform/QtOneShotTimer.h"
#include "sidebar/VaultStore.h"

#include <QFontDialog>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QFont;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QWidget;

namespace morwick {

class FeedbackFormView;
class RoundedFieldBox;
class SettingsStepper;
class ShortcutRecorderView;
class ShortcutTableView;
class UtilityWindow;

// The one settings window of the application: six tabs (Editor,
// Appearance, Vaults, Shortcuts, About, Help) chosen from a bar at its top,
// each a pane of fixed width whose controls write one setting at once (there
// is no Apply). refresh() puts every control back in line with the settings
// store; it runs when the window is shown and after every editor-style,
// interface-scale, sidebar or (connected by the application) theme change,
// so a control always shows the effective (clamped) value. The panes are
// built once, when the controller is made; the window is kept for the whole
// run, and closing it hides it.
//
// The Shortcuts tab drives the key-binding overrides: the overrides store
// checks each chord, reports conflicts and writes; this tab shows its
// answers and speaks them to screen-reader users. Main thread only.
class SettingsWindowController final : public QObject {
    Q_OBJECT
public:
    using MenuMaker = std::function<std::unique_ptr<QMenu>()>;

    struct Choice {
        QString title;
        double value;
    };
    static const QList<Choice>& lineHeights();
    static const QList<Choice>& interfaceSizes();
    static const QStringList& themeNames();
    static constexpr int tabCount = 6;

    // `makeDefaultMenu` builds a main menu with the default key equivalents;
    // it is called once, for the command list of the Shortcuts tab.
    explicit SettingsWindowController(MenuMaker makeDefaultMenu);
    ~SettingsWindowController() override;

    QWidget* window() const;
    // Shows the window (re-read first) with no field focused.
    void showWindow();
    // Re-reads every control of every tab from the settings store.
    void refresh();
    // Selects the first tab with exactly that label; nothing else.
    void selectPane(const QString& label);
    QString selectedPaneLabel() const;

    // The name of the application's theme ("light", "dark" or "system"), and
    // what a theme choice calls; set by the application.
    std::function<QString()> currentThemeName = [] { return QStringLiteral("system"); };
    std::function<void(const QString&)> onThemeSelected;
    // Deletes the saved session and its copies of unsaved text; set by the
    // application, which owns them.
    std::function<void()> clearSavedSession;
    // Makes the timers of the window's passing messages.
    OneShotTimers timers = QtOneShotTimer::make;

    // ---- Editor and Appearance tabs
    static int nearestLineHeightIndex();
    static int nearestInterfaceSizeIndex();
    // The font dialog's choice for the category it was opened for.
    void changeFont(const QFont& font);
    QFontDialog* fontDialog() const { return m_fontDialog; }
    std::optional<AppSettings::FontCategory> editingFontCategory() const { return m_editingFontCategory; }

    // ---- Vaults tab
    const QList<Vault>& vaults() const { return m_vaults; }
    void removeSelectedVault();

    // ---- About and Help tabs
    // The address the Help tab offers for writing from one's own mail.
    static QString supportAddress();
    // The update button and status line, from the update service's pending
    // version.
    void refreshUpdateRow();
    // Puts the address on the clipboard; the button says "Copied" for 1.2 s.
    void copySupportAddress();
    FeedbackFormView* feedbackForm() const { return m_feedbackForm; }

    // ---- Shortcuts tab
    const QList<ShortcutCatalog::Command>& shortcutCommands() const { return m_shortcutCommands; }
    const QList<ShortcutCatalog::Command>& visibleShortcuts() const { return m_visibleShortcuts; }
    std::optional<ShortcutCatalog::Command> selectedShortcutCommand() const;
    void selectShortcutRow(int row);
    void beginRecording(int row);
    void cancelShortcutRecording();
    ShortcutRecorderView* recorderView(int row) const;
    std::optional<QString> recordingCommandID() const { return m_recordingCommandID; }
    std::optional<ShortcutOverrides::Assignment> assignShortcut(const KeyBinding& binding,
                                                                ShortcutOverrides::Reassigning reassigning);
    void clearSelectedShortcut();
    void resetSelectedShortcut();
    void resetAllShortcuts();

    // The chord of a binding as shown ("—" for none).
    static QString chordText(const KeyBinding& binding);
    // "A", "A and B", "A, B and C".
    static QString list(const QList<ShortcutOverrides::Conflict>& conflicts);
    static QString announcement(const ShortcutOverrides::Assignment& outcome, const KeyBinding& binding,
                                const QString& command);


private:
    struct Tab {
        QString label;
        QString symbol;
        QToolButton* button = nullptr;
        QWidget* pane = nullptr;
    };

    void buildWindow();
    void addTab(const QString& label, const QString& symbol, QWidget* pane);
    void selectTab(int index);
    // Sizes a pane (and the window, when it shows that pane) to its content
    // again, after a line of the pane appeared or went.
    void refitPane(const QString& label);
    void observe();

    // Editor and Appearance (SettingsEditorPane.cpp).
    QWidget* makeEditorPane();
    QWidget* makeAppearancePane();
    void refreshEditorControls();
    void rebuildFontButton(QComboBox* button, AppSettings::FontCategory category);
    void fontButtonPicked(int index, AppSettings::FontCategory category);
    void restoreSessionToggled(bool on);
    void showEditorSection(int row);

    // Vaults (SettingsVaultsPane.cpp).
    QWidget* makeVaultsPane();
    void reloadVaults();
    void performRemoveVault(const Vault& vault);

    // About and Help (SettingsAboutPane.cpp).
    QWidget* makeAboutPane();
    void colourNotices();
    QWidget* makeHelpPane();

    // Shortcuts (SettingsShortcutsPane.cpp).
    QWidget* makeShortcutsPane();
    void reloadShortcuts();
    void filterShortcuts();
    void refreshShortcutButtons();
    QWidget* shortcutCell(const ShortcutCatalog::Command& command, const ShortcutOverrides::Overrides& overrides);
    void startRecorder(ShortcutRecorderView* recorder);
    void recorderCancelled();
    void recorderFinished(const KeyBinding& binding);
    bool clearSelectedShortcutFromKeyboard();
    void setShortcutMessage(const QString& message);
    void announceShortcut(const QString& text);
    KeyBinding effectiveBinding(const ShortcutCatalog::Command& command) const;
    const QMenu* defaultMenu();

    std::unique_ptr<UtilityWindow> m_window;
    QList<Tab> m_tabs;
    int m_selectedTab = -1;
    QStackedWidget* m_panes = nullptr;

    QList<Vault> m_vaults;
    QLineEdit* m_sizeField = nullptr;
    SettingsStepper* m_sizeStepper = nullptr;
    QComboBox* m_lineHeightPopup = nullptr;
    QComboBox* m_tabWidthPopup = nullptr;
    QCheckBox* m_indentUsingTabsSwitch = nullptr;
    QCheckBox* m_wrapSwitch = nullptr;
    QCheckBox* m_syntaxSwitch = nullptr;
    QCheckBox* m_lineNumbersSwitch = nullptr;
    QCheckBox* m_autoPairSwitch = nullptr;
    QCheckBox* m_currentLineSwitch = nullptr;
    QCheckBox* m_matchBracketsSwitch = nullptr;
    QCheckBox* m_trimWhitespaceSwitch = nullptr;
    QCheckBox* m_confirmReplaceSwitch = nullptr;
    QCheckBox* m_restoreSessionSwitch = nullptr;
    QCheckBox* m_keepUnsavedSwitch = nullptr;
    QComboBox* m_proseFontButton = nullptr;
    QComboBox* m_codeFontButton = nullptr;
    std::optional<AppSettings::FontCategory> m_editingFontCategory;
    QPointer<QFontDialog> m_fontDialog;
    QComboBox* m_sidebarPopup = nullptr;
    QComboBox* m_themePopup = nullptr;
    QComboBox* m_interfaceSizePopup = nullptr;
    QListWidget* m_editorSectionTable = nullptr;
    QList<std::pair<QString, QWidget*>> m_editorSections;

    ShortcutTableView* m_shortcutTable = nullptr;
    QLineEdit* m_shortcutSearchField = nullptr;
    RoundedFieldBox* m_shortcutSearchBox = nullptr;
    QPushButton* m_clearShortcutButton = nullptr;
    QPushButton* m_resetShortcutButton = nullptr;
    QPushButton* m_resetAllShortcutsButton = nullptr;
    QLabel* m_shortcutMessageField = nullptr;
    QList<ShortcutCatalog::Command> m_shortcutCommands;
    QList<ShortcutCatalog::Command> m_visibleShortcuts;
    // The overrides the rows show, once they are made.
    std::optional<ShortcutOverrides::Overrides> m_shownOverrides;
    std::optional<QString> m_recordingCommandID;
    QPointer<ShortcutRecorderView> m_activeRecorder;
    MenuMaker m_makeDefaultMenu;
    std::unique_ptr<QMenu> m_defaultMenu;

    QListWidget* m_vaultTable = nullptr;
    QPushButton* m_removeVaultButton = nullptr;

    QPushButton* m_copyAddressButton = nullptr;
    // One a click on it: each puts the button's title back.
    std::vector<std::unique_ptr<OneShotTimer>> m_copiedTimers;
    FeedbackFormView* m_feedbackForm = nullptr;
    QPushButton* m_updateButton = nullptr;
    QLabel* m_updateStatusLabel = nullptr;
    QPointer<QPlainTextEdit> m_noticeView;
};

} // namespace morwick
