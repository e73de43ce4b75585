// The text view's one way of editing its text (apply, for a command's plan),
// and the typing and deleting commands, each at every caret.

#include "textview/TextView.h"
#include "textview/TextViewPart.h"

#include "textview/EditUndo.h"
#include "textview/LayoutManager.h"
#include "textmodel/EditingCommands.h"
#include "textmodel/TextStorage.h"
#include "textmodel/UndoManager.h"

#include <QScopedValueRollback>

#include <algorithm>

namespace morwick {

// ---- The edit protocol

bool TextView::shouldChangeText(Range range, const QString& replacement)
{
    return shouldChangeText(QList<Range>{range}, QStringList{replacement}, EditPlan::Kind::other);
}

bool TextView::shouldChangeText(const QList<Range>& ranges, const QStringList& replacements)
{
    return shouldChangeText(ranges, replacements, EditPlan::Kind::other);
}

bool TextView::shouldChangeText(const QList<Range>& ranges, const QStringList& replacements, EditPlan::Kind kind)
{
    if (!m_editable || !textStorage() || ranges.size() != replacements.size())
        return false;
    for (TextViewPart* part : m_parts)
        part->editWillBeMade(ranges);
    if (kind == EditPlan::Kind::composition)
        return true;
    if (ranges.size() == 1)
        m_editUndo->registerChange(ranges.first(), replacements.first(), kind);
    else
        m_editUndo->registerChangeSet(ranges, replacements, kind);
    return true;
}

void TextView::didChangeText()
{
    Q_EMIT textChanged();
}

bool TextView::apply(const EditPlan& plan)
{
    TextStorage* storage = textStorage();
    if (!storage || !m_editable)
        return false;
    // An edit other than the composition's own: the marked text is kept
    // as it shows first, so the edit and its undo see the text the user
    // sees (kept in place, it moves nothing the plan measured).
    if (plan.kind != EditPlan::Kind::composition && m_composition->hasMarkedText()
        && !m_composition->isCommitting())
        keepComposition();
    const CaretSet before = m_carets;
    if (!plan.edits.isEmpty()) {
        QList<TextEdit> clamped;
        QList<Range> ranges;
        QStringList replacements;
        clamped.reserve(plan.edits.size());
        ranges.reserve(plan.edits.size());
        replacements.reserve(plan.edits.size());
        for (const TextEdit& e : plan.edits) {
            clamped.append(TextEdit{e.range.intersection(Range(0, storage->length())), e.replacement});
            ranges.append(clamped.last().range);
            replacements.append(e.replacement);
        }
        if (!shouldChangeText(ranges, replacements, plan.kind))
            return false;
        if (!plan.actionName.isEmpty() && plan.kind == EditPlan::Kind::other)
            undoManager()->setActionName(plan.actionName);
        // The storage announces the edit as it makes it; inside a batch of
        // its own it would announce it after the carets were placed.
        Q_ASSERT(!storage->isEditing());
        const QScopedValueRollback<bool> applying(m_applying, true);
        if (clamped.size() == 1)
            storage->replaceCharacters(clamped.first().range, clamped.first().replacement);
        else
            storage->replaceCharacters(clamped);
    }
    // A plan without carets leaves them where the edit carried them.
    const QList<Range> after = plan.caretsAfter();
    const CaretSet placed = after.isEmpty() ? m_carets : CaretSet::fromRanges(after, storage->length());
    if (!after.isEmpty() || !plan.edits.isEmpty()) {
        const bool typing = plan.kind != EditPlan::Kind::other;
        setCarets(placed, CaretUpdate{Affinity::Downstream, false, plan.edits.isEmpty() ? nullptr : &before, typing});
    }
    if (!plan.edits.isEmpty())
        didChangeText();
    if (plan.scroll == EditPlan::Scroll::firstCaret && !after.isEmpty())
        scrollRangeToVisible(after.first());
    return true;
}

bool TextView::replaceText(Range range, const QString& text, const QString& actionName, Range selectionAfter,
                           EditPlan::Kind kind)
{
    EditPlan plan;
    plan.actionName = actionName;
    plan.kind = kind;
    plan.edits.append(TextEdit{range, text});
    plan.carets = EditPlan::fromChangeSet(ChangeSetBuilder::ChangeSet{plan.edits, {selectionAfter}}, actionName, kind,
                                          EditPlan::Scroll::none)
                      .carets;
    return apply(plan);
}

bool TextView::replaceTexts(const QList<TextEdit>& edits, const QString& actionName, EditPlan::Kind kind)
{
    if (edits.isEmpty())
        return false;
    EditPlan plan;
    plan.actionName = actionName;
    plan.kind = kind;
    plan.edits = edits;
    return apply(plan);
}

// ---- Typing and deleting

void TextView::insertText(const QString& text)
{
    if (!apply(EditingCommands::typing(m_carets, text)))
        return;
    m_composition->unmark();
}

void TextView::deleteRange(Range range, const QString& actionName)
{
    if (range.len > 0)
        replaceText(range, QString(), actionName, Range(range.loc, 0));
}



} // namespace morwick
