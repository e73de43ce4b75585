#pragma once

#include <QAccessibleWidget>
#include <QString>

class QTextDocument;

namespace morwick {

class PreviewTextView;

// A rendered Markdown preview as a screen reader meets it: a read-only
// document named after the text it shows, whose text a reader walks as the
// preview reads (headings, list items, paragraphs; a table row by row, its
// cells apart), with the view's caret and selection (a link the keyboard
// moved to is the selection).
class PreviewTextAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit PreviewTextAccessible(PreviewTextView* view);

    static void install();
    // The shown text as a reader gets it: one character for each of the
    // document's, the marks of frames and paragraphs made line breaks and
    // the break between two cells of one table row a tab.
    static QString readerText(const QTextDocument& document);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text kind) const override;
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

private:
    PreviewTextView* view() const;
    // readerText of the shown document, made again only when it changed.
    const QString& shownText() const;

    mutable QString m_text;
    mutable const QTextDocument* m_textOf = nullptr;
    mutable int m_revision = -1;
};

} // namespace morwick
