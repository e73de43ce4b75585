#pragma once

#include "core/DocumentTextView.h"
#include "core/IndentationStyle.h"
#include "editor/BracketMatch.h"
#include "editor/ChordRecognizer.h"
#include "editor/ColumnSelection.h"
#include "editor/CommentSyntax.h"
#include "editor/LineOperations.h"
#include "editor/MultiCursorController.h"
#include "editor/TextTransforms.h"
#include "textview/LayoutManagerDelegate.h"
#include "textmodel/RunList.h"
#include "textview/TextView.h"
#include "colouring/SyntaxToken.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace morwick {

class Document;
class EditorScrollView;
class MenuItem;
class SpellingFinder;
class SpellingUnderlines;
namespace TypingRules {
struct Options;
}

// The editing surface of one pane tab: a text view with its own layout
// manager on the shared text storage of a document. It routes keystrokes and
// commands to its carets (drawn and blinked, when there are several, by its
// MultiCursorController), applies the typing, pairing, Tab and Return rules
// at every caret as plans (TypingRules), and colours
// its own layout by syntax; the colours are temporary attributes, never part
// of the shared text. It follows every edit of the text, whoever made it,
// from the storage's edit hook: its folds before the layout, then its colours
// at once, and its caret decorations, its gutter and its owner's caret
// readout once the carets are placed after the edit (or the turn ends).
//
// It owns its caret controller, its spelling underlines, its re-colouring
// timer, its settings observer and its spelling search; it does not own its
// document (held weakly), its layout manager or its scroll view. It reports
// upward only through onDidBecomeFocused, onSelectionChange and onTextEdited.
//
// Made for a document by make(); the pane wraps it with makeScrollView().
class EditorTextView final : public TextView, public DocumentTextView, public LayoutManagerDelegate {
    Q_OBJECT
public:
    // Re-colouring waits this long after the last edit of a burst.
    static constexpr int highlightDelayMilliseconds = 120;

    explicit EditorTextView(LayoutManager* layoutManager, QWidget* parent = nullptr);
    ~EditorTextView() override;

    // A new view of `document` on a layout manager of its own (which lives as
    // long as the view), registered with the document and coloured at once.
    // The caller owns it.
    static EditorTextView* make(Document& document);
    // The editor view behind one of a document's views, or null.
    static EditorTextView* from(DocumentTextView* view);

    // Builds the scroll view of a pane tab around `view`: the view becomes
    // its document view, and wrap and line numbers follow the settings. The
    // caller owns the result (which owns the view).
    static EditorScrollView* makeScrollView(EditorTextView* view);

    // Set by the pane: called after the view became the focused view, after
    // a selection change that no edit made, and once after the edits of a
    // turn (whoever made them) were followed.
    std::function<void()> onDidBecomeFocused;
    std::function<void()> onSelectionChange;
    std::function<void()> onTextEdited;
    // Set by the pane: a two-stroke chord waits for its second stroke (the
    // hint to show, with no expiry), and the wait has ended. The owner fades
    // the hint only when no timed message is showing over it.
    std::function<void(const QString& hint)> onChordPending;
    std::function<void()> onChordEnded;

    MultiCursorController& cursors();
    const MultiCursorController& cursors() const;
    // The misspelled words underlined while checking spelling as one types.
    SpellingUnderlines& spellingUnderlines() { return *m_spelling; }

    // The indentation in force: the document's, or the settings' without one.
    IndentationStyle indentationStyle() const;

    // Shows or hides the gutter as the line-number setting says.
    void applyLineNumberSetting();

    bool isSyntaxColored() const { return m_isSyntaxColored; }
    // Whether a debounced re-colouring is waiting.
    bool isSyntaxHighlightingPending() const { return m_pendingHighlight->isActive(); }
    // The re-colouring's delay and the carets' blink run on these timers too.
    void useTimers(const OneShotTimers& timers) override;

