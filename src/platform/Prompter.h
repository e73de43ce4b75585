#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace morwick {

enum class AlertStyle { Informational, Warning, Critical };

// Whether Return chooses the first button or no button at all.
enum class DefaultButton { First, None };

// An editable text line in an alert: its text when the alert opens (selected
// whole, so typing replaces it) and the placeholder shown while it is empty.
struct AlertTextField {
    QString text;
    QString placeholder;
};

// A line under an alert's text field that shows a value with a button that
// changes it (where a new folder goes, and its "Browse…"). An alert with one
// shows both rows labelled.
struct AlertChoiceLine {
    // The labels in front of the text field ("Name") and of this line.
    QString fieldLabel;
    QString label;
    QString text;
    QString toolTip;
    QString buttonTitle;
    // Replaces the value shown (text, tooltip); does nothing once the alert
    // is gone.
    using Show = std::function<void(const QString& text, const QString& toolTip)>;
    // The button was pressed. `alertWindow` is the alert's own window, the
    // parent for a sheet (null when the alert is scripted).
    std::function<void(QWidget* alertWindow, Show show)> onButton;
};

// What an alert asks. Buttons are in order; the first is the affirmative one
// and, unless `defaultButton` says otherwise, answers Return. A button titled
// "Cancel" answers Escape. An alert without buttons gets one "OK".
struct AlertSpec {
    AlertStyle style = AlertStyle::Warning;
    QString messageText;
    QString informativeText;
    QStringList buttons;
    DefaultButton defaultButton = DefaultButton::First;
    // The title of the suppression check box; empty: no check box.
    QString suppressionText;
    // A text line for the user to fill in (alerts shown with showTextAlert):
    // the alert then has its first button (which Return chooses) and "Cancel".
    std::optional<AlertTextField> textField;
    // A line under the text field (alerts with a text field only).
    std::optional<AlertChoiceLine> choiceLine;

    // The buttons the alert shows: `buttons`, or "OK" alone.
    QStringList effectiveButtons() const;
    // The answer of an alert that ends without a button (its window was
    // destroyed, or a script dropped it unanswered): the index of "Cancel",
    // else of the last button.
    int cancelIndex() const;
};

struct AlertAnswer {
    int button = 0;          // index into AlertSpec::effectiveButtons()
    bool suppressed = false; // the suppression check box was ticked
};

enum class PanelSelection { Files, Folders, FilesAndFolders };

struct OpenPanelSpec {
    PanelSelection selection = PanelSelection::Files;
    bool allowsMultiple = false;
    bool canCreateFolders = false;
    // Where the panel opens; empty: the panel's own choice.
    QString startFolder;
    // The title of the confirm button; empty: the panel's own.
    QString prompt;
    // A line telling what to choose, shown as the panel's title; may be empty.
    QString message;
};

struct SavePanelSpec {
    // The proposed file name in the name field.
    QString suggestedName;
    // Where the panel opens; empty: the panel's own choice.
    QString startFolder;
    bool canCreateFolders = true;
};

// Window-modal alerts and open/save panels. Each prompt is attached to the
// top-level window of `window` (null: application-modal) and shown without a
// nested event loop; its continuation runs exactly once, later, on the main
// thread:
// - with the chosen button (and the check box state) or the chosen paths;
// - with the cancel answer (AlertSpec::cancelIndex(), no paths) when the
//   prompt ends without an answer because its window was destroyed (closing
//   a window that deletes itself on close). That continuation comes on the
//   next event-loop turn, never from inside the window's destruction, so a
//   continuation that needs the window or its controller must hold them by
//   QPointer and check them. A window that is only hidden keeps its prompt.
//
// Tests replace the dialogs by a script (setScript): every prompt then goes
// to the script as a Pending, which tells what was asked and takes one
// answer. Main thread only.
class Prompter {
public:
    using AlertHandler = std::function<void(const AlertAnswer&)>;
    // The chosen paths, absolute; empty when the panel was cancelled.
    using OpenHandler = std::function<void(const QStringList&)>;
    // The chosen path, or nothing when the panel was cancelled.
    using SaveHandler = std::function<void(const std::optional<QString>&)>;

    static void showAlert(QWidget* window, const AlertSpec& spec, AlertHandler handler);
    // The answer and the field's text (empty when cancelled).
    using TextAlertHandler = std::function<void(const AlertAnswer&, const QString&)>;
    // An alert with a text field (spec.textField; an empty one without).
    static void showTextAlert(QWidget* window, const AlertSpec& spec, TextAlertHandler handler);
    static void showOpenPanel(QWidget* window, const OpenPanelSpec& spec, OpenHandler handler);
    static void showSavePanel(QWidget* window, const SavePanelSpec& spec, SaveHandler handler);

    // Whether a window-modal prompt is attached to the top-level window of
    // `window` and not yet answered.
    static bool hasPrompt(const QWidget* window);
    // Whether an application-modal prompt is showing.
    static bool hasApplicationModalPrompt();

    enum class Kind { Alert, OpenPanel, SavePanel };

    // A prompt handed to the script. It ends with the first answer; later
    // answers are refused (they return false) and never reach the
    // continuation. A Pending dropped unanswered, or whose window is
    // destroyed, ends with the cancel answer.
    class Pending {
    public:
        Kind kind() const { return m_kind; }
        // The window the prompt is attached to; null for an application-modal
        // prompt or when that window is gone.
        QWidget* window() const { return m_window.data(); }
        bool isApplicationModal() const { return m_applicationModal; }
        const AlertSpec& alert() const { return m_alert; }
        const OpenPanelSpec& openPanel() const { return m_openPanel; }
        const SavePanelSpec& savePanel() const { return m_savePanel; }
        bool isAnswered() const;

        // Alerts: the button at `index` of effectiveButtons().
        bool answer(int index, bool suppressed = false);
        // Alerts: the button with this title; false when there is none.
        bool answerButton(const QString& title, bool suppressed = false);
        // Alerts with a text field: the button with this title, the field
        // holding `text`.
        bool answerButtonWithText(const QString& title, const QString& text);
        // Alerts with a choice line: presses its button, as a click does.
        bool pressChoiceButton();
        // The value the choice line shows now.
        QString choiceText() const;
        // Panels: the chosen paths (a save panel takes the first).
        bool choose(const QStringList& paths);
        // Any prompt: the cancel answer.
        bool cancel();

        ~Pending();
        Pending(const Pending&) = delete;
        Pending& operator=(const Pending&) = delete;

        // Made by Prompter only; State is private to it.
        struct State;
        explicit Pending(std::shared_ptr<State> state);

    private:
        friend class Prompter;
        Kind m_kind = Kind::Alert;
        QPointer<QWidget> m_window;
        bool m_applicationModal = false;
        AlertSpec m_alert;
        std::shared_ptr<QString> m_choiceText = std::make_shared<QString>();
        OpenPanelSpec m_openPanel;
        SavePanelSpec m_savePanel;
        std::shared_ptr<State> m_state;
    };

    // Replaces the dialogs: each prompt goes to `script`, which may answer it
    // at once or keep it to answer later. As with a real prompt, the
    // continuation never runs inside show: an answer given while the script
    // runs arrives on the next event-loop turn; a later answer arrives at
    // once, as a click does. An empty script brings the dialogs back.
    using Script = std::function<void(const std::shared_ptr<Pending>&)>;
    static void setScript(Script script);
    static bool isScripted();
};

} // namespace morwick
