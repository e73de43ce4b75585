#pragma once

#include "core/DocumentTextView.h"
#include "core/IndentationStyle.h"
#include "editor/ColumnSelection.h"
#include "editor/MultiCursorController.h"
#include "textview/TextView.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace morwick {

class Document;
class EditorScrollView;
class MenuItem;
class BookmarksPart;
class CaretCommandsPart;
class CaretDecorationsPart;
class FoldingPart;
class IndentGuidesPart;
class KeyChordsPart;
class LineCommandsPart;
class SpellingPart;
class SyntaxColouringPart;
class TypingPart;
class WhitespaceMarkersPart;
namespace TypingRules {
struct Options;
}

// The editing surface of one pane tab: a text view with its own layout
// manager on the shared text storage of a document. Characters typed go in
// by the editor's typing rules at every caret (TypingRules).
//
// What the editor adds beyond that are parts of the view (TextViewPart),
// each in its own file: syntax colours, folds (the layout's delegate),
// spelling, indent guides, whitespace markers, the current line and
// brackets, line commands, caret commands, bookmarks, key chords, the
// typing keys and the extra carets. The view makes and attaches them, and
// wires the few places where one part reads another.
//
// It owns its parts and its settings observer; it does not own its document
// (held weakly), its layout manager or its scroll view. It reports upward
// only through onDidBecomeFocused, onSelectionChange, onTextEdited and
// onColouringProblem, and its chord part's callbacks.
//
// Made for a document by make(); the pane wraps it with makeScrollView().
class EditorTextView final : public TextView, public DocumentTextView {
    Q_OBJECT
public:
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
    // Set by the pane: says why the view's text is shown without colours
    // (or with colours that may be out of date), once until colours come
    // again.
    std::function<void(const QString& problem)> onColouringProblem;

    MultiCursorController& cursors();
    const MultiCursorController& cursors() const;

    // The indentation in force: the document's, or the settings' without one.
    IndentationStyle indentationStyle() const;

    // Shows or hides the gutter as the line-number setting says.
    void applyLineNumberSetting();

    // The re-colouring's delay and the carets' blink run on these timers too.
    void useTimers(const OneShotTimers& timers) override;

    // ---- The parts the editor adds to the text view, in the order they
    // draw and hear: spelling, syntax colours, indent guides, whitespace markers, folds,
    // caret decorations (current line and brackets), line commands, caret
    // commands, bookmarks, key chords, the typing keys and the extra carets.
    FoldingPart& folding() { return *m_folding; }
    const FoldingPart& folding() const { return *m_folding; }
    SpellingPart& spelling() { return *m_spellingPart; }
    SyntaxColouringPart& colouring() { return *m_colouring; }
    const SpellingPart& spelling() const { return *m_spellingPart; }
    IndentGuidesPart& indentGuides() { return *m_indentGuides; }
    CaretDecorationsPart& caretDecorations() { return *m_caretDecorations; }
    LineCommandsPart& lineCommands() { return *m_lineCommands; }
    CaretCommandsPart& caretCommands() { return *m_caretCommands; }
    BookmarksPart& bookmarks() { return *m_bookmarks; }
    KeyChordsPart& keyChords() { return *m_keyChords; }

    // The editor font (the storage's, or the settings' before there is one)
    // and the tab width in force.
    QFont viewFont() const;
    int tabWidth() const;

    // ---- DocumentTextView
    TextView* textView() override { return this; }
    Document* document() const override;
    void setDocument(Document* document) override;
    void configureForMorwick() override;
    void applySyntaxHighlighting() override;
    void setNeedsSyntaxHighlighting() override;
    void refreshLineNumberRuler() override;
    QList<Range> caretRanges() const override;
    void setCaretRanges(const QList<Range>& ranges) override;
    // The folds are the layout's delegate.
    LayoutManagerDelegate* layoutManagerDelegate() override;

