#include "editor/TypingRules.h"

#include "editor/AutoPair.h"
#include "editor/LineOperations.h"
#include "editor/SpellingScope.h"
#include "editor/TextLines.h"
#include "textmodel/EditingCommands.h"

#include <QCoreApplication>

#include <algorithm>

namespace morwick::TypingRules {

namespace {

using CaretEdit = ChangeSetBuilder::CaretEdit;

// What typing at one caret did, and whether it corrected a word.
struct Typed {
    CaretEdit edit;
    bool corrected = false;
};

// `typed` went in at an empty caret (as `edit`): when it ends a word that
// the options correct, the word becomes its correction in the same edit.
Typed corrected(const QString& text, Range selection, const QString& typed, CaretEdit edit, const Options& options)
{
    if (!options.correction || typed.isEmpty() || selection.len != 0 || !SpellingScope::endsWord(typed.front()))
        return Typed{edit, false};
    std::optional<Range> word = SpellingScope::wordEndingAt(text, selection.loc);
    // A word typed before other text ends where the typing that ends it goes.
    if (!word && options.typingAt && options.typingAt(selection.loc))
        word = SpellingScope::wordEndingAt(QStringView(text).left(selection.loc), selection.loc);
    if (!word)
        return Typed{edit, false};
    const std::optional<QString> guess = options.correction(*word);
    if (!guess || *guess == QStringView(text).mid(word->loc, word->len))
        return Typed{edit, false};
    // The word stands before the typed text, where it was.
    const int shift = int(guess->size()) - word->len;
    edit.edit = edit.edit ? ChangeSetBuilder::joined(text, *edit.edit, *word, *guess) : TextEdit{*word, *guess};
    edit.selection = Range(edit.selection.loc + shift, edit.selection.len);
    return Typed{edit, true};
}

Typed typedAt(const QString& text, Range selection, const QString& typed, const Options& options)
{
    const auto action = options.autoPair ? AutoPair::action(typed, selection, text) : std::nullopt;
    CaretEdit edit = EditingCommands::replacing(selection, typed);
    if (action) {
        if (const auto* insert = std::get_if<AutoPair::Insert>(&*action))
            edit = CaretEdit{insert->selection, TextEdit{insert->range, insert->text}};
        else
            edit = CaretEdit{Range(std::get<AutoPair::StepOver>(*action).caret, 0), std::nullopt};
    }
    return corrected(text, selection, typed, edit, options);
}

// The plan of a rule at every caret: typing, unless a word was corrected,
// which is a step of its own.
EditPlan typingPlan(const CaretSet& carets, const std::function<Typed(Range)>& atCaret)
{
    bool anyCorrected = false;
    EditPlan plan = EditingCommands::atEachCaret(
        carets,
        [&](Range selection) {
            const Typed typed = atCaret(selection);
            anyCorrected = anyCorrected || typed.corrected;
            return typed.edit;
        },
        QString(), EditPlan::Kind::typing);
    if (anyCorrected) {
        plan.kind = EditPlan::Kind::other;
        plan.actionName = QCoreApplication::translate("TypingRules", "Correct Spelling");
    }
    return plan;
}

} // namespace

QString indentationUnit(const IndentationStyle& style)
{
    return style.usesTabs ? QStringLiteral("\t") : QString(style.width, u' ');
}

EditPlan typing(const QString& text, const CaretSet& carets, const QString& typed, const Options& options)
{
    return typingPlan(carets, [&](Range selection) { return typedAt(text, selection, typed, options); });
}

EditPlan newline(const QString& text, const CaretSet& carets, const Options& options)
{
    return typingPlan(carets, [&](Range selection) {
        const QString kept = LineOperations::leadingIndent(selection.loc, text);
        if (AutoPair::opensBlock(selection, text)) {
            // The caret goes on the inner line, the closer to a line of its own.
            const QString inner = kept + indentationUnit(options.indentation);
            const CaretEdit edit = EditingCommands::replacing(selection, u'\n' + inner + u'\n' + kept,
                                                              1 + int(inner.size()));
            return corrected(text, selection, QStringLiteral("\n"), edit, options);
        }
        return corrected(text, selection, QStringLiteral("\n"),
                         EditingCommands::replacing(selection, u'\n' + kept), options);
    });
}

EditPlan tab(const QString& text, const CaretSet& carets, const Options& options)
{
    return typingPlan(carets, [&](Range selection) {
        const int width = std::max(1, options.indentation.width);
        int column = 0;
        for (int i = TextLines::lineAt(text, selection.loc).start; i < selection.loc; ++i)
            column = text.at(i) == u'\t' ? column + width - column % width : column + 1;
        const QString indent = options.indentation.usesTabs ? QStringLiteral("\t") : QString(width - column % width, u' ');
        return typedAt(text, selection, indent, options);
    });
}

EditPlan deletingBackward(const QString& text, const CaretSet& carets, const Options& options)
{
    // At an empty caret between an empty pair, both halves go.
    return EditingCommands::deleting(
        carets,
        [&](int caret) {
            if (options.autoPair) {
                if (const auto pair = AutoPair::emptyPair(Range(caret, 0), text))
                    return *pair;
            }
            return EditingCommands::previousCharacter(text, caret);
        },
        QString(), EditPlan::Kind::typing);
}

} // namespace morwick::TypingRules
