/*
 * Runs the quick open overlay from opening to closing, and its list of files. Opening saves the
 * active editor's carets and scroll position as an anchor, lists the open documents, and starts a
 * folder walk whose files join in slices from a zero-delay timer. A change of the text goes
 * through a refilter, which either ranks files or hands over to a go-to mode. Opening a file drops
 * the anchor before closing, while any other way of closing with the anchor still set puts the
 * editor back. m_entries holds what was found, and m_filtered the rows shown from it, so the two
 * must change in step.
 */
#include "window/QuickOpenController.h"

#include "core/FuzzyMatcher.h"
#include "editor/EditorScrollView.h"
#include "editor/EditorTextView.h"
#include "editor/MultiCursorController.h"
#include "sidebar/SidebarViewController.h"
#include "window/DocumentOpener.h"
#include "window/EditorColumnView.h"
#include "window/MorwickWindowController.h"
#include "window/OverlayHostView.h"
#include "window/PaneViewController.h"

#include <QLineEdit>
#include <QLocale>

#include <algorithm>

namespace morwick {

namespace {

constexpr int fileRowHeight = 46;
// Caps both the unfiltered list and the ranking, however many entries there are.
constexpr qsizetype shownFiles = 100;
// Files that join the list in one turn of the event loop.
constexpr qsizetype arrivalSlice = 500;

} // namespace

// Connects the panel's callbacks to this controller, which owns the panel and both timers. Nothing
// is listed until toggle() runs.
QuickOpenController::QuickOpenController(const OneShotTimers& timers, QObject* parent)
    : QObject(parent)
    , m_panel(std::make_unique<OverlayListPanel>(OverlayListPanel::Config{
          QStringLiteral("magnifyingglass"), QStringLiteral("Go to file…"), fileRowHeight, 680,
          OverlayRowDelegate::Style::twoLines, timers}))
{
    m_previewTimer = timers();
    m_previewTimer->onTimeout = [this] { flushPendingPreview(); };
    m_arrivalTimer.setSingleShot(true);
    // Single shot with no delay: a start asks for one slice on a coming turn of the event loop,
    // and takeArrivals() starts it again while paths are left.
    m_arrivalTimer.setInterval(0);
    connect(&m_arrivalTimer, &QTimer::timeout, this, [this] { takeArrivals(); });
    m_panel->onTextChanged = [this](const QString&) { refilter(); };
    m_panel->onMoveSelection = [this](int step) { moveSelection(step); };
    // -1 stands for no clicked row, so only the panel's selection counts.
    m_panel->onChoose = [this] { openSelected(-1); };
    m_panel->onCancel = [this] { dismiss(); };
    m_panel->onDeleteBackward = [this] { return removeSelectedBookmark(); };
    m_panel->onRowClicked = [this](int row) { openSelected(row); };
    m_panel->onDismiss = [this] { dismiss(); };
    // The keyboard has already gone elsewhere, so closing must not pull it back as dismiss()
    // would.
    m_panel->onKeyboardLeft = [this] { close(Keyboard::stays); };
}

QuickOpenController::~QuickOpenController() = default;

void QuickOpenController::toggle(MorwickWindowController* windowController, const QString& seed)
{
    if (!windowController)
        return;
    QLineEdit* field = m_panel->field();
    if (m_panel->isShown()) {
        // Modes are compared by prefix only, not by the text typed. With ":12" in the field a seed
        // of ":" is the same mode and closes the overlay, while "@" replaces the text.
        const auto shownMode = GoToQuery::prefix(GoToQuery::parse(field->text()).destination.kind);
        const auto seedMode = GoToQuery::prefix(GoToQuery::parse(seed).destination.kind);
        if (shownMode == seedMode) {
            dismiss();
            return;
        }
        field->setText(seed);
        field->setCursorPosition(int(seed.size()));
        return;
    }

    m_windowController = windowController;
    // The anchor is taken before the overlay shows and needs a valid active tab with a text view.
    // Without it the go-to modes have no editor to list from or to preview in.
    if (PaneViewController* pane = windowController->focusedPane();
        pane && pane->activeIndex() >= 0 && pane->activeIndex() < pane->tabs().size()) {
        const PaneViewController::Tab& tab = pane->tabs().at(pane->activeIndex());
        if (EditorTextView* view = tab.textView) {
            const TextScrollView* scroll = view->enclosingScrollView();
            m_anchor = Anchor{view, view->caretRanges(), scroll ? scroll->visibleOrigin() : QPointF()};
        }
    }

    // The open documents now; the folder's files as the walk finds them.
    m_walk.cancel();
    // The old walk and its undelivered paths go before the root and entries are replaced;
    // otherwise files of the last opening could join the new list.
    dropArrivals();
    m_root.reset();
    if (const std::optional<QString>& folder = windowController->sidebar()->rootFolder())
        m_root = Document::standardizedPath(*folder);
    // One set serves the whole opening: it is handed to fromDocuments here and to fromFile for the
    // walked paths, so it has to be emptied together with the entries.
    m_seen.clear();
    m_entries = QuickOpenEntries::fromDocuments(m_root, windowController->allDocuments(), m_seen);
    m_hitFileScanLimit = false;
    // Without a root folder no walk starts, and the list holds the open documents alone.
    if (m_root) {
        QPointer<QuickOpenController> self(this);
        m_walk.start(
            *m_root, QuickOpenEntries::fileLimit,
            [self](const QStringList& paths) {
                if (self)
                    self->filesArrived(paths);
            },
            [self](bool hitLimit) {
                if (!self)
                    return;
                // The end is only noted here. takeArrivals() acts on it once the waiting paths
                // have joined, and the timer is started so that this happens even when the walk
                // found nothing.
                self->m_walkFinished = true;
                self->m_walkHitLimit = hitLimit;
                self->m_arrivalTimer.start();
            });
    }

    // `seed` is captured by reference, so the panel has to run this callback before toggle()
    // returns.
    m_panel->showIn(windowController->editorColumn()->overlayHost(), [this, field, &seed] {
        {
            // Blocks the field's change signal while the seed is set, so the list is built once,
            // by the refilter() below.
            const QSignalBlocker quiet(field);
            field->setText(seed);
        }
        refilter();
    });
    field->setCursorPosition(int(seed.size()));
}

void QuickOpenController::dismiss()
{
    close(Keyboard::back);
}

// Every way of closing ends here. The pending preview is cancelled even when the panel is not
// shown; the rest runs only for a shown panel, so a second call is harmless.
void QuickOpenController::close(Keyboard keyboard)
{
    cancelPendingPreview();
    if (!m_panel->isShown())
        return;
    m_walk.cancel();
    dropArrivals();
    // The next opening may have another editor or changed text, so its symbols must be read anew.
    m_sessionSymbols.reset();
    // Does nothing after a choice, because the choosing code resets the anchor before it calls
    // close().
    restoreAnchor();
    // The keyboard goes before the panel does: hiding the field that holds
    // it would pass it along the focus chain first.
    if (m_windowController) {
        switch (keyboard) {
        case Keyboard::back:
            m_windowController->returnKeyboardFromOverlay();
            break;
        case Keyboard::toEditor:
            if (PaneViewController* pane = m_windowController->focusedPane())
                m_windowController->focusPane(pane);
            break;
        case Keyboard::stays:
            break;
        }
    }
    // The go-to rows are cleared only when the panel reports that it has closed, so row callbacks
    // can still read them until then. The controller may be gone by that time.
    QPointer<QuickOpenController> self(this);
    m_panel->close([self] {
        if (!self)
            return;
        self->m_filteredSymbols.clear();
        self->m_filteredMatches.clear();
        self->m_filteredBookmarks.clear();
        self->m_hitFileScanLimit = false;
        self->m_rowSource = RowSource::files;
    });
}

// A file part wins over the destination: "main:12" is still a search for a file, while ":12" alone
// goes to a line.
QString QuickOpenController::fieldName(const GoToQuery& query)
{
    if (!query.fileQuery.isEmpty())
        return QStringLiteral("Go to file…");
    switch (query.destination.kind) {
    case GoToDestination::Kind::line:
        return QStringLiteral("Go to line…");
    case GoToDestination::Kind::symbol:
        return QStringLiteral("Go to symbol…");
    case GoToDestination::Kind::text:
        return QStringLiteral("Go to text…");
    case GoToDestination::Kind::bookmark:
        return QStringLiteral("Go to bookmark…");
    case GoToDestination::Kind::none:
        break;
    }
    return QStringLiteral("Go to file…");
}

void QuickOpenController::refilter()
{
    // A line preview still waiting belongs to the previous text and would move the editor after
    // the text had changed.
    cancelPendingPreview();
    const GoToQuery query = GoToQuery::parse(m_panel->field()->text());
    // The field is named by what it goes to (the placeholder names only the
    // files): a reader hears "Go to line…" for Go to Line.
    if (const QString name = fieldName(query); m_panel->field()->accessibleName() != name)
        m_panel->field()->setAccessibleName(name);
    if (query.fileQuery.isEmpty() && query.destination.kind != GoToDestination::Kind::none) {
        enterMode(query.destination);
        return;
    }
    filterFiles(false);
}

// `keepingSelection`: files arrived from the walk while the user may have
// moved through the list; the row they chose stays chosen when it is still
// listed.
void QuickOpenController::filterFiles(bool keepingSelection)
{
    // Read before anything is cleared, since chosenPath() looks the selected row up in the present
    // m_filtered.
    const std::optional<QString> chosen = keepingSelection ? chosenPath() : std::nullopt;
    m_rowSource = RowSource::files;
    m_filteredSymbols.clear();
    m_filteredMatches.clear();
    m_filteredBookmarks.clear();
    m_rankedQuery = GoToQuery::parse(m_panel->field()->text()).fileQuery;
    m_ranking.clear();
    // With no query the entries keep their order, open documents first and then files as they
    // joined. The ranking stays empty.
    if (m_rankedQuery.isEmpty())
        m_filtered = m_entries.mid(0, shownFiles);
    else
        rankFrom(0);
    showFiltered(chosen);
}

// Row 0 does not count as a choice, because it is selected by default: as better matches arrive,
// the selection stays on the top row instead of following the old one down. An entry without a
// path gives nullopt too.
std::optional<QString> QuickOpenController::chosenPath() const
{
    const int row = m_panel->selectedRow();
    if (row > 0 && row < m_filtered.size())
        return m_filtered.at(row).path;
    return std::nullopt;
}

// Merges the entries from `first` on into the ranking for the ranked query
// and lists its rows.
void QuickOpenController::rankFrom(qsizetype first)
{
    const QString& query = m_rankedQuery;
    // The ranking stores positions in m_entries, so entries may only be appended while it is in
    // use. A full ranking passes 0 after clearing it; an arriving slice passes the index of its
    // first new entry.
    FuzzyMatcher::rankArrivals(m_ranking, m_entries, first, shownFiles,
                               [&query](const QuickOpenEntry& entry) { return QuickOpenEntry::score(query, entry); });
    m_filtered.clear();
    m_filtered.reserve(qsizetype(m_ranking.size()));
    for (const auto& ranked : m_ranking)
        m_filtered.append(m_entries.at(ranked.second));
}

void QuickOpenController::showFiltered(const std::optional<QString>& chosen)
{
    showFileRows();
    // The top row is the default, and -1 means nothing is selected. A chosen path that is no
    // longer among the rows falls back to the top row.
    int select = m_filtered.isEmpty() ? -1 : 0;
    if (chosen) {
        for (qsizetype i = 0; i < m_filtered.size(); ++i) {
            if (m_filtered.at(i).path == chosen) {
                select = int(i);
                break;
            }
        }
    }
    m_panel->selectRow(select);
}

void QuickOpenController::showFileRows()
{
    int count = 0;
    if (!m_filtered.isEmpty())
        count = int(m_filtered.size()) + (m_hitFileScanLimit ? 1 : 0);
    else if (!isListingFiles())
        count = 1; // why the list is empty (while files are still coming, nothing yet)
    QPointer<QuickOpenController> self(this);
    m_panel->setRows(
        count, [self](int row) { return self ? self->fileRow(row) : OverlayRow(); }, std::min(count, visibleRows));
}

void QuickOpenController::filesArrived(const QStringList& paths)
{
    m_arrivals.append(paths);
    // A timer already waiting will take these paths as well.
    if (!m_arrivalTimer.isActive())
        m_arrivalTimer.start();
}

void QuickOpenController::dropArrivals()
{
    m_arrivalTimer.stop();
    m_arrivals.clear();
    m_arrivalsTaken = 0;
    m_walkFinished = false;
}

// One slice of the delivered files joins the list; the next slice waits for
// the next turn. The rows change only when the shown ones do.
void QuickOpenController::takeArrivals()
{
    // Remembers where the new entries begin, so that only they are merged below.
    const qsizetype first = m_entries.size();
    // With 1200 waiting paths, three turns take 500, 500 and 200.
    const qsizetype end = std::min(m_arrivals.size(), m_arrivalsTaken + arrivalSlice);
    for (qsizetype i = m_arrivalsTaken; i < end; ++i) {
        // fromFile may give no entry for a path, so the entries can grow by less than the slice.
        if (std::optional<QuickOpenEntry> entry = QuickOpenEntries::fromFile(m_root, m_arrivals.at(i), m_seen))
            m_entries.append(std::move(*entry));
    }
    // Taken paths stay in m_arrivals until the last one is done, and the counter marks the next.
    // Paths delivered in between are appended behind it.
    m_arrivalsTaken = end;
    if (m_arrivalsTaken < m_arrivals.size()) {
        m_arrivalTimer.start();
    } else {
        m_arrivals.clear();
        m_arrivalsTaken = 0;
    }
    // The limit is made known only when the walk has ended and no path is waiting, so its message
    // cannot show beside a list that is still growing.
    const bool finishing = m_walkFinished && m_arrivals.isEmpty();
    if (finishing) {
        m_walkFinished = false;
        m_hitFileScanLimit = m_walkHitLimit;
    }
    // The entries have joined all the same. Going back to the file list ranks them from m_entries.
    if (m_rowSource != RowSource::files || !m_panel->isShown())
        return;
    const GoToQuery query = GoToQuery::parse(m_panel->field()->text());
    // The line mode also uses RowSource::files, so it has to be told apart by the query, or
    // arriving files would fill its empty list.
    if (query.fileQuery.isEmpty() && query.destination.kind != GoToDestination::Kind::none)
        return;
    // The ranking belongs to another query than the one in the field, so merging into it would mix
    // scores; the list is built again.
    if (query.fileQuery != m_rankedQuery) {
        filterFiles(true);
        return;
    }
    const std::optional<QString> chosen = chosenPath();
    bool changed = false;
    if (m_rankedQuery.isEmpty()) {
        // Fills only the room left: with 80 rows shown and 500 new entries, 20 join. At 100 rows
        // nothing joins and the list is left alone.
        const qsizetype joining = std::min(shownFiles - m_filtered.size(), m_entries.size() - first);
        if (joining > 0) {
            m_filtered.append(m_entries.mid(first, joining));
            changed = true;
        }
    } else {
        // Compared with the merged ranking, so a slice that brings no better match does not reset
        // the rows.
        const FuzzyMatcher::Ranking before = m_ranking;
        rankFrom(first);
        changed = m_ranking != before;
    }
    // The end of the walk redraws even an unchanged list, because the limit row or the message for
    // an empty list may be due now.
    if (changed || finishing)
        showFiltered(chosen);
}

// Counts real rows only. Message rows are left out, so moveSelection() cannot land on them.
int QuickOpenController::modeCount() const
{
    switch (m_rowSource) {
    case RowSource::files:
        return int(m_filtered.size());
    case RowSource::symbols:
        return int(m_filteredSymbols.size());
    case RowSource::matches:
        return int(m_filteredMatches.size());
    case RowSource::bookmarks:
        return int(m_filteredBookmarks.size());
    }
    return 0;
}

void QuickOpenController::moveSelection(int step)
{
    const int count = modeCount();
    if (count == 0)
        return;
    int base = m_panel->selectedRow();
    // With nothing selected, a step down starts before the first row and a step up after the last.
    // With 5 rows, +1 gives row 0 and -1 gives row 4; larger steps stop at the ends.
    if (base < 0 || base >= count)
        base = step > 0 ? -1 : count;
    m_panel->selectRow(std::clamp(base + step, 0, count - 1));
    previewSelectedRow();
}

// Carries out the choice for the text in the field. A query without a file part goes to the go-to
// code; otherwise the row's file is opened and the destination applied to it.
void QuickOpenController::openSelected(int clickedRow)
{
    const GoToQuery query = GoToQuery::parse(m_panel->field()->text());
    if (query.fileQuery.isEmpty()) {
        switch (query.destination.kind) {
        case GoToDestination::Kind::line:
            goToLine(query.destination.line);
            return;
        case GoToDestination::Kind::symbol:
        case GoToDestination::Kind::text:
        case GoToDestination::Kind::bookmark:
            goToSelectedRow();
            return;
        case GoToDestination::Kind::none:
            break;
        }
    }
    // The clicked row counts only when the panel has no selection.
    int row = m_panel->selectedRow();
    if (row < 0)
        row = clickedRow;
    // The limit message sits at index m_filtered.size(), so choosing it closes the overlay like an
    // empty list does.
    if (row < 0 || row >= m_filtered.size()) {
        dismiss();
        return;
    }
    const QuickOpenEntry entry = m_filtered.at(row);
    // Reset before close(), which would otherwise move the old editor back to where it was.
    m_anchor.reset();
    close(Keyboard::toEditor);
    MorwickWindowController* controller = m_windowController;
    if (!controller)
        return;
    std::shared_ptr<Document> opened;
    // A document that is still open is shown in the focused pane without going through its path.
    // If it has been released since it was listed, the path is opened instead.
    if (std::shared_ptr<Document> document = entry.document.lock()) {
        if (PaneViewController* pane = controller->focusedPane()) {
            pane->open(document, nullptr, true, OpenPolicy::insertAfterActive);
            opened = document;
        }
    } else if (entry.path) {
        opened = controller->documentOpener().open(*entry.path, std::nullopt, true, OpenPolicy::insertAfterActive);
    }
    // The destination goes to the document that opened, never to whatever
    // editor happens to be active when nothing did.
    if (!opened)
        return;
    PaneViewController* pane = controller->focusedPane();
    const std::optional<PaneViewController::Tab> tab = pane ? pane->activeTab() : std::nullopt;
    if (tab && tab->document == opened && tab->textView)
        apply(query.destination, tab->textView);
}

QString QuickOpenController::fileEmptyMessage() const
{
    return GoToQuery::parse(m_panel->field()->text()).fileQuery.isEmpty() ? QStringLiteral("No files")
                                                                          : QStringLiteral("No matching files");
}

OverlayRow QuickOpenController::fileRow(int row) const
{
    OverlayRow shown;
    // A row past the entries is a message: the reason for an empty list, or the note about the
    // limit.
    if (m_filtered.isEmpty() || row >= m_filtered.size()) {
        shown.isMessage = true;
        shown.primary = m_filtered.isEmpty()
                            ? fileEmptyMessage()
                            : QStringLiteral("Showing the first %1 files").arg(QLocale().toString(int(QuickOpenEntries::fileLimit)));
        shown.spokenLabel = shown.primary;
        return shown;
    }
    const QuickOpenEntry& entry = m_filtered.at(row);
    const GoToQuery query = GoToQuery::parse(m_panel->field()->text());
    shown.primary = entry.name;
    shown.secondary = entry.detail + pendingSuffix(query.destination);
    if (!query.fileQuery.isEmpty()) {
        // The name and the detail are matched separately, and one without a match simply gets no
        // highlight.
        shown.primaryMatches = FuzzyMatcher::matchRanges(query.fileQuery, shown.primary).value_or(QList<Range>());
        shown.secondaryMatches = FuzzyMatcher::matchRanges(query.fileQuery, shown.secondary).value_or(QList<Range>());
    }
    shown.spokenLabel =
        shown.secondary.isEmpty() ? entry.name : QString(entry.name + QStringLiteral(", ") + shown.secondary);
    return shown;
}

} // namespace morwick
