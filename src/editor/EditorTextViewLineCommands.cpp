// The editor view's line commands, comment toggling, case conversions,
// sorting and trimming, and the line clipboard. The rules decide every edit
// from all carets and the unedited text; the view only applies their plans
// through apply, so each command is one undo step under its name.
#include "editor/EditorTextView.h"

#include "core/Document.h"
#include "editor/LineClipboard.h"
#include "platform/commands/ActionName.h"

#include <QApplication>
#include <QClipboard>
#include <QHash>
#include <QRandomGenerator>

#include <algorithm>

namespace morwick {

namespace {

using Command = void (EditorTextView::*)();

// Commands that work at every caret themselves, by action name.
const QHash<QString, Command>& lineCommandTable()
{
    // Built on first use and shared by all views, since a member pointer names a method but no
    // object. A command missing here is unknown to both isLineCommand() and performLineCommand().
    static const QHash<QString, Command> table{
        {ActionName::moveLinesUp, &EditorTextView::moveLinesUp},
        {ActionName::moveLinesDown, &EditorTextView::moveLinesDown},
        {ActionName::duplicateLines, &EditorTextView::duplicateLines},
        {ActionName::indentLines, &EditorTextView::indentLines},
        {ActionName::outdentLines, &EditorTextView::outdentLines},
        {ActionName::insertLineAfter, &EditorTextView::insertLineAfter},
        {ActionName::insertLineBefore, &EditorTextView::insertLineBefore},
        {ActionName::toggleComment, &EditorTextView::toggleComment},
        {ActionName::toggleBlockComment, &EditorTextView::toggleBlockComment},
        {ActionName::convertToUpperCase, &EditorTextView::convertToUpperCase},
        {ActionName::convertToLowerCase, &EditorTextView::convertToLowerCase},
        {ActionName::convertToTitleCase, &EditorTextView::convertToTitleCase},
        {ActionName::swapCase, &EditorTextView::swapCase},
        {ActionName::convertToLowerCamelCase, &EditorTextView::convertToLowerCamelCase},
        {ActionName::convertToUpperCamelCase, &EditorTextView::convertToUpperCamelCase},
        {ActionName::convertToSnakeCase, &EditorTextView::convertToSnakeCase},
        {ActionName::convertToKebabCase, &EditorTextView::convertToKebabCase},
        {ActionName::sortLines, &EditorTextView::sortLines},
        {ActionName::sortLinesCaseSensitive, &EditorTextView::sortLinesCaseSensitive},
        {ActionName::reverseLines, &EditorTextView::reverseLines},
        {ActionName::uniqueLines, &EditorTextView::uniqueLines},
        {ActionName::shuffleLines, &EditorTextView::shuffleLines},
        {ActionName::trimTrailingWhitespace, &EditorTextView::trimTrailingWhitespace},
        {ActionName::copy, &EditorTextView::copy},
        {ActionName::cut, &EditorTextView::cut},
        {ActionName::paste, &EditorTextView::paste},
    };
    return table;
}

} // namespace

bool EditorTextView::isLineCommand(const QString& action)
{
    return lineCommandTable().contains(action);
}

// True means that the command was found and called, not that the text changed: the view may be
// read-only, or the rule may have returned no plan.
bool EditorTextView::performLineCommand(const QString& action)
{
    const auto it = lineCommandTable().constFind(action);
    if (it == lineCommandTable().constEnd())
        return false;
    (this->*it.value())();
    return true;
}

// The common path of the editing commands. The rule gets the caret ranges and the unedited text
// and returns a plan without touching the view. With nullopt, apply is not called and the text
// stays as it is.
void EditorTextView::applyRule(
    const std::function<std::optional<EditPlan>(const QList<Range>&, const QString&)>& rule)
{
    // Checked here so that the commands built on this need no test of their own; in a read-only
    // view the rule is not even called.
    if (!isEditable() || !textStorage())
        return;
    if (const auto plan = rule(caretRanges(), string()))
        apply(*plan);
}

// ---- Moving, duplicating, indenting and opening lines

void EditorTextView::moveLines(LineOperations::Direction direction)
{
    // Fixes the direction, which leaves the two arguments that applyRule() passes. The same
    // pattern serves the other rules that take an extra setting.
    applyRule([direction](const QList<Range>& ranges, const QString& text) {
        return LineOperations::moveLines(ranges, text, direction);
    });
}

void EditorTextView::moveLinesUp()
{
    moveLines(LineOperations::Direction::up);
}

void EditorTextView::moveLinesDown()
{
    moveLines(LineOperations::Direction::down);
}

void EditorTextView::duplicateLines()
{
    // This rule already takes just the ranges and the text, so its address is enough. If it gained
    // a parameter, it would need a lambda like the one in moveLines().
    applyRule(&LineOperations::duplicateLines);
}

void EditorTextView::indentLines()
{
    shiftLines(LineOperations::Shift::indent);
}

void EditorTextView::outdentLines()
{
    shiftLines(LineOperations::Shift::unindent);
}

void EditorTextView::openLine(LineOperations::Side side)
{
    // One rule opens lines on either side of the caret's line; the two commands below differ only
    // in the side they pass.
    applyRule([side](const QList<Range>& ranges, const QString& text) {
        return LineOperations::openLines(ranges, text, side);
    });
}

void EditorTextView::insertLineAfter()
{
    openLine(LineOperations::Side::after);
}

void EditorTextView::insertLineBefore()
{
    openLine(LineOperations::Side::before);
}

// ---- Comments

void EditorTextView::comment(CommentSyntax::Preferred preferred)
{
    // The syntax follows the file's name, never the language chosen by hand;
    // an untitled document has none.
    const std::optional<QString> path = m_document ? m_document->filePath() : std::nullopt;
    // The same lower bound as in tabWidth(), whose name this local hides: 0 becomes 1 and 4 stays
    // 4.
    const int tabWidth = std::max(1, indentationStyle().width);
    // The tokens are looked up once, in the capture, and kept as an optional. With no syntax for
    // the file, toggle() receives nullopt and decides what that means; validation disables the
    // menu items in that case, but the command can still be called by name.
    applyRule([tokens = CommentSyntax::tokens(path), preferred, tabWidth](const QList<Range>& ranges,
                                                                          const QString& text) {
        return CommentSyntax::toggle(ranges, text, tokens, preferred, tabWidth);
    });
}

void EditorTextView::toggleComment()
{
    comment(CommentSyntax::Preferred::line);
}

void EditorTextView::toggleBlockComment()
{
    comment(CommentSyntax::Preferred::block);
}

// ---- Case conversions

void EditorTextView::convertCase(TextTransforms::Conversion conversion)
{
    // Bare carets are passed on together with selections, which is why validation also enables the
    // conversions for a caret at a word. The eight commands below differ only in the conversion
    // they name.
    applyRule([conversion](const QList<Range>& ranges, const QString& text) {
        return TextTransforms::convertCase(ranges, text, conversion);
    });
}

void EditorTextView::convertToUpperCase()
{
    convertCase(TextTransforms::Conversion::upperCase);
}

void EditorTextView::convertToLowerCase()
{
    convertCase(TextTransforms::Conversion::lowerCase);
}

void EditorTextView::convertToTitleCase()
{
    convertCase(TextTransforms::Conversion::titleCase);
}

void EditorTextView::swapCase()
{
    convertCase(TextTransforms::Conversion::swapCase);
}

void EditorTextView::convertToLowerCamelCase()
{
    convertCase(TextTransforms::Conversion::lowerCamelCase);
}

void EditorTextView::convertToUpperCamelCase()
{
    convertCase(TextTransforms::Conversion::upperCamelCase);
}

void EditorTextView::convertToSnakeCase()
{
    convertCase(TextTransforms::Conversion::snakeCase);
}

void EditorTextView::convertToKebabCase()
{
    convertCase(TextTransforms::Conversion::kebabCase);
}

// ---- Sorting, permuting and trimming

void EditorTextView::sortLines()
{
    // Both sort commands use the same rule and differ only in the case sensitivity they fix, so a
    // change to the sorting itself reaches both.
    applyRule([](const QList<Range>& ranges, const QString& text) {
        return LineOperations::sortLines(ranges, text, LineOperations::CaseSensitivity::insensitive);
    });
}

void EditorTextView::sortLinesCaseSensitive()
{
    applyRule([](const QList<Range>& ranges, const QString& text) {
        return LineOperations::sortLines(ranges, text, LineOperations::CaseSensitivity::sensitive);
    });
}

void EditorTextView::reverseLines()
{
    applyRule(&LineOperations::reverseLines);
}

void EditorTextView::uniqueLines()
{
    applyRule(&LineOperations::uniqueLines);
}

void EditorTextView::shuffleLines()
{
    applyRule([](const QList<Range>& ranges, const QString& text) {
        // The system generator draws on the operating system's random source and cannot be seeded,
        // so a shuffle is not repeatable. The rule takes the generator as an argument and could be
        // run with a seeded one. The object belongs to Qt and is only borrowed here.
        return LineOperations::shuffleLines(ranges, text, *QRandomGenerator::system());
    });
}

void EditorTextView::trimTrailingWhitespace()
{
    applyRule(&LineOperations::trimTrailingWhitespace);
}

// ---- The line clipboard

void EditorTextView::copy()
{
    // The blocks are the whole lines to copy; nullopt leaves the work to the base class's ordinary
    // copy. Editability is not asked about, so lines can be copied from a read-only view.
    const auto blocks = LineClipboard::blocks(caretRanges(), string());
    if (!blocks) {
        TextView::copy();
        return;
    }
    // Written through LineClipboard rather than as bare text, so that pasteLineCopy() can later
    // recognise the content as whole lines with lineCopy().
    LineClipboard::writeLineCopy(QApplication::clipboard(), LineClipboard::copyText(*blocks, string()));
}

void EditorTextView::cut()
{
    // A read-only view gets no blocks and goes to the base class before the clipboard has been
    // written here.
    const bool wholeLines = isEditable() && textStorage();
    const auto blocks = wholeLines ? LineClipboard::blocks(caretRanges(), string()) : std::nullopt;
    if (!blocks) {
        TextView::cut();
        return;
    }
    // The clipboard takes the lines even when there is nothing to remove.
    LineClipboard::writeLineCopy(QApplication::clipboard(), LineClipboard::copyText(*blocks, string()));
    // Comes after the copy because the blocks hold positions in the unedited text: once the plan
    // is applied, copyText() would read from the wrong places. The carets and text are unchanged
    // up to this point, so the plan starts from the same state as the blocks.
    if (const auto plan = LineClipboard::cut(caretRanges(), string()))
        apply(*plan);
}

// Returns true only after a plan has been applied. On false the text is untouched, so a caller can
// go on to an ordinary paste.
bool EditorTextView::pasteLineCopy()
{
    if (!isEditable() || !textStorage())
        return false;
    // Has a value only when the clipboard holds a line copy; text from elsewhere is not treated as
    // whole lines.
    const std::optional<QString> lines = LineClipboard::lineCopy(QApplication::clipboard());
    if (!lines)
        return false;
    // The rule can still decline for these carets. That is reported just like a missing line copy,
    // before anything has been edited.
    const auto plan = LineClipboard::pasteLines(caretRanges(), string(), *lines);
    if (!plan)
        return false;
    apply(*plan);
    return true;
}

} // namespace morwick
