/*
 * Saves the inverse of each edit as a closure in the document's UndoManager and replays it later
 * through a view, or on the storage when no view takes it. The register methods must run before
 * the text changes, because they read the old text from it. The closures hold weak pointers to
 * storage, manager and view, so a history that outlives one of them does nothing with it. Two ids
 * steer the grouping: m_typingStep says which step further typing may join, and m_replayRun lets
 * the pieces restored by one undo or redo be selected together.
 */
#include "textview/EditUndo.h"

#include "textmodel/TextStorage.h"
#include "textmodel/UndoManager.h"
#include "textview/Composition.h"
#include "textview/TextView.h"

#include <utility>

namespace morwick {

namespace {

// What undoes a change set of `text`, measured in the edited text: a change
// set again, made in one pass.
QList<TextEdit> inverseEdits(const QString& text, const QList<TextEdit>& edits)
{
    // The edits must be in ascending order, as shift carries the growth of those before. In
    // "abcdef", (1, 2) to "X" and (4, 1) to "YZ" give "aXdYZf"; the inverse is (1, 1) to "bc",
    // then with shift -1 (3, 2) to "e".
    QList<TextEdit> inverse;
    inverse.reserve(edits.size());
    int shift = 0;
    for (const TextEdit& e : edits) {
        inverse.append(TextEdit{Range(e.range.loc + shift, int(e.replacement.size())), text.mid(e.range.loc, e.range.len)});
        shift += int(e.replacement.size()) - e.range.len;
    }
    return inverse;
}

// The steps of the history were measured in the text without any marked
// text: a composition still open in a view of the storage (the view's own
// commands end it before they undo) is taken back out before one is
// replayed.
void takeBackCompositions(TextStorage* storage)
{
    for (TextStorageListener* listener : storage->listeners()) {
        if (auto* view = dynamic_cast<TextView*>(listener); view && view->composition().hasMarkedText())
            view->composition().takeBack();
    }
}

} // namespace

EditUndo::EditUndo(TextView& view) : m_view(view) {}

void EditUndo::registerChange(Range range, const QString& replacement, EditPlan::Kind kind)
{
    UndoManager* manager = m_view.undoManager();
    TextStorage* storage = m_view.textStorage();
    if (!manager || !storage || !m_view.allowsUndo() || !manager->isUndoRegistrationEnabled())
        return;
    // For marked text this is what the composition replaced, not the marked text itself, so
    // undoing a commit goes back to before the composition.
    const QString old = m_view.composition().replacedText(range);
    // The inverse covers the new text where it will lie: (5, 3) replaced by two characters is
    // undone by putting the old three over (5, 2).
    const Range inverse(range.loc, int(replacement.size()));
    QPointer<TextStorage> target(storage);
    QPointer<UndoManager> undo(manager);
    QPointer<TextView> self(&m_view);
    auto action = [target, undo, self, inverse, old] {
        if (target && undo)
            replayEdit(target, undo, self, inverse, old);
    };
    const qsizetype bytes = old.size() * qsizetype(sizeof(QChar));
    if (kind == EditPlan::Kind::typing && manager->isOnlyImplicitGroupOpen() && m_typingStep != 0) {
        // The typing step is still open in this event-loop turn, so a plain registration lands in
        // it.
        if (manager->currentTopGroupId() == m_typingStep) {
            manager->registerUndo(storage, std::move(action), bytes);
            return;
        }
        // The action is copied here, not moved: when the step can no longer be added to, the
        // registration below still needs it.
        if (manager->appendToLastStep(m_typingStep, storage, action, bytes))
            return;
    }
    manager->registerUndo(storage, std::move(action), bytes);
    if (kind == EditPlan::Kind::typing) {
        manager->setActionName(TextView::tr("Typing"));
        // With no group open after the registration, the step is already closed and is the last
        // one on the undo stack.
        m_typingStep = manager->currentTopGroupId() ? manager->currentTopGroupId() : manager->lastUndoStepId();
    } else {
        // Any other kind of edit ends the run, so typing after a paste, say, does not join the
        // typing before it.
        m_typingStep = 0;
    }
}

TextView* EditUndo::replayingView(TextStorage* storage, const QPointer<TextView>& preferred)
{
    // A view can be alive and yet no longer listen to this storage, so being non-null is not
    // enough.
    if (preferred && storage->listeners().contains(preferred.data()))
        return preferred;
    for (TextStorageListener* listener : storage->listeners()) {
        if (auto* view = dynamic_cast<TextView*>(listener))
            return view;
    }
    return nullptr;
}

void EditUndo::replayEdit(TextStorage* storage, UndoManager* undoManager, QPointer<TextView> preferred, Range range,
                          const QString& text)
{
    takeBackCompositions(storage);
    TextView* view = replayingView(storage, preferred);
    // Keeps the range inside the text as it is now, should the text be shorter than when the
    // action was registered.
    range = range.intersection(Range(0, storage->length()));
    if (view) {
        // The pieces one step restores are selected together when they touch.
        Range restored(range.loc, int(text.size()));
        // Equal run ids mean this view already replayed an action of the same undo or redo. If
        // that left (6, 3) selected and this piece is (4, 2), they touch at 6 and the selection
        // becomes (4, 5).
        const Range previous = view->selectedRange();
        if (view->m_editUndo->m_replayRun == undoManager->runId()
            && (previous.end() == restored.loc || restored.end() == previous.loc))
            restored = restored.united(previous);
        if (view->replaceText(range, text, QString(), restored)) {
            view->m_editUndo->m_replayRun = undoManager->runId();
            view->scrollRangeToVisible(restored);
            return;
        }
    }
    // No view left, or none that takes edits: edit the storage and keep the
    // history going.
    const QString old = storage->string().mid(range.loc, range.len);
    // Registered before the storage is edited, while the old text can still be read. During an
    // undo this goes to the redo stack. It names no preferred view, so its replay takes the first
    // one attached by then.
    const Range inverse(range.loc, int(text.size()));
    QPointer<TextStorage> target(storage);
    QPointer<UndoManager> undo(undoManager);
    undoManager->registerUndo(
        storage,
        [target, undo, inverse, old] {
            if (target && undo)
                replayEdit(target, undo, nullptr, inverse, old);
        },
        old.size() * qsizetype(sizeof(QChar)));
    storage->replaceCharacters(range, text);
}

// Ranges and replacements pair up by index and are in text order, measured in the text before any
// of the edits.
void EditUndo::registerChangeSet(const QList<Range>& ranges, const QStringList& replacements, EditPlan::Kind kind)
{
    UndoManager* manager = m_view.undoManager();
    TextStorage* storage = m_view.textStorage();
    if (!manager || !storage || !m_view.allowsUndo() || !manager->isUndoRegistrationEnabled() || ranges.isEmpty())
        return;
    QList<TextEdit> edits;
    edits.reserve(ranges.size());
    for (qsizetype i = 0; i < ranges.size(); ++i)
        edits.append(TextEdit{ranges[i], replacements[i]});
    QList<TextEdit> inverse = inverseEdits(storage->string(), edits);
    if (m_view.composition().hasMarkedText()) {
        // The storage holds the marked text here, so the inverse made from it would restore that.
        // Only the texts are swapped for the originals; the inverse ranges depend on the new text
        // alone and stay.
        for (qsizetype i = 0; i < edits.size(); ++i)
            inverse[i].replacement = m_view.composition().replacedText(edits[i].range);
    }
    QPointer<TextStorage> target(storage);
    QPointer<UndoManager> undo(manager);
    QPointer<TextView> self(&m_view);
    manager->registerUndo(storage, [target, undo, self, inverse] {
        if (target && undo)
            replayEdits(target, undo, self, inverse);
    });
    if (kind == EditPlan::Kind::typing)
        manager->setActionName(TextView::tr("Typing"));
    // A change set never becomes a step that typing joins, even when it is typing itself; the next
    // typing edit registers anew.
    m_typingStep = 0;
}

void EditUndo::replayEdits(TextStorage* storage, UndoManager* undoManager, QPointer<TextView> preferred,
                           const QList<TextEdit>& edits)
{
    if (edits.size() == 1) {
        replayEdit(storage, undoManager, preferred, edits.first().range, edits.first().replacement);
        return;
    }
    takeBackCompositions(storage);
    TextView* view = replayingView(storage, preferred);
    if (view && view->isEditable()) {
        // The first restored piece is selected; the others follow the text.
        const Range restored(edits.first().range.loc, int(edits.first().replacement.size()));
        EditPlan plan;
        plan.edits = edits;
        // The caret is tied to edit 0, from offset 0 over its whole text. No edit comes before it
        // to shift it, so it matches the range in restored.
        plan.carets.append(EditPlan::Caret{Range(), 0, 0, restored.len});
        if (view->apply(plan)) {
            view->m_editUndo->m_replayRun = undoManager->runId();
            view->scrollRangeToVisible(restored);
            return;
        }
    }
    // No view left, or none that takes edits: edit the storage and keep the
    // history going.
    const QList<TextEdit> inverse = inverseEdits(storage->string(), edits);
    QPointer<TextStorage> target(storage);
    QPointer<UndoManager> undo(undoManager);
    undoManager->registerUndo(storage, [target, undo, inverse] {
        if (target && undo)
            replayEdits(target, undo, nullptr, inverse);
    });
    storage->replaceCharacters(edits);
}

} // namespace morwick
