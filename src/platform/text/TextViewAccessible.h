#pragma once

#include <QAccessibleWidget>

namespace morwick {

class TextView;

// The accessible text interface of a text view: its text, caret, selections
// and character geometry, for screen readers. Offsets are the storage's
// UTF-16 offsets.
class TextViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TextViewAccessible(TextView* view);

    // Installs the factory that makes this interface for every text view.
    static void install();

    // The most of the text that a screen reader is given at once, as the
    // view's value or as the removed or inserted text of one edit: a paste
    // of a huge text would otherwise go over the bus whole, to every
    // listener, on the edit's path.
    static constexpr int ReportedTextLimit = 100000;
    // `text` as it is reported: all of it up to the limit, never cut inside
    // a surrogate pair.
    static QString reportedText(QStringView text);
    // Tells assistive technology of one edit of the view's text: at
    // `position`, `removed` gave way to `inserted` (either may be empty).
    // Nothing while none listens.
    static void postTextEdit(TextView* view, int position, const QString& removed, const QString& inserted);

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

private:
    TextView* view() const;
};

} // namespace morwick