    // ---- Overrides of the text view
    using TextView::setCarets;
    // Carets that a mouse event put inside a fold go to its start.
    void setCarets(const CaretSet& carets, const CaretUpdate& placement) override;
    void insertText(const QString& text) override;
    void appearanceChanged() override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    int characterIndexForInsertion(const QPointF& point) override;
    // A misspelled word underlined is "invalid:spelling" to a reader.
    QString accessibleAttributes(int offset, Range* run) const override;

    // ---- The editor's enabling rules and context menu
    // (EditorTextViewCommands.cpp); its parts perform its commands.
    bool validate(MenuItem* item) override;
    // Whether the editor's commands are enabled; others go to the text view.
    bool validateUserInterfaceItem(MenuItem* item);
    QMenu* menu(QContextMenuEvent* event) override;
    // Appends Sort Lines, Sort Lines (Case Sensitive) and Permute Lines to a
    // menu; shared by the main menu's Edit section and the context menu.
    static void addLineCommands(QMenu* menu);

    // The rules of typing as the settings and the document have them now.
    TypingRules::Options typingOptions() const;

    // ---- Mouse and centring (EditorTextViewMouse.cpp): Ctrl-click adds or
    // removes a caret, Ctrl-drag selects from a new caret, Alt-drag (or
    // Ctrl+Alt-drag) selects a column.
    void mouseDown(QMouseEvent* event) override;
    void mouseDragged(QMouseEvent* event) override;
    void mouseUp(QMouseEvent* event) override;
    // Scrolls `range` to the vertical middle of the visible area.
    void centerRangeInViewport(Range range);

    // A caret rectangle cut to one line of the font.
    QRectF insertionPointBand(const QRectF& rect) const;
    void drawInsertionPoint(QPainter* painter, const QRectF& rect, const QColor& color, bool on) override;

protected:
    void showEvent(QShowEvent* event) override;
    // The colours, and whether the gutter is drawn again, follow each edit.
    void didFollowEdit(const TextChange& change) override;
    // The gutter and the owner hear of the edits of a turn, or of a change
    // of the carets alone.
    void caretsDidSettle(bool afterEdits) override;

Q_SIGNALS:
    // Syntax colours were painted (or cleared) on the layout.
    void syntaxHighlightingApplied();

private:
    int pointerIndex(const QPointF& point);
    ColumnSelection::Point columnPoint(const QPointF& point);
    void selectColumn(ColumnSelection::Point from, ColumnSelection::Point to);
    int columns(qreal width) const;
    void ensureLayoutEnoughToCentre(Range range, qreal visibleHeight);
    void adoptLaidOutFrame();
    qreal horizontalOffset(const QRectF& target, const QRectF& visible) const;

    std::optional<int> m_cursorDragAnchor;
    QList<Range> m_cursorDragOthers;
    std::optional<ColumnSelection::Point> m_columnDragAnchor;

    void applyEditorStyle();
    void applyTypingAttributes();
    void applyWrapSetting();

    QPointer<Document> m_document;
    QMetaObject::Connection m_styleConnection;
    std::unique_ptr<FoldingPart> m_folding;
    std::unique_ptr<SpellingPart> m_spellingPart;
    std::unique_ptr<SyntaxColouringPart> m_colouring;
    std::unique_ptr<IndentGuidesPart> m_indentGuides;
    std::unique_ptr<WhitespaceMarkersPart> m_whitespaceMarkers;
    std::unique_ptr<CaretDecorationsPart> m_caretDecorations;
    std::unique_ptr<LineCommandsPart> m_lineCommands;
    std::unique_ptr<CaretCommandsPart> m_caretCommands;
    std::unique_ptr<BookmarksPart> m_bookmarks;
    std::unique_ptr<KeyChordsPart> m_keyChords;
    std::unique_ptr<TypingPart> m_typing;
    std::unique_ptr<MultiCursorController> m_cursors;
    // Some edit of the turn moved rows or changed indentation: the whole
    // gutter is drawn again.
    bool m_gutterFollowsWholeEdit = false;
};

} // namespace morwick