    // ---- Line commands, comments, case conversions, sorting and trimming,
    // and the line clipboard (EditorTextViewLineCommands.cpp). Each computes
    // its plan from every caret and the unedited text and edits through
    // apply, as one undo step named after it.
    void moveLinesUp();
    void moveLinesDown();
    void duplicateLines();
    void indentLines();
    void outdentLines();
    void insertLineAfter();
    void insertLineBefore();
    void toggleComment();
    void toggleBlockComment();
    void convertToUpperCase();
    void convertToLowerCase();
    void convertToTitleCase();
    void swapCase();
    void convertToLowerCamelCase();
    void convertToUpperCamelCase();
    void convertToSnakeCase();
    void convertToKebabCase();
    void sortLines();
    void sortLinesCaseSensitive();
    void reverseLines();
    void uniqueLines();
    void shuffleLines();
    void trimTrailingWhitespace();
    // With only empty carets, Copy and Cut take their whole lines, marked as
    // a line copy on the clipboard.
    void copy() override;
    void cut() override;
    // These commands and Copy, Cut and Paste.
    static bool isLineCommand(const QString& action);
    // Performs one of them; false for any other action.
    bool performLineCommand(const QString& action);

    // ---- DocumentTextView
    TextView* textView() override { return this; }
    Document* document() const override;
    void setDocument(Document* document) override;
    void configureForMorwick() override;
    void applySyntaxHighlighting() override;
    // Set by the pane: while this view is not on screen (a background tab)
    // its colouring waits until it is first shown.
    void setColoursOnlyWhenShown(bool only) { m_coloursOnlyWhenShown = only; }
    // Whether a colouring waits for the view to be shown.
    bool isSyntaxHighlightingWaitingToBeShown() const { return m_highlightWhenShown; }
    void setNeedsSyntaxHighlighting() override;
    void refreshLineNumberRuler() override;
    QList<Range> caretRanges() const override;
    void setCaretRanges(const QList<Range>& ranges) override;
    LayoutManagerDelegate* layoutManagerDelegate() override { return this; }

    // ---- Overrides of the text view
    using TextView::setCarets;
    void setCarets(const CaretSet& carets, const CaretUpdate& placement) override;
    void editWillBeLaidOut(const TextChange& change) override;
    void caretsDidFollowEdit(const TextChange& change, const CaretSet& before) override;
    void didFollowEdit(const TextChange& change) override;
    // Whether the caret decorations, the gutter and the owner have still to
    // hear of an edit.
    bool isEditFollowUpPending() const { return m_editFollowUpPending; }
    void insertText(const QString& text) override;
    void doCommand(const QString& selector) override;
    void deleteBackward() override;
    void insertTab() override;
    void insertBacktab() override;
    void insertNewline() override;
    void insertLineBreak() override;
    void cancelOperation() override;
    void paste() override;
    void draw(QPainter* painter, const QRectF& rect) override;
    void appearanceChanged() override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // ---- The editor's commands beside the text view's (EditorTextViewCommands.cpp)
    bool respondsTo(const QString& action) const override;
    void perform(const QString& action, QObject* sender) override;
    bool validate(MenuItem* item) override;
    // Whether the editor's commands are enabled; others go to the text view.
    bool validateUserInterfaceItem(MenuItem* item);
    QMenu* menu(QContextMenuEvent* event) override;
    // Appends Sort Lines, Sort Lines (Case Sensitive) and Permute Lines to a
    // menu; shared by the main menu's Edit section and the context menu.
    static void addLineCommands(QMenu* menu);

    // ---- Bookmarks of the document (EditorTextViewBookmarks.cpp)
    void toggleBookmark();
    void nextBookmark();
    void previousBookmark();
    void selectAllBookmarks();
    void clearBookmarks();
    // Tells a screen reader whether the line holding `offset` is bookmarked
    // now; silent without one or outside a window.
    void announceBookmark(int offset, Document* document);

