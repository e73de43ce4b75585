/*
 * Draws the line numbers beside a text view, together with bookmark dots and fold triangles, and
 * handles the pointer over them. Painting, hit testing, the context menu and accessibility all
 * start from visibleLineLabels, which walks the paragraphs in view and skips folded ones, so what
 * is drawn and what is clicked agree. Each paint records the current lines, the line count and the
 * visible bounds, and later change signals compare against that record to repaint as little as
 * possible. Fonts, colours and number texts are cached and must be dropped whenever the style or
 * palette changes.
 */
#include "editor/LineNumberRulerView.h"

#include "core/AppSettings.h"
#include "core/Defaults.h"
#include "core/Document.h"
#include "core/Theme.h"
#include "editor/CurrentLine.h"
#include "editor/BookmarksPart.h"
#include "editor/EditorTextView.h"
#include "editor/FoldingPart.h"
#include "platform/DefaultsStore.h"
#include "textview/LayoutManager.h"
#include "textview/TextScrollView.h"
#include "textmodel/TextStorage.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace morwick {

namespace {

// The band of a label that the pointer and clicks hit: one point beyond its
// top and its bottom.
bool bandHolds(const LineNumberRulerView::LineLabel& label, qreal y)
{
    // A label with top 20 and height 14 answers from 19 to 35. Redrawing a single row uses the
    // same margin.
    return y >= label.top - 1 && y <= label.top + label.height + 1;
}

// The end of the outermost fold around a hidden character.
int foldEndCeiling(const EditorTextView& view, int hidden)
{
    // The folds must be sorted by start. With starts 10, 20 and 50 and a hidden character at 25,
    // the search stops at index 2, so the entry at index 1 is used. If no fold starts at or before
    // the character, it is returned itself and the caller has to advance on its own.
    const QList<Range>& folds = view.folding().foldedRanges();
    const QList<int>& ceilings = view.folding().foldEndCeilings();
    const auto after = std::upper_bound(folds.begin(), folds.end(), hidden,
                                        [](int at, Range fold) { return at < fold.loc; });
    const qsizetype k = after - folds.begin();
    return k > 0 && k - 1 < ceilings.size() ? ceilings[k - 1] : hidden;
}

// Zero counts as one digit; 1000 is divided three times and gives four.
int digitCount(qsizetype n)
{
    int digits = 1;
    for (; n >= 10; n /= 10)
        ++digits;
    return digits;
}

} // namespace

// Either pointer may be null, and then its signals are simply not connected. The thickness of 40
// is a starting value until updateThickness measures the digits.
LineNumberRulerView::LineNumberRulerView(TextView* textView, TextScrollView* scrollView)
    : RulerView(textView, scrollView)
{
    setRuleThickness(40);
    setAccessibleName(QStringLiteral("Line numbers"));
    setAttribute(Qt::WA_Hover);

    if (scrollView) {
        connect(scrollView, &TextScrollView::boundsDidChange, this, &LineNumberRulerView::scrolled);
    }
    if (textView) {
        connect(textView, &TextView::selectionChanged, this, &LineNumberRulerView::redrawCurrentLines);
    }
    // The cached fonts and colours have to go before the refresh, since updateThickness would
    // otherwise measure the old font.
    m_styleConnection = connect(&AppSettings::shared(), &AppSettings::editorStyleChanged, this, [this] {
        forgetDrawingStyle();
        refresh();
    });
}

LineNumberRulerView::~LineNumberRulerView()
{
    // The settings object is shared and can outlive this view. Disconnecting here ends the
    // connection while the members its handler uses still exist.
    disconnect(m_styleConnection);
}

// Bookmarks do not affect the width, so the thickness is not measured again.
void LineNumberRulerView::bookmarksDidChange()
{
    redraw();
    accessibilityChildrenMayHaveChanged();
}

// Null for a plain TextView. Numbers are still drawn then, but folds, bookmarks and the menu are
// absent.
EditorTextView* LineNumberRulerView::editorView() const
{
    return qobject_cast<EditorTextView*>(clientView());
}

