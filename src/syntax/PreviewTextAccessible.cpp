/*
 * Gives assistive technology the text, caret, selection and geometry of the preview view through
 * Qt's accessibility interfaces. Once install() has registered the factory, Qt can get an
 * interface for a preview view from it. Offsets are positions in the view's QTextDocument:
 * shownText() keeps a copy of the text with one character for each position, and incoming offsets
 * are checked or clamped against its length before a cursor is placed. The caret and selection are
 * not stored here but read from and written to the view's own text cursor.
 */
#include "syntax/PreviewTextAccessible.h"

#include "core/Document.h"
#include "syntax/PreviewTextView.h"

#include <QAccessible>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>

namespace morwick {

namespace {

// Qt passes the class name from the meta-object, so the string must carry the namespace. A null
// result leaves the object to other factories.
QAccessibleInterface* previewFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("morwick::PreviewTextView") && object && object->isWidgetType())
        return new PreviewTextAccessible(static_cast<PreviewTextView*>(object));
    return nullptr;
}

// The tables of `frame` and the frames inside it.
void collectTables(QTextFrame* frame, QList<QTextTable*>& tables)
{
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child))
            tables.append(table);
        // A table is a frame too and its cells can hold further tables, so the walk goes on below
        // it.
        collectTables(child, tables);
    }
}

} // namespace

PreviewTextAccessible::PreviewTextAccessible(PreviewTextView* view)
    : QAccessibleWidget(view, QAccessible::Document)
{
}

void PreviewTextAccessible::install()
{
    // A function-local static is initialised once, so the factory is registered once however many
    // views are made.
    static const bool installed = [] {
        QAccessible::installFactory(previewFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

QString PreviewTextAccessible::readerText(const QTextDocument& document)
{
    // Frame marks, paragraph and line separators become line breaks, one
    // for one, so that offsets stay the document's.
    QString text = document.toPlainText();
    QList<QTextTable*> tables;
    collectTables(document.rootFrame(), tables);
    for (QTextTable* table : std::as_const(tables)) {
        for (int row = 0; row < table->rows(); ++row) {
            // Starts at 1 because the mark before a row's first cell must stay a line break. A
            // table of a, b over c, d reads "\na\nb\nc\nd\n" at first and "\na\tb\nc\td\n"
            // afterwards.
            for (int column = 1; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                const int before = cell.firstPosition() - 1;
                // A merged cell is returned for each column it covers; comparing its own first
                // column skips the repeats. Where a cell spans rows, the second visit finds the
                // tab already there and changes nothing.
                if (cell.isValid() && cell.column() == column && before >= 0 && before < text.size()
                    && text.at(before) == QLatin1Char('\n'))
                    text[before] = QLatin1Char('\t');
            }
        }
    }
    return text;
}

PreviewTextView* PreviewTextAccessible::view() const
{
    return static_cast<PreviewTextView*>(widget());
}

const QString& PreviewTextAccessible::shownText() const
{
    const QTextDocument* document = view()->document();
    if (!document) {
        m_text.clear();
        m_textOf = nullptr;
        return m_text;
    }
    // A different document can have the same revision number, so the pointer is compared as well.
    if (document != m_textOf || document->revision() != m_revision) {
        m_text = readerText(*document);
        m_textOf = document;
        m_revision = document->revision();
    }
    return m_text;
}

void* PreviewTextAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The text interface is a second base class, so the cast must adjust the pointer before it
    // becomes a void*.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString PreviewTextAccessible::text(QAccessible::Text kind) const
{
    if (kind == QAccessible::Name) {
        // A name set on the widget wins over the one made from the document.
        if (!view()->accessibleName().isEmpty())
            return view()->accessibleName();
        const Document* document = view()->previewedDocument();
        return document ? QStringLiteral("Preview of ") + document->displayName() : QStringLiteral("Preview");
    }
    if (kind == QAccessible::Value)
        return QString();
    return QAccessibleWidget::text(kind);
}

QAccessible::State PreviewTextAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    s.multiLine = true;
    s.selectableText = true;
    s.focusable = true;
    return s;
}

void PreviewTextAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    const QTextCursor cursor = view()->textCursor();
    // The view has one selection at most, with index 0; both outputs are written in every case.
    if (selectionIndex != 0 || !cursor.hasSelection()) {
        *startOffset = *endOffset = 0;
        return;
    }
    *startOffset = cursor.selectionStart();
    *endOffset = cursor.selectionEnd();
}

int PreviewTextAccessible::selectionCount() const
{
    return view()->textCursor().hasSelection() ? 1 : 0;
}

void PreviewTextAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void PreviewTextAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex != 0)
        return;
    // textCursor() returns a copy, so the change takes effect when it is set back. The caret stays
    // where it was.
    QTextCursor cursor = view()->textCursor();
    cursor.clearSelection();
    view()->setTextCursor(cursor);
}

void PreviewTextAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0 || !view()->document())
        return;
    const int length = characterCount();
    QTextCursor cursor(view()->document());
    // The start becomes the anchor and the end the caret, so a start after the end selects
    // backwards. In a text of 10 characters, -3 and 50 become 0 and 10.
    cursor.setPosition(std::clamp(startOffset, 0, length));
    cursor.setPosition(std::clamp(endOffset, 0, length), QTextCursor::KeepAnchor);
    view()->setTextCursor(cursor);
}

int PreviewTextAccessible::cursorPosition() const
{
    return view()->textCursor().position();
}

void PreviewTextAccessible::setCursorPosition(int position)
{
    if (!view()->document())
        return;
    QTextCursor cursor(view()->document());
    cursor.setPosition(std::clamp(position, 0, characterCount()));
    view()->setTextCursor(cursor);
}

QString PreviewTextAccessible::text(int startOffset, int endOffset) const
{
    const QString& all = shownText();
    const int length = int(all.size());
    const int start = std::clamp(startOffset, 0, length);
    // A negative end means the end of the text, and an end before the start gives an empty string:
    // with 10 characters, (4, -1) gives the last six and (4, 2) nothing.
    const int end = endOffset < 0 ? length : std::clamp(endOffset, start, length);
    return all.mid(start, end - start);
}

int PreviewTextAccessible::characterCount() const
{
    return int(shownText().size());
}

QRect PreviewTextAccessible::characterRect(int offset) const
{
    // An offset equal to the length has no character, and offset + 1 must be a valid position
    // below.
    if (!view()->document() || offset < 0 || offset >= characterCount())
        return QRect();
    QTextCursor cursor(view()->document());
    cursor.setPosition(offset);
    const QRect caret = view()->cursorRect(cursor);
    cursor.setPosition(offset + 1);
    const QRect next = view()->cursorRect(cursor);
    // The width is the distance to the next caret: carets at 40 and 48 give 8. When the next caret
    // is on another line, or not to the right, the width is 1.
    const int width = next.top() == caret.top() ? std::max(1, next.left() - caret.left()) : 1;
    const QRect local(caret.left(), caret.top(), width, caret.height());
    return QRect(view()->viewport()->mapToGlobal(local.topLeft()), local.size());
}

int PreviewTextAccessible::offsetAtPoint(const QPoint& point) const
{
    const QPoint local = view()->viewport()->mapFromGlobal(point);
    return view()->cursorForPosition(local).position();
}

void PreviewTextAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    Q_UNUSED(endIndex);
    if (!view()->document())
        return;
    QTextCursor cursor(view()->document());
    cursor.setPosition(std::clamp(startIndex, 0, characterCount()));
    const QRect target = view()->cursorRect(cursor);
    // The caret rectangle counts from the top of the viewport, so its top is the distance still to
    // scroll: a value of 200 and a top of 150 give 350.
    view()->verticalScrollBar()->setValue(view()->verticalScrollBar()->value() + target.top());
}

QString PreviewTextAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    // One run over the whole text, so that a reader does not split its lines.
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
}

} // namespace morwick
