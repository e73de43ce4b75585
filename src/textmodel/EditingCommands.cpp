/*
 * Turns editing commands into plans without touching the text. typing() and deleting() give
 * atEachCaret() a function that decides the edit for one range; the results go through
 * ChangeSetBuilder::build() and become an EditPlan. deletingSelections() builds its plan by hand,
 * since it leaves a single caret.
 */
#include "textmodel/EditingCommands.h"

#include "textmodel/TextMovement.h"

#include <algorithm>

namespace morwick::EditingCommands {

EditPlan atEachCaret(const CaretSet& carets, const AtCaret& atCaret, const QString& actionName, EditPlan::Kind kind)
{
    QList<ChangeSetBuilder::CaretEdit> visited;
    visited.reserve(carets.size());
    // The set is sorted, which gives build() the ascending order it needs.
    for (const CaretSet::Caret& caret : carets.carets())
        visited.append(atCaret(caret.range()));
    return EditPlan::fromChangeSet(ChangeSetBuilder::build(visited), actionName, kind, EditPlan::Scroll::firstCaret);
}

ChangeSetBuilder::CaretEdit replacing(Range range, const QString& text, std::optional<int> caretOffset)
{
    // Replacing 4–6 by "()" with offset 1 puts the caret at 5; without an offset it stands at 6,
    // after the text.
    const int offset = caretOffset.value_or(int(text.size()));
    return ChangeSetBuilder::CaretEdit{Range(range.loc + offset, 0), TextEdit{range, text}};
}

EditPlan typing(const CaretSet& carets, const QString& text, const QString& actionName, EditPlan::Kind kind)
{
    return atEachCaret(
        carets, [&text](Range selection) { return replacing(selection, text); }, actionName, kind);
}

EditPlan deleting(const CaretSet& carets, const std::function<Range(int caret)>& span, const QString& actionName,
                  EditPlan::Kind kind)
{
    return atEachCaret(
        carets,
        [&span](Range selection) {
            // A selection is removed as it is; the span is asked for only at a bare caret. An
            // empty span makes no edit and leaves the caret in place.
            const Range gone = selection.len > 0 ? selection : span(selection.loc);
            if (gone.len <= 0)
                return ChangeSetBuilder::CaretEdit{selection, std::nullopt};
            return replacing(gone, QString());
        },
        actionName, kind);
}

Range previousCharacter(const QString& text, int caret)
{
    return Range::fromBounds(TextMovement::previousCharacter(text, caret), caret);
}

Range nextCharacter(const QString& text, int caret)
{
    return Range::fromBounds(caret, TextMovement::nextCharacter(text, caret));
}

Range previousWord(const QString& text, int caret)
{
    return Range::fromBounds(TextMovement::previousWordStart(text, caret), caret);
}

Range nextWord(const QString& text, int caret)
{
    return Range::fromBounds(caret, TextMovement::nextWordEnd(text, caret));
}

std::optional<EditPlan> deletingSelections(const CaretSet& carets, const QString& actionName)
{
    EditPlan plan;
    plan.actionName = actionName;
    for (const Range& r : carets.selectedRanges()) {
        // Without a selection, selectedRanges() still returns the bare primary caret, which must
        // not become an edit.
        if (r.len > 0)
            plan.edits.append(TextEdit{r, QString()});
    }
    if (plan.edits.isEmpty())
        return std::nullopt;
    std::sort(plan.edits.begin(), plan.edits.end(),
              [](const TextEdit& a, const TextEdit& b) { return a.range.loc < b.range.loc; });
    // For selections 3–5 and 8–9 the caret goes to 3. No edit lies before that offset, so carrying
    // it through the deletions leaves it there.
    plan.carets.append(EditPlan::Caret{Range(plan.edits.first().range.loc, 0)});
    return plan;
}

} // namespace morwick::EditingCommands
