#pragma once

#include "platform/OneShotTimer.h"
#include "textmodel/Range.h"
#include "textview/TextView.h"
#include "search/BackgroundSearch.h"
#include "search/FieldKeyFilter.h"
#include "search/SearchQuery.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace morwick {

class ChromeButton;
class FindPushButton;
class FindToggleButton;
class RoundedFieldBox;

// The find and replace strip of one pane, above its text. It searches the
// text of the view the pane points it at for the search field's text under
// three toggles (match case, whole word, regular expression), shows "3 of
// 12", paints the matches around the visible part of the view, steps from
// match to match with wrap-around and replaces the current match or all of
// them. Stepping only scrolls; the current match becomes the editor's
// selection when the bar closes.
//
// Typing searches 0.12 s after the last keystroke; options, Return and
// activation search at once. A text up to InlineSearchLimit characters is
// searched at once on the main thread; a longer one on the search thread
// (the newest search wins), and what was asked meanwhile (next, previous,
// replace) runs when its matches arrive. Every match is found and counted.
//
// Invariants after a search: matches are sorted and never empty; the
// current index is -1 exactly when there are no matches; the painted
// highlights are temporary attributes of the view's own layout manager
// (Background for the matches, EmphasizedBackground for the current one)
// within about three screens around the visible part, plus the current
// match wherever it is.
class FindBarView : public QWidget {
    Q_OBJECT
public:
    static constexpr int debounceMilliseconds = 120;
    static constexpr qsizetype InlineSearchLimit = 200000;

    explicit FindBarView(QWidget* parent = nullptr);
    ~FindBarView() override;

    // The timer of its pause after typing (the real clock's until given
    // another).
    void useTimers(const OneShotTimers& timers);

    // ---- What the pane drives
    TextView* textView() const { return m_textView; }
    // A different view (either may be null) loses this bar's highlights and
    // is searched; the same view again does nothing.
    void setTextView(TextView* view);
    bool isReplaceShown() const { return m_isReplaceShown; }
    QLineEdit* searchField() const { return m_searchField; }
    QLineEdit* replaceField() const { return m_replaceField; }

    // The bar asks to close (Escape, the Done button).
    std::function<void()> onDismiss;
    // The replace row was shown or hidden; the flag says whether to animate.
    std::function<void(bool animate)> onHeightChange;

    // A single-line seed replaces the search text; searches; focuses the
    // field with its whole text selected.
    void activate(const std::optional<QString>& seed);
    // Searches the whole text now; with `moveSelection` the current match
    // is scrolled into view (the selection never moves).
    void runSearch(bool moveSelection);
    void findNext();
    void findPrevious();
    // Selects the current match in the editor, scrolls to it and flashes it.
    void commitSelectionToEditor();
    // Removes this bar's highlights from `view` (null: its own view) and
    // stops painting until the next search or step.
    void clearHighlights(TextView* view = nullptr);
    void replaceCurrent();
    void replaceAll();
    void setReplaceShown(bool shown, bool animated);
    void applyChromeMetrics();

    // ---- State, for the pane and for tests
    const std::vector<Range>& matches() const { return m_matches; }
    int currentIndex() const { return m_currentIndex; }
    const std::optional<QString>& patternError() const { return m_patternError; }
    // Whether a search runs on the search thread now.
    bool isSearching() const { return m_search.isRunning(); }
    const QList<Range>& paintedMatches() const { return m_paintedMatches; }
    QLabel* countLabel() const { return m_countLabel; }
    RoundedFieldBox* searchBox() const { return m_searchBox; }
    RoundedFieldBox* replaceBox() const { return m_replaceBox; }
    QCheckBox* replaceToggle() const { return m_replaceToggle; }
    FindToggleButton* caseButton() const { return m_caseButton; }
    FindToggleButton* wordButton() const { return m_wordButton; }
    FindToggleButton* regexButton() const { return m_regexButton; }
    ChromeButton* prevButton() const { return m_prevButton; }
    ChromeButton* nextButton() const { return m_nextButton; }
    ChromeButton* closeButton() const { return m_closeButton; }
    FindPushButton* replaceButton() const { return m_replaceButton; }
    FindPushButton* replaceAllButton() const { return m_replaceAllButton; }

    // The character range worth painting in a view whose text has `length`
    // characters: three screens centred on the visible one.
    static Range paintWindow(TextView* view, int length);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Layout (FindBarViewLayout.cpp)
    void buildUI();
    void layoutControls();
    void toggleReplace();

    // Searching (FindBarView.cpp)
    void setNeedsSearch(bool moveSelection);
    void flushPendingSearch();
    // Runs `action` once the running background search delivered; true
    // when it was put off.
    bool deferWhileSearching(void (FindBarView::*action)());
    void takeMatches(SearchQuery::Matches found, bool moveSelection);
    std::optional<SearchQuery> currentQuery() const;
    std::optional<int> reanchored(bool forward) const;
    void step(bool forward);
    void revealCurrent();
    void updateCount();
    bool handleKey(QLineEdit* field, int key, Qt::KeyboardModifiers modifiers);
    // The edit count of the searched view's text: matches found at another
    // count are stale.
    quint64 textEditCount() const;

    // Highlights (FindBarViewHighlights.cpp)
    void applyHighlights();

    // Replacing (FindBarViewReplace.cpp)
    bool matchesAreCurrent() const;
    void applyReplacements(const QList<Document::Replacement>& replacements);

    QPointer<TextView> m_textView;
    QMetaObject::Connection m_scrollConnection;
    bool m_isReplaceShown = false;

    QCheckBox* m_replaceToggle = nullptr;
    // Return, Enter and Escape belong to the fields, not to a menu shortcut.
    FieldKeyFilter m_fieldKeys{{Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape},
                               [this](QLineEdit* field, int key, Qt::KeyboardModifiers modifiers) {
                                   return handleKey(field, key, modifiers);
                               }};
    RoundedFieldBox* m_searchBox = nullptr;
    RoundedFieldBox* m_replaceBox = nullptr;
    QLineEdit* m_searchField = nullptr;
    QLineEdit* m_replaceField = nullptr;
    QLabel* m_countLabel = nullptr;
    FindToggleButton* m_caseButton = nullptr;
    FindToggleButton* m_wordButton = nullptr;
    FindToggleButton* m_regexButton = nullptr;
    ChromeButton* m_prevButton = nullptr;
    ChromeButton* m_nextButton = nullptr;
    ChromeButton* m_closeButton = nullptr;
    FindPushButton* m_replaceButton = nullptr;
    FindPushButton* m_replaceAllButton = nullptr;

    std::vector<Range> m_matches;
    std::optional<int> m_anchoredCaret;
    int m_currentIndex = -1;
    std::optional<QString> m_patternError;
    // Why the last search ended without an answer (the expression's limit).
    std::optional<QString> m_searchFailure;
    std::unique_ptr<OneShotTimer> m_pendingSearch;
    bool m_pendingMovesSelection = false;
    BackgroundSearch m_search;
    std::vector<void (FindBarView::*)()> m_afterSearch;
    // textEditCount() when the matches were searched for.
    quint64 m_searchedEditCount = 0;

    QList<Range> m_paintedSpans;
    int m_paintedLength = 0;
    QList<Range> m_paintedMatches;
    bool m_washSuppressed = false;
};

} // namespace morwick
