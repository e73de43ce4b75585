/*
 * Builds the window that lists the shortcuts, reading them from the menu each time rebuildContent
 * runs. sections gathers titled groups of rows from the menu's items, then from its hidden
 * aliases, then from a fixed list. splitIntoColumns halves them, cardColumn turns them into the
 * card's own type, and makeScrollingColumnsView puts the card in a scroll area. rebuildContent
 * replaces what was in the window, sizes the window to fit and gives the card the focus.
 */
#include "settings/ShortcutsWindowController.h"

#include "core/KeyBinding.h"
#include "core/ShortcutCatalog.h"
#include "editor/KeyChords.h"
#include "platform/commands/ActionName.h"
#include "settings/SettingsLayout.h"
#include "settings/ShortcutCardView.h"
#include "platform/QuietAccessibility.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cstdlib>

namespace morwick {

namespace {

// The actions that have hidden F2 aliases (the bookmark commands).
const QStringList& bookmarkAliasActions()
{
    static const QStringList actions{
        ActionName::toggleBookmark,     ActionName::nextBookmark,
        ActionName::previousBookmark,   ActionName::selectAllBookmarks,
        ActionName::clearBookmarks,
    };
    return actions;
}

// The actions that have hidden aliases on the desktop's tab keys.
const QStringList& tabAliasActions()
{
    static const QStringList actions{ActionName::selectNextTab, ActionName::selectPreviousTab};
    return actions;
}

// Used only to test membership; the order of the keys in the Panes row comes from the menu.
const QStringList& paneFocusActions()
{
    static const QStringList actions{
        ActionName::focusPaneLeft,
        ActionName::focusPaneDown,
        ActionName::focusPaneUp,
        ActionName::focusPaneRight,
    };
    return actions;
}

// Hidden items that still answer their shortcut, depth first in menu order,
// hidden submenus entered too.
void collectHiddenAliases(const QList<QAction*>& menu, QList<QAction*>& into)
{
    for (QAction* item : menu) {
        if (QMenu* submenu = item->menu()) {
            collectHiddenAliases(submenu->actions(), into);
            // An item that opens a submenu is never an alias itself, only a way to those inside.
            continue;
        }
        // The test for a shortcut also lets paneAliasSections take the first stroke without
        // checking that there is one.
        if (!item->isVisible() && !item->shortcut().isEmpty() && !ShortcutCatalog::actionName(item).isEmpty())
            into.append(item);
    }
}

QList<QAction*> hiddenAliases(const QMenu* menu)
{
    QList<QAction*> aliases;
    if (menu)
        collectHiddenAliases(menu->actions(), aliases);
    return aliases;
}

// Counts the rows of sections from up to but not including to; headings do not count.
int rowCount(const QList<ShortcutsWindowController::Section>& sections, qsizetype from, qsizetype to)
{
    int count = 0;
    for (qsizetype i = from; i < to; ++i)
        count += int(sections.at(i).rows.size());
    return count;
}

} // namespace

ShortcutsWindowController::ShortcutsWindowController(MenuProvider menuProvider)
    : m_menuProvider(std::move(menuProvider))
    , m_window(SettingsLayout::makeUtilityWindow(QStringLiteral("Keyboard Shortcuts")))
{
    m_window->resize(560, 420);
    rebuildContent();
    // Centred last, because rebuildContent replaces the size above with one that fits the content.
    SettingsLayout::centre(m_window.get());
}

ShortcutsWindowController::~ShortcutsWindowController() = default;

const QList<ShortcutsWindowController::Section>& ShortcutsWindowController::unlistedSections()
{
    // Gestures and keys written out as plain text. Nothing links these rows to a binding, so they
    // have to be edited by hand when the behaviour they describe changes.
    static const QList<Section> sections{
        {QStringLiteral("Cursors"),
         {
             {QStringLiteral("Add Cursor / Selection"), QStringLiteral("Ctrl-click / Ctrl-drag")},
             {QStringLiteral("Select a Column of Lines"), QStringLiteral("Alt-drag / Ctrl+Alt-drag")},
             {QStringLiteral("Back to One Cursor"), QStringLiteral("Esc")},
         }},
        {QStringLiteral("Sidebar"),
         {
             {QStringLiteral("Move It Left or Right"), QStringLiteral("right-click the status bar toggle")},
             {QStringLiteral("Open the Selected File or Folder"), QStringLiteral("Return")},
             {QStringLiteral("Open a Folder, or Step Into an Open One"), QStringLiteral("Right")},
             {QStringLiteral("Shut a Folder, or Step Out to Its Parent"), QStringLiteral("Left")},
         }},
        {QStringLiteral("Folding"), {{QStringLiteral("Fold or Unfold a Line"), QStringLiteral("click the gutter beside it")}}},
        {QStringLiteral("Bookmarks"), {{QStringLiteral("Mark a Line, or Clear Them All"), QStringLiteral("right-click the gutter")}}},
        {QStringLiteral("Find & Replace"),
         {
             {QStringLiteral("Find Next / Previous"), QStringLiteral("Return / Shift+Return")},
             {QStringLiteral("Move to the Replace Field"), QStringLiteral("Tab")},
             {QStringLiteral("Replace Match, from that field"), QStringLiteral("Return")},
             {QStringLiteral("Replace All, in Find in Folder"), QStringLiteral("Return")},
             {QStringLiteral("Close the Find Bar"), QStringLiteral("Esc")},
         }},
    };
    return sections;
}

QList<ShortcutsWindowController::Section> ShortcutsWindowController::sections(const QMenu* menu)
{
    QList<Section> result;
    if (menu) {
        for (const QAction* top : menu->actions()) {
            const QMenu* submenu = top->menu();
            // Each top-level submenu becomes a section; an item placed directly at the top level
            // is passed over.
            if (!submenu)
                continue;
            Section section{ShortcutCatalog::title(top), {}};
            for (const ShortcutCatalog::PathItem& entry : ShortcutCatalog::collectItems(submenu->actions())) {
                const QString action = ShortcutCatalog::actionName(entry.item);
                // Items without an action name and those in the universal set get no row, and
                // neither do items without keys. A section left with no rows is dropped below, so
                // no heading stands alone.
                if (action.isEmpty() || ShortcutCatalog::universalSelectors().contains(action))
                    continue;
                const QString keys = KeyChords::shortcutText(entry.item);
                if (!keys.isEmpty())
                    section.rows.append({ShortcutCatalog::title(entry.item), keys});
            }
            if (!section.rows.isEmpty())
                result.append(section);
        }
        // The alias groups follow the menu's own sections, and each adds nothing when the menu
        // holds no such alias.
        result += paneAliasSections(menu);
        result += tabAliasSections(menu);
        result += bookmarkAliasSections(menu);
    }
    // Added even without a menu, so the result is never empty.
    result += unlistedSections();
    return result;
}

QList<ShortcutsWindowController::Section> ShortcutsWindowController::paneAliasSections(const QMenu* menu)
{
    // One row per modifier set, its keys in menu order ("Ctrl+Meta+HJKL").
    QList<Qt::KeyboardModifiers> masks;
    QList<QString> keys;
    for (const QAction* alias : hiddenAliases(menu)) {
        if (!paneFocusActions().contains(ShortcutCatalog::actionName(alias)))
            continue;
        // Only the first stroke is read, so an alias of several strokes would show just that one.
        const QKeyCombination chord = alias->shortcut()[0];
        const Qt::KeyboardModifiers mask = KeyChords::strokeModifiers(chord.keyboardModifiers());
        const QString key = QKeySequence(chord.key()).toString(QKeySequence::NativeText).toUpper();
        // masks and keys run in parallel, one entry per modifier set in the order first met. For
        // Ctrl+Meta+H and then Ctrl+Meta+J, the first adds an entry and makes it "H", the second
        // finds index 0 and makes it "HJ".
        qsizetype index = masks.indexOf(mask);
        if (index < 0) {
            masks.append(mask);
            keys.append(QString());
            index = masks.size() - 1;
        }
        keys[index] += key;
    }
    if (masks.isEmpty())
        return {};
    Section section{QStringLiteral("Panes"), {}};
    for (qsizetype i = 0; i < masks.size(); ++i)
        section.rows.append({QStringLiteral("Focus Pane, vim keys"), KeyChords::glyphs(masks.at(i)) + keys.at(i)});
    return {section};
}

QList<ShortcutsWindowController::Section> ShortcutsWindowController::bookmarkAliasSections(const QMenu* menu)
{
    return aliasSections(menu, QStringLiteral("Bookmarks, F2 Aliases"), bookmarkAliasActions());
}

QList<ShortcutsWindowController::Section> ShortcutsWindowController::tabAliasSections(const QMenu* menu)
{
    return aliasSections(menu, QStringLiteral("Tabs, Ctrl+Tab Aliases"), tabAliasActions());
}

QList<ShortcutsWindowController::Section> ShortcutsWindowController::aliasSections(const QMenu* menu, const QString& title,
                                                                                  const QStringList& actions)
{
    if (!menu)
        return {};
    // The visible title of each action; a later item of the same action wins.
    QHash<QString, QString> titles;
    for (const ShortcutCatalog::PathItem& entry : ShortcutCatalog::collectItems(menu->actions()))
        titles.insert(ShortcutCatalog::actionName(entry.item), ShortcutCatalog::title(entry.item));
    // The result is a list of no section or one, so sections can append it without a test.
    Section section{title, {}};
    for (const QAction* alias : hiddenAliases(menu)) {
        const QString action = ShortcutCatalog::actionName(alias);
        // An alias borrows the title of the listed item with the same action; without such an item
        // it has no name to show and is left out.
        if (!actions.contains(action) || !titles.contains(action))
            continue;
        section.rows.append({titles.value(action) + QStringLiteral(" (alias)"), KeyChords::shortcutText(alias)});
    }
    if (section.rows.isEmpty())
        return {};
    return {section};
}

std::pair<QList<ShortcutsWindowController::Section>, QList<ShortcutsWindowController::Section>>
ShortcutsWindowController::splitIntoColumns(const QList<Section>& sections)
{
    const qsizetype n = sections.size();
    // A single section, or none, goes left; the card gives an empty right column no space.
    if (n < 2)
        return {sections, {}};
    const int total = rowCount(sections, 0, n);
    qsizetype best = 1;
    // Tries each cut between two sections and keeps the one with the most even row counts; -1
    // means none tried yet. Rows of 5, 3, 4 and 2 total 14: cutting after one section differs by
    // 4, after two by 2, after three by 10, so two go left. On a tie the earlier cut stays. Since
    // k runs from 1 to n - 1, neither column is empty, and the order of sections is kept.
    int bestDifference = -1;
    for (qsizetype k = 1; k < n; ++k) {
        const int left = rowCount(sections, 0, k);
        const int difference = std::abs((total - left) - left);
        if (bestDifference < 0 || difference < bestDifference) {
            bestDifference = difference;
            best = k;
        }
    }
    return {sections.mid(0, best), sections.mid(best)};
}

QList<ShortcutCardView::Column> ShortcutsWindowController::cardColumn(const QList<Section>& sections)
{
    QList<ShortcutCardView::Column> column;
    for (const Section& section : sections) {
        ShortcutCardView::Column part{section.title, {}};
        for (const Row& row : section.rows)
            part.rows.append({row.action, row.keys});
        column.append(part);
    }
    return column;
}

QWidget* ShortcutsWindowController::makeColumnsView(const QMenu* menu)
{
    const auto [left, right] = splitIntoColumns(sections(menu));
    // Returned without a parent, so the caller has to take ownership.
    return new ShortcutCardView(cardColumn(left), cardColumn(right));
}

QScrollArea* ShortcutsWindowController::makeScrollingColumnsView(const QMenu* menu, int maxHeight)
{
    QWidget* columns = makeColumnsView(menu);
    columns->adjustSize();
    const QSize fitting = columns->sizeHint();
    // Room for the vertical scroll bar beside the columns. The horizontal bar is off, so keys
    // hidden under it could not be scrolled into view. With a bar 16 wide, columns 600 high and a
    // limit of 480, the gutter is 22.
    const int gutter = fitting.height() > maxHeight
        ? QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 6
        : 0;
    // The document: the columns at its top left, 8 points to spare below.
    auto* document = new QWidget;
    document->setFixedSize(fitting.width() + gutter, fitting.height() + 8);
    // The document owns the card and, through setWidget below, the scroll area owns the document,
    // so deleting the scroll area frees all three.
    columns->setParent(document);
    columns->setGeometry(0, 0, fitting.width(), fitting.height());
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The document keeps its fixed size instead of being stretched to the viewport.
    scroll->setWidgetResizable(false);
    scroll->setWidget(document);
    SettingsLayout::clearBackground(scroll);
    // Short content sets the height and tall content stops at the limit: a document 300 high under
    // a limit of 480 gives 300, one of 608 gives 480.
    scroll->setFixedSize(document->width(), std::min(maxHeight, document->height()));
    return scroll;
}

void ShortcutsWindowController::rebuildContent()
{
    QWidget* content = m_window.get();
    if (!content)
        return;
    // What goes and what comes is found by a reader when it looks: the card
    // is told as it takes the keyboard.
    const QuietAccessibility quiet;
    // Direct children only: deleting one takes its descendants along, so a list that also held
    // those would lead to deleting them twice.
    for (QWidget* child : content->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
    // A missing provider or a null menu is allowed; the window then shows only the fixed rows.
    const QMenu* menu = m_menuProvider ? m_menuProvider() : nullptr;
    QScrollArea* scroll = makeScrollingColumnsView(menu, maximumListHeight);
    // Keeps the scroll area itself out of the focus order, so the keyboard goes to the card, which
    // scrolls to its current row.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setParent(content);
    scroll->move(24, 20);
    QLabel* note = SettingsLayout::label(
        QStringLiteral("Change most of these in Settings ▸ Shortcuts. The two-stroke chords, the aliases and the "
                       "gestures are fixed."),
        11, QFont::Normal, SettingsLayout::Tone::secondary);
    note->setWordWrap(true);
    note->setParent(content);
    // The width is settled first, because the height of the wrapped text depends on it.
    note->setFixedWidth(scroll->width());
    const int noteHeight = note->heightForWidth(scroll->width());
    note->setGeometry(24, 20 + scroll->height() + 14, scroll->width(), noteHeight);
    // Children added to a window that is already visible stay hidden until shown, as happens on a
    // later rebuild.
    scroll->show();
    note->show();
    // Set before card is called below, which looks for the new card through it.
    m_scrollView = scroll;
    m_noteLabel = note;
    // Margins of 24 at the sides and 20 above and below, with 14 between list and note. A list of
    // 700 by 400 and a note 28 high give 748 by 482.
    content->setFixedSize(scroll->width() + 48, scroll->height() + 40 + 14 + noteHeight);
    // The card is what the keyboard reads: the window's focus from the start.
    if (ShortcutCardView* rows = card())
        rows->setFocus(Qt::OtherFocusReason);
}

ShortcutCardView* ShortcutsWindowController::card() const
{
    // The scroll area's widget is the plain document, so the card is looked up among its children.
    // Null until the content has been built.
    return m_scrollView ? qobject_cast<ShortcutCardView*>(m_scrollView->widget()->findChild<ShortcutCardView*>()) : nullptr;
}

} // namespace morwick