    // ---- Spelling (EditorTextViewSpelling.cpp). A prose document is checked
    // whole; a source document only in the comments and strings of its
    // language.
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
    bool spellingCoversWholeText() const;
    // The comment and string runs of the view's colouring, carried through
    // the edits since; text typed at the end of a run joins it.
    const RunList& spellingRuns() const { return m_spellingRuns; }
    // A misspelled word underlined is "invalid:spelling" to a reader.
    QString accessibleAttributes(int offset, Range* run) const override;
    // Tells a screen reader `message` about spelling; silent without one.
    void announceSpelling(const QString& message);

    // ---- Key chords (EditorTextViewChords.cpp)
    bool performKeyEquivalent(QKeyEvent* event) override;
    const ChordRecognizer& chords() const { return m_chords; }

    // ---- Indent guides, whitespace markers and fold badges, drawn over the
    // text (EditorTextViewOverlays.cpp)
    // The guide rectangles of the lines in a dirty rectangle (code files only).
    QList<QRectF> indentGuideRects(const QRectF& rect);
    void drawIndentGuides(QPainter* painter, const QRectF& rect);
    // The "…" badge after the header of every fold that meets the rectangle:
    // one per outermost fold, 6 points after its header's text.
    QList<QRectF> foldBadgeRects(const QRectF& rect);
    void drawFoldBadges(QPainter* painter, const QRectF& rect);
    // The badge text's font: the interface font, 3 points below the editor
    // font (at least 9), semibold.
    static QFont foldBadgeFont(const QFont& editorFont);
    // Redraws only the rows of the visible badges (after folds merely moved).
    void invalidateFoldBadges();

    // The rules of typing as the settings and the document have them now.
    TypingRules::Options typingOptions() const;

    // ---- Folding (EditorTextViewFolding.cpp). Folds belong to this view:
    // sorted by location, nested or touching, never partly overlapping.
    const QList<Range>& foldedRanges() const { return m_foldedRanges; }
    // Entry i is the largest end among folds 0…i.
    const QList<int>& foldEndCeilings() const { return m_foldEndCeilings; }
    void foldAtCaret();
    void unfoldAtCaret();
    void unfoldAll();
    // Folds the block headed by the line holding `offset`; the new fold, or
    // none when nothing folded.
    std::optional<Range> applyFold(int offset);
    // Removes the fold that starts on the line holding `offset`.
    bool removeFold(int offset);
    // Some fold starts on the line holding `offset`.
    bool hasFold(int offset) const;
    // The line holding `offset` heads a non-empty fold.
    bool isFoldable(int offset) const;
    // Of the folds that hide caret position `offset`, the outermost.
    std::optional<Range> outermostFold(int offset) const;
    bool isMarkdownDocument() const;
    // Whether character `index` is folded away (a binary search).
    bool isHiddenCharacter(int index) const;
    void rebuildFoldEndCeilings();
    // Lays out `range` again after folds changed and redraws from its row down.
    void invalidateFoldLayout(Range range);
    // The top of the row holding the character before `offset`.
    qreal rowTop(int offset);
    QList<Range> hiddenRanges(const LayoutManager* layoutManager, Range range) const override;
    int characterIndexForInsertion(const QPointF& point) override;
    // Moves empty carets that a mouse event put inside a fold to its start.
    CaretSet placingCaretsOutsideFolds(const CaretSet& carets) const;
    // Opens every fold that strictly contains the primary caret.
    void revealFoldIfCaretLandedInside();
    // Opens every fold that hides an end of one of the edited ranges, so that
    // an edit where a fold hides the caret (at its end) is made in sight.
    void textWillChange(const QList<Range>& ranges) override;

    // ---- Mouse and centring (EditorTextViewMouse.cpp): Ctrl-click adds or
    // removes a caret, Ctrl-drag selects from a new caret, Alt-drag (or
    // Ctrl+Alt-drag) selects a column.
    void mouseDown(QMouseEvent* event) override;
    void mouseDragged(QMouseEvent* event) override;
    void mouseUp(QMouseEvent* event) override;
    // Scrolls `range` to the vertical middle of the visible area.
    void centerRangeInViewport(Range range);

