// Find in folder: the panel's state, searching, the summary, the results
// outline and the keys of its fields. Building and placing the controls is
// in ProjectSearchPanelViewLayout.cpp.

#include "search/ProjectSearchPanelView.h"

#include "core/Defaults.h"
#include "core/Theme.h"
#include "platform/AnnouncementView.h"
#include "platform/QtOneShotTimer.h"
#include "search/FindPushButton.h"
#include "search/FindToggleButton.h"
#include "search/ProjectSearchOutlineView.h"
#include "search/ProjectSearchText.h"
#include "search/SearchResultModel.h"
#include "widgets/RoundedFieldBox.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace morwick {

ProjectSearchPanelView::ProjectSearchPanelView(QWidget* parent)
    : QWidget(parent)
{
    // The timer comes first because runSearchNow() and cancelSearch() stop m_pendingSearch without
    // testing it for null.
    useTimers(QtOneShotTimer::make);
    buildUI();
}

void ProjectSearchPanelView::useTimers(const OneShotTimers& timers)
{
    // A search still waiting on the old timer is carried over to the new one, where its full delay
    // begins again.
    const bool waiting = m_pendingSearch && m_pendingSearch->isActive();
    m_pendingSearch = timers();
    m_pendingSearch->onTimeout = [this] { runSearchNow(); };
    if (waiting)
        m_pendingSearch->start(debounceMilliseconds);
}

ProjectSearchPanelView::~ProjectSearchPanelView()
{
    m_runner.cancel();
}

// The search text comes from a non-empty seed of one line, else from what the field already holds,
// else from the stored query. A seed with a line break is ignored.
void ProjectSearchPanelView::activate(const QString& root, const std::optional<QString>& seed)
{
    m_root = root;
    m_note.clear();
    if (seed && !seed->isEmpty() && !seed->contains(u'\n'))
        m_searchField->setText(*seed);
    else if (m_searchField->text().isEmpty())
        m_searchField->setText(Defaults::store().stringValue(queryKey));
    if (window()) {
        m_searchField->setFocus(Qt::OtherFocusReason);
        m_searchField->selectAll();
    }
    if (!m_searchField->text().isEmpty())
        runSearchNow();
}

// Stops both the waiting and the running search. The results and the record of the query that ran
// stay as they are.
void ProjectSearchPanelView::cancelSearch()
{
    m_pendingSearch->stop();
    m_runner.cancel();
    m_isSearching = false;
}

// Starts a search at once, replacing any that waits or runs. Empty text and an invalid query both
// end here with cleared results and no recorded query; otherwise the query is recorded, the old
// rows are cleared and the runner reports back through the callbacks below.
void ProjectSearchPanelView::runSearchNow()
{
    m_pendingSearch->stop();
    m_runner.cancel();
    if (!m_root)
        return;
    const QString text = m_searchField->text();
    // Stored before the query is checked, so even an expression that fails to compile is kept for
    // activate().
    Defaults::store().setString(queryKey, text);
    if (text.isEmpty()) {
        m_isSearching = false;
        m_ranQuery.reset();
        m_ranSearchQuery.reset();
        setSearchTone(int(RoundedFieldBox::Tone::plain));
        showResults({}, false);
        updateSummary();
        return;
    }
    std::optional<SearchQuery> query;
    try {
        query.emplace(text, m_caseButton->isChecked(), m_wordButton->isChecked(), m_regexButton->isChecked());
    } catch (const SearchQuery::Failure& failure) {
        m_isSearching = false;
        // With no recorded query, Return searches again instead of opening a row, and
        // requestReplaceAll() does nothing.
        m_ranQuery.reset();
        m_ranSearchQuery.reset();
        setSearchTone(int(RoundedFieldBox::Tone::invalid));
        showResults({}, false);
        // The label is coloured and filled here because updateSummary() would put back the
        // ordinary colour and a count.
        QPalette palette = m_summaryLabel->palette();
        palette.setColor(QPalette::WindowText, Theme::errorText().current());
        m_summaryLabel->setPalette(palette);
        setSummary(ProjectSearchText::message(failure));
        tellSummary();
        return;
    }
    setSearchTone(int(RoundedFieldBox::Tone::plain));
    m_isSearching = true;
    // The text tells handleFieldKey() whether the field has changed since; the query, with its
    // options, is what a replacement uses.
    m_ranQuery = text;
    m_ranSearchQuery = *query;
    m_scanned = 0;
    showResults({}, false);
    updateSummary();
    const ProjectSearchRunner::OpenBuffers buffers =
        openBuffersProvider ? openBuffersProvider() : ProjectSearchRunner::OpenBuffers();
    // The callbacks hold the panel weakly, so a report that arrives after its destruction does
    // nothing.
    QPointer<ProjectSearchPanelView> self(this);
    const auto progress = [self](const ProjectSearchRunner::Progress& p) {
        if (!self)
            return;
        self->m_scanned = p.filesScanned;
        self->showResults(p.results, p.hitLimit);
        self->updateSummary();
    };
    m_runner.search(*m_root, *query, buffers, ProjectSearchRunner::Options{}, progress,
                    [self, progress](const ProjectSearchRunner::Progress& p) {
                        if (!self)
                            return;
                        // Cleared before the last report is shown: showResults() enables Replace
                        // All only when no search runs, and updateSummary() words the summary by
                        // the same flag.
                        self->m_isSearching = false;
                        progress(p);
                        self->tellSummary();
                    });
}

