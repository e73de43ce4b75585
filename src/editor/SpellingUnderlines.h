#pragma once

#include "core/CodeFences.h"
#include "textmodel/Range.h"
#include "textmodel/RunList.h"
#include "textmodel/TextChange.h"
#include "colouring/SyntaxToken.h"

#include <QList>
#include <QObject>
#include <QString>

#include <algorithm>
#include <memory>
#include <vector>

class QPainter;
class QRectF;
class QThreadPool;

namespace morwick {

class EditorTextView;
class SpellChecker;

// Checking spelling while typing for one editor view: while the setting is
// on, the misspelled words of the text the view shows are underlined with a
// red wavy line. Which text counts depends on the document: in prose all of
// it, in Markdown all but its fenced code blocks, in source code only the
// comments and strings of the view's colouring.
//
// The dictionary is asked off the GUI thread. A check takes the unchecked
// parts of what the window shows (and a margin around it), copies their
// characters and hands them to a worker; the words it finds come back on the
// main thread and are kept only if nothing they depend on changed meanwhile
// (the text, the colouring's runs, the fences, the learned words). What was
// checked and what was found are kept as runs that move with every edit; an
// edit marks only the words around it to be checked again, so a keystroke
// costs the same in a short text as in a long one.
//
// A word still being typed (an empty caret at or inside it, right after an
// edit there) is not underlined until the caret leaves it.
//
// It belongs to its view and refers back to it; it owns its runs and its
// observers, not the checker (shared and thread-safe) nor the worker pool.
class SpellingUnderlines final : public QObject {
    Q_OBJECT
public:
    // How far past the shown rows the text is checked ahead of a scroll, in
    // paragraphs and at most in characters, on either side.
    static constexpr int marginParagraphs = 30;
    static constexpr int marginCharacters = 4096;
    // A check reads at most this many characters; more wait for the next.
    static constexpr int charactersPerCheck = 32768;
    // How far from an edit a word boundary is looked for; a run of
    // characters longer than this without a space is cut there.
    static constexpr int boundaryReach = 256;

    SpellingUnderlines(EditorTextView& view, SpellChecker& checker, QThreadPool& pool);
    ~SpellingUnderlines() override;

    // The pool of one thread that checks spelling for every view.
    static QThreadPool& sharedPool();

    // Whether checking while typing is on.
    bool isEnabled() const { return m_enabled; }
    // The underlined words that meet `range`, in order: the misspelled words
    // found so far, less the words being typed and the folded ones.
    QList<Range> underlines(Range range) const;
    // Whether the text the window shows (with its margin) is checked, and no
    // check waits or runs; always when checking is off.
    bool isUpToDate();
    // Whether the rows the window shows are checked (the margin around them
    // may still be on its way); always when checking is off.
    bool isShownTextChecked();
    // How many characters were handed to the dictionary so far (tests and
    // benchmarks of the cost of an edit).
    qint64 checkedCharacterCount() const { return m_checkedCharacters; }
    // Whether typing goes on at `position`: a caret stands where the edits
    // of the last turn ended.
    bool isTypingAt(int position) const { return std::binary_search(m_typingAt.begin(), m_typingAt.end(), position); }

    // ---- Followed by the view
    // Each edit of the text, whoever made it.
    void textDidChange(const TextChange& change);
    // The carets were placed after the edits of a turn.
    void editsFollowed();
    // The carets moved without an edit.
    void caretsMoved();
    // The document's language or name may have changed.
    void syntaxMayHaveChanged();
    // The colouring's runs, of the text as it is now.
    void syntaxRunsDidChange(const QList<SyntaxToken>& tokens);
    // Underlines the words in `rect` (view coordinates), after the text.
    void draw(QPainter* painter, const QRectF& rect);

Q_SIGNALS:
    // Checked words came back and changed what is underlined.
    void underlinesChanged();

private:
    enum class Mode { prose, markdown, source };
    // The characters of one check: a stretch of the text with two characters
    // of context on either side, where it is checked (`span`, absolute) and
    // which parts of it count (`within`, relative to `text`).
    struct Stretch {
        int offset = 0;
        QString text;
        Range span;
        QList<Range> within;
    };
    struct Found {
        Range span;
        QList<Range> words;
    };

    Mode currentMode() const;
    // The mode, worked out when first needed.
    Mode mode();
    void settingDidChange();
    void wordsDidChange();
    // Forgets every answer and underline; the shown text is checked afresh.
    void reset();
    void postCheck();
    void check();
    void checked(quint64 stamp, int generation, const QList<Found>& found);
    void scanFences();
    void fencesScanned(quint64 edits, const QList<CodeFences::Line>& lines);
    // Reads the fence lines of the lines an edit touched again; whether they
    // changed.
    bool fencesFollowEdit(Range edited);
    // Works out the code blocks from the fence lines; from where they differ
    // from `before` on, the text is checked again.
    void rebuildCodeBlocks(const QList<Range>& before);
    // The characters to check, in order: the shown rows and a margin (or
    // the shown rows alone), less folded text.
    enum class Margin { none, around };
    QList<Range> wantedRanges(Margin margin = Margin::around);
    // The unchecked stretches of `ranges`, cut at word boundaries.
    QList<Range> uncheckedStretches(const QList<Range>& ranges) const;
    // The parts of `span` whose words count.
    QList<Range> countedParts(Range span) const;
    // Where the nearest word boundary at or before (after) `p` is, looking
    // no further than boundaryReach.
    int boundaryBefore(int p) const;
    int boundaryAfter(int p) const;
    bool isBoundary(int p) const;
    // The lines that hold `range`, read at most SpellingScope's Markdown
    // reach beyond it.
    Range lineAround(Range range) const;
    // The start (end) of the characters next to `p` that a word may be made
    // of, looking no further than boundaryReach: an edit at `p` changes the
    // words from there to there.
    int wordStart(int p) const;
    int wordEnd(int p) const;
    bool isBeingTyped(Range word) const;
    void repaintWords(const std::vector<RunList::Run>& words);
    void uncheck(Range range);
    void markChecked(Range span);

    EditorTextView& m_view;
    SpellChecker& m_checker;
    QThreadPool& m_pool;
    bool m_enabled = false;
    Mode m_mode = Mode::prose;
    bool m_modeKnown = false;
    // The misspelled words found, what was checked, the colouring's comment
    // and string runs, and the fence lines (a fence packed in the colour).
    RunList m_misspelled;
    RunList m_checked;
    RunList m_counted;
    RunList m_fenceLines;
    QList<Range> m_codeBlocks;
    bool m_fencesKnown = false;
    bool m_fenceScanRunning = false;
    // Empty carets right after an edit (in order), and the ends of this
    // turn's edits.
    QList<int> m_typingAt;
    QList<int> m_editEnds;
    // Grows whenever an answer in flight may have become wrong.
    quint64 m_stamp = 0;
    // Counts edits, for the fence scan.
    quint64 m_edits = 0;
    bool m_checkRunning = false;
    bool m_checkPosted = false;
    qint64 m_checkedCharacters = 0;
};

} // namespace morwick
