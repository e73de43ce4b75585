// Quick open's go-to modes on the editor that was active when it opened:
// their lists, the live preview of the selected place (a line 0.06 s after
// the last keystroke), choosing, and putting the editor back.

#include "window/QuickOpenController.h"

#include "core/FuzzyMatcher.h"
#include "core/LineIndex.h"
#include "editor/EditorTextView.h"
#include "editor/KeyChords.h"
#include "editor/MultiCursorController.h"
#include "platform/commands/ActionName.h"
#include "textview/TextScrollView.h"
#include "search/ProjectSearch.h"
#include "search/SearchQuery.h"
#include "window/CommandPaletteController.h"
#include "window/DocumentOpener.h"
#include "window/MorwickWindowController.h"
#include "window/PaneViewController.h"

#include <QAction>
#include <QLineEdit>

#include <algorithm>
#include <utility>

namespace morwick {

namespace {

constexpr qsizetype matchLimit = 100;

Range rangeOf(const Symbol& symbol)
{
    return Range(int(symbol.location), int(symbol.length));
}

} // namespace

// Null both when no editor was active at opening and when that editor has since been destroyed, so
// callers have to test it.
EditorTextView* QuickOpenController::anchoredView() const
{
    return m_anchor ? m_anchor->view.data() : nullptr;
}

void QuickOpenController::enterMode(const GoToDestination& destination)
{
    switch (destination.kind) {
    case GoToDestination::Kind::line:
        // The line mode has no list of its own. It borrows the files source with no rows, so the
        // arrow keys find nothing to move through and only the preview answers.
        m_rowSource = RowSource::files;
        m_filtered.clear();
        m_filteredSymbols.clear();
        m_filteredMatches.clear();
        m_filteredBookmarks.clear();
        m_panel->setRows(0, {}, 0);
        previewLine(destination.line);
        return;
    case GoToDestination::Kind::symbol:
        refilterSymbols(destination.text);
        return;
    case GoToDestination::Kind::text:
        refilterMatches(destination.text);
        return;
    case GoToDestination::Kind::bookmark:
        refilterBookmarks(destination.text);
        return;
    case GoToDestination::Kind::none:
        return;
    }
}

// Reads the symbols once per opening, on first use, and keeps them until close() resets them, so
// typing does not index the text again. Without an editor nothing is stored.
const QList<Symbol>& QuickOpenController::symbols()
{
    // Static, because the method returns a reference and needs a list that outlives the call.
    static const QList<Symbol> none;
    if (m_sessionSymbols)
        return *m_sessionSymbols;
    EditorTextView* view = anchoredView();
    if (!view)
        return none;
    const Document* document = view->document();
    m_sessionSymbols = SymbolIndex::symbols(view->string(), document ? document->syntaxIdentifier() : std::nullopt);
    return *m_sessionSymbols;
}

void QuickOpenController::refilterSymbols(const QString& query)
{
    const QList<Symbol>& all = symbols();
    // An empty query keeps the order of the index; otherwise the symbols are ranked by their
    // names.
    m_filteredSymbols = query.isEmpty() ? all : FuzzyMatcher::ranked(all, [&query](const Symbol& symbol) {
        return FuzzyMatcher::score(query, symbol.name);
    });
    m_rowSource = RowSource::symbols;
    m_filtered.clear();
    m_filteredMatches.clear();
    m_filteredBookmarks.clear();
    showModeRows(int(m_filteredSymbols.size()));
}

QList<SearchMatch> QuickOpenController::find(const QString& text, const QString& in, qsizetype limit)
{
    if (text.isEmpty())
        return {};
    try {
        return ProjectSearch::matches(SearchQuery(text, false, false, false), in, limit);
    } catch (const SearchQuery::Failure&) {
        // Text that cannot be made into a query counts as having no matches, so the exception does
        // not reach the field's callbacks.
        return {};
    }
}

// Searches the editor's current text anew at each change of the query and lists at most matchLimit
// matches. Without an editor the list is empty and its message row shows.
void QuickOpenController::refilterMatches(const QString& query)
{
    EditorTextView* view = anchoredView();
    m_filteredMatches = view ? find(query, view->string(), matchLimit) : QList<SearchMatch>();
    m_rowSource = RowSource::matches;
    m_filtered.clear();
    m_filteredSymbols.clear();
    m_filteredBookmarks.clear();
    showModeRows(int(m_filteredMatches.size()));
}

void QuickOpenController::refilterBookmarks(const QString& query)
{
    EditorTextView* view = anchoredView();
    const Document* document = view ? view->document() : nullptr;
    // Read from the document each time, not kept like the symbols, so removeSelectedBookmark()
    // sees its own change when it lists again.
    const QList<Document::BookmarkRow> all = document ? document->bookmarkRows() : QList<Document::BookmarkRow>();
    m_filteredBookmarks = query.isEmpty() ? all
                                          : FuzzyMatcher::ranked(all, [&query](const Document::BookmarkRow& row) {
                                                return FuzzyMatcher::score(query, row.text);
                                            });
    m_rowSource = RowSource::bookmarks;
    m_filtered.clear();
    m_filteredSymbols.clear();
    m_filteredMatches.clear();
    showModeRows(int(m_filteredBookmarks.size()));
}

// Shared by the three modes with lists. The caller must have set m_rowSource and its list first,
// because both the rows and the preview read them.
void QuickOpenController::showModeRows(int count)
{
    // An empty list still gets one row, which modeRow() fills with a message. It stays unselected,
    // so choosing it leads to no place.
    const int rows = std::max(count, 1);
    QPointer<QuickOpenController> self(this);
    m_panel->setRows(
        rows, [self](int row) { return self ? self->modeRow(row) : OverlayRow(); }, std::min(rows, visibleRows));
    m_panel->selectRow(count > 0 ? 0 : -1);
    previewSelectedRow();
}

// The place of the selected row in the anchored editor's text. It is nullopt for the file list,
// for no selection, and for a row past the list, such as a message.
std::optional<Range> QuickOpenController::selectedModeRange() const
{
    const int row = m_panel->selectedRow();
    if (row < 0)
        return std::nullopt;
    switch (m_rowSource) {
    case RowSource::files:
        return std::nullopt;
    case RowSource::symbols:
        if (row < m_filteredSymbols.size())
            return rangeOf(m_filteredSymbols.at(row));
        return std::nullopt;
    case RowSource::matches:
        if (row < m_filteredMatches.size())
            return m_filteredMatches.at(row).range;
        return std::nullopt;
    case RowSource::bookmarks:
        if (row < m_filteredBookmarks.size())
            return m_filteredBookmarks.at(row).range;
        return std::nullopt;
    }
    return std::nullopt;
}

// The caret moves to the place and the place is centred; nothing is
// selected.
void QuickOpenController::previewSelectedRow()
{
    EditorTextView* view = anchoredView();
    const std::optional<Range> range = selectedModeRange();
    if (!view || !range)
        return;
    // The caret gets the start of the range with no length, while the centring uses the full
    // range. This happens at once, unlike a line preview, which waits for the timer.
    view->setSelectedRange(Range(range->loc, 0));
    view->centerRangeInViewport(*range);
}

// Uses the line starts the document already has, and works them out from the text only for a view
// without a document. The view must not be null.
Range QuickOpenController::lineRange(EditorTextView* view, qint64 line)
{
    const Document* document = view->document();
    const LineIndex::LineRange r = document ? LineIndex::range(line, view->string(), document->lineStarts())
                                            : LineIndex::range(line, view->string(), LineIndex::starts(view->string()));
    return Range(int(r.location), int(r.length));
}

void QuickOpenController::previewLine(std::optional<qint64> line)
{
    // A ":" with no number after it previews nothing. refilter() has already cancelled the preview
    // of the earlier text.
    if (!line)
        return;
    m_pendingPreviewLine = line;
    m_previewTimer->start(previewDelayMilliseconds);
}

// Runs when the timer fires, or earlier by a direct call. The timer is stopped first, so an early
// call is not followed by a second run.
void QuickOpenController::flushPendingPreview()
{
    m_previewTimer->stop();
    if (!m_pendingPreviewLine)
        return;
    // Emptied before the editor moves, so one request is applied at most once. If the editor is
    // gone, the request is dropped and not counted.
    const qint64 line = *std::exchange(m_pendingPreviewLine, std::nullopt);
    EditorTextView* view = anchoredView();
    if (!view)
        return;
    const Range range = lineRange(view, line);
    view->setSelectedRange(Range(range.loc, 0));
    view->centerRangeInViewport(range);
    ++m_previewCount;
}

void QuickOpenController::cancelPendingPreview()
{
    m_previewTimer->stop();
    m_pendingPreviewLine.reset();
}

void QuickOpenController::restoreAnchor()
{
    if (!m_anchor)
        return;
    // The anchor is taken out before it is used, so a further call finds none and leaves the
    // editor alone.
    const Anchor anchor = *std::exchange(m_anchor, std::nullopt);
    EditorTextView* view = anchor.view;
    if (!view)
        return;
    // The carets come first and the scroll position last, so the saved origin is what counts even
    // if setting the carets scrolls the view.
    view->setCaretRanges(anchor.ranges);
    if (TextScrollView* scroll = view->enclosingScrollView())
        scroll->scrollToPoint(anchor.scrollOrigin);
}

void QuickOpenController::goToLine(std::optional<qint64> line)
{
    MorwickWindowController* controller = m_windowController;
    EditorTextView* view = anchoredView();
    // With no anchored editor, the active tab of the focused pane takes the line instead.
    if (!view && controller) {
        if (PaneViewController* pane = controller->focusedPane()) {
            if (const std::optional<PaneViewController::Tab> tab = pane->activeTab())
                view = tab->textView;
        }
    }
    // Return on ":" without a number is no choice: dismiss() closes and puts the editor back.
    if (!controller || !view || !line) {
        dismiss();
        return;
    }
    choose(view, lineRange(view, *line));
}

// A choice: the editor stays where it is sent, after quick open closed.
void QuickOpenController::choose(EditorTextView* view, Range range)
{
    // Closing moves the focus and runs other code, so the view is held weakly and tested again
    // before the jump.
    QPointer<EditorTextView> target(view);
    // Must come before close(), which would otherwise restore the old carets and scroll position.
    m_anchor.reset();
    close(Keyboard::toEditor);
    if (target)
        DocumentOpener::jump(range, target);
}

void QuickOpenController::goToSelectedRow()
{
    // There is no fallback to the active tab as in goToLine(), because the range was found in the
    // anchored editor's text and means nothing in another.
    EditorTextView* view = anchoredView();
    // A copy of the range, so it stays valid when closing clears the lists it came from.
    const std::optional<Range> range = selectedModeRange();
    if (!m_windowController || !view || !range) {
        dismiss();
        return;
    }
    choose(view, *range);
}

void QuickOpenController::apply(const GoToDestination& destination, EditorTextView* view)
{
    if (!view)
        return;
    switch (destination.kind) {
    case GoToDestination::Kind::line:
        if (destination.line)
            DocumentOpener::jump(lineRange(view, *destination.line), view);
        return;
    case GoToDestination::Kind::symbol: {
        if (destination.text.isEmpty())
            return;
        const Document* document = view->document();
        // Indexed from this view, not taken from symbols(), which reads the anchored editor.
        const QList<Symbol> all =
            SymbolIndex::symbols(view->string(), document ? document->syntaxIdentifier() : std::nullopt);
        const QList<Symbol> ranked = FuzzyMatcher::ranked(all, [&destination](const Symbol& symbol) {
            return FuzzyMatcher::score(destination.text, symbol.name);
        });
        if (!ranked.isEmpty())
            DocumentOpener::jump(rangeOf(ranked.first()), view);
        return;
    }
    case GoToDestination::Kind::text: {
        // Only the first match is needed, so the search is limited to one.
        const QList<SearchMatch> first = find(destination.text, view->string(), 1);
        if (!first.isEmpty())
            DocumentOpener::jump(first.first().range, view);
        return;
    }
    case GoToDestination::Kind::bookmark:
    case GoToDestination::Kind::none:
        return;
    }
}

// Backspace in "*" with nothing typed after it removes the selected
// bookmark; anywhere else it deletes a character as usual.
bool QuickOpenController::removeSelectedBookmark()
{
    // Returns true only when a bookmark was toggled; with false, Backspace is left to the field.
    if (m_rowSource != RowSource::bookmarks)
        return false;
    const GoToQuery query = GoToQuery::parse(m_panel->field()->text());
    // All three parts matter: no file part, the bookmark mode, and nothing typed after the prefix.
    // With "*a" the key has a letter to delete.
    if (!query.fileQuery.isEmpty() || query.destination.kind != GoToDestination::Kind::bookmark ||
        !query.destination.text.isEmpty())
        return false;
    EditorTextView* view = anchoredView();
    Document* document = view ? view->document() : nullptr;
    const int row = m_panel->selectedRow();
    if (!document || row < 0 || row >= m_filteredBookmarks.size())
        return false;
    // The row was listed from the document's bookmarks, so toggling at its start takes the
    // bookmark away.
    document->toggleBookmark(m_filteredBookmarks.at(row).range.loc);
    refilterBookmarks(QString());
    const int count = int(m_filteredBookmarks.size());
    // Listing again has selected row 0, so the old position is put back. Removing row 2 of 3
    // leaves two rows and selects row 1; removing the only one selects nothing.
    m_panel->selectRow(count > 0 ? std::min(row, count - 1) : -1);
    // The refilter has previewed row 0, so the editor has to be moved again to the row now
    // selected.
    previewSelectedRow();
    return true;
}

QString QuickOpenController::matchEmptyMessage() const
{
    const GoToQuery query = GoToQuery::parse(m_panel->field()->text());
    // Tells a search that found nothing from one that has not begun.
    if (query.destination.kind == GoToDestination::Kind::text && !query.destination.text.isEmpty())
        return QStringLiteral("No matches");
    return QStringLiteral("Type after # to search this file");
}

QString QuickOpenController::bookmarkEmptyMessage() const
{
    EditorTextView* view = anchoredView();
    const Document* document = view ? view->document() : nullptr;
    // The document has bookmarks, so the list is empty because of the typed text.
    if (document && !document->bookmarks().empty())
        return QStringLiteral("No bookmarked line matches");
    // The shortcut is looked up only when there is a document to mark and a window whose menu can
    // be searched. Otherwise the hint is left out.
    const QString shortcut = document && m_windowController ? toggleBookmarkShortcut(m_windowController->window())
                                                            : QString();
    if (shortcut.isEmpty())
        return QStringLiteral("No bookmarks in this file");
    return QStringLiteral("No bookmarks in this file — ") + shortcut + QStringLiteral(" marks the line you’re on");
}

// Takes the shortcut from the menu entry, so the hint shows the text that entry has now. No
// matching entry gives an empty string.
QString QuickOpenController::toggleBookmarkShortcut(QWidget* window)
{
    for (const CommandPaletteController::MenuEntry& entry : CommandPaletteController::menuEntries(window)) {
        if (CommandPaletteController::actionName(entry.item) == ActionName::toggleBookmark)
            return KeyChords::shortcutText(entry.item);
    }
    return {};
}

QString QuickOpenController::pendingSuffix(const GoToDestination& destination)
{
    switch (destination.kind) {
    case GoToDestination::Kind::line:
        return destination.line ? QStringLiteral(" — line %1").arg(*destination.line) : QString();
    case GoToDestination::Kind::symbol:
        return destination.text.isEmpty() ? QString() : QString(QStringLiteral(" — @") + destination.text);
    case GoToDestination::Kind::text:
        return destination.text.isEmpty() ? QString() : QString(QStringLiteral(" — #") + destination.text);
    case GoToDestination::Kind::bookmark:
    case GoToDestination::Kind::none:
        return {};
    }
    return {};
}

OverlayRow QuickOpenController::modeRow(int row) const
{
    OverlayRow shown;
    const GoToDestination destination = GoToQuery::parse(m_panel->field()->text()).destination;
    // Fills the row captured by reference and returns a copy, so a case can return its message
    // directly.
    auto message = [&shown](const QString& text) {
        shown.isMessage = true;
        shown.primary = text;
        shown.spokenLabel = text;
        return shown;
    };
    switch (m_rowSource) {
    case RowSource::files:
        return shown;
    case RowSource::symbols: {
        if (row < 0 || row >= m_filteredSymbols.size()) {
            // Without any symbols the file is the reason for the empty list; otherwise it is the
            // query.
            const bool none = !m_sessionSymbols || m_sessionSymbols->isEmpty();
            return message(none ? QStringLiteral("No symbols in this file") : QStringLiteral("No symbol matches"));
        }
        const Symbol& symbol = m_filteredSymbols.at(row);
        const QString query = destination.kind == GoToDestination::Kind::symbol ? destination.text : QString();
        // Four spaces for each level, up to five levels: a depth of 7 is indented by 20 spaces, as
        // is a depth of 5.
        shown.primary = QStringLiteral("    ").repeated(std::clamp(symbol.depth, 0, 5)) + symbol.name;
        if (!query.isEmpty())
            shown.primaryMatches = FuzzyMatcher::matchRanges(query, shown.primary).value_or(QList<Range>());
        shown.secondary = QStringLiteral("Line %1").arg(symbol.line);
        // Built from the bare name, so the indentation is not part of what is spoken.
        shown.spokenLabel = symbol.name + QStringLiteral(", line ") + QString::number(symbol.line);
        return shown;
    }
    case RowSource::matches: {
        if (row < 0 || row >= m_filteredMatches.size())
            return message(matchEmptyMessage());
        const SearchMatch& match = m_filteredMatches.at(row);
        shown.primary = match.lineText;
        const Range inLine = match.rangeInLine;
        // A match that runs past the end of the line text gets no highlight, since its range would
        // reach outside the shown string.
        if (!inLine.isNotFound() && inLine.end() <= shown.primary.size())
            shown.primaryMatches = {inLine};
        shown.secondary = QStringLiteral("Line %1").arg(match.lineNumber);
        shown.spokenLabel = QStringLiteral("Line ") + QString::number(match.lineNumber) + QStringLiteral(", ") + match.lineText;
        return shown;
    }
    case RowSource::bookmarks: {
        if (row < 0 || row >= m_filteredBookmarks.size())
            return message(bookmarkEmptyMessage());
        const Document::BookmarkRow& bookmark = m_filteredBookmarks.at(row);
        const QString text = bookmark.text.isEmpty() ? QStringLiteral("(blank line)") : bookmark.text;
        const QString query = destination.kind == GoToDestination::Kind::bookmark ? destination.text : QString();
        shown.primary = text;
        if (!query.isEmpty())
            shown.primaryMatches = FuzzyMatcher::matchRanges(query, text).value_or(QList<Range>());
        shown.secondary = QStringLiteral("Line %1").arg(bookmark.line);
        shown.spokenLabel = QStringLiteral("Bookmark, line ") + QString::number(bookmark.line) + QStringLiteral(", ") + text;
        return shown;
    }
    }
    return shown;
}

} // namespace morwick
