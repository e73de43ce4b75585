#pragma once

#include "textmodel/Range.h"
#include "textmodel/TextEdit.h"

#include <QList>
#include <QStringView>

#include <optional>

namespace morwick {

// One change set made of an edit at every caret, and where each caret lands
// in the edited text. A command decides what it does at each caret against
// the unedited text (the caret's "frame" is that text with only the caret's
// own edit made); what each caret did is put together here into one list of
// edits, made in one pass over the text.
namespace ChangeSetBuilder {

// What one caret did: its own edit (in the unedited text), if it made one,
// and the selection it left, in its own frame.
struct CaretEdit {
    Range selection;
    std::optional<TextEdit> edit;

    bool operator==(const CaretEdit&) const = default;
};

// The edits (ascending, disjoint, in the unedited text) and each caret's
// selection in the edited text, in the order the carets came.
struct ChangeSet {
    QList<TextEdit> edits;
    QList<Range> carets;
};

// The length of a text of `length` units in the frame of a caret that made
// `edit`.
int frameLength(int length, const std::optional<TextEdit>& edit);

// A further edit at one caret joined with what it already made: `made` is
// its edit so far (in the unedited `text`), `range` is measured in the
// caret's frame. The result is one edit of the unedited text covering both.
TextEdit joined(QStringView text, const TextEdit& made, Range range, const QString& replacement);

// The change set of the carets, given in ascending order. A caret's edit
// that reaches into text an earlier caret already replaced (a word deleted
// from two carets in it) keeps only the rest. A caret left at the end of
// its own replacement stays after it, even where the replacement was an
// insertion; a caret inside it stays inside.
ChangeSet build(const QList<CaretEdit>& carets);

} // namespace ChangeSetBuilder

} // namespace morwick
