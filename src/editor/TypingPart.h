#pragma once

#include "textview/TextViewPart.h"

namespace morwick {

class EditorTextView;
class LineCommandsPart;

// The editor's rules for the typing keys, at every caret (TypingRules):
// Return keeps the indentation and opens a block between braces, Tab goes
// to the next stop (or indents every line of a selection over several),
// Shift-Tab outdents, Backspace removes an empty pair whole. Escape with
// several carets keeps only the first; with one it hides the find bar.
// Characters typed go through the view's own insertText, which applies the
// same rules.
class TypingPart final : public TextViewPart {
public:
    TypingPart(EditorTextView& view, LineCommandsPart& lineCommands) : m_view(view), m_lineCommands(lineCommands) {}

    bool perform(const QString& action) override;

private:
    EditorTextView& m_view;
    LineCommandsPart& m_lineCommands;
};

} // namespace morwick
