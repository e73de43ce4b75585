#include "textview/TextViewAccessible.h"

#include "textview/LayoutManager.h"
#include "textmodel/CaretSet.h"
#include "textmodel/TextChange.h"
#include "textmodel/TextStorage.h"
#include "textview/TextView.h"

#include <QApplication>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <functional>

namespace morwick {

namespace {

// How far around an offset words and sentences are looked for: they end at
// a line break, and a paragraph longer than this is read in a window of it.
constexpr int BoundaryReach = 8192;

QAccessibleInterface* textViewFactory(const QString& className, QObject* object)
{
    if (auto* view = qobject_cast<TextView*>(object); view && className.size() > 0)
        return new TextViewAccessible(view);
    return nullptr;
}

// The hidden runs a reader was told of, as runs of a text of `length`
// units: a run that does not fit it (the view was given another text) is
// no longer the reader's.
ShownText toldRuns(TextView* view, int length)
{
    std::vector<Range> told = view->hiddenRunsToldToReader();
    told.erase(std::remove_if(told.begin(), told.end(),
                              [length](Range r) { return r.loc < 0 || r.len <= 0 || r.end() > length; }),
               told.end());
    return ShownText(std::move(told));
}

} // namespace

ShownText TextViewAccessible::shownText(const TextView* view)
{
    LayoutManager* layout = view->layoutManager();
    const TextStorage* storage = view->textStorage();
    if (!layout || !storage || !layout->delegate())
        return ShownText();
    const int length = storage->length();
    std::vector<Range> runs = layout->mergedHiddenIn(Range(0, length));
    runs.erase(std::remove_if(runs.begin(), runs.end(), [length](Range r) { return r.loc < 0 || r.end() > length; }),
               runs.end());
    return ShownText(std::move(runs));
}

TextViewAccessible::TextViewAccessible(TextView* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

void TextViewAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(textViewFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

QString TextViewAccessible::reportedText(QStringView text)
{
    const QList<QStringView> parts = reportedParts(text);
    return parts.isEmpty() ? QString() : parts.first().toString();
}

QList<QStringView> TextViewAccessible::reportedParts(QStringView text)
{
    QList<QStringView> parts;
    while (!text.isEmpty()) {
        qsizetype cut = std::min<qsizetype>(text.size(), ReportedTextLimit);
        if (cut < text.size() && text[cut - 1].isHighSurrogate() && text[cut].isLowSurrogate())
            --cut;
        parts.append(text.left(cut));
        text = text.mid(cut);
    }
    return parts;
}

void TextViewAccessible::postTextEdit(TextView* view, int position, QStringView removed, QStringView inserted)
{
    if (!QAccessible::isActive() || (removed.isEmpty() && inserted.isEmpty()))
        return;
    const QList<QStringView> removedParts = reportedParts(removed);
    const QList<QStringView> insertedParts = reportedParts(inserted);
    // A replacement that fits is one update, which the bridge passes on as
    // the removal followed by the insertion.
    if (removedParts.size() == 1 && insertedParts.size() == 1) {
        QAccessibleTextUpdateEvent event(view, position, removed.toString(), inserted.toString());
        QAccessible::updateAccessibility(&event);
        return;
    }
    // Each removal takes the next part from the same place; each insertion
    // goes after the one before it.
    for (QStringView part : removedParts) {
        QAccessibleTextRemoveEvent event(view, position, part.toString());
        QAccessible::updateAccessibility(&event);
    }
    int at = position;
    for (QStringView part : insertedParts) {
        QAccessibleTextInsertEvent event(view, at, part.toString());
        QAccessible::updateAccessibility(&event);
        at += int(part.size());
    }
}

void TextViewAccessible::postStorageEdit(TextView* view, const TextChange& change)
{
    const TextStorage* storage = view->textStorage();
    if (!storage)
        return;
    // The folds followed the edit before the view heard of it: the reader
    // hears the folds it touched open, then each piece where the pieces
    // before it left the text, so the events, taken in order, turn the old
    // text into the new one.
    const ShownText now = shownText(view);
    if (QAccessible::isActive()) {
        ShownText::tellStorageChange(QStringView(storage->string()), change,
                                     toldRuns(view, storage->length() - change.changeInLength()), now,
                                     [view](int at, QStringView removed, QStringView inserted) {
                                         postTextEdit(view, at, removed, inserted);
                                     });
    }
    view->hiddenRunsToldToReader() = now.runs();
}

void TextViewAccessible::postHiddenTextChange(TextView* view)
{
    const TextStorage* storage = view->textStorage();
    if (!storage)
        return;
    const ShownText now = shownText(view);
    if (QAccessible::isActive()) {
        ShownText::tellRunChanges(QStringView(storage->string()), toldRuns(view, storage->length()), now,
                                  [view](int at, QStringView removed, QStringView inserted) {
                                      postTextEdit(view, at, removed, inserted);
                                  });
    }
    view->hiddenRunsToldToReader() = now.runs();
}

void TextViewAccessible::postCaretChange(TextView* view, const CaretSet& before)
{
    const CaretSet& carets = view->carets();
    if (!QAccessible::isActive() || carets == before)
        return;
    // A reader follows the caret of the text the keyboard is in: while
    // another widget of the window has the keyboard, this view's caret moves
    // (an edit made from the find bar, a preview from quick open) are not
    // told, or a reader would take them for the focus arriving here and then
    // pass over the focus when it does arrive.
    if (const QWidget* focused = QApplication::focusWidget();
        focused && focused != view && focused->window() == view->window())
        return;
    const ShownText shown = shownText(view);
    QAccessibleTextCursorEvent cursor(view, shown.shown(carets.selected().head));
    QAccessible::updateAccessibility(&cursor);
    // Selected text is what a reader hears of a selection: a caret that
    // only moves selects nothing, and nothing changed for it.
    const auto selectsText = [](const CaretSet& c) {
        const QList<Range> ranges = c.selectedRanges();
        return !(ranges.size() == 1 && ranges.first().len == 0);
    };
    const bool selects = selectsText(carets);
    if (!selects && !selectsText(before))
        return;
    if (selects && carets.selectedRanges() == before.selectedRanges())
        return;
    const Range selected = shown.shown(carets.selected().range());
    QAccessibleTextSelectionEvent selection(view, selected.loc, selected.end());
    selection.setCursorPosition(shown.shown(carets.selected().head));
    QAccessible::updateAccessibility(&selection);
}

TextView* TextViewAccessible::view() const
{
    return static_cast<TextView*>(widget());
}

void* TextViewAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString TextViewAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value) {
        // As much as is reported, and the unit after it, which says whether
        // the cut would split a surrogate pair.
        const ShownText shown = shownText(view());
        QString buffer;
        return reportedText(shown.text(view()->string(), 0, ReportedTextLimit + 1, buffer));
    }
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
    std::copy_if(ranges.begin(), ranges.end(), std::back_inserter(nonEmpty), [](Range r) { return r.len > 0; });
    if (selectionIndex < 0 || selectionIndex >= nonEmpty.size()) {
        *startOffset = *endOffset = 0;
        return;
    }
    const Range shown = shownText(view()).shown(nonEmpty[selectionIndex]);
    *startOffset = shown.loc;
    *endOffset = shown.end();
}

int TextViewAccessible::selectionCount() const
{
    const QList<Range> ranges = view()->selectedRanges();
    return int(std::count_if(ranges.begin(), ranges.end(), [](Range r) { return r.len > 0; }));
}

void TextViewAccessible::addSelection(int startOffset, int endOffset)
{
    QList<Range> ranges = view()->selectedRanges();
    ranges.append(shownText(view()).stored(
        Range::fromBounds(std::min(startOffset, endOffset), std::max(startOffset, endOffset))));
    view()->setSelectedRanges(ranges);
}

void TextViewAccessible::removeSelection(int selectionIndex)
{
    QList<Range> ranges = view()->selectedRanges();
    if (selectionIndex < 0 || selectionIndex >= ranges.size())
        return;
    const int at = ranges[selectionIndex].loc;
    ranges.removeAt(selectionIndex);
    if (ranges.isEmpty())
        ranges.append(Range(at, 0));
    view()->setSelectedRanges(ranges);
}

void TextViewAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    QList<Range> ranges = view()->selectedRanges();
    const Range r = shownText(view()).stored(
        Range::fromBounds(std::min(startOffset, endOffset), std::max(startOffset, endOffset)));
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
    return shownText(view()).shown(view()->carets().selected().head);
}

