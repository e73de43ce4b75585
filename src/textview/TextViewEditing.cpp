// The text view's edit protocol (shouldChangeText, the storage, didChangeText)
// for one edit and for a change set, gathering a change set at many carets,
// and the typing and deleting commands.

#include "textview/TextView.h"

#include "textview/LayoutManager.h"
#include "textmodel/TextMovement.h"
#include "textmodel/TextStorage.h"
#include "textview/TextViewAccessible.h"
#include "textmodel/UndoManager.h"

#include <QAccessible>

#include <algorithm>
#include <utility>

namespace morwick {

// ---- The edit protocol

// An edit of the view's own, from before it is checked until its carets are
// placed: while it lasts, the carets it passes through are not told to
// assistive technology, only where they end up, after the edit itself.
// Nested edits tell once, at the outermost end.
class TextView::EditScope {
public:
    EditScope(TextView& view, EditKind kind) : m_view(view), m_outer(view.m_ownEdit), m_edit{view.m_carets, kind, {}}
    {
        m_view.m_ownEdit = &m_edit;
    }
    ~EditScope()
    {
        m_view.m_ownEdit = m_outer;
        if (m_outer)
            return;
        // The edit was told as the storage made it; then where the carets went.
        m_view.tellCaretChange(m_edit.before);
    }
    EditScope(const EditScope&) = delete;
    EditScope& operator=(const EditScope&) = delete;

