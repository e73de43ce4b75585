// How keys reach the text view: the key equivalents, typed characters, the
// key bindings and the command table they name, the menu's actions, and
// input methods with their marked text.

#include "textview/TextView.h"
#include "textview/StandardCommands.h"
#include "textview/TextViewPart.h"

#include "platform/commands/ActionName.h"
#include "platform/commands/MenuItem.h"
#include "textview/EditUndo.h"
#include "textview/KeyBindings.h"
#include "textmodel/TextStorage.h"
#include "textview/TextViewAccessible.h"
#include "textmodel/UndoManager.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QScopedValueRollback>

#include <algorithm>
#include <utility>

namespace morwick {

namespace {

// A key that types a character: shortcuts of the application all need Ctrl,
// Alt or Meta, or are keys that type nothing.
bool typesCharacter(const QKeyEvent& key)
{
    const QString text = key.text();
    return !text.isEmpty() && text.front().isPrint()
        && !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// Keys that only change what other keys mean: an input method composes
// with them, and they end no composition.
bool modifiesOnly(const QKeyEvent& key)
{
    switch (key.key()) {
    case 0:
    case Qt::Key_unknown:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
    case Qt::Key_Multi_key:
        return true;
    default:
        return key.key() >= Qt::Key_Dead_Grave && key.key() <= Qt::Key_Dead_Longsolidusoverlay;
    }
}

} // namespace

// ---- Keys

bool TextView::event(QEvent* event)
{
    // A key the input method let through, or a shortcut, acts on the text
    // as it shows: a composition ends first. So does a focus change, while
    // the input method still serves the view.
    if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
        && !modifiesOnly(*static_cast<QKeyEvent*>(event)))
        endComposition();
    else if (event->type() == QEvent::FocusAboutToChange)
        endComposition();
    if (event->type() == QEvent::ShortcutOverride) {
        // The key is offered to the key equivalents and classified here,
        // once: its press, when it comes, is neither offered nor classified
        // again.
        auto* key = static_cast<QKeyEvent*>(event);
        const bool handled = performKeyEquivalent(key);
        const bool types = !handled && typesCharacter(*key);
        m_offeredKey = OfferedKey{key->key(), key->modifiers(), key->timestamp(), handled, types};
        if (handled) {
            event->accept();
            return true;
        }
        // Typing is text, never a shortcut: taken here, the key is not
        // offered to every widget above the view nor looked up among the
        // shortcuts first.
        if (m_editable && types) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyRelease && m_editable && typesCharacter(*static_cast<QKeyEvent*>(event))) {
        // Nothing above the view reads the release of a typed character.
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
        // Tab is text here, not focus movement.
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backtab) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QWidget::event(event);
}

bool TextView::performKeyEquivalent(QKeyEvent* event)
{
    return std::any_of(m_parts.begin(), m_parts.end(), [event](TextViewPart* part) { return part->handleKey(event); });
}

std::optional<TextView::OfferedKey> TextView::takeOfferedKey(const QKeyEvent& event)
{
    std::optional<OfferedKey> offered = std::exchange(m_offeredKey, std::nullopt);
    if (offered
        && (offered->key != event.key() || offered->modifiers != event.modifiers()
            || offered->timestamp != event.timestamp()))
        return std::nullopt;
    return offered;
}

void TextView::keyPressEvent(QKeyEvent* event)
{
    m_currentEventType = QEvent::KeyPress;
    const std::optional<OfferedKey> offered = takeOfferedKey(*event);
    // A press that came without its shortcut override (sent to the view
    // straight) is offered to the key equivalents now.
    if (offered ? offered->handled : performKeyEquivalent(event)) {
        event->accept();
        m_currentEventType = QEvent::None;
        return;
    }
    {
        const bool types = offered ? offered->typesCharacter : typesCharacter(*event);
        const QScopedValueRollback<std::optional<bool>> pressTypes(m_pressTypesCharacter, types);
        keyDown(event);
    }
    m_currentEventType = QEvent::None;
}

void TextView::keyDown(QKeyEvent* event)
{
    // A typed character is text: no binding or menu key types one.
    const bool types = m_pressTypesCharacter ? *m_pressTypesCharacter : typesCharacter(*event);
    if (types && m_editable) {
        insertText(event->text());
        event->accept();
        return;
    }
    const QString selector = KeyBindings::selector(event);
    if (!selector.isEmpty()) {
        doCommand(selector);
        event->accept();
        return;
    }
    // The menu's standard keys (undo, copy, paste…) never type a character.
    const QString action = types ? QString() : KeyBindings::menuAction(event);
    if (!action.isEmpty()) {
        perform(action, nullptr);
        event->accept();
        return;
    }
    // A chord with Ctrl, Alt or Meta types nothing: Alt with a letter has no
    // text meaning here (the menus take Alt with their letters), and a
    // chord no binding takes is no text either.
    const QString text = event->text();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool chord = mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool printable = !text.isEmpty()
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint() || c.isSurrogate(); });
    if (printable && !chord && m_editable) {
        insertText(text);
        event->accept();
        return;
    }
    event->ignore();
}

