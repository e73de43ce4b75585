#pragma once

#include "textmodel/EditPlan.h"
#include "textmodel/Range.h"
#include "textmodel/TextEdit.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace morwick {

class TextStorage;
class TextView;
class UndoManager;

// What a text view registers for undo of its own edits, and how an undo or
// redo step is replayed through a view of the storage (or the storage
// alone). It owns the undo step that typing joins and the step this view
// last replayed an action of.
class EditUndo {
public:
    explicit EditUndo(TextView& view);
    EditUndo(const EditUndo&) = delete;
    EditUndo& operator=(const EditUndo&) = delete;

    // Registers the inverse of an edit the view is about to make, as its
    // undo: typing joins the undo step of the typing before it.
    void registerChange(Range range, const QString& replacement, EditPlan::Kind kind);
    // The same for a change set, undone in one pass.
    void registerChangeSet(const QList<Range>& ranges, const QStringList& replacements, EditPlan::Kind kind);
    // Typing goes on no further: the next typing edit is a step of its own.
    void endTyping() { m_typingStep = 0; }

    // Undo replay: applies (range -> text) through a live view of the storage
    // (the preferred one if it is still attached), or straight to the storage.
    static void replayEdit(TextStorage* storage, UndoManager* undoManager, QPointer<TextView> preferred, Range range,
                           const QString& text);
    // The view an undo entry is replayed through: the preferred one while it
    // is still attached, else the first attached view; none without one.
    static TextView* replayingView(TextStorage* storage, const QPointer<TextView>& preferred);
    // The same for a change set, in one pass.
    static void replayEdits(TextStorage* storage, UndoManager* undoManager, QPointer<TextView> preferred,
                            const QList<TextEdit>& edits);

private:
    TextView& m_view;
    quint64 m_typingStep = 0;
    // The undo or redo step this view last replayed an action of.
    quint64 m_replayRun = 0;
};

} // namespace morwick
