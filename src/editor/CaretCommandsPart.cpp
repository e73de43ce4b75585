/*
 * Runs the multi-caret commands: it reads the view's ranges, has CaretPlacement or
 * MultiCursorController work out new ones, and sets the whole list back. Action names reach the
 * methods through a static table. Nothing is remembered between commands, so a repeated
 * addNextOccurrence decides from the ranges of the moment whether to grow carets to words or to
 * search on. setCaretRanges gets a complete list, so carets that should stay must be included.
 */
#include "editor/CaretCommandsPart.h"

#include "editor/CaretPlacement.h"
#include "editor/EditorTextView.h"
#include "editor/FoldingPart.h"
#include "editor/MultiCursorController.h"
#include "platform/commands/ActionName.h"

#include <QHash>

namespace morwick {

namespace {

using CaretCommand = void (CaretCommandsPart::*)();

const QHash<QString, CaretCommand>& caretCommands()
{
    static const QHash<QString, CaretCommand> table{
        {ActionName::addCursorAbove, &CaretCommandsPart::addCursorAbove},
        {ActionName::addCursorBelow, &CaretCommandsPart::addCursorBelow},
        {ActionName::splitSelectionIntoLines, &CaretCommandsPart::splitSelectionIntoLines},
        {ActionName::addNextOccurrence, &CaretCommandsPart::addNextOccurrence},
        {ActionName::selectAllOccurrences, &CaretCommandsPart::selectAllOccurrences},
    };
    return table;
}

} // namespace

bool CaretCommandsPart::respondsTo(const QString& action) const
{
    return caretCommands().contains(action);
}

bool CaretCommandsPart::perform(const QString& action)
{
    const auto it = caretCommands().constFind(action);
    if (it == caretCommands().constEnd())
        return false;
    (this->*it.value())();
    return true;
}

void CaretCommandsPart::addCursor(bool below)
{
    if (!m_view.isEditable())
        return;
    const QList<Range> ranges = m_view.caretRanges();
    // The folds are passed in so that the new caret is placed beyond hidden lines, not within
    // them. At the edge of the text there is none.
    const auto caret = CaretPlacement::adjacentCaret(
        ranges, m_view.string(), m_view.tabWidth(), m_folding.foldedRanges(),
        below ? CaretPlacement::Direction::below : CaretPlacement::Direction::above);
    if (!caret)
        return;
    QList<Range> added = ranges;
    added.append(Range(*caret, 0));
    m_view.setCaretRanges(added);
    m_view.scrollRangeToVisible(Range(*caret, 0));
}

void CaretCommandsPart::splitSelectionIntoLines()
{
    const QList<Range> ranges = m_view.caretRanges();
    const QList<Range> pieces = CaretPlacement::splitIntoLines(ranges, m_view.string());
    // Each range yields at least one piece, so a larger count means that some selection spanned
    // lines. Otherwise the carets are left untouched.
    if (pieces.size() > ranges.size())
        m_view.setCaretRanges(pieces);
}

void CaretCommandsPart::addNextOccurrence()
{
    if (!m_view.isEditable())
        return;
    const QString& text = m_view.string();
    const QList<Range> expanded = CaretPlacement::expandedCarets(m_view.caretRanges(), text);
    if (expanded.isEmpty())
        return;
    // The first press only grows empty carets to their words.
    if (expanded != m_view.caretRanges()) {
        m_view.setCaretRanges(expanded);
        m_view.scrollRangeToVisible(expanded.last());
        return;
    }
    const Range last = expanded.last();
    // A caret that found no word is still empty and gives nothing to search for.
    if (last.len == 0)
        return;
    const QString needle = text.mid(last.loc, last.len);
    // In "foo bar foo" with the caret at 1, the first press selects 0 to 3; the second takes "foo"
    // as the needle and searches from 3.
    const auto next = MultiCursorController::nextOccurrence(needle, last.end(), text, expanded);
    if (!next)
        return;
    QList<Range> added = expanded;
    added.append(*next);
    m_view.setCaretRanges(added);
    m_view.scrollRangeToVisible(*next);
}

void CaretCommandsPart::selectAllOccurrences()
{
    if (!m_view.isEditable())
        return;
    const QString& text = m_view.string();
    const QList<Range> expanded = CaretPlacement::expandedCarets(m_view.caretRanges(), text);
    if (expanded.isEmpty() || expanded.last().len == 0)
        return;
    // The last range alone supplies the needle, and the occurrences replace the whole list, so
    // selections of other text are dropped.
    const QList<Range> all
        = MultiCursorController::occurrences(text.mid(expanded.last().loc, expanded.last().len), text);
    if (all.isEmpty() || all == m_view.caretRanges())
        return;
    m_view.setCaretRanges(all);
    m_view.scrollRangeToVisible(all.last());
}

} // namespace morwick