    // ---- Caret commands (EditorTextViewCaretCommands.cpp)
    void addCursorAbove();
    void addCursorBelow();
    void splitSelectionIntoLines();
    void addNextOccurrence();
    void selectAllOccurrences();
    // The fold, caret and bracket actions ("foldAtCaret:", "addCursorBelow:",
    // "goToMatchingBracket:" …).
    static bool isCaretAction(const QString& action);
    // Performs one of them; false for any other action.
    bool performCaretAction(const QString& action);

    // ---- Bracket matching and the current line (EditorTextViewDecorations.cpp)
    struct Decoration {
        enum class Kind { currentLine, matchedBracket, unmatchedBracket };
        Kind kind = Kind::currentLine;
        QRectF rect;
        bool operator==(const Decoration&) const = default;
    };
    void goToMatchingBracket();
    void recomputeCaretDecorationsIfNeeded();
    // The band and boxes in view coordinates; remembered as painted.
    QList<Decoration> caretDecorations();
    std::optional<QRectF> currentLineBand(Range line);
    // Recomputes the decorations and repaints only what changed.
    void refreshCaretDecorations();
    // How many times the decorations were recomputed so (tests of redraw
    // economy).
    int caretDecorationPasses() const { return m_caretDecorationPasses; }
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    // A caret rectangle cut to one line of the font.
    QRectF insertionPointBand(const QRectF& rect) const;
    void drawInsertionPoint(QPainter* painter, const QRectF& rect, const QColor& color, bool on) override;
    const QList<Range>& caretLineRanges() const { return m_caretLineRanges; }
    const QList<BracketMatch::Match>& caretBrackets() const { return m_caretBrackets; }
    bool caretDecorationsAreStale() const { return m_caretDecorationsAreStale; }
    const QList<Decoration>& paintedDecorations() const { return m_paintedDecorations; }
    const QList<QRectF>& repaintedRows() const { return m_repaintedRows; }
    // Whether the last edit left every line's indentation, and with it the
    // guides and the fold marks, as they were.
    bool lastEditKeptIndentation() const { return m_lastEditKeptIndentation; }
    qreal systemInsertionPointWidth() const { return m_systemInsertionPointWidth; }

protected:
    void showEvent(QShowEvent* event) override;
    // An edit that can change a line's indentation also changes the guides of
    // the blank lines around it, and the caret decorations follow the edit.
    QRectF editRepaintRect(const TextChange& change, const QRectF& rows) override;

Q_SIGNALS:
    // Syntax colours were painted (or cleared) on the layout.
    void syntaxHighlightingApplied();

private:
    // After the carets changed from `before`: the extra carets, folds,
    // decorations and the owner follow.
    void caretsDidChange(const CaretSet& before, bool stillSelecting);
    // Folding, mouse, caret commands and decorations.
    int tabWidth() const;
    QFont viewFont() const;
    void adjustFoldRanges(const TextChange& change);
    // The colours follow an edit: those still being computed describe the
    // text before it, and the coloured end moves with the text.
    void colouringFollowsEdit(const TextChange& change);
    // The decorations, the gutter and the owner, once for the edits since
    // the carets were last placed.
    void finishFollowingEdits();
    int pointerIndex(const QPointF& point);
    ColumnSelection::Point columnPoint(const QPointF& point);
    void selectColumn(ColumnSelection::Point from, ColumnSelection::Point to);
    int columns(qreal width) const;
    void ensureLayoutEnoughToCentre(Range range, qreal visibleHeight);
    void adoptLaidOutFrame();
    qreal horizontalOffset(const QRectF& target, const QRectF& visible) const;
    void addCursor(bool below);
    void repaintCaretDecorations();

