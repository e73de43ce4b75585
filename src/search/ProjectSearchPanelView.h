#pragma once

#include "platform/OneShotTimer.h"
#include "search/FieldKeyFilter.h"
#include "search/ProjectSearchRunner.h"
#include "search/SearchFileResult.h"
#include "search/SearchQuery.h"

#include "textmodel/Range.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QModelIndex;

namespace morwick {

class FindPushButton;
class FindToggleButton;
class ProjectSearchOutlineView;
class RoundedFieldBox;
class SearchResultModel;
class SearchResultRowDelegate;

// Find in folder: a search field, an optional replace row, three option
// toggles, a one-line summary and the results grouped by file. Searching
// runs on the panel's own runner; opening a result and replacing are the
// owner's work, reached through the callbacks.
//
// Typing searches 0.2 s after the last keystroke; options, Return and
// activation search at once. The options, the last query and whether the
// replace row shows are stored settings. Files the user collapsed stay
// collapsed across progress reports and searches. Main thread only.
class ProjectSearchPanelView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int debounceMilliseconds = 200;

    static constexpr QLatin1String queryKey{"MorwickProjectSearchQuery"};
    static constexpr QLatin1String matchesCaseKey{"MorwickProjectSearchMatchesCase"};
    static constexpr QLatin1String wholeWordKey{"MorwickProjectSearchWholeWord"};
    static constexpr QLatin1String regexKey{"MorwickProjectSearchRegex"};
    static constexpr QLatin1String showsReplaceKey{"MorwickProjectSearchShowsReplace"};

    explicit ProjectSearchPanelView(QWidget* parent = nullptr);
    ~ProjectSearchPanelView() override;

    // The timer of its pause after typing (the real clock's until given
    // another).
    void useTimers(const OneShotTimers& timers);

    // Asks the owner to close the panel (Escape).
    std::function<void()> onDismiss;
    // Asks the owner to open a file and select a range.
    std::function<void(const QString& path, Range range)> onOpenResult;
    // Asks the owner to replace every match of the shown results.
    std::function<void(const QList<SearchFileResult>&, const SearchQuery&, const QString& replacement)> onReplaceAll;
    // The current texts of the open documents, by standardized path.
    std::function<ProjectSearchRunner::OpenBuffers()> openBuffersProvider;

    // Sets the folder, seeds the field (a seed with a line break is
    // ignored; an empty field takes the stored query), focuses it and
    // searches when it is not empty.
    void activate(const QString& root, const std::optional<QString>& seed);
    // Stops the pending and the running search; what is shown stays.
    void cancelSearch();
    // Searches the field's text now.
    void runSearchNow();
    // Hands the finished results to onReplaceAll, when they still belong to
    // the field's text.
    void requestReplaceAll();
    // Shows a text in the summary line (the outcome of a replacement); it
    // stays, whatever searches run meanwhile, until the user next acts in
    // the panel (types in a field, changes an option, searches, picks or
    // opens a result, shows or hides the replace row) or it is activated.
    void showSummary(const QString& text);
    void applyChromeMetrics();

    const std::optional<QString>& root() const { return m_root; }
    bool isSearching() const { return m_isSearching; }
    const QList<SearchFileResult>& results() const { return m_results; }
    bool hitLimit() const { return m_hitLimit; }
    const QString& summaryText() const { return m_summaryText; }
    const QSet<QString>& collapsedFiles() const { return m_collapsedFiles; }

    QLineEdit* searchField() const { return m_searchField; }
    QLineEdit* replaceField() const { return m_replaceField; }
    QCheckBox* replaceToggle() const { return m_replaceToggle; }
    FindPushButton* replaceAllButton() const { return m_replaceAllButton; }
    FindToggleButton* caseButton() const { return m_caseButton; }
    FindToggleButton* wordButton() const { return m_wordButton; }
    FindToggleButton* regexButton() const { return m_regexButton; }
    QLabel* summaryLabel() const { return m_summaryLabel; }
    RoundedFieldBox* searchBox() const { return m_searchBox; }
    ProjectSearchOutlineView* outline() const { return m_outline; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildUI();
    void layoutControls();
    void restoreOptions();
    void optionsChanged();
    void toggleReplace();
    // The user did something in the panel: the summary's note gives way.
    void userActed();
    void applyReplaceShown();
    void showResults(QList<SearchFileResult> results, bool hitLimit);
    void updateSummary();
    void setSummary(const QString& text);
    // Tells a reader the summary as news (the search ended, or its pattern
    // is not one).
    void tellSummary();
    void elideSummary();
    void setSearchTone(int tone);
    void openRow(const QModelIndex& index);
    void rowClicked(const QModelIndex& index);
    void moveSelection(int step);
    bool handleFieldKey(QLineEdit* field, int key);

    // Keys with a modifier are left to the fields. Escape belongs to the
    // fields, not to a window shortcut.
    FieldKeyFilter m_fieldKeys{{Qt::Key_Escape}, [this](QLineEdit* field, int key, Qt::KeyboardModifiers modifiers) {
                                   return modifiers == Qt::NoModifier && handleFieldKey(field, key);
                               }};
    RoundedFieldBox* m_searchBox = nullptr;
    RoundedFieldBox* m_replaceBox = nullptr;
    QLineEdit* m_searchField = nullptr;
    QLineEdit* m_replaceField = nullptr;
    FindToggleButton* m_caseButton = nullptr;
    FindToggleButton* m_wordButton = nullptr;
    FindToggleButton* m_regexButton = nullptr;
    QLabel* m_summaryLabel = nullptr;
    QCheckBox* m_replaceToggle = nullptr;
    FindPushButton* m_replaceAllButton = nullptr;
    ProjectSearchOutlineView* m_outline = nullptr;
    SearchResultModel* m_model = nullptr;
    SearchResultRowDelegate* m_delegate = nullptr;
    ProjectSearchRunner m_runner;

    std::optional<QString> m_root;
    QSet<QString> m_collapsedFiles;
    std::unique_ptr<OneShotTimer> m_pendingSearch;
    std::optional<QString> m_ranQuery;
    std::optional<SearchQuery> m_ranSearchQuery;
    bool m_isSearching = false;
    bool m_showsReplace = false;
    QList<SearchFileResult> m_results;
    QString m_summaryText;
    int m_scanned = 0;
    bool m_hitLimit = false;
    // Set while the outline is rebuilt, so the expansions it makes are not
    // taken for the user's.
    bool m_rebuilding = false;
    // A text that stands in the summary until the user acts in the panel
    // (what a replacement did, while the panel searches the changed texts).
    QString m_note;
};

} // namespace morwick
