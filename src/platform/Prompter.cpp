/*
 * Runs alerts and file panels without blocking the caller. Each show function wraps its handler in
 * a continuation, registers a shared state in a live list, and then either hands the prompt to the
 * installed script or builds a Qt dialog. Dialog results, script answers and the destruction of a
 * window all meet in the state's `end`, which lets the first of them through and refuses the rest.
 * The live list owns the unanswered states, while dialog callbacks hold weak references, so a late
 * signal finds nothing to end.
 */
#include "platform/Prompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace morwick {

namespace {

const QString CancelTitle = QStringLiteral("Cancel");

// How a prompt ended, before it is turned into the typed answer.
struct Reply {
    // True by default, so a plain Reply{} is the cancel answer wherever a prompt ends without a
    // choice.
    bool cancelled = true;
    int button = 0;
    bool suppressed = false;
    QStringList paths;
    QString text;
};

// Now runs the continuation inside the call that ends the prompt; NextTurn queues it on the event
// loop, for endings that come from a destructor or a destroyed signal.
enum class Delivery { Now, NextTurn };

// An open panel that may also choose folders. QFileDialog in a file mode steps
// into a selected folder instead of choosing it; here a selection of existing
// items is chosen as it stands. Double-clicking a folder still opens it.
class ChooserDialog final : public QFileDialog {
public:
    ChooserDialog(QWidget* parent, bool choosesFoldersToo)
        : QFileDialog(parent)
        , m_choosesFoldersToo(choosesFoldersToo)
    {
    }