TextStorage* LineNumberRulerView::storage() const
{
    TextView* view = clientView();
    return view ? view->textStorage() : nullptr;
}

void LineNumberRulerView::redraw()
{
    ++m_redrawCount;
    update();
}

void LineNumberRulerView::refresh()
{
    updateThickness();
    redraw();
    accessibilityChildrenMayHaveChanged();
}

// A full refresh is needed when the line count differs from the painted one, because the numbers
// below the edit and possibly the width change. Typing within a line keeps the count, so at most
// the highlighted rows are redrawn.
void LineNumberRulerView::textDidChange(bool whole)
{
    ++m_editsFollowed;
    // A line that wraps anew moves the rows below it, bookmarks included.
    accessibilityChildrenMayHaveChanged();
    const TextStorage* text = storage();
    if (whole || !text || text->paragraphCount() != m_paintedLineCount) {
        refresh();
        return;
    }
    redrawCurrentLines();
}

// Indexes are compared between paints rather than character offsets: an edit higher up shifts a
// line's offset, while its index stays the same as long as the line count does.
QSet<int> LineNumberRulerView::currentLineIndexes() const
{
    QSet<int> lines;
    const TextStorage* text = storage();
    if (!text)
        return lines;
    for (int start : currentLineStarts())
        lines.insert(text->paragraphIndex(start));
    return lines;
}

void LineNumberRulerView::redrawCurrentLines()
{
    // Caret lines are few; past a handful the whole gutter is cheaper to
    // find than each row.
    constexpr int FewLines = 64;
    const TextStorage* text = storage();
    const QSet<int> now = currentLineIndexes();
    // The painted set is updated only by the next paint, so several caret moves before it are all
    // compared with what is really on screen.
    if (now == m_paintedCurrentLines)
        return;
    if (!text || text->paragraphCount() != m_paintedLineCount || now.size() + m_paintedCurrentLines.size() > FewLines) {
        redraw();
        return;
    }
    // The lines that gained or lost the highlight. Moving from line index 4 to 5 gives both 4 and
    // 5; a line that is current before and after is not repainted.
    const QSet<int> changed = (now - m_paintedCurrentLines) + (m_paintedCurrentLines - now);
    ++m_redrawCount;
    for (const LineLabel& label : visibleLineLabels()) {
        if (changed.contains(text->paragraphIndex(label.charStart)))
            update(QRectF(0, label.top - 1, width(), label.height + 2).toAlignedRect());
    }
}

void LineNumberRulerView::scrolled()
{
    TextView* view = clientView();
    if (!view)
        return;
    // Only the rows in view are drawn: a sideways scroll changes nothing
    // here.
    const QRectF bounds = view->visibleRect();
    // The height is compared as well, because a taller view shows more rows even when its top
    // stays put.
    if (bounds.top() == m_lastVisibleBounds.top() && bounds.height() == m_lastVisibleBounds.height())
        return;
    m_lastVisibleBounds = bounds;
    redraw();
    accessibilityChildrenMayHaveChanged();
}

// ---- Thickness and drawing style

void LineNumberRulerView::updateThickness()
{
    const TextStorage* text = storage();
    const qsizetype lines = text ? text->paragraphCount() : 1;
    // At least two digits are reserved, so the gutter does not widen when a short text grows from
    // 9 to 10 lines. At 100 lines the measured string becomes "000".
    const int digits = std::max(2, digitCount(lines));
    const qreal width = QFontMetricsF(numberFont()).horizontalAdvance(QString(digits, u'0'));
    const qreal thickness = std::ceil(width + 10 + foldColumnWidth);
    // Differences of up to half a point are ignored, which avoids a new layout for a change nobody
    // would see.
    if (std::abs(thickness - ruleThickness()) > 0.5)
        setRuleThickness(thickness);
}

