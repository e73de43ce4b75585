#include "platform/text/LayoutManager.h"

#include "platform/text/LayoutManagerDelegate.h"
#include "platform/text/TextStorage.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace morwick {

namespace {
constexpr size_t CacheLimit = 1200;
constexpr quint64 CacheKeep = 600;
constexpr qreal UnboundedWidth = 1e7;

// Sorts and joins overlapping or touching ranges.
std::vector<Range> merged(const QList<Range>& ranges)
{
    std::vector<Range> out(ranges.begin(), ranges.end());
    std::sort(out.begin(), out.end(), [](Range a, Range b) { return a.loc < b.loc; });
    std::vector<Range> joined;
    for (Range r : out) {
        if (r.len <= 0)
            continue;
        if (!joined.empty() && r.loc <= joined.back().end())
            joined.back() = joined.back().united(r);
        else
            joined.push_back(r);
    }
    return joined;
}
} // namespace

// One laid-out paragraph: its visible characters in a QTextLayout, and the
// hidden ranges (relative to the paragraph) that were left out of it.
struct LayoutManager::Paragraph {
    std::unique_ptr<QTextLayout> layout; // null: the paragraph takes no room
    std::vector<Range> hidden;
    int length = 0;
    int contentsLength = 0;
    int visibleLength = 0;
    int rows = 0;
    bool breakHidden = false;
    bool joinsPrevious = false;
    quint64 lastUse = 0;

    int toLayout(int rel) const
    {
        int lp = rel;
        for (Range h : hidden) {
            if (h.loc >= rel)
                break;
            lp -= std::min(h.end(), rel) - h.loc;
        }
        return std::clamp(lp, 0, visibleLength);
    }
    int toParagraph(int lp) const
    {
        int rel = lp;
        for (Range h : hidden) {
            if (h.loc < rel)
                rel += h.len;
            else
                break;
        }
        return std::min(rel, length);
    }
    QTextLine line(int index) const { return layout->lineAt(std::clamp(index, 0, layout->lineCount() - 1)); }
};

LayoutManager::LayoutManager(QObject* parent) : QObject(parent)
{
    updateMetrics();
}

LayoutManager::~LayoutManager()
{
    blockSignals(true);
    if (m_storage)
        m_storage->removeLayoutManager(this);
}

void LayoutManager::setTextStorage(TextStorage* storage)
{
    m_storage = storage;
    m_cache.clear();
    updateMetrics();
    rebuildHeights();
    Q_EMIT layoutInvalidated();
}

void LayoutManager::setDelegate(LayoutManagerDelegate* delegate)
{
    m_delegate = delegate;
    m_cache.clear();
}

void LayoutManager::setWrapWidth(qreal width)
{
    if (width < 0)
        width = Unbounded;
    if (qFuzzyCompare(width + 2, m_wrapWidth + 2))
        return;
    m_wrapWidth = width;
    m_cache.clear();
    m_maxUsedWidth = 0;
    rebuildHeights();
    Q_EMIT layoutInvalidated();
}

void LayoutManager::setLineFragmentPadding(qreal padding)
{
    if (padding == m_padding)
        return;
    m_padding = padding;
    m_cache.clear();
    rebuildHeights();
    Q_EMIT layoutInvalidated();
}

qreal LayoutManager::defaultLineHeight(const QFont& font)
{
    return std::ceil(QFontMetricsF(font).height());
}

void LayoutManager::updateMetrics()
{
    const TextAttributes attributes = m_storage ? m_storage->textAttributes() : TextAttributes{};
    m_font = attributes.font;
    const QFontMetricsF fm(m_font);
    m_rowHeight = defaultLineHeight(m_font) + std::max<qreal>(0, attributes.lineSpacing);
    m_ascent = fm.ascent();
    m_averageCharWidth = std::max<qreal>(1, fm.averageCharWidth());
    m_spaceWidth = fm.horizontalAdvance(QLatin1Char(' '));
}

float LayoutManager::estimatedHeight(int, int length) const
{
    if (!wraps())
        return float(m_rowHeight);
    const qreal width = std::max<qreal>(1, m_wrapWidth - 2 * m_padding);
    const qreal rows = std::max<qreal>(1, std::ceil(std::max(0, length - 1) * m_averageCharWidth / width));
    return float(rows * m_rowHeight);
}