void TextViewAccessible::setCursorPosition(int position)
{
    view()->setSelectedRange(Range(shownText(view()).stored(position), 0));
}

QString TextViewAccessible::text(int startOffset, int endOffset) const
{
    return shownText(view()).text(view()->string(), startOffset, endOffset);
}

int TextViewAccessible::characterCount() const
{
    return shownText(view()).length(int(view()->string().size()));
}

QRect TextViewAccessible::characterRect(int offset) const
{
    TextView* v = view();
    // A fold's word stands where the fold starts.
    offset = shownText(v).stored(offset);
    const QRectF r = v->layoutManager()->boundingRect(Range(offset, 1)).translated(v->textContainerOrigin());
    const QPointF widgetTopLeft = v->widgetPoint(r.topLeft());
    return QRect(v->mapToGlobal(widgetTopLeft.toPoint()), r.size().toSize());
}

int TextViewAccessible::offsetAtPoint(const QPoint& point) const
{
    TextView* v = view();
    const QPointF local = v->mapFromGlobal(point);
    return shownText(v).shown(v->layoutManager()->characterIndex(v->documentPoint(local) - v->textContainerOrigin()));
}

void TextViewAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    view()->scrollRangeToVisible(shownText(view()).stored(Range::fromBounds(startIndex, std::max(startIndex, endIndex))));
}