// Numbers are normally two points smaller than the text and stay between 9 and 70: 13 gives 11, 10
// gives 9, and 100 gives 70. A stored 0 gives 11.
qreal LineNumberRulerView::numberPointSize(double stored)
{
    if (stored == 0)
        return 11;
    if (stored <= 8)
        return 9;
    if (stored > 72)
        return 70;
    return std::max(stored - 2, 9.0);
}

// The size is read from the defaults only when the cache is empty, so a changed size has no effect
// until forgetDrawingStyle has run.
QFont LineNumberRulerView::numberFont()
{
    if (!m_cachedNumberFont) {
        // The interface font: its digits are of one width in the common
        // desktop fonts, so numbers of equal length line up.
        QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setPointSizeF(numberPointSize(Defaults::store().doubleValue(QString(AppSettings::fontSizeKey), 0)));
        font.setWeight(QFont::Normal);
        m_cachedNumberFont = font;
    }
    return *m_cachedNumberFont;
}

LineNumberRulerView::NumberStyle LineNumberRulerView::numberAttributes(bool isCurrent)
{
    const auto it = m_cachedAttributes.constFind(isCurrent);
    if (it != m_cachedAttributes.constEnd())
        return *it;
    // The colours are resolved at this moment and then kept, which is why a palette change has to
    // clear this cache.
    const NumberStyle style{numberFont(),
                            isCurrent ? Theme::secondaryLabel().current() : Theme::tertiaryLabel().current()};
    m_cachedAttributes.insert(isCurrent, style);
    return style;
}

QString LineNumberRulerView::labelText(int number)
{
    const auto it = m_cachedLabels.constFind(number);
    if (it != m_cachedLabels.constEnd())
        return *it;
    // The whole cache is emptied at the limit instead of tracking which entries are old; the rows
    // in view fill it again on the next paint.
    if (m_cachedLabels.size() >= labelCacheLimit)
        m_cachedLabels.clear();
    const QString text = QString::number(number);
    m_cachedLabels.insert(number, text);
    return text;
}

// The label height is derived from the number font, so it has to be dropped along with it.
void LineNumberRulerView::forgetDrawingStyle()
{
    m_cachedNumberFont.reset();
    m_cachedAttributes.clear();
    m_cachedLabels.clear();
    m_cachedLabelHeight.reset();
}

// ---- Lines

QSet<int> LineNumberRulerView::currentLineStarts() const
{
    QSet<int> starts;
    TextView* view = clientView();
    if (!view || !view->textStorage())
        return starts;
    const EditorTextView* editor = editorView();
    // An editor view supplies its carets, a plain text view its selected ranges.
    const QList<Range> ranges = editor ? editor->caretRanges() : view->selectedRanges();
    for (Range line : CurrentLine::lines(ranges, *view->textStorage()))
        starts.insert(line.loc);
    return starts;
}