void LayoutManager::rebuildHeights()
{
    if (!m_storage) {
        m_heights.reset({float(m_rowHeight)});
        return;
    }
    const int n = m_storage->paragraphCount();
    std::vector<float> heights(size_t(n), 0.f);
    int previous = 0;
    m_storage->paragraphs().forEachStart(1, n - 1, [&](int i, int start) {
        heights[size_t(i - 1)] = estimatedHeight(i - 1, start - previous);
        previous = start;
    });
    heights[size_t(n - 1)] = estimatedHeight(n - 1, m_storage->length() - previous);
    m_heights.reset(std::move(heights));
}

QList<Range> LayoutManager::hiddenIn(Range range) const
{
    if (!m_delegate)
        return {};
    return m_delegate->hiddenRanges(this, range);
}

bool LayoutManager::isHidden(int index) const
{
    if (!m_delegate || index < 0)
        return false;
    const QList<Range> ranges = hiddenIn(Range(index, 1));
    return std::any_of(ranges.begin(), ranges.end(), [index](Range r) { return r.contains(index); });
}

void LayoutManager::trimCache()
{
    if (m_cache.size() <= CacheLimit)
        return;
    // Only layouts unused for a while go, so references handed out by recent
    // look-ups stay valid.
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        if (it->second->lastUse + CacheKeep < m_useTick)
            it = m_cache.erase(it);
        else
            ++it;
    }
}

