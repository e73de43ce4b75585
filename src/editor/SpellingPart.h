#pragma once

#include "colouring/SyntaxToken.h"
#include "textmodel/RunList.h"
#include "textview/TextViewPart.h"

#include <functional>
#include <memory>
#include <optional>

namespace morwick {

class EditorTextView;
class SpellingFinder;
class SpellingUnderlines;

// Spelling in an editor view: the underlines of misspelled words as one
// types (SpellingUnderlines), Check Document Now and the spelling panel,
// the correction of a misspelled word that typing ends, and what a screen
// reader hears of both. A prose document is checked whole; a source
// document only in the comments and strings of its language, whose runs it
// keeps from the view's colouring and carries through the edits since.
class SpellingPart final : public TextViewPart {
public:
    explicit SpellingPart(EditorTextView& view);
    ~SpellingPart() override;

    SpellingUnderlines& underlines() { return *m_underlines; }

    // Check Document Now: selects and shows the next misspelled word from
    // the caret, wrapping round once; tells the user when none is left.
    void checkSpelling();
    // Show Spelling and Grammar: the window's spelling panel, on this view.
    void showSpellingPanel();
    // Looks for the next misspelled word from the end of the selection, off
    // the GUI thread, selects and shows it, then calls `done` with it (none
    // when no word is misspelled). A newer search replaces an unfinished
    // one; a search that an edit overtook looks again.
    void findNextMisspelling(std::function<void(std::optional<Range>)> done);
    bool isFindingMisspelling() const;
    // Whether spelling looks at the whole text rather than at the comments
    // and strings of the document's language.
    bool coversWholeText() const;
    // The comment and string runs of the view's colouring, carried through
    // the edits since; text typed at the end of a run joins it.
    const RunList& runs() const { return m_runs; }
    // The colouring's tokens of the text as it is now, and that the
    // document's language or name may have changed.
    void syntaxRunsDidChange(const QList<SyntaxToken>& tokens);
    void syntaxMayHaveChanged();
    // The dictionary's first guess for `word` of the text, when spelling
    // looks at it, the view is editable and the word is misspelled.
    std::optional<QString> guess(Range word) const;
    // Whether typing goes on at `position` (see SpellingUnderlines).
    bool isTypingAt(int position) const;
    // A misspelled word underlined is "invalid:spelling" to a reader; the
    // text between such words has no attributes (see
    // TextView::accessibleAttributes).
    QString accessibleAttributes(int offset, Range* run) const;
    // Tells a screen reader `message` about spelling; silent without one.
    void announce(const QString& message);

    // ---- TextViewPart
    void drawOverText(QPainter* painter, const QRectF& rect) override;
    bool respondsTo(const QString& action) const override;
    bool perform(const QString& action) override;
    void editFollowed(const TextChange& change) override;
    void caretsSettled(bool afterEdits) override;

private:
    void runsFollowEdit(const TextChange& change);
    // Whether spelling looks at `word` of the text.
    bool counts(Range word) const;

    EditorTextView& m_view;
    std::unique_ptr<SpellingUnderlines> m_underlines;
    std::unique_ptr<SpellingFinder> m_finder;
    RunList m_runs;
};

} // namespace morwick