    void accept() override
    {
        if (m_choosesFoldersToo) {
            const QStringList chosen = selectedFiles();
            // all_of holds for an empty list, so emptiness is tested first; otherwise confirming
            // with nothing selected would be accepted.
            const bool allExist = !chosen.isEmpty()
                && std::all_of(chosen.begin(), chosen.end(), [](const QString& path) { return QFileInfo::exists(path); });
            if (allExist) {
                // Calling the QDialog version skips the QFileDialog one, which would step into a
                // selected folder. A name that does not exist falls through to the usual handling
                // below.
                QDialog::accept();
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    bool m_choosesFoldersToo = false;
};

Prompter::Script& script()
{
    // An empty function here means that dialogs are shown; the show functions test it on each
    // call.
    static Prompter::Script s;
    return s;
}

QStringList absolutePaths(const QStringList& paths)
{
    QStringList result;
    result.reserve(paths.size());
    // Relative paths are resolved against the current directory: with "/home/u" current, "a/../b"
    // becomes "/home/u/b".
    for (const QString& path : paths)
        result.append(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    return result;
}

} // namespace

// One prompt from show to answer. It is in the live list while unanswered;
// `end` takes it out and runs the continuation, once.
struct Prompter::Pending::State {
    Kind kind = Kind::Alert;
    QPointer<QWidget> window;
    // Kept apart from `window`, because that pointer also turns null when the window is destroyed
    // and could then no longer tell the two kinds of prompt apart.
    bool applicationModal = false;
    std::function<void(const Reply&)> continuation;
    // The connection that cancels the prompt when its window or dialog is destroyed; `end` cuts
    // it.
    QMetaObject::Connection windowWatch;
    bool ended = false;
    // Set while the script is being called: answers then wait a turn.
    bool insideShow = false;

    // These references keep a state alive between the show call and its answer, since the dialog
    // handlers hold it weakly.
    static std::vector<std::shared_ptr<State>>& live()
    {
        static std::vector<std::shared_ptr<State>> states;
        return states;
    }

    bool end(const Reply& reply, Delivery delivery)
    {
        if (ended)
            return false;
        // Set before the continuation can run, so an answer given from inside the continuation is
        // refused.
        ended = true;
        // An answered dialog is destroyed soon afterwards, and that must not count as a second
        // ending.
        QObject::disconnect(windowWatch);
        // The continuation and the reply move into a callable of their own, so they outlive this
        // state when delivery waits a turn.
        auto run = [continuation = std::move(continuation), reply]() {
            if (continuation)
                continuation(reply);
        };
        continuation = nullptr;
        // Read into a local now, because the erase below may destroy this object.
        const bool nextTurn = delivery == Delivery::NextTurn || insideShow;
        // Leaving the live list may drop the last reference to this state:
        // nothing below touches a member.
        std::erase_if(live(), [this](const std::shared_ptr<State>& s) { return s.get() == this; });
        // A zero timer runs the callable from the event loop, after the current call stack has
        // unwound.
        if (nextTurn)
            QTimer::singleShot(0, qApp, std::move(run));
        else
            run();
        return true;
    }
};

namespace {

using State = Prompter::Pending::State;

std::shared_ptr<State> beginPrompt(Prompter::Kind kind, QWidget* window, std::function<void(const Reply&)> continuation)
{
    // The prompt belongs to the top-level window, even when the caller passes a widget inside it;
    // a null window makes it application-modal. It joins the live list before a dialog or script
    // sees it, so hasPrompt already reports it from inside the script.
    auto state = std::make_shared<State>();
    state->kind = kind;
    state->window = window ? window->window() : nullptr;
    state->applicationModal = state->window.isNull();
    state->continuation = std::move(continuation);
    State::live().push_back(state);
    return state;
}

// Ends the prompt with the cancel answer on the next turn when `object` is
// destroyed before the prompt ended.
void endWhenDestroyed(const std::shared_ptr<State>& state, QObject* object)
{
    // A strong reference held by the connection would keep the state alive for as long as the
    // watched object exists.
    std::weak_ptr<State> weak = state;
    state->windowWatch = QObject::connect(object, &QObject::destroyed, qApp, [weak]() {
        if (auto s = weak.lock())
            s->end(Reply{}, Delivery::NextTurn);
    });
}

QMessageBox::Icon iconFor(AlertStyle style)
{
    switch (style) {
    case AlertStyle::Informational:
        return QMessageBox::Information;
    case AlertStyle::Warning:
        return QMessageBox::Warning;
    case AlertStyle::Critical:
        return QMessageBox::Critical;
    }
    // Reached only by a value outside the enumeration.
    return QMessageBox::Warning;
}

} // namespace

QStringList AlertSpec::effectiveButtons() const
{
    return buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : buttons;
}

int AlertSpec::cancelIndex() const
{
    const QStringList titles = effectiveButtons();
    const int cancel = titles.indexOf(CancelTitle);
    // {"Save", "Discard", "Cancel"} gives 2. {"Yes", "No"} has no "Cancel" and gives the last
    // index, 1. The list has at least one entry because effectiveButtons supplies "OK".
    return cancel >= 0 ? cancel : int(titles.size()) - 1;
}

// The kind, window and modality are copied out before the state pointer is moved. This relies on
// m_state being declared after them in the class, since members are initialised in declaration
// order.
Prompter::Pending::Pending(std::shared_ptr<State> state)
    : m_kind(state->kind)
    , m_window(state->window)
    , m_applicationModal(state->applicationModal)
    , m_state(std::move(state))
{
}

Prompter::Pending::~Pending()
{
    // Does nothing if the prompt was answered. Otherwise the cancel answer waits a turn, so the
    // handler does not run inside this destructor.
    m_state->end(Reply{}, Delivery::NextTurn);
}

bool Prompter::Pending::isAnswered() const { return m_state->ended; }

bool Prompter::Pending::answer(int index, bool suppressed)
{
    // The lower bound also catches the -1 that answerButton passes on for an unknown title.
    if (m_kind != Kind::Alert || index < 0 || index >= m_alert.effectiveButtons().size())
        return false;
    return m_state->end(Reply{false, index, suppressed, {}, {}}, Delivery::Now);
}

bool Prompter::Pending::answerButton(const QString& title, bool suppressed)
{
    if (m_kind != Kind::Alert)
        return false;
    return answer(int(m_alert.effectiveButtons().indexOf(title)), suppressed);
}

bool Prompter::Pending::answerButtonWithText(const QString& title, const QString& text)
{
    if (m_kind != Kind::Alert || !m_alert.textField)
        return false;
    const int index = int(m_alert.effectiveButtons().indexOf(title));
    if (index < 0)
        return false;
    Reply reply{false, index, false, {}, text};
    return m_state->end(reply, Delivery::Now);
}

bool Prompter::Pending::pressChoiceButton()
{
    // An answered prompt refuses the press, as its dialog would be gone.
    if (m_kind != Kind::Alert || !m_alert.choiceLine || !m_alert.choiceLine->onButton || isAnswered())
        return false;
    // The callee may keep the callback and call it late, for instance after a panel of its own.
    // The weak reference makes it do nothing once this Pending is gone.
    std::weak_ptr<QString> shown = m_choiceText;
    // A script has no alert window to offer, hence the null parent. The tooltip is dropped, as
    // only the text can be read back.
    m_alert.choiceLine->onButton(nullptr, [shown](const QString& text, const QString&) {
        if (const std::shared_ptr<QString> target = shown.lock())
            *target = text;
    });
    return true;
}

QString Prompter::Pending::choiceText() const
{
    return *m_choiceText;
}

bool Prompter::Pending::choose(const QStringList& paths)
{
    if (m_kind == Kind::Alert)
        return false;
    // An empty choice ends the prompt as cancelled, so the return value still tells whether this
    // was the first answer.
    if (paths.isEmpty())
        return cancel();
    // For a save panel, mid(0, 1) keeps the first path and drops the rest; an open panel keeps the
    // whole list, whatever its allowsMultiple says.
    Reply reply{false, 0, false, absolutePaths(m_kind == Kind::SavePanel ? paths.mid(0, 1) : paths), {}};
    return m_state->end(reply, Delivery::Now);
}

bool Prompter::Pending::cancel() { return m_state->end(Reply{}, Delivery::Now); }

void Prompter::setScript(Script s) { script() = std::move(s); }

bool Prompter::isScripted() { return bool(script()); }

bool Prompter::hasPrompt(const QWidget* window)
{
    if (!window)
        return false;
    // States store top-level windows, so the argument is raised to its own before comparing. A
    // state whose window was destroyed holds null and cannot match.
    const QWidget* top = window->window();
    const auto& states = State::live();
    return std::any_of(states.begin(), states.end(), [top](const std::shared_ptr<State>& s) {
        return !s->applicationModal && s->window == top;
    });
}

bool Prompter::hasApplicationModalPrompt()
{
    const auto& states = State::live();
    return std::any_of(states.begin(), states.end(), [](const std::shared_ptr<State>& s) { return s->applicationModal; });
}

namespace {

// Hands a prompt to the script instead of showing a dialog.
template <typename Fill>
void runScript(const std::shared_ptr<State>& state, Fill fill)
{
    // The script may copy this pointer to answer later. If it does not, the last reference goes
    // when this function returns, and the destructor cancels the prompt on the next turn.
    std::shared_ptr<Prompter::Pending> pending(new Prompter::Pending(state));
    // The spec is filled in before the script runs, because the script reads it and the answer
    // methods check against its buttons.
    fill(*pending);
    if (state->window)
        endWhenDestroyed(state, state->window);
    // While this is set, `end` defers even answers given as immediate, so the caller's show
    // function returns before its handler runs. The caller's reference keeps the state valid for
    // the reset below, even if the script has already ended it.
    state->insideShow = true;
    script()(pending);
    state->insideShow = false;
}

// Shows `dialog` window-modal on the prompt's window, or application-modal
// without one, and ends the prompt with the cancel answer if the dialog is
// destroyed (with its window) before it finished.
void present(const std::shared_ptr<State>& state, QDialog* dialog)
{
    // Watching the dialog covers the window as well, because the dialog is its child and is
    // destroyed with it.
    endWhenDestroyed(state, dialog);
    if (state->window) {
        // open() makes the dialog window-modal and returns at once, unlike exec(), which would run
        // a nested event loop.
        dialog->open();
    } else {
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
    }
}

} // namespace

namespace {

// Shows a dialog with a text line; accepting it answers its first button
// with the line's text, anything else cancels.
void presentTextDialog(const std::shared_ptr<State>& state, QDialog* dialog, std::function<QString()> text)
{
    // Takes a callable for the text because its two callers keep the line in different widgets. It
    // is called on acceptance, while the dialog and its field still exist.
    std::weak_ptr<State> weak = state;
    QObject::connect(dialog, &QDialog::finished, dialog, [weak, dialog, text = std::move(text)](int result) {
        Reply reply;
        if (result == QDialog::Accepted) {
            reply.cancelled = false;
            reply.button = 0;
            reply.text = text();
        }
        // Deletion is deferred because this runs inside the dialog's own signal. The dialog
        // therefore still exists while the continuation runs below.
        dialog->deleteLater();
        if (auto s = weak.lock())
            s->end(reply, Delivery::Now);
    });
    present(state, dialog);
}

// An alert with a text line: the message, the informative text under it, the
// field, and the first button with "Cancel".
void showTextFieldAlert(const std::shared_ptr<State>& state, const AlertSpec& spec)
{
    auto* dialog = new QInputDialog(state->window);
    dialog->setWindowTitle(QGuiApplication::applicationDisplayName());
    dialog->setInputMode(QInputDialog::TextInput);
    dialog->setLabelText(spec.informativeText.isEmpty() ? spec.messageText
                                                        : spec.messageText + QStringLiteral("\n\n") + spec.informativeText);
    dialog->setTextValue(spec.textField->text);
    // effectiveButtons is never empty, so a spec without buttons shows "OK" here.
    dialog->setOkButtonText(spec.effectiveButtons().value(0));
    dialog->setCancelButtonText(CancelTitle);
    // QInputDialog has no setter for a placeholder, so its line edit is looked up among its
    // children and skipped if not found.
    if (auto* field = dialog->findChild<QLineEdit*>()) {
        field->setPlaceholderText(spec.textField->placeholder);
        field->setMinimumWidth(280);
        field->selectAll();
    }
    presentTextDialog(state, dialog, [dialog] { return dialog->textValue(); });
}

} // namespace

namespace {

// An alert with a labelled text line and a choice line under it: the
// message, the informative text, the two rows, and the first button with
// "Cancel".
void showFormAlert(const std::shared_ptr<State>& state, const AlertSpec& spec)
{
    auto* dialog = new QDialog(state->window);
    dialog->setWindowTitle(QGuiApplication::applicationDisplayName());
    auto* layout = new QVBoxLayout(dialog);
    auto* message = new QLabel(spec.messageText, dialog);
    // Plain text keeps a '<' or '&' in a file name from being read as markup.
    message->setTextFormat(Qt::PlainText);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    layout->addWidget(message);
    if (!spec.informativeText.isEmpty()) {
        auto* informative = new QLabel(spec.informativeText, dialog);
        informative->setTextFormat(Qt::PlainText);
        informative->setWordWrap(true);
        layout->addWidget(informative);
    }
    auto* rows = new QGridLayout;
    rows->setHorizontalSpacing(8);
    rows->setVerticalSpacing(14);
    rows->setColumnMinimumWidth(0, 64);
    auto* field = new QLineEdit(spec.textField->text, dialog);
    field->setPlaceholderText(spec.textField->placeholder);
    field->setMinimumWidth(280);
    // Column 0 holds the labels and column 1 the text field, with the choice line's button and
    // value in the row below.
    rows->addWidget(new QLabel(spec.choiceLine ? spec.choiceLine->fieldLabel : QString(), dialog), 0, 0);
    rows->addWidget(field, 0, 1);
    if (spec.choiceLine) {
        const AlertChoiceLine& line = *spec.choiceLine;
        auto* choice = new QHBoxLayout;
        auto* button = new QPushButton(line.buttonTitle, dialog);
        // Push buttons in a dialog are auto-default; without this, the choice button could take
        // Return from the accepting button when it gets the focus.
        button->setAutoDefault(false);
        auto* value = new QLabel(dialog);
        value->setTextFormat(Qt::PlainText);
        value->setMinimumWidth(120);
        // `show` is handed to outside code that may call it after the alert has closed, so it
        // checks the label through a guarded pointer.
        QPointer<QLabel> guard(value);
        const AlertChoiceLine::Show show = [guard](const QString& text, const QString& toolTip) {
            if (!guard)
                return;
            // Cutting the middle at 240 pixels keeps both ends of a long path readable and stops
            // the value from widening the alert.
            guard->setText(guard->fontMetrics().elidedText(text, Qt::ElideMiddle, 240));
            guard->setToolTip(toolTip);
        };
        show(line.text, line.toolTip);
        choice->addWidget(button);
        choice->addWidget(value, 1);
        rows->addWidget(new QLabel(line.label, dialog), 1, 0);
        rows->addLayout(choice, 1, 1);
        // Copied because `line` refers into the caller's spec, which need not outlive the show
        // call, while the button can be pressed long afterwards.
        const auto onButton = line.onButton;
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog, onButton, show] {
            if (onButton)
                onButton(dialog, show);
        });
    }
    layout->addLayout(rows);
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* accept = buttons->addButton(spec.effectiveButtons().value(0), QDialogButtonBox::AcceptRole);
    accept->setDefault(true);
    buttons->addButton(CancelTitle, QDialogButtonBox::RejectRole);
    // Both outcomes go through the dialog's finished signal, which presentTextDialog listens to;
    // closing the window arrives there as a rejection.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    field->selectAll();
    field->setFocus();

    presentTextDialog(state, dialog, [field] { return field->text(); });
}

} // namespace

void Prompter::showTextAlert(QWidget* window, const AlertSpec& spec, TextAlertHandler handler)
{
    // Works on a copy that is sure to have a text field, because both dialog builders read
    // spec.textField without testing it.
    AlertSpec withField = spec;
    if (!withField.textField)
        withField.textField = AlertTextField{};
    // Worked out now so that the continuation carries a number instead of the whole spec. For
    // {"Create", "Cancel"} a cancelled prompt reports 1.
    const int cancelIndex = withField.cancelIndex();
    auto state = beginPrompt(Kind::Alert, window, [handler = std::move(handler), cancelIndex](const Reply& reply) {
        if (handler)
            handler(AlertAnswer{reply.cancelled ? cancelIndex : reply.button, false},
                reply.cancelled ? QString() : reply.text);
    });
    if (script()) {
        // Capturing by reference is fine here: runScript calls the filler before it returns and
        // does not keep it.
        runScript(state, [&withField](Pending& p) {
            p.m_alert = withField;
            // The scripted value starts from the spec's text, as the label in the dialog does;
            // pressChoiceButton may replace it.
            if (withField.choiceLine)
                *p.m_choiceText = withField.choiceLine->text;
        });
        return;
    }
    if (withField.choiceLine)
        showFormAlert(state, withField);
    else
        showTextFieldAlert(state, withField);
}

void Prompter::showAlert(QWidget* window, const AlertSpec& spec, AlertHandler handler)
{
    const int cancelIndex = spec.cancelIndex();
    auto state = beginPrompt(Kind::Alert, window, [handler = std::move(handler), cancelIndex](const Reply& reply) {
        // The check box counts only with a chosen button; a prompt that ended by itself reports
        // false, so nothing is suppressed by accident.
        if (handler)
            handler(AlertAnswer{reply.cancelled ? cancelIndex : reply.button, !reply.cancelled && reply.suppressed});
    });
    if (script()) {
        runScript(state, [&spec](Pending& p) { p.m_alert = spec; });
        return;
    }

    auto* box = new QMessageBox(state->window);
    box->setWindowTitle(QGuiApplication::applicationDisplayName());
    box->setIcon(iconFor(spec.style));
    box->setTextFormat(Qt::PlainText);
    box->setText(spec.messageText);
    box->setInformativeText(spec.informativeText);
    // File names may hold '<' and '&': both texts are plain, never rich text.
    if (auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);

    const QStringList titles = spec.effectiveButtons();
    QList<QPushButton*> buttons;
    for (int i = 0; i < titles.size(); ++i) {
        // The button box makes its first accepting button the default when
        // it is shown: without a default, no button accepts.
        const bool accepting = i == 0 && spec.defaultButton == DefaultButton::First;
        // The "Cancel" title is tested first, so that button rejects even at index 0. With a
        // default, {"Delete", "Cancel"} gets the accept and reject roles; without one, "Delete"
        // gets the action role.
        const QMessageBox::ButtonRole role = titles[i] == CancelTitle ? QMessageBox::RejectRole
            : accepting                                               ? QMessageBox::AcceptRole
                                                                      : QMessageBox::ActionRole;
        QPushButton* button = box->addButton(titles[i], role);
        // The platform's layout may order buttons by role, so each button carries its index in the
        // spec for the finished handler to read back.
        button->setProperty("morwickButtonIndex", i);
        buttons.append(button);
    }
    if (const int cancel = int(titles.indexOf(CancelTitle)); cancel >= 0)
        box->setEscapeButton(buttons[cancel]);
    if (spec.defaultButton == DefaultButton::First) {
        box->setDefaultButton(buttons.first());
    } else {
        // Clearing both flags matters for a risky question: an auto-default button would become
        // the default just by getting the focus.
        for (QPushButton* button : buttons) {
            button->setAutoDefault(false);
            button->setDefault(false);
        }
    }
    QCheckBox* suppression = nullptr;
    if (!spec.suppressionText.isEmpty()) {
        suppression = new QCheckBox(spec.suppressionText, box);
        box->setCheckBox(suppression);
    }

    std::weak_ptr<State> weak = state;
    QObject::connect(box, &QDialog::finished, box, [weak, box, suppression]() {
        Reply reply;
        // Stays cancelled when the box closed without a button, or with one that carries no index.
        // A click on "Cancel" is an ordinary answer with its own index, so the check box state is
        // kept for it.
        if (QAbstractButton* clicked = box->clickedButton()) {
            const QVariant index = clicked->property("morwickButtonIndex");
            if (index.isValid()) {
                reply.cancelled = false;
                reply.button = index.toInt();
                // The pointer is null when the spec asked for no check box.
                reply.suppressed = suppression && suppression->isChecked();
            }
        }
        box->deleteLater();
        if (auto s = weak.lock())
            s->end(reply, Delivery::Now);
    });
    present(state, box);
}

void Prompter::showOpenPanel(QWidget* window, const OpenPanelSpec& spec, OpenHandler handler)
{
    auto state = beginPrompt(Kind::OpenPanel, window, [handler = std::move(handler)](const Reply& reply) {
        if (handler)
            handler(reply.cancelled ? QStringList{} : reply.paths);
    });
    if (script()) {
        runScript(state, [&spec](Pending& p) { p.m_openPanel = spec; });
        return;
    }

    // Only the mixed selection needs the overridden accept; for the other two the class acts as a
    // plain QFileDialog.
    auto* dialog = new ChooserDialog(state->window, spec.selection == PanelSelection::FilesAndFolders);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Directory mode yields a single folder, so allowsMultiple has no effect here; it matters in
    // the branch below.
    if (spec.selection == PanelSelection::Folders) {
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog->setFileMode(spec.allowsMultiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    // Read-only mode is what takes folder creation away in Qt's dialog, hence the negated flag.
    dialog->setOption(QFileDialog::ReadOnly, !spec.canCreateFolders);
    if (!spec.startFolder.isEmpty())
        dialog->setDirectory(spec.startFolder);
    if (!spec.prompt.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, spec.prompt);
    dialog->setWindowTitle(spec.message.isEmpty() ? QGuiApplication::applicationDisplayName() : spec.message);

    std::weak_ptr<State> weak = state;
    QObject::connect(dialog, &QDialog::finished, dialog, [weak, dialog](int result) {
        Reply reply;
        if (result == QDialog::Accepted) {
            reply.paths = absolutePaths(dialog->selectedFiles());
            // Acceptance without a path is turned into a cancel, so handlers can take an empty
            // list to mean cancelled.
            reply.cancelled = reply.paths.isEmpty();
        }
        dialog->deleteLater();
        if (auto s = weak.lock())
            s->end(reply, Delivery::Now);
    });
    present(state, dialog);
}

void Prompter::showSavePanel(QWidget* window, const SavePanelSpec& spec, SaveHandler handler)
{
    auto state = beginPrompt(Kind::SavePanel, window, [handler = std::move(handler)](const Reply& reply) {
        if (!handler)
            return;
        // The second test guards first(), which must not be called on an empty list.
        if (reply.cancelled || reply.paths.isEmpty())
            handler(std::nullopt);
        else
            handler(reply.paths.first());
    });
    if (script()) {
        runScript(state, [&spec](Pending& p) { p.m_savePanel = spec; });
        return;
    }

    auto* dialog = new QFileDialog(state->window);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile permits a name that does not exist yet, which is the usual case when saving.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::ReadOnly, !spec.canCreateFolders);
    if (!spec.startFolder.isEmpty())
        dialog->setDirectory(spec.startFolder);
    if (!spec.suggestedName.isEmpty())
        dialog->selectFile(spec.suggestedName);
    dialog->setWindowTitle(QGuiApplication::applicationDisplayName());

    std::weak_ptr<State> weak = state;
    QObject::connect(dialog, &QDialog::finished, dialog, [weak, dialog](int result) {
        Reply reply;
        if (result == QDialog::Accepted) {
            // mid(0, 1) gives an empty list when nothing is selected, where first() would be
            // invalid; the next line then reports a cancel.
            reply.paths = absolutePaths(dialog->selectedFiles().mid(0, 1));
            reply.cancelled = reply.paths.isEmpty();
        }
        dialog->deleteLater();
        if (auto s = weak.lock())
            s->end(reply, Delivery::Now);
    });
    present(state, dialog);
}

} // namespace morwick
