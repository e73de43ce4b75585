#pragma once

#include "core/IndentationStyle.h"
#include "textmodel/CaretSet.h"
#include "textmodel/ChangeSetBuilder.h"
#include "textmodel/EditPlan.h"
#include "textmodel/Range.h"

#include <QString>

#include <functional>
#include <optional>

namespace morwick {

// What typing does in the editor, at every caret, as plans: brackets and
// quotes pair, step over and wrap (AutoPair); Backspace between an empty
// pair removes both halves; Return keeps the line's indentation and opens a
// block between braces; Tab goes to the next tab stop; and a typed character
// that ends a misspelled word may correct it. Each is decided from the text
// and the carets alone; the view applies the plan.
namespace TypingRules {

struct Options {
    bool autoPair = true;
    IndentationStyle indentation;
    // The correction of `word` (a word that typing ends, in the unedited
    // text), or none to leave it; not set when nothing is corrected.
    std::function<std::optional<QString>(Range word)> correction;
    // Whether typing goes on at `caret` (what is before it was typed there
    // just now): a word typed before other text (at the start of a line's
    // text, say) ends where the typing that ends it goes in, while a word
    // split in two by it is left alone. Not set: a word ends only before a
    // non-letter.
    std::function<bool(int caret)> typingAt;
};

// `typed` at every caret.
EditPlan typing(const QString& text, const CaretSet& carets, const QString& typed, const Options& options);
// Return at every caret.
EditPlan newline(const QString& text, const CaretSet& carets, const Options& options);
// Tab at every caret (the view indents lines instead when a selection spans
// several).
EditPlan tab(const QString& text, const CaretSet& carets, const Options& options);
// Backspace at every caret.
EditPlan deletingBackward(const QString& text, const CaretSet& carets, const Options& options);

// The indentation one step adds: a tab, or the width in spaces.
QString indentationUnit(const IndentationStyle& style);

} // namespace TypingRules

} // namespace morwick
