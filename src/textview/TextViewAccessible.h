#pragma once

#include "textmodel/Range.h"
#include "textview/ShownText.h"

#include <QAccessibleWidget>
#include <QList>
#include <QStringView>

#include <optional>

namespace morwick {

class CaretSet;
class TextView;
struct TextChange;

// The accessible text interface of a text view: its text, caret, selections
// and character geometry, for screen readers, and the events that tell them
// of the view's edits and caret changes. Offsets are the storage's UTF-16
// offsets.
class TextViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TextViewAccessible(TextView* view);

    // Installs the factory that makes this interface for every text view.
    static void install();

    // The most of the text that a screen reader is given in one event, as
    // the view's value or as one part of an edit: a paste of a huge text
    // goes over the bus in parts of this size, each at its own place, so
    // that a reader that mirrors the text stays in step.
    static constexpr int ReportedTextLimit = 100000;
    // `text` as the view's value: all of it up to the limit, never cut
    // inside a surrogate pair.
    static QString reportedText(QStringView text);
    // The parts `text` is told in: at most ReportedTextLimit units each,
    // never cut inside a surrogate pair; none for an empty text.
    static QList<QStringView> reportedParts(QStringView text);
    // Tells assistive technology of one edit of the view's text: at
    // `position`, `removed` gave way to `inserted` (either may be empty).
    // A text over the limit goes as several removals or insertions that,
    // taken in order, make the same edit. Nothing while none listens.
    static void postTextEdit(TextView* view, int position, QStringView removed, QStringView inserted);
    // Tells assistive technology of a storage edit the view followed,
    // whoever made it (this view, another view of the text, the document, a
    // reload): each piece as the text it removed and the text it inserted,
    // in order.
    static void postStorageEdit(TextView* view, const TextChange& change);
    // Tells assistive technology of a caret change of the view from
    // `before`: where the caret is, and the selection when what is selected
    // changed.
    static void postCaretChange(TextView* view, const CaretSet& before);
    // Tells assistive technology that the view's hidden text (its folds)
    // changed outside an edit: each fold that came as its text replaced by
    // the word it reads as, each that went as the word replaced by its text.
    static void postHiddenTextChange(TextView* view);
    // The view's text as a reader is given it: each hidden run (a fold)
    // read as a word (ShownText). Every offset of this interface is one of
    // that text.
    static ShownText shownText(const TextView* view);

    // Which unit of text around an offset: the one before it, the one it
    // stands in, or the one after it.
    enum class Side { before, at, after };
    // The sentence, word or character of `text` on `side` of `offset`, as
    // the units between the item boundaries Qt's text boundary finder finds
    // (a run of blanks and punctuation is one unit); none when there is none.
    // The unit at the text's end is the last one.
    static std::optional<Range> boundaryUnit(QStringView text, int offset, QAccessible::TextBoundaryType type, Side side);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;
    // Lines are the view's rows (wrapping and folds as it shows them, a
    // fold read as its word); paragraphs end at shown line breaks;
    // sentences, words and characters are found as Qt's text boundary
    // finder finds them, within the paragraphs around the offset.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                             int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                            int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;

private:
    TextView* view() const;
    // The unit of `type` holding shown offset `offset` (0 to the shown
    // text's length), or none.
    std::optional<Range> unitAt(const ShownText& shown, int offset, QAccessible::TextBoundaryType type) const;
    QString unitText(const ShownText& shown, std::optional<Range> unit, int* startOffset, int* endOffset) const;
    // An offset as a reader gives it (-1 the end, -2 the caret) as a plain one.
    int resolvedOffset(const ShownText& shown, int offset, int length) const;
    // Whether the unit of `type` at `offset` is looked for in the paragraphs
    // around it (words and sentences) rather than by unitAt.
    bool looksInWindow(int offset, int length, QAccessible::TextBoundaryType type) const;
};

} // namespace morwick
