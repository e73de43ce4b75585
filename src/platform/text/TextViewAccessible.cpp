/*
 * Exposes a text view to assistive technology through Qt's accessibility framework. The installed
 * factory makes one adapter per view, and the adapter keeps no copy of the text or selection:
 * queries read the view afresh, and requests to select, move the caret or scroll are passed back
 * to it. Edits travel the other way, through a static function that posts events for the view
 * without needing an adapter. Offsets are turned into screen positions and back through the view's
 * layout manager and its coordinate conversions.
 */
#include "platform/text/TextViewAccessible.h"

#include "platform/text/LayoutManager.h"
#include "platform/textmodel/TextStorage.h"
#include "platform/text/TextView.h"

#include <algorithm>

namespace morwick {

namespace {
// A null result leaves the object to the other installed factories, so widgets that are not text
// views keep their usual interface.
QAccessibleInterface* textViewFactory(const QString& className, QObject* object)
{
    if (auto* view = qobject_cast<TextView*>(object); view && className.size() > 0)
        return new TextViewAccessible(view);
    return nullptr;
}
} // namespace

TextViewAccessible::TextViewAccessible(TextView* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

void TextViewAccessible::install()
{
    // The initialiser of a function-local static runs once, so repeated calls do not register the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(textViewFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

QString TextViewAccessible::reportedText(QStringView text)
{
    if (text.size() <= ReportedTextLimit)
        return text.toString();
    qsizetype cut = ReportedTextLimit;
    // With a limit of 100000, a pair at indexes 99999 and 100000 would be split, so the cut moves
    // back to 99999 and the whole pair is dropped.
    if (text[cut - 1].isHighSurrogate() && text[cut].isLowSurrogate())
        --cut;
    return text.left(cut).toString();
}

void TextViewAccessible::postTextEdit(TextView* view, int position, const QString& removed, const QString& inserted)
{
    if (!QAccessible::isActive() || (removed.isEmpty() && inserted.isEmpty()))
        return;
    // A replacement is one update, which the bridge passes on as the
    // removal followed by the insertion.
    if (removed.isEmpty()) {
        QAccessibleTextInsertEvent event(view, position, inserted);
        QAccessible::updateAccessibility(&event);
    } else if (inserted.isEmpty()) {
        QAccessibleTextRemoveEvent event(view, position, removed);
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleTextUpdateEvent event(view, position, removed, inserted);
        QAccessible::updateAccessibility(&event);
    }
}

TextView* TextViewAccessible::view() const
{
    return static_cast<TextView*>(widget());
}

void* TextViewAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast must come before the conversion to void*: with two base classes, the text
    // interface's address differs from that of the object's first base.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString TextViewAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return reportedText(view()->string());
    return QAccessibleWidget::text(t);
}

QAccessible::State TextViewAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = view()->isEditable();
    s.readOnly = !view()->isEditable();
    s.multiLine = true;
    s.selectableText = view()->isSelectable();
    return s;
}

void TextViewAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    const QList<Range> ranges = view()->selectedRanges();
    QList<Range> nonEmpty;
    // Empty ranges are carets, not selections. selectionCount applies the same test, so the
    // indexes below its count are the ones accepted here.
    std::copy_if(ranges.begin(), ranges.end(), std::back_inserter(nonEmpty), [](Range r) { return r.len > 0; });
    if (selectionIndex < 0 || selectionIndex >= nonEmpty.size()) {
        *startOffset = *endOffset = 0;
        return;
    }
    *startOffset = nonEmpty[selectionIndex].loc;
    *endOffset = nonEmpty[selectionIndex].end();
}

int TextViewAccessible::selectionCount() const
{
    const QList<Range> ranges = view()->selectedRanges();
    return int(std::count_if(ranges.begin(), ranges.end(), [](Range r) { return r.len > 0; }));
}

void TextViewAccessible::addSelection(int startOffset, int endOffset)
{
    QList<Range> ranges = view()->selectedRanges();
    // The offsets may come in either order: 9 and 4 give the range from 4 to 9.
    ranges.append(Range::fromBounds(std::min(startOffset, endOffset), std::max(startOffset, endOffset)));
    view()->setSelectedRanges(ranges);
}

void TextViewAccessible::removeSelection(int selectionIndex)
{
    QList<Range> ranges = view()->selectedRanges();
    if (selectionIndex < 0 || selectionIndex >= ranges.size())
        return;
    const int at = ranges[selectionIndex].loc;
    ranges.removeAt(selectionIndex);
    // The view is never handed an empty list: removing the sole range, 4 to 9, leaves a caret at
    // 4.
    if (ranges.isEmpty())
        ranges.append(Range(at, 0));
    view()->setSelectedRanges(ranges);
}

void TextViewAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    QList<Range> ranges = view()->selectedRanges();
    const Range r = Range::fromBounds(std::min(startOffset, endOffset), std::max(startOffset, endOffset));
    // An index that matches no range replaces the whole selection with the new range.
    if (selectionIndex >= 0 && selectionIndex < ranges.size())
        ranges[selectionIndex] = r;
    else
        ranges = {r};
    view()->setSelectedRanges(ranges);
}

int TextViewAccessible::cursorPosition() const
{
    // The moving end of the selection, where the caret is drawn: the start
    // of a selection made backwards.
    return view()->carets().selected().head;
}

void TextViewAccessible::setCursorPosition(int position)
{
    view()->setSelectedRange(Range(position, 0));
}

QString TextViewAccessible::text(int startOffset, int endOffset) const
{
    const QString& s = view()->string();
    // The start is clamped first because it is the lower bound for the end. In a text of 10,
    // offsets 12 and 5 both become 10 and give an empty string.
    startOffset = std::clamp(startOffset, 0, int(s.size()));
    endOffset = std::clamp(endOffset, startOffset, int(s.size()));
    return s.mid(startOffset, endOffset - startOffset);
}

int TextViewAccessible::characterCount() const
{
    return int(view()->string().size());
}

QRect TextViewAccessible::characterRect(int offset) const
{
    TextView* v = view();
    // The layout's rectangle is relative to the text container, so it is moved by the container's
    // origin before the view maps it to widget and then screen coordinates.
    const QRectF r = v->layoutManager()->boundingRect(Range(offset, 1)).translated(v->textContainerOrigin());
    const QPointF widgetTopLeft = v->widgetPoint(r.topLeft());
    return QRect(v->mapToGlobal(widgetTopLeft.toPoint()), r.size().toSize());
}

int TextViewAccessible::offsetAtPoint(const QPoint& point) const
{
    TextView* v = view();
    const QPointF local = v->mapFromGlobal(point);
    // Undoes the steps of characterRect in reverse order: screen, widget, document, then
    // container.
    return v->layoutManager()->characterIndex(v->documentPoint(local) - v->textContainerOrigin());
}

void TextViewAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // An end before the start collapses to an empty range at the start: 8 and 3 give 8 to 8.
    view()->scrollRangeToVisible(Range::fromBounds(startIndex, std::max(startIndex, endIndex)));
}

QString TextViewAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    // Whatever the offset, the whole text is reported as one run with no attributes.
    Q_UNUSED(offset);
    return QString();
}

} // namespace morwick
