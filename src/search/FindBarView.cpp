// The find bar: its state, searching, stepping, the count and its keys.

#include "search/FindBarView.h"

#include "core/Theme.h"
#include "platform/QtOneShotTimer.h"
#include "textview/FindIndicator.h"
#include "textview/TextScrollView.h"
#include "textmodel/TextStorage.h"
#include "search/FindPushButton.h"
#include "search/MatchList.h"
#include "widgets/RoundedFieldBox.h"
#include "widgets/ChromeButton.h"
#include "search/FindToggleButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <limits>

namespace morwick {

namespace {

// The largest int rather than the largest qsizetype, because stepping casts the number of matches
// to int.
constexpr qsizetype unlimited = std::numeric_limits<int>::max();

} // namespace

FindBarView::FindBarView(QWidget* parent)
    : QWidget(parent)
{
    setMinimumHeight(0);
    // Comes before buildUI so that the timer exists by the time there are widgets: runSearch uses
    // it without a null check.
    useTimers(QtOneShotTimer::make);
    buildUI();
}

// Swaps the source of timers. A search that was waiting is carried over to the new timer, but
// waits the full delay again.
void FindBarView::useTimers(const OneShotTimers& timers)
{
    const bool waiting = m_pendingSearch && m_pendingSearch->isActive();
    m_pendingSearch = timers();
    m_pendingSearch->onTimeout = [this] { runSearch(m_pendingMovesSelection); };
    if (waiting)
        m_pendingSearch->start(debounceMilliseconds);
}

FindBarView::~FindBarView()
{
    // The timer's callback holds a bare pointer to this bar, so it must not fire from here on.
    m_pendingSearch->stop();
    m_search.cancel();
}

quint64 FindBarView::textEditCount() const
{
    const TextStorage* storage = m_textView ? m_textView->textStorage() : nullptr;
    return storage ? storage->editCount() : 0;
}

void FindBarView::setTextView(TextView* view)
{
    if (view == m_textView)
        return;
    // The old view loses its highlights while the match state is still the one they were drawn
    // from; runSearch at the end discards that state. It runs for a null view too, which leaves
    // the bar without matches.
    TextView* old = m_textView;
    if (old)
        clearHighlights(old);
    QObject::disconnect(m_scrollConnection);
    m_textView = view;
    // Repaint the highlights of the new view as it scrolls.
    if (view && view->enclosingScrollView()) {
        QPointer<TextView> watched(view);
        m_scrollConnection = connect(view->enclosingScrollView(), &TextScrollView::boundsDidChange, this,
                                     [this, watched] {
                                         if (watched && watched == m_textView)
                                             applyHighlights();
                                     });
    }
    runSearch(false);
}

void FindBarView::activate(const std::optional<QString>& seed)
{
    // A seed with a line break is ignored and the field keeps its earlier text, which is then
    // searched.
    if (seed && !seed->isEmpty() && !seed->contains(QLatin1Char('\n')))
        m_searchField->setText(*seed);
    runSearch(false);
    m_searchField->setFocus(Qt::OtherFocusReason);
    m_searchField->selectAll();
}

// ---- Searching

void FindBarView::setNeedsSearch(bool moveSelection)
{
    // The latest call decides: true followed by false before the timer fires gives a search that
    // does not scroll.
    m_pendingMovesSelection = moveSelection;
    m_pendingSearch->start(debounceMilliseconds);
}

// Stepping and committing call this first, so that they act on what the field says now and not on
// the matches of an earlier text.
void FindBarView::flushPendingSearch()
{
    if (m_pendingSearch->isActive())
        runSearch(m_pendingMovesSelection);
}

// True tells the caller to return at once: the action is queued and takeMatches calls it again
// when the matches are there. Repeats are kept, so three presses of Return during a search become
// three steps.
bool FindBarView::deferWhileSearching(void (FindBarView::*action)())
{
    if (!m_search.isRunning())
        return false;
    m_afterSearch.push_back(action);
    return true;
}

std::optional<SearchQuery> FindBarView::currentQuery() const
{
    try {
        return SearchQuery(m_searchField->text(), m_caseButton->isChecked(), m_wordButton->isChecked(),
                           m_regexButton->isChecked());
    } catch (const SearchQuery::Failure&) {
        // The reason is lost here; runSearch builds its own query to be able to show it.
        return std::nullopt;
    }
}

void FindBarView::runSearch(bool moveSelection)
{
    // Everything of the previous search goes first, so the early returns below leave no old match,
    // error or queued action behind.
    m_pendingSearch->stop();
    m_search.cancel();
    m_afterSearch.clear();
    m_matches.clear();
    m_currentIndex = -1;
    m_patternError.reset();
    m_searchFailure.reset();

    TextView* view = m_textView;
    if (!view || m_searchField->text().isEmpty()) {
        clearHighlights(view);
        updateCount();
        return;
    }
    const QString pattern = m_searchField->text();
    const bool matchesCase = m_caseButton->isChecked();
    const bool wholeWord = m_wordButton->isChecked();
    const bool isRegex = m_regexButton->isChecked();
    std::optional<SearchQuery> query;
    try {
        query.emplace(pattern, matchesCase, wholeWord, isRegex);
    } catch (const SearchQuery::Failure& failure) {
        // Only a bad pattern gets a message. After any other failure there is no error and no
        // match, and the count reads "No results".
        if (failure.kind() == SearchQuery::Failure::Kind::invalidPattern)
            m_patternError = failure.reason();
        clearHighlights(view);
        updateCount();
        return;
    }

    // The storage's text is shared, not copied, with the search.
    const QString text = view->string();
    // Read together with the text, so it belongs to the text searched even if edits follow before
    // the matches arrive.
    m_searchedEditCount = textEditCount();
    // A short text is searched before this returns, so a caller that flushed a pending search can
    // use the matches straight away. A longer one leaves the search running, and the caller has to
    // defer.
    if (text.size() <= InlineSearchLimit) {
        takeMatches(query->matches(text, unlimited), moveSelection);
        return;
    }
    updateCount();
    QPointer<FindBarView> self(this);
    m_search.run([self, text, pattern, matchesCase, wholeWord, isRegex,
                  moveSelection](const std::atomic<bool>& stop) -> BackgroundSearch::Continuation {
        // Built again here: the search thread uses an expression of its own.
        const SearchQuery query(pattern, matchesCase, wholeWord, isRegex);
        // Held by a shared pointer because std::function copies what it captures; copying the
        // continuation then does not copy the matches.
        auto found = std::make_shared<SearchQuery::Matches>(query.matches(text, unlimited, &stop));
        return [self, found, moveSelection] {
            if (self)
                self->takeMatches(std::move(*found), moveSelection);
        };
    });
}

void FindBarView::takeMatches(SearchQuery::Matches found, bool moveSelection)
{
    TextView* view = m_textView;
    // Matches found before the limit are not used, and queued steps are dropped since there is
    // nothing to step through.
    if (found.exceededMatchLimit) {
        m_searchFailure = QStringLiteral("too complex to search");
        m_afterSearch.clear();
        clearHighlights(view);
        updateCount();
        return;
    }
    m_matches = std::move(found.ranges);
    const int caret = view ? view->selectedRange().loc : 0;
    m_currentIndex = MatchList::currentIndex(m_matches, caret);
    // Remembers the caret this index was chosen for, so the next step moves on from the index
    // unless the caret has moved.
    m_anchoredCaret = caret;
    if (moveSelection)
        revealCurrent();
    m_washSuppressed = false;
    applyHighlights();
    updateCount();
    // Taken out of the member first: an action may call runSearch, which clears the queue, or may
    // defer itself and add to it, and either would upset a loop over the member.
    const std::vector<void (FindBarView::*)()> queued = std::exchange(m_afterSearch, {});
    QPointer<FindBarView> self(this);
    for (size_t i = 0; i < queued.size(); ++i) {
        // An action can destroy the bar, so this is tested before each one.
        if (!self)
            return;
        // If the second of three actions starts a search and defers itself, it is already in the
        // queue and the third is added behind it, which keeps their order.
        if (m_search.isRunning()) {
            // An action searched again: the rest waits for that search.
            m_afterSearch.insert(m_afterSearch.end(), queued.begin() + qsizetype(i), queued.end());
            return;
        }
        (this->*queued[i])();
    }
}

// ---- Stepping

std::optional<int> FindBarView::reanchored(bool forward) const
{
    if (!m_textView || m_matches.empty())
        return std::nullopt;
    const int caret = m_textView->selectedRange().loc;
    // With the caret still at 40, where it was at the last step, the answer is empty and step
    // counts on from the current match. After a click at 200 the match is chosen from 200 instead.
    if (m_anchoredCaret && *m_anchoredCaret == caret)
        return std::nullopt;
    return MatchList::reanchored(m_matches, caret, forward);
}

void FindBarView::step(bool forward)
{
    // Flushing has to precede the deferral test, since the flush itself may start a background
    // search.
    flushPendingSearch();
    if (deferWhileSearching(forward ? &FindBarView::findNext : &FindBarView::findPrevious))
        return;
    if (m_matches.empty())
        return;
    const std::optional<int> moved = reanchored(forward);
    m_currentIndex = moved ? *moved : MatchList::stepped(int(m_matches.size()), m_currentIndex, forward);
    // Stepping only scrolls and leaves the selection alone, so the caret is noted as it stands.
    m_anchoredCaret = m_textView ? std::optional<int>(m_textView->selectedRange().loc) : std::nullopt;
    revealCurrent();
    m_washSuppressed = false;
    applyHighlights();
    updateCount();
}

void FindBarView::findNext()
{
    step(true);
}

void FindBarView::findPrevious()
{
    step(false);
}

void FindBarView::revealCurrent()
{
    if (m_textView && m_currentIndex >= 0 && m_currentIndex < int(m_matches.size()))
        m_textView->scrollRangeToVisible(m_matches[size_t(m_currentIndex)]);
}

void FindBarView::commitSelectionToEditor()
{
    flushPendingSearch();
    if (deferWhileSearching(&FindBarView::commitSelectionToEditor))
        return;
    if (!m_textView || m_currentIndex < 0 || m_currentIndex >= int(m_matches.size()))
        return;
    const Range match = m_matches[size_t(m_currentIndex)];
    // The text may have shrunk since the search: a match from 90 to 100 no longer fits a text of
    // 95 characters.
    if (match.end() > m_textView->string().size())
        return;
    m_textView->setSelectedRange(match);
    // Selecting the match moves the caret; without this the next step would take that for a move
    // by the user and choose afresh.
    m_anchoredCaret = match.loc;
    m_textView->scrollRangeToVisible(match);
    m_textView->findIndicator().show(match);
}

// ---- Count and tone

void FindBarView::updateCount()
{
    const bool empty = m_searchField->text().isEmpty();
    const std::optional<QString> error = m_patternError ? m_patternError : m_searchFailure;
    QPalette palette = m_countLabel->palette();
    // The order of the cases matters: an empty field shows nothing even if an error is set, and an
    // error hides any count.
    if (empty) {
        m_countLabel->clear();
    } else if (error) {
        m_countLabel->setText(*error);
        palette.setColor(QPalette::WindowText, Theme::errorText().current());
    } else if (m_search.isRunning()) {
        // The count of the previous search stays until the new one arrives.
    } else if (m_matches.empty()) {
        m_countLabel->setText(QStringLiteral("No results"));
        palette.setColor(QPalette::WindowText, Theme::systemTertiaryLabel().current());
    } else {
        m_countLabel->setText(MatchList::countText(m_currentIndex, qsizetype(m_matches.size())));
        palette.setColor(QPalette::WindowText, Theme::systemSecondaryLabel().current());
    }
    m_countLabel->setPalette(palette);

    const bool hasMatches = !m_matches.empty();
    // A button that goes dim while it has the focus would hand it to the
    // next widget in the chain, a container that takes no keys (after
    // Replace All, say): the editor takes it back instead.
    if (!hasMatches && m_textView) {
        // Must come before the buttons are disabled below, because Qt moves the focus away from a
        // widget as it is disabled.
        QWidget* focused = QApplication::focusWidget();
        if (focused && (focused == m_prevButton || focused == m_nextButton || focused == m_replaceButton
                        || focused == m_replaceAllButton))
            m_textView->setFocus(Qt::OtherFocusReason);
    }
    for (QWidget* button : {static_cast<QWidget*>(m_prevButton), static_cast<QWidget*>(m_nextButton),
                            static_cast<QWidget*>(m_replaceButton), static_cast<QWidget*>(m_replaceAllButton)})
        button->setEnabled(hasMatches);

    RoundedFieldBox::Tone tone = RoundedFieldBox::Tone::plain;
    if (!empty && error)
        tone = RoundedFieldBox::Tone::invalid;
    else if (!empty && !hasMatches && !m_search.isRunning())
        tone = RoundedFieldBox::Tone::empty;
    if (tone != m_searchBox->tone()) {
        m_searchBox->setTone(tone);
        m_searchBox->update();
    }
    layoutControls();
}

// ---- Keys and focus of the two fields

bool FindBarView::handleKey(QLineEdit* field, int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Shift is tested before the field, so Shift+Return in the replace field steps back and
        // replaces nothing.
        if (modifiers & Qt::ShiftModifier)
            findPrevious();
        else if (field == m_replaceField)
            replaceCurrent();
        else
            findNext();
        return true;
    }
    if (key == Qt::Key_Escape) {
        if (onDismiss) {
            // Called through a copy, so the function stays alive if the call replaces onDismiss or
            // destroys the bar.
            const auto dismiss = onDismiss;
            dismiss();
        }
        return true;
    }
    // Any other Tab is left to Qt's own focus order.
    if (key == Qt::Key_Tab && modifiers == Qt::NoModifier && field == m_searchField && m_isReplaceShown) {
        m_replaceField->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}

} // namespace morwick
