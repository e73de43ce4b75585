/*
 * Presents a QLineEdit to assistive technology as editable text, through an interface object that
 * a factory makes on demand. The object keeps no text of its own: reads go through shownText(),
 * which applies the field's echo mode, while edits go to the field's real text, with insertion and
 * deletion both ending in replaceText(). Screen positions are worked out from the caret rectangle
 * and font widths. The factory has to be installed before Qt asks for a field's interface.
 */
#include "platform/LineEditAccessible.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QStyle>

#include <algorithm>

namespace morwick {

namespace {

// Qt tries an object's class name and then those of its base classes, so subclasses of QLineEdit
// arrive here too. Null leaves the object to other factories.
QAccessibleInterface* lineEditFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("QLineEdit") && object && object->isWidgetType())
        return new LineEditAccessible(static_cast<QLineEdit*>(object));
    return nullptr;
}

} // namespace

LineEditAccessible::LineEditAccessible(QLineEdit* field)
    : QAccessibleWidget(field, QAccessible::EditableText)
{
}

void LineEditAccessible::install()
{
    // The static initialiser runs once, so repeated calls do not register the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(lineEditFactory);
        return true;
    }();
    (void)installed;
}

QLineEdit* LineEditAccessible::field() const
{
    return static_cast<QLineEdit*>(widget());
}

// A masked text has as many characters as the real one ("abc" gives three masks), so offsets mean
// the same in both. With NoEcho even the length is withheld.
QString LineEditAccessible::shownText() const
{
    const QLineEdit* edit = field();
    switch (edit->echoMode()) {
    case QLineEdit::Normal:
        return edit->text();
    case QLineEdit::NoEcho:
        return QString();
    default: {
        const QChar mask(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit));
        return QString(edit->text().size(), mask);
    }
    }
}

void* LineEditAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The caller gets a bare void*, so the conversion to the exact base must happen here, where
    // the compiler can adjust the address.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString LineEditAccessible::text(QAccessible::Text type) const
{
    QString text;
    if (type == QAccessible::Value)
        text = shownText();
    if (text.isEmpty())
        text = QAccessibleWidget::text(type);
    // The placeholder serves as the description only when nothing else supplies one.
    if (text.isEmpty() && type == QAccessible::Description)
        text = field()->placeholderText();
    return text;
}

void LineEditAccessible::setText(QAccessible::Text type, const QString& text)
{
    if (type != QAccessible::Value) {
        QAccessibleWidget::setText(type, text);
        return;
    }
    if (!field()->isReadOnly())
        field()->setText(text);
}

QAccessible::State LineEditAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    if (field()->isReadOnly())
        state.readOnly = true;
    else
        state.editable = true;
    if (field()->echoMode() != QLineEdit::Normal)
        state.passwordEdit = true;
    state.selectableText = true;
    return state;
}

// The field holds a single selection, so adding one replaces what was selected.
void LineEditAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

// Reports the whole text as one run without attributes, whatever the offset.
QString LineEditAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    (void)offset;
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
}

int LineEditAccessible::cursorPosition() const
{
    return field()->cursorPosition();
}

// Measured from the caret, which the field places (its scrolling and
// alignment included): a character stands as far from it as the text
// between them is wide. The field's caret rectangle is wider than the
// caret and centred on it.
double LineEditAccessible::characterLeft(const QString& text, int offset) const
{
    const QLineEdit* edit = field();
    const double caret = edit->inputMethodQuery(Qt::ImCursorRectangle).toRectF().center().x();
    const QFontMetricsF metrics(edit->font());
    // With the caret at x = 50 after three characters 24 wide, and the first character 8 wide,
    // offset 1 lies at 50 + 8 - 24 = 34.
    return caret + metrics.horizontalAdvance(text.left(offset))
        - metrics.horizontalAdvance(text.left(edit->cursorPosition()));
}

QRect LineEditAccessible::characterRect(int offset) const
{
    const QString text = shownText();
    if (offset < 0 || offset >= text.size())
        return QRect();
    const QLineEdit* edit = field();
    const QRectF caret = edit->inputMethodQuery(Qt::ImCursorRectangle).toRectF();
    const double left = characterLeft(text, offset);
    const double right = characterLeft(text, offset + 1);
    const QRect inField =
        QRectF(QPointF(std::min(left, right), caret.top()), QPointF(std::max(left, right), caret.bottom())).toAlignedRect();
    return QRect(edit->mapToGlobal(inField.topLeft()), inField.size());
}

int LineEditAccessible::selectionCount() const
{
    return field()->hasSelectedText() ? 1 : 0;
}

// The character the point falls on: the field gives the nearest place
// between characters, and the point lies after it or before it.
int LineEditAccessible::offsetAtPoint(const QPoint& point) const
{
    const QString text = shownText();
    const QPoint inField = field()->mapFromGlobal(point);
    if (text.isEmpty() || !field()->rect().contains(inField))
        return -1;
    int offset = field()->cursorPositionAt(inField);
    // If the nearest place is 2 but the point is left of it, the point is on character 1. Past the
    // end of five characters the place is 5, which the clamp below turns into 4, the last
    // character.
    if (offset > 0 && inField.x() < characterLeft(text, offset))
        --offset;
    return std::clamp(offset, 0, int(text.size()) - 1);
}

void LineEditAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !field()->hasSelectedText())
        return;
    *startOffset = field()->selectionStart();
    *endOffset = *startOffset + field()->selectionLength();
}

// The end is exclusive: 1 to 3 of "hello" gives "el".
QString LineEditAccessible::text(int startOffset, int endOffset) const
{
    if (startOffset > endOffset)
        return QString();
    return shownText().mid(startOffset, endOffset - startOffset);
}

void LineEditAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        field()->deselect();
}

void LineEditAccessible::setCursorPosition(int position)
{
    field()->setCursorPosition(position);
}

void LineEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    // The field takes a length, not an end: 2 to 5 becomes start 2, length 3.
    field()->setSelection(startOffset, endOffset - startOffset);
}

int LineEditAccessible::characterCount() const
{
    return int(shownText().size());
}

void LineEditAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // Visiting the end first and the start last scrolls towards both, and the start wins when they
    // do not fit together. The caret stays at the start.
    field()->setCursorPosition(endIndex);
    field()->setCursorPosition(startIndex);
}

void LineEditAccessible::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void LineEditAccessible::insertText(int offset, const QString& text)
{
    replaceText(offset, offset, text);
}

void LineEditAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    QLineEdit* edit = field();
    if (edit->isReadOnly())
        return;
    // Taken from the field rather than shownText(), or the mask characters would be written back
    // as the text of a password field.
    const QString old = edit->text();
    const int start = std::clamp(startOffset, 0, int(old.size()));
    // Clamped from start upwards, so a reversed range becomes an insertion at start.
    const int end = std::clamp(endOffset, start, int(old.size()));
    edit->setText(old.left(start) + text + old.mid(end));
    // setText() leaves the caret at the end, so it is put after the new text: replacing 1 to 3 of
    // "hello" with "XY" gives "hXYlo" and caret 3.
    edit->setCursorPosition(start + int(text.size()));
}

} // namespace morwick
