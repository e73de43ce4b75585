// The commands that make carets: above and below, one per line of a
// selection, the next occurrence and every occurrence of the last selection;
// and the table of the fold, caret and bracket actions.

#include "editor/EditorTextView.h"

#include "editor/CaretPlacement.h"
#include "platform/commands/ActionName.h"

#include <QHash>

namespace morwick {

namespace {

using Action = void (EditorTextView::*)();

// Built once, at the first call, and read by both isCaretAction() and performCaretAction(), so the
// two cannot disagree about an action. A new command needs an entry here only.
const QHash<QString, Action>& caretActions()
{
    static const QHash<QString, Action> table{
        {ActionName::foldAtCaret, &EditorTextView::foldAtCaret},
        {ActionName::unfoldAtCaret, &EditorTextView::unfoldAtCaret},
        {ActionName::unfoldAll, &EditorTextView::unfoldAll},
        {ActionName::addCursorAbove, &EditorTextView::addCursorAbove},
        {ActionName::addCursorBelow, &EditorTextView::addCursorBelow},
        {ActionName::splitSelectionIntoLines, &EditorTextView::splitSelectionIntoLines},
        {ActionName::addNextOccurrence, &EditorTextView::addNextOccurrence},
        {ActionName::selectAllOccurrences, &EditorTextView::selectAllOccurrences},
        {ActionName::goToMatchingBracket, &EditorTextView::goToMatchingBracket},
    };
    return table;
}

} // namespace

bool EditorTextView::isCaretAction(const QString& action)
{
    return caretActions().contains(action);
}

// Returns false for an action that is not in the table, having done nothing. True means that the
// command was called, not that it changed a caret.
bool EditorTextView::performCaretAction(const QString& action)
{
    const auto it = caretActions().constFind(action);
    if (it == caretActions().constEnd())
        return false;
    (this->*it.value())();
    return true;
}

void EditorTextView::addCursor(bool below)
{
    if (!isEditable())
        return;
    const QList<Range> ranges = caretRanges();
    // No caret comes back when there is no place for one in that direction, and the carets then
    // stay as they are.
    const auto caret = CaretPlacement::adjacentCaret(
        ranges, string(), tabWidth(), m_foldedRanges,
        below ? CaretPlacement::Direction::below : CaretPlacement::Direction::above);
    if (!caret)
        return;
    QList<Range> added = ranges;
    added.append(Range(*caret, 0));
    setCaretRanges(added);
    scrollRangeToVisible(Range(*caret, 0));
}

void EditorTextView::addCursorAbove()
{
    addCursor(false);
}

void EditorTextView::addCursorBelow()
{
    addCursor(true);
}

void EditorTextView::splitSelectionIntoLines()
{
    const QList<Range> ranges = caretRanges();
    const QList<Range> pieces = CaretPlacement::splitIntoLines(ranges, string());
    // Set only when splitting gave more ranges than there were: one selection cut into three
    // pieces is replaced, while one that stays whole is left untouched.
    if (pieces.size() > ranges.size())
        setCaretRanges(pieces);
}

// Works in two presses. In "foo bar foo" with the caret at 1, the first selects the word at 0 to 3
// and stops; the second looks for "foo" from 3 on and adds the one at 8.
void EditorTextView::addNextOccurrence()
{
    if (!isEditable())
        return;
    const QString& text = string();
    const QList<Range> expanded = CaretPlacement::expandedCarets(caretRanges(), text);
    if (expanded.isEmpty())
        return;
    // The first press only grows empty carets to their words.
    if (expanded != caretRanges()) {
        setCaretRanges(expanded);
        scrollRangeToVisible(expanded.last());
        return;
    }
    const Range last = expanded.last();
    // A caret that touches no word is still empty after expansion and gives nothing to search for.
    if (last.len == 0)
        return;
    const QString needle = text.mid(last.loc, last.len);
    // The ranges already selected are passed along so that the search can tell them from a new
    // occurrence.
    const auto next = MultiCursorController::nextOccurrence(needle, last.end(), text, expanded);
    if (!next)
        return;
    QList<Range> added = expanded;
    added.append(*next);
    setCaretRanges(added);
    scrollRangeToVisible(*next);
}

// Expands and searches in one press, unlike addNextOccurrence(). Only the last range gives the
// text to look for, and the matches replace all carets, so selections of other text are dropped.
void EditorTextView::selectAllOccurrences()
{
    if (!isEditable())
        return;
    const QString& text = string();
    const QList<Range> expanded = CaretPlacement::expandedCarets(caretRanges(), text);
    if (expanded.isEmpty() || expanded.last().len == 0)
        return;
    const QList<Range> all = MultiCursorController::occurrences(text.mid(expanded.last().loc, expanded.last().len), text);
    // When the matches are exactly the present carets, nothing is set and the view does not
    // scroll.
    if (all.isEmpty() || all == caretRanges())
        return;
    setCaretRanges(all);
    scrollRangeToVisible(all.last());
}

} // namespace morwick
