#pragma once

#include "textmodel/CaretSet.h"
#include "textmodel/ChangeSetBuilder.h"
#include "textmodel/EditPlan.h"
#include "textmodel/Range.h"

#include <QString>

#include <functional>
#include <optional>

namespace morwick {

// The text's own editing commands as plans: typing, pasting and deleting,
// each at every caret. A command reads the text and the carets as they are
// and returns what to do; nothing is edited here. Where a command needs the
// view's rows (the start or end of a caret's row), it is handed a query.
namespace EditingCommands {

// What a command does at one caret, given its selection in the unedited
// text: its edit and the selection it leaves (ChangeSetBuilder::CaretEdit).
using AtCaret = std::function<ChangeSetBuilder::CaretEdit(Range selection)>;

// `atCaret` at every caret, in text order, against the unedited text, as one
// change set: edits that overlap (two carets deleting the same word) are one.
EditPlan atEachCaret(const CaretSet& carets, const AtCaret& atCaret, const QString& actionName, EditPlan::Kind kind);

// The caret's edit replacing `range` by `text` and leaving an empty caret
// `caretOffset` units into the text (at its end by default).
ChangeSetBuilder::CaretEdit replacing(Range range, const QString& text, std::optional<int> caretOffset = std::nullopt);

// `text` typed (or pasted) over every caret's selection, the caret after it.
EditPlan typing(const CaretSet& carets, const QString& text, const QString& actionName = QString(),
                EditPlan::Kind kind = EditPlan::Kind::typing);

// At every caret: its selection deleted, or, at an empty caret, the span
// `span` gives for it (nothing where that span is empty).
EditPlan deleting(const CaretSet& carets, const std::function<Range(int caret)>& span, const QString& actionName,
                  EditPlan::Kind kind);

// The spans the deleting commands take at an empty caret.
Range previousCharacter(const QString& text, int caret);
Range nextCharacter(const QString& text, int caret);
Range previousWord(const QString& text, int caret);
Range nextWord(const QString& text, int caret);

// Every selection deleted at once, one empty caret left where the first was;
// none when nothing is selected.
std::optional<EditPlan> deletingSelections(const CaretSet& carets, const QString& actionName);

} // namespace EditingCommands

} // namespace morwick
