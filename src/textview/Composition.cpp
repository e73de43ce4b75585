/*
 * Turns each input-method step into one EditPlan, with an edit and a caret for each range, and has
 * the view apply it. The first setMarkedText() works on the view's carets and keeps the text under
 * them; later calls replace the marked ranges and leave those originals alone. Ranges and
 * originals pair up by index, and both commit() and takeBack() lean on that pairing before
 * unmark() drops them.
 */
#include "textview/Composition.h"

#include "textmodel/EditPlan.h"
#include "textmodel/TextChange.h"
#include "textmodel/TextStorage.h"
#include "textview/TextView.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <utility>

namespace morwick {

Composition::Composition(TextView& view) : m_view(view) {}

void Composition::setMarkedText(const QString& text, Range selected)
{
    TextStorage* storage = m_view.textStorage();
    if (!storage || !m_view.isEditable())
        return;
    const bool beginning = !hasMarkedText();
    const QList<Range> targets = beginning ? m_view.carets().ranges() : m_markedRanges;
    const int length = storage->length();
    EditPlan plan;
    plan.kind = EditPlan::Kind::composition;
    plan.scroll = EditPlan::Scroll::firstCaret;
    QStringList originals;
    const int size = int(text.size());
    // Without a selection the caret goes to the end. A selection past the text is cut: with 5
    // characters, (3, 4) gives caret 3 and length 2.
    const int caret = std::clamp(selected.isNotFound() ? size : selected.loc, 0, size);
    const int selectedLength = selected.isNotFound() ? 0 : std::clamp(selected.len, 0, size - caret);
    for (const Range& target : targets) {
        const Range clamped = target.intersection(Range(0, length));
        originals.append(storage->string().mid(clamped.loc, clamped.len));
        plan.edits.append(TextEdit{clamped, text});
        plan.carets.append(EditPlan::Caret{Range(), int(plan.edits.size()) - 1, caret, selectedLength});
    }
    if (beginning)
        m_markedOriginals = originals;
    // Where each marked text lands: the edits are in text order.
    QList<Range> marked;
    // With 4 marked characters over (2, 0) and (10, 3), the first lands at (2, 4) and delta
    // becomes 4; the second lands at (14, 4) and delta becomes 5.
    int delta = 0;
    for (const TextEdit& e : std::as_const(plan.edits)) {
        marked.append(Range(e.range.loc + delta, size));
        delta += size - e.range.len;
    }
    if (!m_view.apply(plan))
        return;
    // Set only once the plan is applied, so a refused one leaves the earlier ranges standing.
    m_markedRanges = text.isEmpty() ? QList<Range>() : marked;
    if (m_markedRanges.isEmpty())
        unmark();
    m_view.update();
}

void Composition::commit(const QString& text)
{
    if (!hasMarkedText()) {
        m_view.insertText(text);
        return;
    }
    // One typing step, whose undo brings back what the composition replaced.
    const QScopedValueRollback<bool> committing(m_committing, true);
    EditPlan plan;
    plan.kind = EditPlan::Kind::typing;
    plan.scroll = EditPlan::Scroll::firstCaret;
    for (qsizetype i = 0; i < m_markedRanges.size(); ++i) {
        plan.edits.append(TextEdit{m_markedRanges[i], text});
        plan.carets.append(EditPlan::Caret{Range(), int(i), int(text.size()), 0});
    }
    // The ranges and originals must still be there during this edit: replacedText() finds the text
    // for undo through them, so unmark() comes after.
    m_view.apply(plan);
    unmark();
}

bool Composition::takeRepeatOfEnded(const QString& commit, const QString& preedit)
{
    if (m_ended.isEmpty() || (commit.isEmpty() && preedit.isEmpty()))
        return false;
    // After "ka" was noted as ended, a lone commit of "ka" is the repeat once; a second "ka" finds
    // m_ended empty and counts as typing.
    const bool repeat = !hasMarkedText() && preedit.isEmpty() && commit == m_ended;
    m_ended.clear();
    return repeat;
}

QString Composition::replacedText(Range range) const
{
    // Only a range equal to a whole marked range finds its original; any other range reads the
    // text as it stands.
    const qsizetype marked = m_markedRanges.indexOf(range);
    if (marked >= 0 && marked < m_markedOriginals.size())
        return m_markedOriginals[marked];
    return m_view.string().mid(range.loc, range.len);
}

void Composition::followEdit(const TextChange& change)
{
    if (!m_markedRanges.isEmpty())
        m_markedRanges = change.map(m_markedRanges);
}

void Composition::unmark()
{
    if (!hasMarkedText() && m_markedOriginals.isEmpty())
        return;
    m_markedRanges.clear();
    m_markedOriginals.clear();
    m_view.update();
}

bool Composition::takeBack()
{
    TextStorage* storage = m_view.textStorage();
    if (!storage || !hasMarkedText() || m_markedRanges.size() != m_markedOriginals.size()) {
        unmark();
        return false;
    }
    // What it replaced comes back, each caret selecting what it had
    // selected when the composition began.
    EditPlan plan;
    plan.kind = EditPlan::Kind::composition;
    plan.scroll = EditPlan::Scroll::firstCaret;
    for (qsizetype i = 0; i < m_markedRanges.size(); ++i) {
        plan.edits.append(TextEdit{m_markedRanges[i], m_markedOriginals[i]});
        plan.carets.append(EditPlan::Caret{Range(), int(i), 0, int(m_markedOriginals[i].size())});
    }
    // The plan holds its own ranges and texts, so the marked state can go before the edit is made.
    unmark();
    return m_view.apply(plan);
}

} // namespace morwick