    QList<Range> m_foldedRanges;
    QList<int> m_foldEndCeilings;
    std::optional<int> m_cursorDragAnchor;
    QList<Range> m_cursorDragOthers;
    std::optional<ColumnSelection::Point> m_columnDragAnchor;
    QList<Range> m_caretLineRanges;
    QList<BracketMatch::Match> m_caretBrackets;
    bool m_caretDecorationsAreStale = true;
    int m_caretDecorationPasses = 0;
    QList<Decoration> m_paintedDecorations;
    QList<QRectF> m_repaintedRows;
    bool m_lastEditKeptIndentation = false;
    bool m_coloursOnlyWhenShown = false;
    bool m_highlightWhenShown = false;
    bool m_highlightTurnPosted = false;
    // Asks for the colours of what the window shows and a little beyond
    // (up to `wanted` when given, or else as far as ColouringExtent says).
    void requestSyntaxHighlighting(quint64 request, const QString& language, std::optional<int> wanted = std::nullopt);
    // The characters of the rows the window shows.
    Range shownCharacters();
    // Called as the view paints: when the window nears the end of a
    // colouring that stopped short of the text's end, colours further.
    void colourFurtherWhenShown();
    qreal m_systemInsertionPointWidth = 1.0;

    void applyEditorStyle();
    void applyTypingAttributes();
    void applyWrapSetting();
    void shiftLines(LineOperations::Shift shift);
    void moveLines(LineOperations::Direction direction);
    void openLine(LineOperations::Side side);
    void comment(CommentSyntax::Preferred preferred);
    void convertCase(TextTransforms::Conversion conversion);
    // Runs a rule on the carets and the unedited text and applies its plan;
    // nothing when the view is not editable or the rule has nothing to do.
    void applyRule(const std::function<std::optional<EditPlan>(const QList<Range>&, const QString&)>& rule);
    // Pastes a line copy from the clipboard above every caret's line; false
    // when there is none or some caret has a selection.
    bool pasteLineCopy();
    std::optional<QString> syntaxLanguage() const;
    void paintSyntaxTokens(const QList<SyntaxToken>& tokens);
    bool consumeChordStroke(QKeyEvent* event);
    void abandonChord();
    void drawWhitespaceMarkers(QPainter* painter, const QRectF& rect);
    // The dictionary's first guess for `word` of the text, when spelling
    // looks at it and it is misspelled.
    std::optional<QString> spellingGuess(Range word) const;
    // Whether spelling looks at `word` of the text.
    bool spellingCounts(Range word) const;
    // The colouring's comment and string runs, kept; and carried through an
    // edit.
    void keepSpellingRuns(const QList<SyntaxToken>& tokens);
    void spellingRunsFollowEdit(const TextChange& change);

    QPointer<Document> m_document;
    QMetaObject::Connection m_styleConnection;
    void makeHighlightTimer();
    std::unique_ptr<OneShotTimer> m_pendingHighlight;
    std::unique_ptr<MultiCursorController> m_cursors;
    std::unique_ptr<SpellingUnderlines> m_spelling;
    bool m_isSyntaxColored = false;
    // Counts character edits of the storage, so that colours computed from
    // an older text are dropped.
    quint64 m_textGeneration = 0;
    // Counts colouring requests; only the latest one may paint.
    quint64 m_highlightRequest = 0;
    // The colours are right up to here (carried through edits; the text's
    // length once the whole text is coloured), and the latest request will
    // make them right up to m_requestedColourEnd. A colouring that stops
    // short of the end grows as the window nears it (m_colouringStopsShort).
    int m_colouredEnd = 0;
    int m_requestedColourEnd = 0;
    bool m_colouringStopsShort = false;
    ChordRecognizer m_chords;
    bool m_editFollowUpPending = false;
    // Some edit of the turn moved rows or changed indentation: the whole
    // gutter is drawn again.
    bool m_gutterFollowsWholeEdit = false;
    std::unique_ptr<SpellingFinder> m_spellingFinder;
    RunList m_spellingRuns;
};

} // namespace morwick
