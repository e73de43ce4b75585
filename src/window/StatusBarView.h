#pragma once

#include "core/TextFormat.h"
#include "platform/OneShotTimer.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace morwick {

class CaretReadoutView;
class ChromeButton;
class StatusTextButton;

// The strip along the bottom of a window's editor column. From the left: the
// sidebar toggle (when the sidebar sits on the left), the vault button naming
// the window's folder while the sidebar is hidden, the caret readout and one
// transient message; from the right: the sidebar toggle (when the sidebar
// sits on the right), the keyboard-shortcuts, update, file-settings and
// syntax buttons. The window writes the folder, caret, syntax and format
// indicators; the bar never reads documents itself.
//
// Messages: showMessage() shows a text for a number of seconds, showHint()
// until it is replaced; every message or hint raises the message generation,
// and a fade that ends after a newer message leaves that message alone. A
// replaced message's timer is always stopped, so it can never cut a later
// message short. A message's time runs on a timer from the given maker (the
// real clock unless a test gives its own).
class StatusBarView : public QWidget {
    Q_OBJECT
public:
    explicit StatusBarView(QWidget* parent = nullptr);
    StatusBarView(QWidget* parent, const OneShotTimers& timers);
    ~StatusBarView() override;

    // ---- Messages
    void showMessage(const QString& text, double duration);
    void showHint(const QString& text);
    void fadeOutMessage();
    // The message text shown now (empty when none).
    QString messageText() const;
    // The message's opacity, 0 to 1.
    double messageOpacity() const;
    // Whether a timed message is pending (none while a hint shows).
    bool hasMessageTimer() const { return m_messageTimer->isActive(); }
    int messageGeneration() const { return m_messageGeneration; }
    double lastMessageDuration() const { return m_lastMessageDuration; }

    // ---- Folder indicator
    void showFolder(const std::optional<QString>& name, bool isVault, const std::optional<QString>& path);
    void applyFolderIndicator();
    bool isSidebarVisible() const { return m_isSidebarVisible; }
    // Written by the window; it calls applyFolderIndicator() after a change.
    void setSidebarVisible(bool visible) { m_isSidebarVisible = visible; }

    // ---- Caret readout
    void showCaret(const std::optional<QString>& text);
    QString caretText() const;
    bool isCaretShown() const;

    // ---- File indicators (the window sets both, then applies them)
    const std::optional<QString>& syntaxName() const { return m_syntaxName; }
    void setSyntaxName(const std::optional<QString>& name) { m_syntaxName = name; }
    const std::optional<TextFormat>& format() const { return m_format; }
    void setFormat(const std::optional<TextFormat>& format) { m_format = format; }
    void applyFileIndicators();

    // ---- Update indicator
    // Tells the bar where to ask for the version of an update waiting to be
    // announced (none: no update service), and asks it now.
    void setPendingUpdateProvider(std::function<std::optional<QString>()> provider);
    void refreshUpdateIndicator();

    // ---- Menus of the syntax and file buttons. The owner fills the syntax
    // menu and the four format submenus ("Indentation", "Line Endings",
    // "Save with Encoding", "Reopen with Encoding"); an unset filler leaves
    // its menu with no items.
    std::function<void(QMenu*)> fillSyntaxMenu;
    std::function<void(QMenu*)> fillIndentationMenu;
    std::function<void(QMenu*)> fillLineEndingMenu;
    std::function<void(QMenu*)> fillSaveEncodingMenu;
    std::function<void(QMenu*)> fillReopenEncodingMenu;
    // The menus as they would pop up now (tests pop them up themselves).
    QMenu* makeFileMenu();
    QMenu* makeSyntaxMenu();
    void showSyntaxMenu();
    void showFileMenu();

    // The sidebar button's menu, filled each time it opens.
    QMenu* sidebarMenu() const { return m_sidebarMenu; }
    void menuNeedsUpdate(QMenu* menu);
    // Puts the sidebar on the left (0) or the right (1).
    void moveSidebar(int tag);

    void applyChromeMetrics();

    ChromeButton* sidebarButton() const { return m_sidebarButton; }
    StatusTextButton* vaultButton() const { return m_vaultButton; }
    ChromeButton* shortcutsButton() const { return m_shortcutsButton; }
    ChromeButton* updateButton() const { return m_updateButton; }
    CaretReadoutView* caretLabel() const { return m_caretLabel; }
    StatusTextButton* syntaxButton() const { return m_syntaxButton; }
    ChromeButton* fileButton() const { return m_fileButton; }
    QLabel* messageLabel() const { return m_messageLabel; }
    // How many times the bar laid itself out (tests).
    int layoutCount() const { return m_layoutCount; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void relayout();
    void styleCaretLabel();
    void styleMessageLabel();
    void applySidebarSide();
    void setMessageOpacity(double opacity);
    void sendAction(const QString& action);

    std::function<std::optional<QString>()> m_pendingUpdate;
    ChromeButton* m_sidebarButton = nullptr;
    QMenu* m_sidebarMenu = nullptr;
    StatusTextButton* m_vaultButton = nullptr;
    ChromeButton* m_shortcutsButton = nullptr;
    ChromeButton* m_updateButton = nullptr;
    CaretReadoutView* m_caretLabel = nullptr;
    StatusTextButton* m_syntaxButton = nullptr;
    ChromeButton* m_fileButton = nullptr;
    QLabel* m_messageLabel = nullptr;
    // The whole message; the label shows it cut in the middle to fit.
    QString m_messageText;
    // The shown readout with its digits made zeros (see showCaret).
    QString m_caretShape;
    QGraphicsOpacityEffect* m_messageOpacity = nullptr;
    QPointer<QVariantAnimation> m_fade;
    std::unique_ptr<OneShotTimer> m_messageTimer;
    std::optional<QString> m_folderName;
    bool m_folderIsVault = false;
    std::optional<QString> m_folderPath;
    bool m_isSidebarVisible = false;
    std::optional<QString> m_syntaxName;
    std::optional<TextFormat> m_format;
    int m_messageGeneration = 0;
    double m_lastMessageDuration = 0;
    int m_layoutCount = 0;
};

} // namespace morwick