// ---- Commands

bool TextView::performPartCommand(const QString& action)
{
    return std::any_of(m_parts.begin(), m_parts.end(), [&action](TextViewPart* part) { return part->perform(action); });
}

void TextView::doCommand(const QString& selector)
{
    endComposition();
    if (!performPartCommand(selector) && !performStandardCommand(selector))
        QApplication::beep();
}

bool TextView::performStandardCommand(const QString& selector)
{
    const QScopedValueRollback<bool> keepGoalX(m_keepGoalX, StandardCommands::movesByRows(selector));
    return StandardCommands::perform(*this, selector);
}

bool TextView::respondsTo(const QString& selector) const
{
    return StandardCommands::carets(selector).has_value()
        || std::any_of(m_parts.begin(), m_parts.end(),
                       [&selector](const TextViewPart* part) { return part->respondsTo(selector); });
}

void TextView::perform(const QString& action, QObject* sender)
{
    Q_UNUSED(sender);
    endComposition();
    if (performPartCommand(action))
        return;
    performStandardCommand(action);
}

bool TextView::validate(MenuItem* item)
{
    const QString action = item->actionName();
    for (const TextViewPart* part : std::as_const(m_parts)) {
        if (const std::optional<bool> enabled = part->validate(action))
            return *enabled;
    }
    const bool hasSelection = selectedRange().len > 0;
    if (action == ActionName::undo) {
        UndoManager* manager = undoManager();
        item->setText(manager->undoMenuItemTitle());
        return m_editable && m_allowsUndo && manager->canUndo();
    }
    if (action == ActionName::redo) {
        UndoManager* manager = undoManager();
        item->setText(manager->redoMenuItemTitle());
        return m_editable && m_allowsUndo && manager->canRedo();
    }
    if (action == ActionName::cut || action == ActionName::delete_)
        return m_editable && hasSelection;
    if (action == ActionName::copy)
        return hasSelection;
    if (action == ActionName::paste) {
        const QMimeData* mime = QApplication::clipboard()->mimeData();
        return m_editable && mime && mime->hasText();
    }
    if (action == ActionName::selectAll)
        return m_selectable && textStorage() && textStorage()->length() > 0;
    if (const std::optional<bool> enabled = StandardCommands::enabled(*this, action)) {
        // A command this system cannot offer says why where the menu
        // shows it, as the items that are never offered do.
        item->setToolTip(StandardCommands::unavailableReason(action));
        return *enabled;
    }
    return respondsTo(action);
}

// ---- Input methods