// Builds the labels from top to bottom, with tops relative to the visible area. The walk goes by
// paragraph, so a wrapped line gets one label, at its first row.
QList<LineNumberRulerView::LineLabel> LineNumberRulerView::visibleLineLabels() const
{
    QList<LineLabel> labels;
    TextView* view = clientView();
    TextStorage* text = storage();
    LayoutManager* layout = view ? view->layoutManager() : nullptr;
    if (!view || !text || !layout || !scrollView())
        return labels;
    const EditorTextView* editor = editorView();
    const QRectF visible = view->visibleRect();
    const QPointF origin = view->textContainerOrigin();
    // The visible rectangle is in view coordinates, while the layout manager works in those of the
    // text container, hence the shift by the origin.
    const Range characters = layout->characterRange(visible.translated(-origin));
    const qreal inset = view->textContainerInset().height();
    const qreal spacing = view->typingAttributes().lineSpacing;
    const int length = text->length();

    // The first visible character may lie in the middle of a wrapped line, so the walk backs up to
    // that paragraph's start. Its label can then have a negative top.
    int paragraph = text->paragraphIndex(std::min(characters.loc, length));
    int start = text->paragraphStart(paragraph);
    while (start < length && start <= characters.end()) {
        if (editor && editor->folding().isHiddenCharacter(start)) {
            // A hidden line has no label but keeps its number. Every line
            // that starts inside the fold is hidden, so the walk goes on at
            // the line that holds the fold's end.
            paragraph = std::max(paragraph + 1, text->paragraphIndex(foldEndCeiling(*editor, start)));
        } else {
            // A line right after a fold continues its header's row, which
            // already has its label.
            if (!editor || start == 0 || !editor->folding().isHiddenCharacter(start - 1)) {
                const QRectF row = layout->lineFragmentRect(start);
                // Paragraph indexes count from 0 and labels from 1. The line spacing is taken off
                // the height so that numbers and marks are centred on the text itself.
                labels.append({paragraph + 1, row.top() + inset - visible.top(),
                               std::max<qreal>(0, row.height() - spacing), start});
            }
            ++paragraph;
        }
        if (paragraph >= text->paragraphCount())
            break;
        const int next = text->paragraphStart(paragraph);
        // A start that does not move forward would loop forever, so the walk ends here.
        if (next <= start)
            break;
        start = next;
    }
    // An empty last line has no character for the loop to stop at. Once the walk has reached the
    // end of the text, the layout's extra fragment stands for that line, and it takes the
    // paragraph count as its number.
    if (start >= length || paragraph >= text->paragraphCount()) {
        if (const auto extra = layout->extraLineFragmentRect()) {
            labels.append({text->paragraphCount(), inset + extra->top() - visible.top(),
                           std::max<qreal>(0, extra->height() - spacing), length});
        }
    }
    return labels;
}

// Neighbouring bands can overlap by their margins; the first match wins, which is the upper line.
std::optional<LineNumberRulerView::LineLabel> LineNumberRulerView::labelAt(qreal y,
                                                                          const QList<LineLabel>& labels) const
{
    for (const LineLabel& label : labels) {
        if (bandHolds(label, y))
            return label;
    }
    return std::nullopt;
}

// A folded line keeps its mark at all times, but a line that can merely be folded shows one only
// while the pointer is over the gutter. The marks are keyed by line number, matching the labels
// passed in.
QHash<int, LineNumberRulerView::FoldMark> LineNumberRulerView::foldMarks(const QList<LineLabel>& labels) const
{
    QHash<int, FoldMark> marks;
    const EditorTextView* editor = editorView();
    if (!editor)
        return marks;
    std::optional<int> hovered;
    if (m_hoverPoint) {
        if (const auto label = labelAt(m_hoverPoint->y(), labels))
            hovered = label->number;
    }
    for (const LineLabel& label : labels) {
        const bool underPointer = hovered && *hovered == label.number;
        if (editor->folding().hasFold(label.charStart))
            marks.insert(label.number, {true, underPointer});
        else if (m_hoverPoint && editor->folding().isFoldable(label.charStart))
            marks.insert(label.number, {false, underPointer});
    }
    return marks;
}

// Only the height of the point matters, so a click on the number folds as well as one on the
// triangle.
std::optional<LineNumberRulerView::LineLabel> LineNumberRulerView::foldTarget(const QPointF& point) const
{
    const EditorTextView* editor = editorView();
    if (!editor)
        return std::nullopt;
    const auto label = labelAt(point.y(), visibleLineLabels());
    if (!label || !(editor->folding().hasFold(label->charStart) || editor->folding().isFoldable(label->charStart)))
        return std::nullopt;
    return label;
}

// ---- Drawing

