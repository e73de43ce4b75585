#pragma once

#include "platform/QtOneShotTimer.h"
#include "textmodel/Range.h"
#include "core/Document.h"
#include "core/FuzzyMatcher.h"
#include "quickopen/GoToQuery.h"
#include "quickopen/OverlayListPanel.h"
#include "quickopen/QuickOpenEntry.h"
#include "quickopen/QuickOpenFileWalk.h"
#include "search/SearchMatch.h"
#include "syntax/SymbolIndex.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <memory>
#include <optional>

namespace morwick {

class EditorTextView;
class MorwickWindowController;

// Quick open: the overlay that lists a window's open documents and the
// files under its folder by fuzzy match and opens the chosen one, and whose
// prefixes switch to the go-to modes on the editor that was active when it
// opened: ":" a line, "@" a symbol, "#" a text, "*" a bookmark. Moving
// through a go-to list previews the place in that editor; closing without a
// choice puts its carets and scroll position back.
//
// The folder is walked off the main thread at each opening; its files join
// the list in walk order as they arrive, so the field answers at once. One
// controller per window, made by the window controller and kept for its life.
class QuickOpenController : public QObject {
    Q_OBJECT
public:
    // The field's name for a query: what the field goes to.
    static QString fieldName(const GoToQuery& query);
    enum class RowSource { files, symbols, matches, bookmarks };

    // The overlay waits on `timers` before it tells rows that replaced others.
    explicit QuickOpenController(const OneShotTimers& timers = QtOneShotTimer::make, QObject* parent = nullptr);
    ~QuickOpenController() override;

    // Opens the overlay over the window seeded with the text; when open,
    // the seed of another mode switches to it and any other seed closes it.
    void toggle(MorwickWindowController* windowController, const QString& seed);
    // Closes it, putting the editor back unless a choice was made, and gives
    // the keyboard back to what had it.
    void dismiss();
    bool isShown() const { return m_panel->isShown(); }

    OverlayListPanel& panel() const { return *m_panel; }
    RowSource rowSource() const { return m_rowSource; }
    const QList<QuickOpenEntry>& entries() const { return m_entries; }
    const QList<QuickOpenEntry>& filtered() const { return m_filtered; }
    bool hitFileScanLimit() const { return m_hitFileScanLimit; }
    // Whether the files of this opening are still coming: the folder walk
    // runs or what it found waits to join the list.
    bool isListingFiles() const { return m_walk.isRunning() || m_walkFinished || !m_arrivals.isEmpty(); }
    // Line previews applied since creation.
    int previewCount() const { return m_previewCount; }
    // Applies the pending line preview now.
    void flushPendingPreview();

    // The shortcut text of the Toggle Bookmark command in the window's menu.
    static QString toggleBookmarkShortcut(QWidget* window);

private:
    // Rows the list shows before it scrolls, in every mode.
    static constexpr int visibleRows = 9;

    // Where the keyboard goes as the overlay closes: back to what had it,
    // to the editor a choice was made for, or nowhere (it went elsewhere).
    enum class Keyboard { back, toEditor, stays };
    void close(Keyboard keyboard);

    struct Anchor {
        QPointer<EditorTextView> view;
        QList<Range> ranges;
        QPointF scrollOrigin;
    };

    void refilter();
    void filterFiles(bool keepingSelection);
    void showFileRows();
    void filesArrived(const QStringList& paths);
    void takeArrivals();
    void dropArrivals();
    void rankFrom(qsizetype first);
    void showFiltered(const std::optional<QString>& chosen);
    std::optional<QString> chosenPath() const;
    void moveSelection(int step);
    void openSelected(int clickedRow);
    OverlayRow fileRow(int row) const;
    QString fileEmptyMessage() const;

    // ---- Go-to modes (QuickOpenControllerGoTo.cpp)
    void enterMode(const GoToDestination& destination);
    void refilterSymbols(const QString& query);
    void refilterMatches(const QString& query);
    void refilterBookmarks(const QString& query);
    void showModeRows(int count);
    const QList<Symbol>& symbols();
    EditorTextView* anchoredView() const;
    void previewLine(std::optional<qint64> line);
    void cancelPendingPreview();
    void previewSelectedRow();
    std::optional<Range> selectedModeRange() const;
    void restoreAnchor();
    void goToLine(std::optional<qint64> line);
    void goToSelectedRow();
    void choose(EditorTextView* view, Range range);
    void apply(const GoToDestination& destination, EditorTextView* view);
    bool removeSelectedBookmark();
    OverlayRow modeRow(int row) const;
    QString matchEmptyMessage() const;
    QString bookmarkEmptyMessage() const;
    static QString pendingSuffix(const GoToDestination& destination);
    static Range lineRange(EditorTextView* view, qint64 line);
    static QList<SearchMatch> find(const QString& text, const QString& in, qsizetype limit);
    int modeCount() const;

    std::unique_ptr<OverlayListPanel> m_panel;
    QPointer<MorwickWindowController> m_windowController;
    QuickOpenFileWalk m_walk;
    std::optional<QString> m_root;
    QSet<QString> m_seen;
    QList<QuickOpenEntry> m_entries;
    QList<QuickOpenEntry> m_filtered;
    // The rows of m_filtered by score and position in m_entries, for the
    // query they were ranked for: files that arrive are merged in.
    FuzzyMatcher::Ranking m_ranking;
    QString m_rankedQuery;
    // Files the walk delivered that have not joined the list yet; they join
    // a slice per turn of the event loop, so a key never waits for many.
    QStringList m_arrivals;
    qsizetype m_arrivalsTaken = 0;
    QTimer m_arrivalTimer;
    // The walk ended (`m_walkHitLimit` says how); said once its files joined.
    bool m_walkFinished = false;
    bool m_walkHitLimit = false;
    bool m_hitFileScanLimit = false;
    std::optional<Anchor> m_anchor;
    std::optional<QList<Symbol>> m_sessionSymbols;
    QList<Symbol> m_filteredSymbols;
    QList<SearchMatch> m_filteredMatches;
    QList<Document::BookmarkRow> m_filteredBookmarks;
    RowSource m_rowSource = RowSource::files;
    std::optional<qint64> m_pendingPreviewLine;
    // The wait before the place under the selection is previewed.
    static constexpr int previewDelayMilliseconds = 60;
    std::unique_ptr<OneShotTimer> m_previewTimer;
    int m_previewCount = 0;
};

} // namespace morwick