void TextView::inputMethodEvent(QInputMethodEvent* event)
{
    if (!m_editable) {
        event->ignore();
        return;
    }
    const QString commit = event->commitString();
    const QString preedit = event->preeditString();
    if (m_composition->takeRepeatOfEnded(commit, preedit)) {
        event->accept();
        return;
    }
    // The commit takes the marked text's place at every caret, as typing;
    // an abandoned composition leaves the text as it was.
    if (!commit.isEmpty())
        m_composition->commit(commit);
    else if (preedit.isEmpty())
        m_composition->takeBack();
    if (!preedit.isEmpty()) {
        int cursor = int(preedit.size());
        for (const QInputMethodEvent::Attribute& a : event->attributes()) {
            if (a.type == QInputMethodEvent::Cursor)
                cursor = a.start;
        }
        m_composition->setMarkedText(preedit, Range(cursor, 0));
    }
    event->accept();
}

void TextView::endComposition()
{
    if (!m_composition->hasMarkedText() || m_composition->isCommitting())
        return;
    const Range first = m_composition->markedRanges().first();
    const QString shown = string().mid(first.loc, first.len);
    // The platform's way: the input method commits what it composes (through
    // inputMethodEvent) when it serves this view and the text takes an edit
    // now.
    const TextStorage* storage = textStorage();
    if (QGuiApplication::focusObject() == this && !m_applying && storage && !storage->isEditing()
        && !storage->isProcessingEditing())
        QGuiApplication::inputMethod()->commit();
    // An input method that commits nothing (or none at all): the marked text
    // is kept as it shows.
    if (m_composition->hasMarkedText())
        keepComposition();
    else
        m_composition->noteEnded(shown);
    // The composition was typed before whatever ends it: a step of its own.
    if (UndoManager* manager = undoManager())
        manager->closeCurrentStep();
}

void TextView::keepComposition()
{
    const QList<Range> marked = m_composition->markedRanges();
    m_composition->noteEnded(string().mid(marked.first().loc, marked.first().len));
    QStringList texts;
    QList<Range> ends;
    for (const Range& range : marked) {
        texts.append(string().mid(range.loc, range.len));
        ends.append(Range(range.end(), 0));
    }
    if (marked.size() == 1)
        m_editUndo->registerChange(marked.first(), texts.first(), EditPlan::Kind::typing);
    else
        m_editUndo->registerChangeSet(marked, texts, EditPlan::Kind::typing);
    m_composition->unmark();
    // Typed before what ends it, it is a step of its own.
    if (UndoManager* manager = undoManager())
        manager->closeCurrentStep();
    // The input method forgets what it composed, unless it serves another
    // editor by now.
    QObject* focus = QGuiApplication::focusObject();
    auto* focusWidget = qobject_cast<QWidget*>(focus);
    if (focus == this || !focusWidget || !focusWidget->testAttribute(Qt::WA_InputMethodEnabled))
        QGuiApplication::inputMethod()->reset();
    setCarets(CaretSet::fromRanges(ends, textStorage() ? textStorage()->length() : 0),
              CaretUpdate{Affinity::Downstream, false, nullptr, true});
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    TextStorage* storage = textStorage();
    const Range selection = selectedRange();
    const int paragraphStart = storage ? storage->paragraphStart(storage->paragraphIndex(selection.loc)) : 0;
    switch (query) {
    case Qt::ImEnabled:
        return m_editable;
    case Qt::ImCursorRectangle:
        return insertionPointRect(selectionHead(), m_affinity).translated(-scrollOffset()).toAlignedRect();
    case Qt::ImFont:
        return storage ? storage->textAttributes().font : font();
    case Qt::ImCursorPosition:
        return selectionHead() - paragraphStart;
    case Qt::ImAnchorPosition:
        return selectionAnchor() - paragraphStart;
    case Qt::ImSurroundingText: {
        if (!storage)
            return QString();
        const int index = storage->paragraphIndex(selection.loc);
        const int end = std::min(storage->paragraphContentsEnd(index), paragraphStart + 4096);
        return storage->string().mid(paragraphStart, end - paragraphStart);
    }
    case Qt::ImCurrentSelection:
        return string().mid(selection.loc, std::min(selection.len, 4096));
    case Qt::ImHints:
        return int(Qt::ImhMultiLine | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    default:
        return QWidget::inputMethodQuery(query);
    }
}

} // namespace morwick
