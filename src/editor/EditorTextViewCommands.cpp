// When the editor's commands are enabled, and the editor view's context menu.
// The commands themselves belong to the view's parts.
#include "editor/EditorTextView.h"

#include "core/Document.h"
#include "core/MainMenuTable.h"
#include "core/MenuTableBuilder.h"
#include "editor/CommentSyntax.h"
#include "editor/TextLines.h"
#include "editor/TextTransforms.h"
#include "platform/commands/ActionName.h"
#include "platform/commands/CommandRouter.h"
#include "platform/commands/MenuItem.h"

#include <QHash>
#include <QMenu>
#include <QSet>

#include <algorithm>

namespace morwick {

namespace {

// Builds the name sets below. A name listed twice is stored once, and fromLatin1 maps each byte to
// one character, so the names must be plain Latin-1 to equal an item's actionName().
QSet<QString> actionSet(std::initializer_list<const char*> names)
{
    QSet<QString> set;
    for (const char* name : names)
        set.insert(QString::fromLatin1(name));
    return set;
}

// Validation enables these only in an editable view with at least one non-empty selection; bare
// carets are not enough.
const QSet<QString>& lineRearrangementActions()
{
    static const QSet<QString> set =
        actionSet({ActionName::sortLines, ActionName::sortLinesCaseSensitive, ActionName::reverseLines, ActionName::uniqueLines, ActionName::shuffleLines});
    return set;
}

const QSet<QString>& caseConversionActions()
{
    static const QSet<QString> set = actionSet({ActionName::convertToUpperCase, ActionName::convertToLowerCase, ActionName::convertToTitleCase,
                                                ActionName::swapCase, ActionName::convertToLowerCamelCase, ActionName::convertToUpperCamelCase,
                                                ActionName::convertToSnakeCase, ActionName::convertToKebabCase});
    return set;
}

const QSet<QString>& wordOrSelectionActions()
{
    // Starts from a copy of the case set, so a conversion added there is enabled by the same rule
    // here without a second entry.
    static const QSet<QString> set = [] {
        QSet<QString> s = caseConversionActions();
        s.insert(ActionName::addNextOccurrence);
        s.insert(ActionName::selectAllOccurrences);
        return s;
    }();
    return set;
}

// Commands that need only an editable view.
const QSet<QString>& editingActions()
{
    static const QSet<QString> set =
        actionSet({ActionName::moveLinesUp, ActionName::moveLinesDown, ActionName::indentLines, ActionName::outdentLines, ActionName::duplicateLines,
                   ActionName::insertLineAfter, ActionName::insertLineBefore, ActionName::trimTrailingWhitespace, ActionName::addCursorAbove,
                   ActionName::addCursorBelow});
    return set;
}

// False for bare carets and also for an empty list.
bool anySelection(const QList<Range>& ranges)
{
    return std::any_of(ranges.begin(), ranges.end(), [](Range r) { return r.len > 0; });
}

// Whether a selection reaches past the end of its first line, line break
// included: cut into one piece per line, it gives two pieces or more.
bool spansTwoLinePieces(Range selection, const QString& text)
{
    if (selection.len <= 0)
        return false;
    const TextLines::Span first = TextLines::lineAt(text, selection.loc);
    // With "ab\ncd\n" the first line ends at 3. A selection of length 3 from 0 ends there too and
    // is one piece, so the answer is false; length 4 ends at 4 and gives true.
    return first.end < selection.end();
}

MenuItem* addItem(QMenu* menu, const QString& title, const QString& action)
{
    auto* item = new MenuItem(title, action, menu);
    // Clears any shortcut the item may have: in Qt, two active actions with the same key make that
    // key ambiguous, and neither is triggered.
    item->setShortcut(QKeySequence());
    menu->addAction(item);
    return item;
}

} // namespace

bool EditorTextView::validate(MenuItem* item)
{
    return validateUserInterfaceItem(item);
}

// Tests that need only the view's flags come first, then the one that needs the file path; the
// caret ranges are fetched only for actions that get past those. An action not named here is
// answered by the base class.
bool EditorTextView::validateUserInterfaceItem(MenuItem* item)
{
    const QString action = item->actionName();
    const QString& text = string();
    // No selection is asked for here or for cut, because copy() and cut() can take whole lines in
    // place of selected text.
    if (action == ActionName::copy)
        return isSelectable();
    if (action == ActionName::cut)
        return isEditable();
    if (editingActions().contains(action))
        return isEditable();
    if (action == ActionName::toggleComment || action == ActionName::toggleBlockComment) {
        // The same path that comment() uses, so the items are enabled when toggling would have
        // tokens. No document and a document without a path both give nullopt.
        const std::optional<QString> path = document() ? document()->filePath() : std::nullopt;
        return isEditable() && CommentSyntax::tokens(path).has_value();
    }
    const QList<Range> ranges = caretRanges();
    if (lineRearrangementActions().contains(action))
        return isEditable() && anySelection(ranges);
    if (wordOrSelectionActions().contains(action)) {
        if (!isEditable())
            return false;
        // One caret at a word is enough: with one caret among blanks and another in "foo" the item
        // is enabled. A selection settles the matter before any word is looked up.
        return anySelection(ranges) || std::any_of(ranges.begin(), ranges.end(), [&text](Range r) {
                   const auto word = TextTransforms::wordRange(r.loc, text);
                   return word && word->len > 0;
               });
    }
    // Not tied to isEditable(), so the item can be enabled in a read-only view too.
    if (action == ActionName::splitSelectionIntoLines)
        return std::any_of(ranges.begin(), ranges.end(),
                           [&text](Range r) { return spansTwoLinePieces(r, text); });
    return TextView::validate(item);
}

QMenu* EditorTextView::menu(QContextMenuEvent* event)
{
    QMenu* menu = TextView::menu(event);
    if (!menu)
        return nullptr;
    // A menu that already holds sortLines among its own actions is returned as it is, without a
    // second set of items. Submenus are not searched.
    for (QAction* action : menu->actions()) {
        if (auto* item = qobject_cast<MenuItem*>(action); item && item->actionName() == ActionName::sortLines)
            return menu;
    }
    // A menu item sends its action along the responder walk by itself; the
    // platform's items are also wired straight to the view, which would run
    // Paste twice. They keep only the walk.
    for (QAction* action : menu->actions()) {
        // Cuts the connections from this action's triggered signal to this view and leaves other
        // receivers alone. Plain QActions fail the cast and keep their wiring, which is their way
        // to the view.
        if (qobject_cast<MenuItem*>(action))
            disconnect(action, &QAction::triggered, this, nullptr);
    }
    menu->addSeparator();
    addItem(menu, tr("Toggle Bookmark"), ActionName::toggleBookmark);
    menu->addSeparator();
    addLineCommands(menu);
    CommandRouter::attachValidation(menu);
    return menu;
}

void EditorTextView::addLineCommands(QMenu* menu)
{
    // Marks where the new actions begin: with 5 before and 9 after, mid(5) yields the four added
    // ones, so submenus that were there earlier are not given validation again.
    const qsizetype before = menu->actions().size();
    MenuTableBuilder::add(menu, MainMenuTable::sectionRows(MainMenuTable::Section::lineCommands));
    // Validation attached to a menu covers its own items: a submenu needs
    // its own.
    for (QAction* added : menu->actions().mid(before)) {
        if (QMenu* submenu = added->menu())
            CommandRouter::attachValidation(submenu);
    }
}

} // namespace morwick
