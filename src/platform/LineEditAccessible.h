#pragma once

#include <QAccessibleWidget>

class QLineEdit;

namespace morwick {

// What a reader meets in a one-line field: its text, caret and selection,
// and edits through the reader. Its text is one run of attributes that
// covers the whole text, as in the editor: a run that covers nothing makes
// a reader split the line before the last character and leave it unread.
class LineEditAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
public:
    explicit LineEditAccessible(QLineEdit* field);

    // Every one-line field of the application is met through this class
    // from now on (once; later calls do nothing).
    static void install();

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text type, const QString& text) override;
    QAccessible::State state() const override;

    void addSelection(int startOffset, int endOffset) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;
    int cursorPosition() const override;
    QRect characterRect(int offset) const override;
    int selectionCount() const override;
    int offsetAtPoint(const QPoint& point) const override;
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    QString text(int startOffset, int endOffset) const override;
    void removeSelection(int selectionIndex) override;
    void setCursorPosition(int position) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int characterCount() const override;
    void scrollToSubstring(int startIndex, int endIndex) override;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    QLineEdit* field() const;
    // The text as the field shows it: masked in a password field.
    QString shownText() const;
    // Where the character at `offset` of `text` begins, in the field.
    double characterLeft(const QString& text, int offset) const;
};

} // namespace morwick
