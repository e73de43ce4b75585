#pragma once

#include "editor/CaretReadout.h"
#include "platform/OneShotTimer.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace morwick {

class Document;
class PaneSet;
class StatusBarView;

// The status bar's caret readout of one window and the word count it shows
// for prose. It owns the pending refresh, the counted document (identity
// only), its count and the debounce of the next count; it does not own the
// status bar or the panes, and reads the focused pane only when it
// refreshes.
//
// Any number of refresh requests within one event-loop turn cost one
// refresh. The count is taken off the keystroke: an edit marks it stale and
// a new count runs once typing pauses, on a worker thread over a snapshot of
// the text (a long text takes tens of milliseconds to count), the old count
// staying on show until the new one arrives.
class CaretReadoutPresenter : public QObject {
public:
    // The readout follows the active tab of the panes' focused pane.
    // The word count waits for typing to pause on a timer from `timers`.
    CaretReadoutPresenter(StatusBarView& statusBar, const PaneSet& panes, const OneShotTimers& timers);
    ~CaretReadoutPresenter() override;

    // Asks for one readout refresh on the next event-loop turn.
    void scheduleUpdate();
    // The focused pane's active document was edited: its word count is
    // stale, and the readout refreshes.
    void noteActiveDocumentEdited();

private:
    void updateReadout();
    std::optional<CaretReadout::Words> words(const std::shared_ptr<Document>& document);
    void forgetWordCount();
    void scheduleWordCount(std::shared_ptr<Document> document);
    void measureWordCount(const std::shared_ptr<Document>& document);
    void wordCountArrived(qsizetype count, quint64 generation);

    QPointer<StatusBarView> m_statusBar;
    const PaneSet& m_panes;
    bool m_updateScheduled = false;
    // The document whose words are counted (identity only) and its count.
    QPointer<Document> m_wordCountDocument;
    std::optional<qsizetype> m_documentWordCount;
    bool m_wordCountIsStale = false;
    std::unique_ptr<OneShotTimer> m_pendingWordCount;
    std::shared_ptr<Document> m_wordCountTarget; // held while a count is pending
    // Which count is the latest asked for: a count that arrives after a
    // newer one was asked for, or after the document changed, is dropped.
    quint64 m_wordCountGeneration = 0;
};

} // namespace morwick