LayoutManager::Paragraph& LayoutManager::paragraph(int index)
{
    ++m_useTick;
    auto found = m_cache.find(index);
    if (found != m_cache.end()) {
        found->second->lastUse = m_useTick;
        return *found->second;
    }
    trimCache();
    auto p = std::make_unique<Paragraph>();
    p->lastUse = m_useTick;
    ++m_layoutCount;
    const QString& text = m_storage->string();
    const int start = m_storage->paragraphStart(index);
    const int end = m_storage->paragraphEnd(index);
    const int contentsEnd = m_storage->paragraphContentsEnd(index);
    p->length = end - start;
    p->contentsLength = contentsEnd - start;
    for (Range h : merged(hiddenIn(Range(start, end - start)))) {
        const Range clipped = h.intersection(Range(start, end - start));
        if (clipped.len > 0)
            p->hidden.push_back(Range(clipped.loc - start, clipped.len));
    }
    QString visible;
    if (p->hidden.empty()) {
        visible = text.mid(start, p->contentsLength);
    } else {
        int at = 0;
        for (Range h : p->hidden) {
            if (h.loc > at)
                visible += QStringView(text).mid(start + at, std::min(h.loc, p->contentsLength) - at);
            at = std::max(at, h.end());
            if (at >= p->contentsLength)
                break;
        }
        if (at < p->contentsLength)
            visible += QStringView(text).mid(start + at, p->contentsLength - at);
        p->breakHidden = p->length > p->contentsLength && !p->hidden.empty()
            && p->hidden.back().end() > p->contentsLength;
    }
    p->visibleLength = int(visible.size());
    p->joinsPrevious = index > 0 && isHidden(start - 1);
    const bool takesNoRoom = visible.isEmpty() && (p->joinsPrevious || p->breakHidden
                                                   || (p->contentsLength > 0 && p->length == p->contentsLength));
    if (!takesNoRoom) {
        p->layout = std::make_unique<QTextLayout>(visible, m_font);
        QTextOption option;
        option.setTabStopDistance(std::max<qreal>(1, m_storage->textAttributes().tabInterval));
        option.setWrapMode(wraps() ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        if (!wraps())
            option.setFlags(QTextOption::IncludeTrailingSpaces);
        p->layout->setTextOption(option);
        p->layout->setCacheEnabled(true);
        // Colours of the temporary attributes are formats of the layout.
        std::vector<RunList::Run> runs;
        QList<QTextLayout::FormatRange> formats;
        const auto addFormats = [&](const RunList& list, bool background) {
            runs.clear();
            list.collect(Range(start, p->contentsLength), runs);
            for (const RunList::Run& r : runs) {
                const int a = p->toLayout(std::max(r.start, start) - start);
                const int b = p->toLayout(std::min(r.end, contentsEnd) - start);
                if (b <= a)
                    continue;
                QTextLayout::FormatRange f;
                f.start = a;
                f.length = b - a;
                if (background)
                    f.format.setBackground(QColor::fromRgba(r.color));
                else
                    f.format.setForeground(QColor::fromRgba(r.color));
                formats.append(f);
            }
        };
        addFormats(m_background, true);
        addFormats(m_emphasizedBackground, true);
        addFormats(m_foreground, false);
        if (!formats.isEmpty())
            p->layout->setFormats(formats);
        const qreal lineWidth = wraps() ? std::max<qreal>(1, m_wrapWidth - 2 * m_padding) : UnboundedWidth;
        p->layout->beginLayout();
        int row = 0;
        for (;;) {
            QTextLine line = p->layout->createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(lineWidth);
            line.setPosition(QPointF(0, row * m_rowHeight + (m_ascent - line.ascent())));
            m_maxUsedWidth = std::max(m_maxUsedWidth, line.naturalTextWidth());
            ++row;
        }
        p->layout->endLayout();
        p->rows = std::max(1, row);
    }
    m_heights.setHeight(index, float(p->layout ? p->rows * m_rowHeight : 0));
    Paragraph& result = *p;
    m_cache.emplace(index, std::move(p));
    return result;
}

void LayoutManager::dropCached(int first, int last)
{
    if (last < first)
        return;
    if (size_t(last - first) > m_cache.size()) {
        for (auto it = m_cache.begin(); it != m_cache.end();) {
            if (it->first >= first && it->first <= last)
                it = m_cache.erase(it);
            else
                ++it;
        }
        return;
    }
    for (int i = first; i <= last; ++i)
        m_cache.erase(i);
}

int LayoutManager::paragraphAtY(double y)
{
    int index = m_heights.indexAt(y);
    for (int attempt = 0; attempt < 8; ++attempt) {
        paragraph(index); // measuring may move everything below
        const int again = m_heights.indexAt(y);
        if (again == index)
            break;
        index = again;
    }
    return index;
}

int LayoutManager::nextShown(int index) const
{
    // Folded paragraphs take no room: jump over a run of them at once.
    const int next = index + 1;
    if (next >= m_heights.count() || m_heights.height(next) > 0)
        return next;
    const int shown = m_heights.indexAt(paragraphTop(next));
    return shown > next ? shown : next;
}

int LayoutManager::resolveVisible(int position) const
{
    // A caret position inside a hidden run, or at its end, is shown at the
    // run's start.
    for (int guard = 0; guard < 64 && position > 0 && m_delegate; ++guard) {
        int to = position;
        for (Range r : hiddenIn(Range(position - 1, 1))) {
            if (r.loc < position && position <= r.end())
                to = std::min(to, r.loc);
        }
        if (to == position)
            break;
        position = to;
    }
    return position;
}

LayoutManager::Place LayoutManager::place(int position, Affinity affinity)
{
    const int length = m_storage ? m_storage->length() : 0;
    position = resolveVisible(std::clamp(position, 0, length));
    Place pl;
    pl.paragraph = m_storage ? m_storage->paragraphIndex(position) : 0;
    if (!m_storage)
        return pl;
    Paragraph& p = paragraph(pl.paragraph);
    if (!p.layout)
        return pl;
    const int rel = position - m_storage->paragraphStart(pl.paragraph);
    pl.layoutPos = p.toLayout(rel);
    int line = 0;
    for (int k = 0; k < p.layout->lineCount(); ++k) {
        const QTextLine l = p.layout->lineAt(k);
        if (pl.layoutPos >= l.textStart())
            line = k;
    }
    if (affinity == Affinity::Upstream && line > 0 && pl.layoutPos == p.layout->lineAt(line).textStart())
        --line;
    pl.line = line;
    return pl;
}

QRectF LayoutManager::rowRect(int paragraphIndex, int line) const
{
    const qreal width = wraps() ? m_wrapWidth : UnboundedWidth;
    return QRectF(0, paragraphTop(paragraphIndex) + line * m_rowHeight, width, m_rowHeight);
}

Range LayoutManager::rowCharacters(int paragraphIndex, int line)
{
    const int start = m_storage->paragraphStart(paragraphIndex);
    int end = m_storage->paragraphEnd(paragraphIndex);
    Paragraph& p = paragraph(paragraphIndex);
    if (!p.layout)
        return Range::fromBounds(start, end);
    const int lines = p.layout->lineCount();
    line = std::clamp(line, 0, lines - 1);
    const int from = line == 0 ? 0 : p.toParagraph(p.layout->lineAt(line).textStart());
    if (line + 1 < lines)
        return Range::fromBounds(start + from, start + p.toParagraph(p.layout->lineAt(line + 1).textStart()));
    if (p.breakHidden) {
        // The row goes on through the hidden text to the visible line break
        // that ends it.
        int e = start + p.contentsLength;
        for (int guard = 0; guard < 64; ++guard) {
            int next = e;
            for (Range r : hiddenIn(Range(e, 1))) {
                if (r.contains(e))
                    next = std::max(next, r.end());
            }
            if (next == e)
                break;
            e = next;
        }
        e = std::min(e, m_storage->length());
        const int q = m_storage->paragraphIndex(e);
        end = q > paragraphIndex && !paragraph(q).layout ? m_storage->paragraphEnd(q) : std::max(end, e);
    }
    return Range::fromBounds(start + from, end);
}

QRectF LayoutManager::caretRect(int position, Affinity affinity)
{
    const Place pl = place(position, affinity);
    if (!m_storage)
        return QRectF(m_padding, 0, 0, m_rowHeight);
    Paragraph& p = paragraph(pl.paragraph);
    if (!p.layout)
        return QRectF(m_padding, paragraphTop(pl.paragraph), 0, m_rowHeight);
    const QTextLine l = p.line(pl.line);
    return QRectF(m_padding + l.cursorToX(pl.layoutPos), paragraphTop(pl.paragraph) + pl.line * m_rowHeight, 0,
                  m_rowHeight);
}

QRectF LayoutManager::lineFragmentRect(int index, Range* rowRange)
{
    const Place pl = place(index, Affinity::Downstream);
    if (rowRange)
        *rowRange = m_storage ? rowCharacters(pl.paragraph, pl.line) : Range();
    return rowRect(pl.paragraph, pl.line);
}

QRectF LayoutManager::lineFragmentUsedRect(int index, Range* rowRange)
{
    const Place pl = place(index, Affinity::Downstream);
    if (rowRange)
        *rowRange = m_storage ? rowCharacters(pl.paragraph, pl.line) : Range();
    QRectF r = rowRect(pl.paragraph, pl.line);
    qreal width = 0;
    if (m_storage) {
        Paragraph& p = paragraph(pl.paragraph);
        if (p.layout)
            width = p.line(pl.line).naturalTextWidth();
    }
    r.setWidth(width + 2 * m_padding);
    return r;
}

QPointF LayoutManager::location(int index)
{
    const QRectF caret = caretRect(index, Affinity::Downstream);
    return QPointF(caret.x(), m_ascent);
}

QRectF LayoutManager::boundingRect(Range range)
{
    if (!m_storage)
        return QRectF();
    const int length = m_storage->length();
    range = range.intersection(Range(0, length));
    if (range.len == 0)
        return caretRect(range.loc);
    const int p0 = m_storage->paragraphIndex(range.loc);
    const int p1 = m_storage->paragraphIndex(range.end() - 1);
    QRectF result;
    const auto unite = [&result](const QRectF& r) { result = result.isNull() ? r : result.united(r); };
    const auto paragraphPart = [&](int i) {
        const int start = m_storage->paragraphStart(i);
        Paragraph& p = paragraph(i);
        const Range part = range.intersection(Range(start, p.length));
        if (!p.layout) {
            unite(caretRect(start));
            return;
        }
        const int a = p.toLayout(part.loc - start);
        const int b = p.toLayout(part.end() - start);
        const double top = paragraphTop(i);
        for (int k = 0; k < p.layout->lineCount(); ++k) {
            const QTextLine l = p.layout->lineAt(k);
            const int ls = l.textStart();
            const int le = ls + l.textLength();
            const bool lastLine = k + 1 == p.layout->lineCount();
            if (b < ls || a > le || (a == le && !lastLine) || (b == ls && a != b))
                continue;
            const qreal x1 = l.cursorToX(std::max(a, ls));
            const qreal x2 = l.cursorToX(std::min(b, le));
            unite(QRectF(m_padding + x1, top + k * m_rowHeight, std::max<qreal>(0, x2 - x1), m_rowHeight));
        }
        // A visible line break in the range: a space-wide box at the row's end.
        const int breakAt = start + p.contentsLength;
        if (p.length > p.contentsLength && range.contains(breakAt) && !p.breakHidden) {
            const int last = p.layout->lineCount() - 1;
            const qreal x = p.layout->lineAt(last).cursorToX(p.visibleLength);
            unite(QRectF(m_padding + x, top + last * m_rowHeight, m_spaceWidth, m_rowHeight));
        }
    };
    paragraphPart(p0);
    if (p1 > p0)
        paragraphPart(p1);
    if (p1 > p0 + 1) {
        const double top = paragraphTop(p0 + 1);
        const qreal width = wraps() ? m_wrapWidth - 2 * m_padding : m_maxUsedWidth;
        unite(QRectF(m_padding, top, std::max<qreal>(width, 1), paragraphTop(p1) - top));
    }
    return result;
}

Range LayoutManager::characterRange(const QRectF& rect)
{
    if (!m_storage)
        return Range();
    const int i0 = paragraphAtY(rect.top());
    const int i1 = paragraphAtY(std::max(rect.top(), rect.bottom() - 0.001));
    const auto lineAt = [this](int i, double y) {
        return int(std::floor((y - paragraphTop(i)) / m_rowHeight));
    };
    const Range first = rowCharacters(i0, std::max(0, lineAt(i0, rect.top())));
    const Range last = rowCharacters(i1, std::max(0, lineAt(i1, rect.bottom() - 0.001)));
    return Range::fromBounds(first.loc, std::max(first.end(), last.end()));
}

int LayoutManager::characterIndex(const QPointF& point, qreal* fraction)
{
    if (fraction)
        *fraction = 0;
    if (!m_storage || m_storage->length() == 0)
        return 0;
    const int i = paragraphAtY(std::max<qreal>(0, point.y()));
    Paragraph& p = paragraph(i);
    const int start = m_storage->paragraphStart(i);
    if (!p.layout)
        return std::min(start, m_storage->length() - 1);
    const int line = std::clamp(int(std::floor((point.y() - paragraphTop(i)) / m_rowHeight)), 0,
                                p.layout->lineCount() - 1);
    const QTextLine l = p.layout->lineAt(line);
    const qreal x = point.x() - m_padding;
    int lp = l.xToCursor(x, QTextLine::CursorOnCharacter);
    const int lineEnd = l.textStart() + l.textLength();
    if (lp >= lineEnd && lineEnd > l.textStart() && line + 1 < p.layout->lineCount())
        lp = lineEnd - 1;
    const int index = std::min(start + p.toParagraph(lp), m_storage->length() - 1);
    if (fraction && lp < p.visibleLength) {
        const qreal x0 = l.cursorToX(lp);
        const qreal x1 = l.cursorToX(lp + 1);
        if (x1 > x0)
            *fraction = std::clamp((x - x0) / (x1 - x0), 0.0, 1.0);
    }
    return index;
}

int LayoutManager::insertionIndex(const QPointF& point)
{
    if (!m_storage || m_storage->length() == 0)
        return 0;
    const int i = paragraphAtY(std::max<qreal>(0, point.y()));
    Paragraph& p = paragraph(i);
    const int start = m_storage->paragraphStart(i);
    if (!p.layout)
        return resolveVisible(start);
    const int line = std::clamp(int(std::floor((point.y() - paragraphTop(i)) / m_rowHeight)), 0,
                                p.layout->lineCount() - 1);
    const QTextLine l = p.layout->lineAt(line);
    int lp = l.xToCursor(point.x() - m_padding, QTextLine::CursorBetweenCharacters);
    // The end of a wrapped row is the start of the next: stay on this row.
    const int lineEnd = l.textStart() + l.textLength();
    if (line + 1 < p.layout->lineCount() && lp >= lineEnd && lineEnd > l.textStart())
        lp = lineEnd - 1;
    return start + p.toParagraph(lp);
}

std::optional<QRectF> LayoutManager::extraLineFragmentRect()
{
    if (!m_storage)
        return std::nullopt;
    const int length = m_storage->length();
    if (length > 0 && !ParagraphTable::isStartAt(m_storage->string(), length))
        return std::nullopt;
    const int last = m_storage->paragraphCount() - 1;
    if (!paragraph(last).layout)
        return std::nullopt;
    return rowRect(last, 0);
}

std::optional<QRectF> LayoutManager::extraLineFragmentUsedRect()
{
    std::optional<QRectF> r = extraLineFragmentRect();
    if (r)
        r->setWidth(2 * m_padding);
    return r;
}

QRectF LayoutManager::usedRect()
{
    const qreal width = wraps() ? m_wrapWidth : m_maxUsedWidth + 2 * m_padding;
    return QRectF(0, 0, width, documentHeight());
}

void LayoutManager::ensureLayout(Range range)
{
    if (!m_storage)
        return;
    const int length = m_storage->length();
    range = range.intersection(Range(0, length));
    const int p0 = m_storage->paragraphIndex(range.loc);
    const int p1 = m_storage->paragraphIndex(range.end());
    // Far ranges keep their estimated heights.
    for (int i = p0; i <= std::min(p1, p0 + 512); ++i)
        paragraph(i);
}

void LayoutManager::ensureLayoutForRect(const QRectF& rect)
{
    if (!m_storage)
        return;
    int i = paragraphAtY(rect.top());
    const int n = m_storage->paragraphCount();
    while (i < n && paragraphTop(i) <= rect.bottom()) {
        paragraph(i);
        i = nextShown(i);
    }
}

void LayoutManager::invalidateLayout(Range range)
{
    if (!m_storage)
        return;
    const int length = m_storage->length();
    range = range.intersection(Range(0, length));
    const int n = m_storage->paragraphCount();
    const int p0 = m_storage->paragraphIndex(range.loc);
    const int p1 = std::min(n - 1, m_storage->paragraphIndex(range.end()) + 1);
    dropCached(p0, p1);
    // New heights: paragraphs wholly hidden take no room; the others keep an
    // estimate until they are laid out again.
    const int from = m_storage->paragraphStart(p0);
    const int to = m_storage->paragraphEnd(p1);
    const std::vector<Range> hidden = merged(hiddenIn(Range::fromBounds(std::max(0, from - 1), to)));
    const auto covered = [&hidden](int a, int b) {
        if (b <= a)
            return true;
        auto it = std::upper_bound(hidden.begin(), hidden.end(), a, [](int x, Range r) { return x < r.loc; });
        if (it == hidden.begin())
            return false;
        --it;
        return it->loc <= a && it->end() >= b;
    };
    const QString& text = m_storage->string();
    std::vector<int> starts;
    starts.reserve(size_t(p1 - p0 + 2));
    m_storage->paragraphs().forEachStart(p0, p1 - p0 + 1, [&starts](int, int s) { starts.push_back(s); });
    starts.push_back(m_storage->paragraphEnd(p1));
    for (int i = p0; i <= p1; ++i) {
        const int start = starts[size_t(i - p0)];
        const int end = starts[size_t(i - p0 + 1)];
        int contentsEnd = end;
        if (i + 1 < n) {
            contentsEnd = end - 1;
            if (end - start >= 2 && text.at(end - 1) == u'\n' && text.at(end - 2) == u'\r')
                contentsEnd = end - 2;
        }
        const bool joins = i > 0 && covered(start - 1, start);
        float h = estimatedHeight(i, end - start);
        if (covered(start, end) && end > start)
            h = 0;
        else if (joins && covered(start, contentsEnd))
            h = 0;
        m_heights.setHeight(i, h);
    }
    Q_EMIT layoutInvalidated();
}

RunList& LayoutManager::runs(TemporaryAttribute key)
{
    return const_cast<RunList&>(std::as_const(*this).runs(key));
}

const RunList& LayoutManager::runs(TemporaryAttribute key) const
{
    switch (key) {
    case TemporaryAttribute::Foreground:
        return m_foreground;
    case TemporaryAttribute::Background:
        return m_background;
    case TemporaryAttribute::EmphasizedBackground:
        break;
    }
    return m_emphasizedBackground;
}

void LayoutManager::addTemporaryAttributes(const TemporaryAttributes& attributes, Range range)
{
    if (range.len <= 0 || !m_storage)
        return;
    for (auto it = attributes.begin(); it != attributes.end(); ++it) {
        RunList& list = runs(it.key());
        list.add(range, it.value().rgba());
    }
    dropCached(m_storage->paragraphIndex(range.loc), m_storage->paragraphIndex(range.end()));
    Q_EMIT layoutInvalidated();
}

void LayoutManager::removeTemporaryAttribute(TemporaryAttribute key, Range range)
{
    RunList& list = runs(key);
    if (list.isEmpty() || range.len <= 0 || !m_storage)
        return;
    const Range span = list.span().intersection(range);
    list.remove(range);
    if (span.len > 0)
        dropCached(m_storage->paragraphIndex(span.loc), m_storage->paragraphIndex(span.end()));
    Q_EMIT layoutInvalidated();
}

QColor LayoutManager::temporaryAttribute(TemporaryAttribute key, int index) const
{
    const RunList& list = runs(key);
    std::vector<RunList::Run> runs;
    list.collect(Range(index, 1), runs);
    for (const RunList::Run& r : runs) {
        if (r.start <= index && index < r.end)
            return QColor::fromRgba(r.color);
    }
    return QColor();
}

void LayoutManager::drawText(QPainter* painter, const QRectF& rect, const QPointF& origin)
{
    if (!m_storage)
        return;
    const int n = m_storage->paragraphCount();
    int i = paragraphAtY(std::max<qreal>(0, rect.top()));
    painter->save();
    painter->setPen(m_storage->textAttributes().foreground);
    // Qt positions glyphs in 26.6 fixed point, which overflows tens of
    // millions of pixels down a long document: draw relative to the device
    // when the painter only translates.
    QPointF at = origin;
    if (painter->transform().type() <= QTransform::TxTranslate) {
        at = painter->transform().map(origin);
        painter->resetTransform();
    }
    while (i < n && paragraphTop(i) < rect.bottom()) {
        Paragraph& p = paragraph(i);
        if (p.layout)
            p.layout->draw(painter, QPointF(at.x() + m_padding, at.y() + paragraphTop(i)));
        i = nextShown(i);
    }
    painter->restore();
}

void LayoutManager::processEditing(EditMask mask, Range editedRange, int changeInLength,
                                   const ParagraphChange& paragraphs)
{
    if (!m_storage)
        return;
    if (mask.testFlag(EditAction::Characters)) {
        const int oldLength = editedRange.len - changeInLength;
        m_foreground.edit(editedRange.loc, oldLength, editedRange.len);
        m_background.edit(editedRange.loc, oldLength, editedRange.len);
        m_emphasizedBackground.edit(editedRange.loc, oldLength, editedRange.len);
        const int shift = paragraphs.newCount - paragraphs.oldCount;
        std::unordered_map<int, std::unique_ptr<Paragraph>> kept;
        kept.reserve(m_cache.size());
        for (auto& [index, p] : m_cache) {
            if (index < paragraphs.first)
                kept.emplace(index, std::move(p));
            else if (index >= paragraphs.first + paragraphs.oldCount)
                kept.emplace(index + shift, std::move(p));
        }
        m_cache = std::move(kept);
        if (paragraphs.newCount > 100000) {
            rebuildHeights();
        } else {
            std::vector<float> heights;
            heights.reserve(size_t(paragraphs.newCount));
            const int n = m_storage->paragraphCount();
            int previous = -1;
            const int last = std::min(n - 1, paragraphs.first + paragraphs.newCount);
            m_storage->paragraphs().forEachStart(paragraphs.first, last - paragraphs.first + 1, [&](int i, int start) {
                if (previous >= 0 && i <= paragraphs.first + paragraphs.newCount)
                    heights.push_back(estimatedHeight(i - 1, start - previous));
                previous = start;
            });
            if (int(heights.size()) < paragraphs.newCount)
                heights.push_back(estimatedHeight(n - 1, m_storage->length() - previous));
            m_heights.replace(paragraphs.first, paragraphs.oldCount, heights);
        }
    }
    if (mask.testFlag(EditAction::Attributes)) {
        updateMetrics();
        m_cache.clear();
        m_maxUsedWidth = 0;
        rebuildHeights();
    }
    Q_EMIT layoutInvalidated();
}

} // namespace morwick