void LineNumberRulerView::drawHashMarksAndLabels(QPainter* painter, const QRectF&)
{
    TextView* view = clientView();
    if (!view)
        return;
    const QRectF bounds = rect();
    painter->fillRect(bounds, Theme::editorSurface().current());
    const qreal scale = devicePixelRatioF() > 0 ? devicePixelRatioF() : 2;
    // One divided by the device pixel ratio makes the separator exactly one device pixel wide:
    // half a point at a ratio of 2.
    painter->fillRect(QRectF(bounds.right() - 1 / scale, 0, 1 / scale, bounds.height()),
                      Theme::subtleSeparator().current());

    const QList<LineLabel> labels = visibleLineLabels();
    const QHash<int, FoldMark> marks = foldMarks(labels);
    const QSet<int> current = currentLineStarts();
    // These three records describe what is now on screen. redrawCurrentLines, scrolled and
    // textDidChange compare against them to decide whether a repaint is needed.
    m_paintedCurrentLines = currentLineIndexes();
    m_lastVisibleBounds = view->visibleRect();
    m_paintedLineCount = storage() ? storage()->paragraphCount() : -1;
    const EditorTextView* editor = editorView();
    const Document* doc = editor ? editor->document() : nullptr;
    if (!m_cachedLabelHeight)
        m_cachedLabelHeight = QFontMetricsF(numberAttributes(false).font).height();
    const qreal h = *m_cachedLabelHeight;
    const QColor accent = palette().color(QPalette::Active, QPalette::Highlight);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    for (const LineLabel& label : labels) {
        // Rows fully above or below the gutter are skipped before any text or path is built.
        if (label.top + label.height < 0 || label.top > bounds.height())
            continue;
        const NumberStyle style = numberAttributes(current.contains(label.charStart));
        painter->setFont(style.font);
        painter->setPen(style.color);
        // The text box has the height of the number font and is centred in the row, so small
        // numbers line up with larger text. The fold column on the right is left free.
        painter->drawText(QRectF(0, label.top + (label.height - h) / 2, bounds.width() - foldColumnWidth, h),
                          Qt::AlignRight | Qt::AlignTop, labelText(label.number));
        // The binary search needs the bookmarks in ascending order, and a dot appears only for one
        // that equals the line's first character offset.
        if (doc && std::binary_search(doc->bookmarks().begin(), doc->bookmarks().end(), label.charStart)) {
            QPainterPath dot;
            dot.addEllipse(QRectF(3, label.top + (label.height - 5) / 2, 5, 5));
            painter->fillPath(dot, accent);
        }
        const auto mark = marks.constFind(label.number);
        if (mark == marks.constEnd())
            continue;
        const qreal cx = bounds.right() - 7;
        const qreal cy = label.top + label.height / 2;
        QPainterPath triangle;
        // A folded line gets a triangle pointing right, an open one a triangle pointing down; y
        // grows downwards here.
        if (mark->isFolded) {
            triangle.moveTo(cx - 2.7, cy - 4.5);
            triangle.lineTo(cx - 2.7, cy + 4.5);
            triangle.lineTo(cx + 3.6, cy);
        } else {
            triangle.moveTo(cx - 4.5, cy - 2.7);
            triangle.lineTo(cx + 4.5, cy - 2.7);
            triangle.lineTo(cx, cy + 3.6);
        }
        triangle.closeSubpath();
        const bool strong = mark->isFolded || mark->isUnderPointer;
        painter->fillPath(triangle, strong ? Theme::secondaryLabel().current() : Theme::tertiaryLabel().current());
    }
    painter->restore();
}

// ---- Pointer

void LineNumberRulerView::hover(const QPointF& point)
{
    const std::optional<QPointF> before = m_hoverPoint;
    m_hoverPoint = point;
    // Entering the gutter makes the marks of all foldable lines appear, so everything is redrawn
    // once. After that only a move to another label matters.
    if (!before) {
        redraw();
        return;
    }
    const QList<LineLabel> labels = visibleLineLabels();
    const auto was = labelAt(before->y(), labels);
    const auto now = labelAt(point.y(), labels);
    if (was != now)
        redraw();
}

void LineNumberRulerView::enterEvent(QEnterEvent* event)
{
    hover(event->position());
    RulerView::enterEvent(event);
}

