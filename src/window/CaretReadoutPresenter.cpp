/*
 * Turns the focused pane's caret or selection into the status bar's text and keeps a word count
 * for prose documents alongside it. Requests for a refresh collapse into one deferred call, which
 * reads the pane afresh and asks for the count on the way. A stale count starts a delay, then a
 * pool thread counts a snapshot and posts the result to the main thread, where it is stored and
 * the readout refreshed. A generation number ties each result to the request it answers, so all
 * state is touched on the main thread alone.
 */
#include "window/CaretReadoutPresenter.h"

#include "core/AppSettings.h"
#include "core/Document.h"
#include "core/LineIndex.h"
#include "core/WordCount.h"
#include "editor/EditorTextView.h"
#include "editor/MultiCursorController.h"
#include "base/DeferredCalls.h"
#include "textmodel/TextStorage.h"
#include "window/PaneSet.h"
#include "window/PaneViewController.h"
#include "window/StatusBarView.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <algorithm>
#include <utility>

namespace morwick {

namespace {

// How long typing must pause before the words are counted again.
constexpr int wordCountDelayMs = 250;

} // namespace

CaretReadoutPresenter::CaretReadoutPresenter(StatusBarView& statusBar, const PaneSet& panes,
                                             const OneShotTimers& timers)
    : m_statusBar(&statusBar)
    , m_panes(panes)
    , m_pendingWordCount(timers())
{
    // The target is emptied before measuring, so the timer's hold on the document ends with this
    // call and a count scheduled meanwhile can set a new one.
    m_pendingWordCount->onTimeout = [this] {
        const std::shared_ptr<Document> target = std::exchange(m_wordCountTarget, nullptr);
        if (target)
            measureWordCount(target);
    };
}

CaretReadoutPresenter::~CaretReadoutPresenter() = default;

void CaretReadoutPresenter::scheduleUpdate()
{
    if (m_updateScheduled)
        return;
    m_updateScheduled = true;
    DeferredCalls::post(this, [this] {
        // Cleared before the refresh, so that a request made while it runs gets a turn of its own
        // instead of being swallowed.
        m_updateScheduled = false;
        updateReadout();
    });
}

void CaretReadoutPresenter::noteActiveDocumentEdited()
{
    // The generation stays as it is: a count already running may still arrive and be shown until
    // the next one replaces it.
    m_wordCountIsStale = true;
    scheduleUpdate();
}

void CaretReadoutPresenter::updateReadout()
{
    if (!m_statusBar)
        return;
    PaneViewController* pane = m_panes.focusedPane();
    const std::optional<PaneViewController::Tab> tab = pane ? pane->activeTab() : std::nullopt;
    // A preview, an asset or a tab with no text view has no caret to describe. The word count
    // state is left alone here, so a count under way can still finish and be stored.
    if (!tab || tab->isPreviewing || tab->document->assetKind() || !tab->textView) {
        m_statusBar->showCaret(std::nullopt);
        return;
    }
    const QString& text = tab->textView->string();
    const QList<Range> ranges = tab->textView->caretRanges();
    // Asked for before the ranges are looked at, since the call also schedules a stale count, even
    // when several selections leave it unshown.
    const std::optional<CaretReadout::Words> counted = words(tab->document);
    std::optional<QString> readout;
    if (ranges.size() >= 2) {
        readout = QString::number(ranges.size()) + QStringLiteral(" selection regions");
    } else if (ranges.size() == 1) {
        const int length = int(text.size());
        // The range is cut to the text before any position is looked up: in a text of 10
        // characters, a range at 8 of length 5 becomes location 8 with 2 selected.
        const int location = std::clamp(ranges.first().loc, 0, length);
        const int selected = std::min(ranges.first().len, length - location);
        // Positions come from the storage's paragraph table: nothing here
        // grows with the text, since this runs after every keystroke.
        const ParagraphTable& paragraphs = tab->textView->textStorage()->paragraphs();
        const LineIndex::Position caret = LineIndex::position(location, text, paragraphs);
        if (selected < 1)
            readout = CaretReadout::describe(caret, counted);
        else
            readout = CaretReadout::describe(Range(location, selected), caret,
                                             LineIndex::position(location + selected, text, paragraphs), text,
                                             counted);
    }
    m_statusBar->showCaret(readout);
}

// Only prose counts its words; the count of another document is dropped.
std::optional<CaretReadout::Words> CaretReadoutPresenter::words(const std::shared_ptr<Document>& document)
{
    if (!document || AppSettings::category(document->filePath()) != AppSettings::FontCategory::prose) {
        forgetWordCount();
        return std::nullopt;
    }
    // A different document makes the old number meaningless: the new generation turns away a count
    // still running for the previous one, and the stale mark gets this one counted.
    if (m_wordCountDocument != document.get()) {
        ++m_wordCountGeneration;
        m_wordCountDocument = document.get();
        m_documentWordCount.reset();
        m_wordCountIsStale = true;
    }
    // Each refresh while the count is stale starts the delay again, so edits at 0 and 200 ms lead
    // to one count at about 450 ms.
    if (m_wordCountIsStale)
        scheduleWordCount(document);
    // An empty count inside a present value says that words are counted but no number is known
    // yet, unlike the empty result above for a document without a count.
    return CaretReadout::Words{m_documentWordCount};
}

void CaretReadoutPresenter::forgetWordCount()
{
    ++m_wordCountGeneration;
    m_pendingWordCount->stop();
    m_wordCountTarget.reset();
    m_wordCountDocument = nullptr;
    m_documentWordCount.reset();
    // Nothing is left to count; a prose document shown later differs from the null one set here
    // and is marked stale again.
    m_wordCountIsStale = false;
}

void CaretReadoutPresenter::scheduleWordCount(std::shared_ptr<Document> document)
{
    m_wordCountTarget = std::move(document);
    m_pendingWordCount->start(wordCountDelayMs);
}

void CaretReadoutPresenter::measureWordCount(const std::shared_ptr<Document>& document)
{
    m_pendingWordCount->stop();
    // The readout has moved to another document since the delay began, so this one is no longer
    // counted.
    if (m_wordCountDocument != document.get())
        return;
    // Cleared before the text is taken, so an edit during the count marks it stale again, and the
    // refresh below does not schedule another count.
    m_wordCountIsStale = false;
    const QString text = document->textStorage()->string();
    if (!WordCount::countsDocument(text.size())) {
        // A text that is not to be counted also turns away a count still running from when it was,
        // and takes the old number off the readout.
        ++m_wordCountGeneration;
        if (m_documentWordCount) {
            m_documentWordCount.reset();
            updateReadout();
        }
        return;
    }
    // The snapshot shares the text's characters; the worker only reads them.
    const quint64 generation = ++m_wordCountGeneration;
    QPointer<CaretReadoutPresenter> self(this);
    QThreadPool::globalInstance()->start([self, text, generation] {
        const qsizetype count = text.isEmpty() ? 0 : WordCount::words(0, text.size(), text);
        // Back on the main thread, whose application object outlives the
        // pool's work.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, count, generation] {
                // The presenter may be gone by now; it is looked at only here, on the main thread,
                // where it lives.
                if (self)
                    self->wordCountArrived(count, generation);
            },
            Qt::QueuedConnection);
    });
}

void CaretReadoutPresenter::wordCountArrived(qsizetype count, quint64 generation)
{
    // The document pointer turns null by itself when the document is destroyed, which drops its
    // count too.
    if (generation != m_wordCountGeneration || !m_wordCountDocument)
        return;
    if (m_documentWordCount && *m_documentWordCount == count)
        return;
    m_documentWordCount = count;
    updateReadout();
}

} // namespace morwick
