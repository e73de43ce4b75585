/*
 * Matches one action name against the typing keys and turns it into an edit plan over the view's
 * carets, or into a line shift. The TypingRules plans are computed from the view's current text
 * and carets, then applied by the view.
 */
#include "editor/TypingPart.h"

#include "editor/EditorTextView.h"
#include "editor/LineCommandsPart.h"
#include "editor/LineOperations.h"
#include "editor/TypingRules.h"
#include "platform/commands/ActionName.h"
#include "platform/commands/CommandRouter.h"

namespace morwick {

bool TypingPart::perform(const QString& action)
{
    EditorTextView& view = m_view;
    if (action == ActionName::insertNewline || action == ActionName::insertLineBreak) {
        view.apply(TypingRules::newline(view.string(), view.carets(), view.typingOptions()));
    } else if (action == ActionName::insertTab) {
        // The tab rule would put its indent in place of each selection, so a selection over
        // several lines is shifted as lines instead.
        if (view.isEditable() && LineOperations::spansMultipleLines(view.caretRanges(), view.string()))
            m_lineCommands.shiftLines(LineOperations::Shift::indent);
        else
            view.apply(TypingRules::tab(view.string(), view.carets(), view.typingOptions()));
    } else if (action == ActionName::insertBacktab) {
        if (view.isEditable())
            m_lineCommands.shiftLines(LineOperations::Shift::unindent);
    } else if (action == ActionName::deleteBackward) {
        view.apply(TypingRules::deletingBackward(view.string(), view.carets(), view.typingOptions()));
    } else if (action == ActionName::cancelOperation) {
        // With several carets the first press only collapses them; the find bar command needs
        // another press.
        if (view.carets().size() < 2)
            CommandRouter::send(ActionName::hideFindBar, &view, view.window());
        else
            view.setCarets(view.carets().collapsed());
    } else {
        // False marks the action as not handled here; a handled action gives true even if nothing
        // changed.
        return false;
    }
    return true;
}

} // namespace morwick