void LineNumberRulerView::mouseMoveEvent(QMouseEvent* event)
{
    hover(event->position());
    RulerView::mouseMoveEvent(event);
}

void LineNumberRulerView::leaveEvent(QEvent* event)
{
    // Clearing the point is what hides the marks of the unfolded lines again.
    m_hoverPoint.reset();
    redraw();
    RulerView::leaveEvent(event);
}

void LineNumberRulerView::mousePressEvent(QMouseEvent* event)
{
    EditorTextView* editor = editorView();
    if (editor && event->button() == Qt::LeftButton) {
        if (const auto target = foldTarget(event->position())) {
            // removeFold is tried first and its result decides: a line that is already folded
            // opens, and any other is folded.
            if (!editor->folding().removeFold(target->charStart))
                editor->folding().applyFold(target->charStart);
            event->accept();
            return;
        }
    }
    // Clicks beside a foldable line, and those with other buttons, keep the base class behaviour.
    RulerView::mousePressEvent(event);
}

// ---- Bookmark menu

QMenu* LineNumberRulerView::menu(const QPointF& point)
{
    EditorTextView* editor = editorView();
    Document* doc = editor ? editor->document() : nullptr;
    if (!doc)
        return nullptr;
    const auto label = labelAt(point.y(), visibleLineLabels());
    if (!label)
        return nullptr;
    // The line is remembered because the action fires later, when the pointer is over the menu and
    // no longer on the row.
    m_menuLineStart = label->charStart;
    auto* menu = new QMenu(this);
    QAction* toggle = menu->addAction(tr("Toggle Bookmark"));
    connect(toggle, &QAction::triggered, this, &LineNumberRulerView::contextToggleBookmark);
    QAction* clear = menu->addAction(tr("Clear All Bookmarks"));
    clear->setEnabled(!doc->bookmarks().empty());
    connect(clear, &QAction::triggered, this, &LineNumberRulerView::contextClearBookmarks);
    return menu;
}

void LineNumberRulerView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* popup = menu(QPointF(event->pos()));
    if (!popup) {
        RulerView::contextMenuEvent(event);
        return;
    }
    // popup returns at once, so the menu has to delete itself on closing. Otherwise each one would
    // stay alive as a child of the ruler.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->popup(event->globalPos());
    event->accept();
}

void LineNumberRulerView::contextToggleBookmark()
{
    EditorTextView* editor = editorView();
    Document* doc = editor ? editor->document() : nullptr;
    // The document is looked up again, since it may have changed while the menu was open.
    if (!m_menuLineStart || !doc)
        return;
    doc->toggleBookmark(*m_menuLineStart);
    // The announcement comes after the toggle, so it is made with the bookmark already in its new
    // state.
    editor->bookmarks().announceBookmark(*m_menuLineStart, doc);
}

void LineNumberRulerView::contextClearBookmarks()
{
    EditorTextView* editor = editorView();
    if (Document* doc = editor ? editor->document() : nullptr)
        doc->setBookmarks({});
}

// ---- Accessibility and appearance

QList<RulerView::AccessibleElement> LineNumberRulerView::accessibilityChildren() const
{
    QList<AccessibleElement> elements;
    const EditorTextView* editor = editorView();
    const Document* doc = editor ? editor->document() : nullptr;
    if (!doc || doc->bookmarks().empty())
        return elements;
    const std::vector<int>& marks = doc->bookmarks();
    for (const LineLabel& label : visibleLineLabels()) {
        if (std::binary_search(marks.begin(), marks.end(), label.charStart))
            elements.append({QStringLiteral("Bookmark, line ") + QString::number(label.number),
                             QRectF(0, label.top, width(), label.height), label.number});
    }
    return elements;
}

void LineNumberRulerView::changeEvent(QEvent* event)
{
    RulerView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange
        || event->type() == QEvent::StyleChange) {
        // The cached colours were resolved under the old palette and would survive the repaint
        // otherwise.
        forgetDrawingStyle();
        redraw();
    }
}

} // namespace morwick
