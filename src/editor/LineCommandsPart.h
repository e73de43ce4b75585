#pragma once

#include "editor/LineOperations.h"
#include "textmodel/EditPlan.h"
#include "textview/TextViewPart.h"

#include <functional>
#include <optional>

namespace morwick {

class EditorTextView;

// The editor view's line commands: moving, duplicating, indenting and
// opening lines, comments, case conversions, sorting, permuting and
// trimming, and the line clipboard (with only empty carets, Copy and Cut
// take their whole lines, marked as a line copy, and Paste puts a line copy
// above every caret's line). Each command is a rule over every caret and the
// unedited text; the view applies its plan as one undo step named after it.
class LineCommandsPart final : public TextViewPart {
public:
    explicit LineCommandsPart(EditorTextView& view) : m_view(view) {}

    // Indents or outdents every line a caret touches.
    void shiftLines(LineOperations::Shift shift);

    // ---- TextViewPart
    // The actions of these commands, Copy, Cut and Paste included.
    bool respondsTo(const QString& action) const override;
    // Copy, Cut and Paste are performed here only for a line copy; the
    // view's own take the rest.
    bool perform(const QString& action) override;

    using Rule = std::function<std::optional<EditPlan>(const QList<Range>& carets, const QString& text)>;

private:
    // Runs a rule on the carets and the unedited text and applies its plan;
    // nothing when the view is not editable or the rule has nothing to do.
    void applyRule(const Rule& rule);
    // The rule that toggles comments as the document's file name says.
    Rule commentRule(bool block) const;
    bool copyLines();
    bool cutLines();
    bool pasteLines();

    EditorTextView& m_view;
};

} // namespace morwick