QString TextViewAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    const ShownText shown = shownText(view());
    const int storageLength = int(view()->string().size());
    const int length = shown.length(storageLength);
    offset = std::clamp(offset, 0, length);
    // A fold's word has no attributes of its own, and a run stops at it.
    if (const std::optional<size_t> word = shown.wordAt(offset)) {
        *startOffset = shown.word(*word).loc;
        *endOffset = shown.word(*word).end();
        return QString();
    }
    Range run(0, storageLength);
    const QString attributes = view()->accessibleAttributes(shown.stored(offset), &run);
    const Range between = shown.between(offset, storageLength);
    const Range mapped = shown.shown(run.intersection(Range(0, storageLength)));
    *startOffset = std::clamp(mapped.loc, between.loc, offset);
    *endOffset = std::clamp(mapped.end(), *startOffset, between.end());
    return attributes;
}

namespace {

// A unit of the storage, grown over the hidden runs it starts or ends in
// (a paragraph whose line break is folded away goes on to the line after
// the fold), with `unitOf` giving the unit holding a storage offset.
Range grownOverRuns(Range unit, const ShownText& shown, const std::function<Range(int)>& unitOf)
{
    for (auto run = shown.runs().rbegin(); run != shown.runs().rend(); ++run) {
        if (run->loc < unit.loc && unit.loc <= run->end())
            unit = unit.united(unitOf(run->loc));
    }
    for (Range run : shown.runs()) {
        if (run.loc < unit.end() && unit.end() <= run.end())
            unit = unit.united(unitOf(run.end()));
    }
    return unit;
}

} // namespace

std::optional<Range> TextViewAccessible::unitAt(const ShownText& shown, int offset,
                                                QAccessible::TextBoundaryType type) const
{
    TextStorage* storage = view()->textStorage();
    const int storageLength = storage ? storage->length() : 0;
    const int length = shown.length(storageLength);
    if (!storage || offset < 0 || offset > length)
        return std::nullopt;
    QString last;
    const bool endsWithBreak = length > 0 && shown.text(storage->string(), length - 1, length, last) == u"\n";
    const int at = std::min(shown.stored(offset), storageLength - 1);
    switch (type) {
    case QAccessible::NoBoundary:
        return Range(0, length);
    case QAccessible::ParagraphBoundary: {
        if (offset == length && (length == 0 || endsWithBreak))
            return Range(length, 0);
        const auto paragraphOf = [storage, storageLength](int i) {
            return storage->paragraphRange(storage->paragraphIndex(std::clamp(i, 0, storageLength - 1)));
        };
        return shown.shown(grownOverRuns(paragraphOf(at), shown, paragraphOf));
    }
    case QAccessible::LineBoundary: {
        // The empty row after a final line break holds only the end.
        if (offset == length && (length == 0 || endsWithBreak))
            return Range(length, 0);
        LayoutManager* layout = view()->layoutManager();
        const auto rowOf = [layout, storageLength](int i) {
            Range row;
            layout->lineFragmentRect(std::clamp(i, 0, storageLength - 1), &row);
            return row.intersection(Range(0, storageLength));
        };
        return shown.shown(grownOverRuns(rowOf(at), shown, rowOf));
    }
    default:
        return std::nullopt;
    }
}