void ProjectSearchPanelView::tellSummary()
{
    // The count is only a label's text: a reader hears it as news, once the
    // search has ended (not at each step of a running one).
    if (m_summaryText.isEmpty() || !isVisible())
        return;
    if (AnnouncementView* announcer = AnnouncementView::of(this))
        announcer->say(m_summaryText);
}

void ProjectSearchPanelView::requestReplaceAll()
{
    // A replacement needs a finished search whose text is still in the field. With results for
    // "cat" and "cats" typed since, nothing is replaced until "cats" has been searched.
    if (m_isSearching || m_results.isEmpty() || !m_ranSearchQuery || m_ranSearchQuery->text() != m_searchField->text())
        return;
    if (onReplaceAll) {
        // Copies: the owner may search again (and so replace the results)
        // while it works.
        const auto replaceAll = onReplaceAll;
        const QList<SearchFileResult> results = m_results;
        const SearchQuery query = *m_ranSearchQuery;
        replaceAll(results, query, m_replaceField->text());
    }
}

void ProjectSearchPanelView::showSummary(const QString& text)
{
    // The note takes the place of the count in updateSummary() until userActed(), activate() or
    // optionsChanged() clears it.
    m_note = text;
    updateSummary();
}

void ProjectSearchPanelView::userActed()
{
    if (m_note.isEmpty())
        return;
    m_note.clear();
    updateSummary();
}

void ProjectSearchPanelView::restoreOptions()
{
    const DefaultsStore& store = Defaults::store();
    m_caseButton->setChecked(store.boolValue(matchesCaseKey));
    m_wordButton->setChecked(store.boolValue(wholeWordKey));
    m_regexButton->setChecked(store.boolValue(regexKey));
    // setChecked() signals nothing when the state does not change, so each toggle is restyled here
    // whatever its stored value.
    for (FindToggleButton* toggle : {m_caseButton, m_wordButton, m_regexButton}) {
        toggle->restyle();
        toggle->update();
    }
}

void ProjectSearchPanelView::optionsChanged()
{
    m_note.clear();
    DefaultsStore& store = Defaults::store();
    store.setBool(matchesCaseKey, m_caseButton->isChecked());
    store.setBool(wholeWordKey, m_wordButton->isChecked());
    store.setBool(regexKey, m_regexButton->isChecked());
    runSearchNow();
}

void ProjectSearchPanelView::toggleReplace()
{
    userActed();
    m_showsReplace = m_replaceToggle->isChecked();
    // Comes before the focus change, as Qt gives the focus only to a visible field.
    applyReplaceShown();
    Defaults::store().setBool(showsReplaceKey, m_showsReplace);
    (m_showsReplace ? m_replaceField : m_searchField)->setFocus(Qt::OtherFocusReason);
}

void ProjectSearchPanelView::showResults(QList<SearchFileResult> results, bool hitLimit)
{
    m_hitLimit = hitLimit;
    m_rebuilding = true;
    m_model->setResults(std::move(results));
    // Read back because the list was moved into the model; the loop below then pairs each row with
    // the model's own entry.
    m_results = m_model->results();
    for (int row = 0; row < m_model->rowCount(); ++row) {
        // Each report rebuilds all rows, so files are expanded anew except those listed as
        // collapsed.
        if (!m_collapsedFiles.contains(m_results[row].path))
            m_outline->expand(m_model->index(row, 0));
    }
    m_rebuilding = false;
    m_replaceAllButton->setEnabled(!m_results.isEmpty() && !m_isSearching);
    m_replaceAllButton->restyle();
    m_replaceAllButton->update();
}

