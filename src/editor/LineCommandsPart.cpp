/*
 * Maps editor action names to edits of the view's text. Most commands are entries in a table of
 * rules, functions from the carets and the text to an optional plan, and they all run through
 * applyRule, which checks that the view can be edited and applies the plan. Indenting and
 * commenting first read settings or the document's path and then build a rule on the spot. Copy,
 * Cut and Paste go through LineClipboard instead and report false when the case is not a
 * whole-line one, so that the action can be handled elsewhere.
 */
#include "editor/LineCommandsPart.h"

#include "core/Document.h"
#include "editor/CommentSyntax.h"
#include "editor/EditorTextView.h"
#include "editor/LineClipboard.h"
#include "editor/TextTransforms.h"
#include "editor/TypingRules.h"
#include "platform/commands/ActionName.h"

#include <QApplication>
#include <QClipboard>
#include <QHash>
#include <QRandomGenerator>

#include <algorithm>

namespace morwick {

namespace {

// The conversion is captured by value, so the returned rule can stay in the static table after
// this call ends.
LineCommandsPart::Rule caseRule(TextTransforms::Conversion conversion)
{
    return [conversion](const QList<Range>& ranges, const QString& text) {
        return TextTransforms::convertCase(ranges, text, conversion);
    };
}

// Both sort commands share this one rule and differ only in the captured sensitivity.
LineCommandsPart::Rule sortRule(LineOperations::CaseSensitivity sensitivity)
{
    return [sensitivity](const QList<Range>& ranges, const QString& text) {
        return LineOperations::sortLines(ranges, text, sensitivity);
    };
}

// The commands that are one rule each, by action name.
const QHash<QString, LineCommandsPart::Rule>& ruleTable()
{
    using Conversion = TextTransforms::Conversion;
    // Built on the first lookup and kept for the life of the program. An entry must therefore not
    // capture a view or a setting; whatever can change between two runs has to be read when the
    // command is performed.
    static const QHash<QString, LineCommandsPart::Rule> table{
        {ActionName::moveLinesUp,
         [](const QList<Range>& r, const QString& t) { return LineOperations::moveLines(r, t, LineOperations::Direction::up); }},
        {ActionName::moveLinesDown,
         [](const QList<Range>& r, const QString& t) { return LineOperations::moveLines(r, t, LineOperations::Direction::down); }},
        {ActionName::duplicateLines, &LineOperations::duplicateLines},
        {ActionName::insertLineAfter,
         [](const QList<Range>& r, const QString& t) { return LineOperations::openLines(r, t, LineOperations::Side::after); }},
        {ActionName::insertLineBefore,
         [](const QList<Range>& r, const QString& t) { return LineOperations::openLines(r, t, LineOperations::Side::before); }},
        {ActionName::convertToUpperCase, caseRule(Conversion::upperCase)},
        {ActionName::convertToLowerCase, caseRule(Conversion::lowerCase)},
        {ActionName::convertToTitleCase, caseRule(Conversion::titleCase)},
        {ActionName::swapCase, caseRule(Conversion::swapCase)},
        {ActionName::convertToLowerCamelCase, caseRule(Conversion::lowerCamelCase)},
        {ActionName::convertToUpperCamelCase, caseRule(Conversion::upperCamelCase)},
        {ActionName::convertToSnakeCase, caseRule(Conversion::snakeCase)},
        {ActionName::convertToKebabCase, caseRule(Conversion::kebabCase)},
        {ActionName::sortLines, sortRule(LineOperations::CaseSensitivity::insensitive)},
        {ActionName::sortLinesCaseSensitive, sortRule(LineOperations::CaseSensitivity::sensitive)},
        {ActionName::reverseLines, &LineOperations::reverseLines},
        {ActionName::uniqueLines, &LineOperations::uniqueLines},
        {ActionName::shuffleLines,
         [](const QList<Range>& r, const QString& t) { return LineOperations::shuffleLines(r, t, *QRandomGenerator::system()); }},
        {ActionName::trimTrailingWhitespace, &LineOperations::trimTrailingWhitespace},
    };
    return table;
}

// The commands that read the view's document or settings as well.
bool isContextCommand(const QString& action)
{
    return action == ActionName::indentLines || action == ActionName::outdentLines
        || action == ActionName::toggleComment || action == ActionName::toggleBlockComment;
}

// These actions are answered conditionally: respondsTo accepts them by name, but perform may still
// return false.
bool isClipboardCommand(const QString& action)
{
    return action == ActionName::copy || action == ActionName::cut || action == ActionName::paste;
}

} // namespace

bool LineCommandsPart::respondsTo(const QString& action) const
{
    return ruleTable().contains(action) || isContextCommand(action) || isClipboardCommand(action);
}

// True means the action was consumed, not that the text changed. A table, indent or comment
// command returns true even in a view that cannot be edited or when its rule yields no plan; only
// the clipboard commands can decline an action that respondsTo accepts.
bool LineCommandsPart::perform(const QString& action)
{
    if (const auto it = ruleTable().constFind(action); it != ruleTable().constEnd()) {
        applyRule(it.value());
        return true;
    }
    if (action == ActionName::indentLines || action == ActionName::outdentLines) {
        shiftLines(action == ActionName::indentLines ? LineOperations::Shift::indent : LineOperations::Shift::unindent);
        return true;
    }
    if (action == ActionName::toggleComment || action == ActionName::toggleBlockComment) {
        applyRule(commentRule(action == ActionName::toggleBlockComment));
        return true;
    }
    if (action == ActionName::copy)
        return copyLines();
    if (action == ActionName::cut)
        return cutLines();
    if (action == ActionName::paste)
        return pasteLines();
    return false;
}

// A rule sees the carets and the text of the same moment, before any of its edits, so the offsets
// in its plan all refer to the unedited text.
void LineCommandsPart::applyRule(const Rule& rule)
{
    if (!m_view.isEditable() || !m_view.textStorage())
        return;
    if (const auto plan = rule(m_view.caretRanges(), m_view.string()))
        m_view.apply(*plan);
}

void LineCommandsPart::shiftLines(LineOperations::Shift shift)
{
    const IndentationStyle style = m_view.indentationStyle();
    // The unit and the width are taken from one reading of the style, so the text inserted by an
    // indent and the columns counted by an outdent agree.
    applyRule([shift, unit = TypingRules::indentationUnit(style), width = style.width](const QList<Range>& ranges,
                                                                                       const QString& text) {
        return LineOperations::shiftLines(ranges, text, shift, unit, width);
    });
}

LineCommandsPart::Rule LineCommandsPart::commentRule(bool block) const
{
    // The syntax follows the file's name, never the language chosen by hand;
    // an untitled document has none.
    const Document* document = m_view.document();
    // With no document or no path the tokens are looked up for an empty optional, and the rule is
    // still built and run.
    const std::optional<QString> path = document ? document->filePath() : std::nullopt;
    const int tabWidth = m_view.tabWidth();
    const CommentSyntax::Preferred preferred = block ? CommentSyntax::Preferred::block : CommentSyntax::Preferred::line;
    return [tokens = CommentSyntax::tokens(path), preferred, tabWidth](const QList<Range>& ranges, const QString& text) {
        return CommentSyntax::toggle(ranges, text, tokens, preferred, tabWidth);
    };
}

// ---- The line clipboard

bool LineCommandsPart::copyLines()
{
    // Copying does not ask whether the view is editable, so whole lines can be copied from a
    // read-only view too. A selection in any caret gives no blocks and makes this return false.
    const auto blocks = LineClipboard::blocks(m_view.caretRanges(), m_view.string());
    if (!blocks)
        return false;
    LineClipboard::writeLineCopy(QApplication::clipboard(), LineClipboard::copyText(*blocks, m_view.string()));
    return true;
}

bool LineCommandsPart::cutLines()
{
    // A view that is read-only or has no storage is treated like one with a selection: the cut is
    // declined and the clipboard is left untouched.
    const bool wholeLines = m_view.isEditable() && m_view.textStorage();
    const auto blocks = wholeLines ? LineClipboard::blocks(m_view.caretRanges(), m_view.string()) : std::nullopt;
    if (!blocks)
        return false;
    // The clipboard takes the lines even when there is nothing to remove.
    LineClipboard::writeLineCopy(QApplication::clipboard(), LineClipboard::copyText(*blocks, m_view.string()));
    // The plan is applied last because the block offsets used for the clipboard text are valid
    // only in the unedited text.
    if (const auto plan = LineClipboard::cut(m_view.caretRanges(), m_view.string()))
        m_view.apply(*plan);
    return true;
}

bool LineCommandsPart::pasteLines()
{
    if (!m_view.isEditable() || !m_view.textStorage())
        return false;
    // Without the line marker on the clipboard the paste is declined, even if plain text is there.
    const std::optional<QString> lines = LineClipboard::lineCopy(QApplication::clipboard());
    if (!lines)
        return false;
    const auto plan = LineClipboard::pasteLines(m_view.caretRanges(), m_view.string(), *lines);
    // A selection or an empty copy leads here, before anything has been changed.
    if (!plan)
        return false;
    m_view.apply(*plan);
    return true;
}

} // namespace morwick