QString TextViewAccessible::unitText(const ShownText& shown, std::optional<Range> unit, int* startOffset,
                                     int* endOffset) const
{
    if (!unit) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    *startOffset = unit->loc;
    *endOffset = unit->end();
    return shown.text(view()->string(), unit->loc, unit->end());
}

namespace {

QTextBoundaryFinder::BoundaryType finderType(QAccessible::TextBoundaryType type)
{
    switch (type) {
    case QAccessible::WordBoundary:
        return QTextBoundaryFinder::Word;
    case QAccessible::SentenceBoundary:
        return QTextBoundaryFinder::Sentence;
    default:
        return QTextBoundaryFinder::Grapheme;
    }
}

bool isItemBoundary(const QTextBoundaryFinder& finder)
{
    return finder.boundaryReasons() & (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem);
}

// The last item boundary before `p` (0 when there is none).
int itemBoundaryBefore(QTextBoundaryFinder& finder, int p)
{
    finder.setPosition(p);
    for (int q = finder.toPreviousBoundary(); q > 0; q = finder.toPreviousBoundary()) {
        if (isItemBoundary(finder))
            return q;
    }
    return 0;
}

// The first item boundary after `p` (the length when there is none).
int itemBoundaryAfter(QTextBoundaryFinder& finder, int p, int length)
{
    finder.setPosition(p);
    for (int q = finder.toNextBoundary(); q >= 0 && q < length; q = finder.toNextBoundary()) {
        if (isItemBoundary(finder))
            return q;
    }
    return length;
}

bool isWindowUnit(QAccessible::TextBoundaryType type)
{
    return type == QAccessible::CharBoundary || type == QAccessible::WordBoundary
        || type == QAccessible::SentenceBoundary;
}

} // namespace

std::optional<Range> TextViewAccessible::boundaryUnit(QStringView text, int offset, QAccessible::TextBoundaryType type,
                                                      Side side)
{
    const int length = int(text.size());
    if (length == 0 || offset < 0 || offset > length)
        return std::nullopt;
    QTextBoundaryFinder finder(finderType(type), text.data(), length);
    int start = 0;
    int end = 0;
    switch (side) {
    case Side::at: {
        if (type == QAccessible::CharBoundary && offset == length)
            return std::nullopt;
        finder.setPosition(offset);
        const bool onBoundary = offset < length && (offset == 0 || (finder.isAtBoundary() && isItemBoundary(finder)));
        start = onBoundary ? offset : itemBoundaryBefore(finder, offset);
        end = itemBoundaryAfter(finder, start, length);
        break;
    }
    case Side::before: {
        if (offset == 0)
            return std::nullopt;
        finder.setPosition(offset);
        end = offset == length || (finder.isAtBoundary() && isItemBoundary(finder)) ? offset
                                                                                     : itemBoundaryBefore(finder, offset);
        if (end == 0)
            return std::nullopt;
        start = itemBoundaryBefore(finder, end);
        break;
    }
    case Side::after:
        if (offset >= length)
            return std::nullopt;
        start = itemBoundaryAfter(finder, offset, length);
        if (start >= length)
            return std::nullopt;
        end = itemBoundaryAfter(finder, start, length);
        break;
    }
    return Range::fromBounds(start, end);
}