void ProjectSearchPanelView::updateSummary()
{
    QPalette palette = m_summaryLabel->palette();
    palette.setColor(QPalette::WindowText, Theme::secondaryLabel().current());
    if (!m_note.isEmpty()) {
        m_summaryLabel->setPalette(palette);
        setSummary(m_note);
        return;
    }
    int total = 0;
    for (const SearchFileResult& result : std::as_const(m_results))
        total += int(result.matches.size());
    ProjectSearchText::SummaryState state;
    state.isSearching = m_isSearching;
    state.scanned = m_scanned;
    state.hasRanQuery = m_ranQuery.has_value();
    state.totalMatches = total;
    state.fileCount = m_results.size();
    state.hitLimit = m_hitLimit;
    // Zero matches count as an empty result only once the search has ended; before that more may
    // come. The next runSearchNow() resets the tone.
    if (!m_isSearching && m_ranQuery && total == 0) {
        palette.setColor(QPalette::WindowText, Theme::tertiaryLabel().current());
        setSearchTone(int(RoundedFieldBox::Tone::empty));
    }
    m_summaryLabel->setPalette(palette);
    setSummary(ProjectSearchText::summary(state));
}

void ProjectSearchPanelView::setSummary(const QString& text)
{
    // Kept for tellSummary(), which announces it later. The label's visibility is settled before
    // the controls are laid out.
    m_summaryText = text;
    m_summaryLabel->setVisible(!text.isEmpty());
    layoutControls();
}

void ProjectSearchPanelView::setSearchTone(int tone)
{
    const auto value = RoundedFieldBox::Tone(tone);
    // Reports come repeatedly during a search, so an unchanged tone costs no repaint.
    if (m_searchBox->tone() == value)
        return;
    m_searchBox->setTone(value);
    m_searchBox->update();
}

void ProjectSearchPanelView::openRow(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const SearchFileResult* file = m_model->file(index);
    if (!file)
        return;
    const SearchMatch* match = m_model->match(index);
    if (!match && file->matches.isEmpty())
        return;
    // A file row has no match of its own and opens at the file's first one.
    const Range range = match ? match->range : file->matches.front().range;
    if (onOpenResult) {
        const auto open = onOpenResult;
        open(file->path, range);
    }
}

void ProjectSearchPanelView::rowClicked(const QModelIndex& index)
{
    userActed();
    openRow(index.isValid() ? index : m_outline->currentIndex());
}

void ProjectSearchPanelView::moveSelection(int step)
{
    // The visible rows in order: file rows and the match rows of expanded
    // files alike.
    QModelIndex first = m_model->index(0, 0);
    if (!first.isValid())
        return;
    QModelIndex last = m_model->index(m_model->rowCount() - 1, 0);
    // Goes down to the last visible row: if the last file is expanded and has 4 matches, that is
    // its row 3.
    while (m_outline->isExpanded(last) && m_model->rowCount(last) > 0)
        last = m_model->index(m_model->rowCount(last) - 1, 0, last);
    // A view can have a current index with nothing selected, so the selection decides whether
    // there is a row to step from.
    const QModelIndex current = m_outline->selectionModel()->hasSelection() ? m_outline->currentIndex() : QModelIndex();
    QModelIndex target;
    if (!current.isValid()) {
        target = step > 0 ? first : last;
    } else {
        // No wrapping: past the first or last row the index is invalid and the selection stays
        // put.
        target = step > 0 ? m_outline->indexBelow(current) : m_outline->indexAbove(current);
        if (!target.isValid())
            target = current;
    }
    m_outline->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    m_outline->scrollTo(target);
}

// True means the key was used up here; false leaves it to the field.
bool ProjectSearchPanelView::handleFieldKey(QLineEdit* field, int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        userActed();
        // Return in the replacement field replaces. In the search field it opens the selected row
        // if the text is the one last searched, else it searches: after "foo" has run, typing
        // "food" makes Return search. Without a selection openRow() gets an invalid index and does
        // nothing.
        if (field == m_replaceField)
            requestReplaceAll();
        else if (m_ranQuery && *m_ranQuery == m_searchField->text())
            openRow(m_outline->selectionModel()->hasSelection() ? m_outline->currentIndex() : QModelIndex());
        else
            runSearchNow();
        return true;
    case Qt::Key_Escape:
        if (onDismiss) {
            const auto dismiss = onDismiss;
            dismiss();
        }
        return true;
    case Qt::Key_Down:
        userActed();
        moveSelection(1);
        return true;
    case Qt::Key_Up:
        userActed();
        moveSelection(-1);
        return true;
    default:
        return false;
    }
}

} // namespace morwick