    // The selection the edit places once the storage has made it (the view
    // places it as it follows the edit).
    void placeAfter(const std::optional<QList<Range>>& selection) { m_edit.selectionAfter = selection; }
    // Places what the storage did not: it holds edits made inside a batch
    // of its own back until the batch ends.
    void placeWhatIsLeft()
    {
        if (const std::optional<QList<Range>> left = std::exchange(m_edit.selectionAfter, std::nullopt))
            m_view.placeEditCarets(*left, m_edit.kind, nullptr);
    }

private:
    TextView& m_view;
    OwnEdit* m_outer;
    OwnEdit m_edit;
};

bool TextView::shouldChangeText(Range range, const QString& replacement)
{
    return shouldChangeText(QList<Range>{range}, QStringList{replacement}, EditKind::Other);
}

bool TextView::shouldChangeText(const QList<Range>& ranges, const QStringList& replacements)
{
    return shouldChangeText(ranges, replacements, EditKind::Other);
}

bool TextView::shouldChangeText(const QList<Range>& ranges, const QStringList& replacements, EditKind kind)
{
    if (!m_editable || !textStorage() || ranges.size() != replacements.size())
        return false;
    textWillChange(ranges);
    if (ranges.size() == 1)
        registerUndoForChange(ranges.first(), replacements.first(), kind);
    else
        registerUndoForChangeSet(ranges, replacements, kind);
    return true;
}

void TextView::postAccessibleChange(const TextChange& change)
{
    if (!QAccessible::isActive() || !textStorage())
        return;
    // Each piece's new place is where the pieces before it left the text,
    // so the events, taken in order, turn the old text into the new one.
    const QStringView text(textStorage()->string());
    for (size_t i = 0; i < change.pieces.size(); ++i) {
        const TextChange::Piece& piece = change.pieces[i];
        TextViewAccessible::postTextEdit(this, piece.newLoc, change.removedText(i), text.mid(piece.newLoc, piece.newLength));
    }
}

void TextView::didChangeText()
{
    Q_EMIT textChanged();
}

bool TextView::replaceText(Range range, const QString& text, const QString& actionName, Range selectionAfter,
                           EditKind kind)
{
    if (!textStorage())
        return false;
    if (m_gathering)
        return gatherEdit(range, text, actionName, selectionAfter, kind);
    return makeEdits(QList<TextEdit>{TextEdit{range, text}}, actionName, kind, QList<Range>{selectionAfter});
}

bool TextView::replaceTexts(const QList<TextEdit>& edits, const QString& actionName, EditKind kind)
{
    return makeEdits(edits, actionName, kind, std::nullopt);
}

bool TextView::makeEdits(const QList<TextEdit>& edits, const QString& actionName, EditKind kind,
                         const std::optional<QList<Range>>& selectionAfter)
{
    TextStorage* storage = textStorage();
    if (!storage || edits.isEmpty())
        return false;
    QList<TextEdit> clamped;
    QList<Range> ranges;
    QStringList replacements;
    clamped.reserve(edits.size());
    ranges.reserve(edits.size());
    replacements.reserve(edits.size());
    for (const TextEdit& e : edits) {
        clamped.append(TextEdit{e.range.intersection(Range(0, storage->length())), e.replacement});
        ranges.append(clamped.last().range);
        replacements.append(e.replacement);
    }
    {
        EditScope edit(*this, kind);
        if (!shouldChangeText(ranges, replacements, kind))
            return false;
        if (!actionName.isEmpty() && kind != EditKind::Typing)
            undoManager()->setActionName(actionName);
        edit.placeAfter(selectionAfter);
        if (clamped.size() == 1)
            storage->replaceCharacters(clamped.first().range, clamped.first().replacement);
        else
            storage->replaceCharacters(clamped);
        edit.placeWhatIsLeft();
    }
    didChangeText();
    return true;
}

// ---- Gathering a change set at many carets

int TextView::gatheringLength() const
{
    const int length = textStorage() ? textStorage()->length() : 0;
    return m_gathering ? ChangeSetBuilder::frameLength(length, m_gathering->current) : length;
}

void TextView::beginGathering()
{
    Q_ASSERT(!m_gathering);
    m_gathering = std::make_unique<Gathering>();
    m_gathering->carets = m_carets;
}

void TextView::gatherAt(Range caret)
{
    Q_ASSERT(m_gathering);
    finishGatheredCaret();
    m_gathering->visiting = true;
    const int length = textStorage() ? textStorage()->length() : 0;
    m_carets = CaretSet::fromRanges(QList<Range>{caret}, length);
    m_goalX = -1;
}

bool TextView::gatherEdit(Range range, const QString& text, const QString& actionName, Range selectionAfter,
                          EditKind kind)
{
    if (!m_editable)
        return false;
    Gathering& g = *m_gathering;
    range = range.intersection(Range(0, gatheringLength()));
    if (!g.hasKind) {
        g.actionName = actionName;
        g.kind = kind;
        g.hasKind = true;
    }
    g.current = g.current ? ChangeSetBuilder::joined(string(), *g.current, range, text) : TextEdit{range, text};
    m_carets = CaretSet::fromRanges(QList<Range>{selectionAfter}, gatheringLength());
    return true;
}

void TextView::finishGatheredCaret()
{
    Gathering& g = *m_gathering;
    if (!g.visiting)
        return;
    g.visited.append(ChangeSetBuilder::CaretEdit{selectedRange(), std::exchange(g.current, std::nullopt)});
    g.visiting = false;
}

QList<Range> TextView::endGathering()
{
    Q_ASSERT(m_gathering);
    finishGatheredCaret();
    const std::unique_ptr<Gathering> g = std::move(m_gathering);
    m_carets = g->carets;
    const ChangeSetBuilder::ChangeSet changeSet = ChangeSetBuilder::build(g->visited);
    if (!changeSet.edits.isEmpty()) {
        const QString name = g->kind == EditKind::Typing ? tr("Typing") : g->actionName;
        if (!replaceTexts(changeSet.edits, name, g->kind))
            return {};
    }
    if (g->wantsScroll && !changeSet.carets.isEmpty())
        scrollRangeToVisible(changeSet.carets.first());
    return changeSet.carets;
}

// ---- Typing and deleting

void TextView::insertText(const QString& text, Range replacementRange)
{
    Range range = replacementRange;
    if (range.isNotFound())
        range = hasMarkedText() ? m_markedRange : selectedRange();
    if (!replaceText(range, text, QString(), Range(range.loc + int(text.size()), 0), EditKind::Typing))
        return;
    unmarkText();
    scrollRangeToVisible(selectedRange());
}

void TextView::typeText(const QString& text, const QString& actionName)
{
    const Range range = selectedRange();
    const EditKind kind = actionName == QLatin1String("Typing") ? EditKind::Typing : EditKind::Other;
    if (replaceText(range, text, actionName, Range(range.loc + int(text.size()), 0), kind))
        scrollRangeToVisible(selectedRange());
}

void TextView::deleteRange(Range range, const QString& actionName, EditKind kind)
{
    if (range.len <= 0)
        return;
    if (replaceText(range, QString(), actionName, Range(range.loc, 0), kind))
        scrollRangeToVisible(selectedRange());
}

void TextView::insertTab()
{
    typeText(QStringLiteral("\t"));
}

void TextView::insertBacktab() {}

void TextView::insertNewline()
{
    typeText(QStringLiteral("\n"));
}

void TextView::insertLineBreak()
{
    typeText(QString(QChar(0x2028)));
}

void TextView::deleteBackward()
{
    const Range r = selectedRange();
    if (r.len > 0)
        return deleteRange(r, QString(), EditKind::Typing);
    deleteRange(Range::fromBounds(TextMovement::previousCharacter(string(), r.loc), r.loc), QString(), EditKind::Typing);
}

void TextView::deleteForward()
{
    const Range r = selectedRange();
    if (r.len > 0)
        return deleteRange(r, QString(), EditKind::Typing);
    deleteRange(Range::fromBounds(r.loc, TextMovement::nextCharacter(string(), r.loc)), QString(), EditKind::Typing);
}

void TextView::deleteWordBackward()
{
    const Range r = selectedRange();
    if (r.len > 0)
        return deleteRange(r, QString(), EditKind::Typing);
    deleteRange(Range::fromBounds(TextMovement::previousWordStart(string(), r.loc), r.loc), QString(), EditKind::Typing);
}

void TextView::deleteWordForward()
{
    const Range r = selectedRange();
    if (r.len > 0)
        return deleteRange(r, QString(), EditKind::Typing);
    deleteRange(Range::fromBounds(r.loc, TextMovement::nextWordEnd(string(), r.loc)), QString(), EditKind::Typing);
}

void TextView::deleteToBeginningOfLine()
{
    const Range r = selectedRange();
    if (r.len > 0)
        return deleteRange(r, QString(), EditKind::Other);
    deleteRange(Range::fromBounds(rowStart(r.loc), r.loc), QString(), EditKind::Other);
}

void TextView::deleteToEndOfLine()
{
    const Range r = selectedRange();
    if (r.len > 0)
        return deleteRange(r, QString(), EditKind::Other);
    int end = rowEnd(r.loc);
    if (end == r.loc)
        end = TextMovement::nextCharacter(string(), r.loc);
    deleteRange(Range::fromBounds(r.loc, end), QString(), EditKind::Other);
}

void TextView::cancelOperation() {}

} // namespace morwick