namespace {

// A unit before, at or after `offset`, found over the paragraphs around
// the offset rather than over the whole text. A unit that meets the edge of
// that window may go on past it (a run of blanks and line breaks is one
// unit): the window then widens until the unit ends inside it, at the
// text's ends or at BoundaryReach either side.
std::optional<Range> textWindowUnit(const TextStorage& storage, const ShownText& shown, int offset,
                                    QAccessible::TextBoundaryType type, TextViewAccessible::Side side)
{
    const int length = storage.length();
    const int shownLength = shown.length(length);
    // The window is measured in the storage, around the storage offset,
    // and read as shown.
    const int stored = shown.stored(offset);
    const int at = std::min(stored, std::max(0, length - 1));
    const int paragraph = storage.paragraphIndex(at);
    QString buffer;
    for (int around = 1;; around *= 2) {
        const int reach = std::min(BoundaryReach, 256 * around);
        const int from = std::max(storage.paragraphStart(std::max(0, paragraph - around)), stored - reach);
        const int to = std::min(storage.paragraphEnd(std::min(storage.paragraphCount() - 1, paragraph + around)),
                                stored + reach);
        const Range span = shown.shown(Range::fromBounds(from, to));
        const QStringView window = shown.text(QStringView(storage.string()), span.loc, span.end(), buffer);
        const std::optional<Range> unit =
            TextViewAccessible::boundaryUnit(window, std::clamp(offset - span.loc, 0, span.len), type, side);
        const bool whole = from == 0 && to == length;
        const bool widest = reach == BoundaryReach;
        const bool meetsEdge =
            !unit || (unit->loc == 0 && span.loc > 0) || (unit->end() == span.len && span.end() < shownLength);
        if (!meetsEdge || whole || widest)
            return unit ? std::optional<Range>(Range(unit->loc + span.loc, unit->len)) : std::nullopt;
    }
}

} // namespace

int TextViewAccessible::resolvedOffset(const ShownText& shown, int offset, int length) const
{
    if (offset == -2)
        return shown.shown(view()->carets().selected().head);
    return offset == -1 ? length : offset;
}

bool TextViewAccessible::looksInWindow(int offset, int length, QAccessible::TextBoundaryType type) const
{
    return isWindowUnit(type) && view()->textStorage() && offset >= 0 && offset <= length;
}

QString TextViewAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                         int* endOffset) const
{
    const ShownText shown = shownText(view());
    const int length = shown.length(int(view()->string().size()));
    offset = resolvedOffset(shown, offset, length);
    if (looksInWindow(offset, length, boundaryType))
        return unitText(shown, textWindowUnit(*view()->textStorage(), shown, offset, boundaryType, Side::at),
                        startOffset, endOffset);
    return unitText(shown, unitAt(shown, offset, boundaryType), startOffset, endOffset);
}

QString TextViewAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int* startOffset, int* endOffset) const
{
    const ShownText shown = shownText(view());
    const int length = shown.length(int(view()->string().size()));
    offset = resolvedOffset(shown, offset, length);
    if (looksInWindow(offset, length, boundaryType))
        return unitText(shown, textWindowUnit(*view()->textStorage(), shown, offset, boundaryType, Side::before),
                        startOffset, endOffset);
    const std::optional<Range> unit = unitAt(shown, offset, boundaryType);
    if (!unit || unit->loc == 0 || boundaryType == QAccessible::NoBoundary)
        return unitText(shown, std::nullopt, startOffset, endOffset);
    return unitText(shown, unitAt(shown, unit->loc - 1, boundaryType), startOffset, endOffset);
}

QString TextViewAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                            int* startOffset, int* endOffset) const
{
    const ShownText shown = shownText(view());
    const int length = shown.length(int(view()->string().size()));
    offset = resolvedOffset(shown, offset, length);
    if (looksInWindow(offset, length, boundaryType))
        return unitText(shown, textWindowUnit(*view()->textStorage(), shown, offset, boundaryType, Side::after),
                        startOffset, endOffset);
    const std::optional<Range> unit = unitAt(shown, offset, boundaryType);
    if (!unit || boundaryType == QAccessible::NoBoundary || unit->len == 0)
        return unitText(shown, std::nullopt, startOffset, endOffset);
    if (unit->end() >= length) {
        // Only a final line break has a unit after it: the empty last row.
        QString last;
        const bool endsWithBreak = length > 0 && shown.text(view()->string(), length - 1, length, last) == u"\n";
        return unitText(shown, endsWithBreak ? std::optional<Range>(Range(length, 0)) : std::nullopt, startOffset,
                        endOffset);
    }
    return unitText(shown, unitAt(shown, unit->end(), boundaryType), startOffset, endOffset);
}

} // namespace morwick
