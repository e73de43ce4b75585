#include "platform/text/LayoutManager.h"

#include "platform/text/LayoutManagerDelegate.h"
#include "platform/text/TextView.h"
#include "platform/textmodel/TextStorage.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

namespace morwick {

namespace {

// The last use of a piece an edit carried inside a long paragraph laid out
// anew, until it is shaped: last uses count only among pieces with layouts.
constexpr quint64 FreshPiece = std::numeric_limits<quint64>::max();

// Cuts a shaped, wrapped piece without hidden characters before its row
// `line` (not the first): the rows above become a piece of their own that
// keeps its row count, so an edit from that row on lays out again only the
// rows from there to the piece's end. Both keep their measures and lose the
// layout.
void splitBeforeLine(LaidOutParagraph& p, int k, int line)
{
    LaidOutParagraph::Piece& piece = p.pieces[size_t(k)];
    if (!piece.layout || !piece.hidden.empty() || line <= 0 || line >= piece.layout->lineCount())
        return;
    const int at = piece.layout->lineAt(line).textStart();
    if (at <= 0 || at >= piece.length)
        return;
    LaidOutParagraph::Piece tail;
    tail.start = piece.start + at;
    tail.length = piece.length - at;
    tail.visibleLength = tail.length;
    tail.rows = std::max(1, piece.rows - line);
    tail.width = piece.width;
    tail.measured = true;
    tail.lastUse = piece.lastUse;
    piece.length = at;
    piece.visibleLength = at;
    piece.rows = line;
    piece.layout.reset();
    p.pieces.insert(p.pieces.begin() + k + 1, std::move(tail));
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Whether `text` breaks after a word between `from` and `to`: a blank
// followed by something else.
bool breaksWithin(QStringView text, int from, int to)
{
    to = std::min<int>(to, int(text.size()));
    for (int i = std::max(0, from); i + 1 < to; ++i) {
        if (isBlank(text[i]) && !isBlank(text[i + 1]))
            return true;
    }
    return false;
}

// Whether the text of the row [from, to) keeps the row above it as it is
// through an edit at `at` (after the row): the row breaks after a word
// before the edit (and its reach), or it holds no blank at all, one word
// longer than a row, which no edit after it can make fit the row above.
bool keepsRowAbove(QStringView text, int from, int to, int at, int reach)
{
    if (breaksWithin(text, from, std::min(to, at - reach)))
        return true;
    return to <= at && from < to && std::none_of(text.begin() + from, text.begin() + to, isBlank);
}

// Cuts the last piece of a short wrapped paragraph (laid out, without hidden
// characters) for an edit at `rel` in its row `line`, before the row above
// that one, when that row breaks after its first word before the edit: no
// text of the rows from there on can then move up into the rows kept, which
// keep their place and row count. True when it cut.
bool cutBeforeEditedRows(LaidOutParagraph& p, QStringView contents, int rel, int reach,
                         const std::function<bool()>& mayRunRightToLeft)
{
    const int k = int(p.pieces.size()) - 1;
    const LaidOutParagraph::Piece& piece = p.pieces[size_t(k)];
    if (!piece.layout || !piece.hidden.empty() || rel < piece.start)
        return false;
    int line = 0;
    for (int n = 1; n < piece.layout->lineCount(); ++n) {
        if (piece.layout->lineAt(n).textStart() <= rel - piece.start)
            line = n;
    }
    if (line < 2)
        return false;
    const int from = piece.start + piece.layout->lineAt(line - 1).textStart();
    const int to = piece.start + piece.layout->lineAt(line).textStart();
    // Text that can run right to left orders each row by the whole
    // paragraph: it is laid out whole.
    if (!keepsRowAbove(contents, from, to, rel, reach) || mayRunRightToLeft())
        return false;
    splitBeforeLine(p, k, line - 1);
    return true;
}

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

LayoutManager::LayoutManager(QObject* parent) : QObject(parent)
{
    updateMetrics();
}

LayoutManager::~LayoutManager()
{
    blockSignals(true);
    if (m_storage)
        m_storage->removeListener(this);
}

void LayoutManager::setTextView(TextView* view)
{
    if (m_storage && m_textView)
        m_storage->removeListener(m_textView);
    m_textView = view;
    if (m_storage && m_textView)
        m_storage->addListener(m_textView);
}

void LayoutManager::setTextStorage(TextStorage* storage)
{
    if (m_storage && m_textView)
        m_storage->removeListener(m_textView);
    m_storage = storage;
    if (m_storage && m_textView)
        m_storage->addListener(m_textView);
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
    // What unshaped text is estimated at: exact for a fixed-pitch font.
    const qreal average = QFontInfo(m_font).fixedPitch() ? fm.horizontalAdvance(QLatin1Char('0')) : fm.averageCharWidth();
    m_averageCharWidth = std::max<qreal>(1, average);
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
    m_heightsStale = true;
}

void LayoutManager::buildHeights() const
{
    m_heightsStale = false;
    m_heights.clear();
    if (!m_storage) {
        m_heights.append(float(m_rowHeight));
        return;
    }
    const int n = m_storage->paragraphCount();
    // Unwrapped, every paragraph is one row: the table is made without
    // looking at a single paragraph.
    if (!wraps()) {
        m_heights.append(float(m_rowHeight), n);
        return;
    }
    int previous = 0;
    m_storage->paragraphs().forEachStart(1, n - 1, [&](int i, int start) {
        m_heights.append(estimatedHeight(i - 1, start - previous));
        previous = start;
    });
    m_heights.append(estimatedHeight(n - 1, m_storage->length() - previous));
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

int LayoutManager::caretStop(int position) const
{
    if (!m_delegate || position <= 0)
        return position;
    bool ends = false;
    for (Range r : hiddenIn(Range(position - 1, 1))) {
        if (r.loc < position && position < r.end())
            return position;
        ends = ends || r.end() == position;
    }
    return ends ? resolveVisible(position) : position;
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
        if (found->second->unsettled)
            settle(index, *found->second);
        return *found->second;
    }
    trimCache();
    auto p = std::make_unique<Paragraph>();
    p->lastUse = m_useTick;
    const QString& text = m_storage->string();
    const int start = m_storage->paragraphStart(index);
    const int end = m_storage->paragraphEnd(index);
    const int contentsEnd = m_storage->paragraphContentsEnd(index);
    p->length = end - start;
    std::vector<Range> hidden;
    for (Range h : merged(hiddenIn(Range(start, end - start)))) {
        const Range clipped = h.intersection(Range(start, end - start));
        if (clipped.len > 0)
            hidden.push_back(Range(clipped.loc - start, clipped.len));
    }
    p->cut(QStringView(text).mid(start, contentsEnd - start), hidden);
    p->breakHidden = p->length > p->contentsLength && !hidden.empty() && hidden.back().end() > p->contentsLength;
    int visible = 0;
    for (const Piece& piece : p->pieces)
        visible += piece.visibleLength;
    p->joinsPrevious = index > 0 && isHidden(start - 1);
    p->takesNoRoom = visible == 0
        && (p->joinsPrevious || p->breakHidden || (p->contentsLength > 0 && p->length == p->contentsLength));
    estimatePieces(*p);
    Paragraph& result = *p;
    m_cache.emplace(index, std::move(p));
    // A short paragraph is shaped at once; a long one piece by piece as it
    // is looked at.
    if (!result.takesNoRoom && !result.isLong())
        shaped(index, result, 0);
    updateHeight(index, result);
    return result;
}

void LayoutManager::estimate(Piece& piece) const
{
    piece.width = piece.visibleLength * m_averageCharWidth;
    if (!wraps()) {
        piece.rows = 1;
        return;
    }
    const qreal width = std::max<qreal>(1, m_wrapWidth - 2 * m_padding);
    piece.rows = std::max(1, int(std::ceil(piece.width / width)));
}

void LayoutManager::estimatePieces(Paragraph& p) const
{
    for (Piece& piece : p.pieces) {
        if (!piece.measured)
            estimate(piece);
    }
}

void LayoutManager::updateHeight(int index, const Paragraph& p)
{
    const int rows = p.takesNoRoom ? 0 : (wraps() ? p.rows() : 1);
    heights().setHeight(index, float(rows * m_rowHeight));
    // A paragraph with pieces still to be measured counts once it is settled.
    if (!wraps() && !p.takesNoRoom && !p.unsettled)
        m_maxUsedWidth = std::max(m_maxUsedWidth, p.width());
}

void LayoutManager::dropOldPieceLayouts(Paragraph& p)
{
    // Only the pieces looked at most recently keep their layouts; the others
    // keep what they measured.
    constexpr size_t Kept = 48;
    std::vector<quint64> uses;
    for (const Piece& piece : p.pieces) {
        if (piece.layout)
            uses.push_back(piece.lastUse);
    }
    if (uses.size() <= Kept)
        return;
    std::nth_element(uses.begin(), uses.end() - Kept, uses.end());
    const quint64 keepFrom = *(uses.end() - Kept);
    for (Piece& piece : p.pieces) {
        if (piece.layout && piece.lastUse < keepFrom)
            piece.layout.reset();
    }
}

LayoutManager::Piece& LayoutManager::shaped(int index, Paragraph& p, int pieceIndex)
{
    Piece& piece = p.pieces[size_t(pieceIndex)];
    piece.lastUse = ++m_pieceTick;
    if (!piece.layout)
        shape(index, p, pieceIndex);
    return piece;
}

namespace {

// Qt's tab stops, in 64ths of a pixel: the interval as Qt truncates it.
qint64 tabInterval64(qreal interval)
{
    return std::max<qint64>(1, qint64(std::max<qreal>(1, interval) * 64));
}

// The stops of the paragraph's tab grid right of `origin` (the x of a piece
// laid out from 0), up to `limit`, relative to the origin: where the piece's
// tabs go when the paragraph's tabs run from its start.
QList<QTextOption::Tab> tabStopsFrom(qint64 origin, qint64 interval, qint64 limit)
{
    QList<QTextOption::Tab> stops;
    for (qint64 stop = (origin / interval + 1) * interval; stop <= limit; stop += interval)
        stops.append(QTextOption::Tab(qreal(stop - origin) / 64, QTextOption::LeftTab));
    return stops;
}

} // namespace

void LayoutManager::settle(int index, Paragraph& p)
{
    const qint64 interval = tabInterval64(m_storage->textAttributes().tabInterval);
    qint64 x = 0;
    for (int k = 0; k < int(p.pieces.size()); ++k) {
        Piece& piece = p.pieces[size_t(k)];
        // A piece with tabs moved by other than whole tab stops puts its tabs,
        // and so its end, elsewhere; its end then lies where it did or whole
        // stops away, so the pieces after it keep their tabs.
        if (!piece.measured || (piece.hasTabs && (x - piece.origin) % interval != 0)) {
            piece.layout.reset();
            shape(index, p, k);
            piece.lastUse = ++m_pieceTick;
        }
        x += qRound64(piece.width * 64);
    }
    p.unsettled = false;
    updateHeight(index, p);
}

void LayoutManager::shape(int index, Paragraph& p, int pieceIndex)
{
    Piece& piece = p.pieces[size_t(pieceIndex)];
    ++m_layoutCount;
    m_shapedCharacters += piece.visibleLength;
    const QString& text = m_storage->string();
    const int start = m_storage->paragraphStart(index) + piece.start;
    QString visible;
    if (piece.hidden.empty()) {
        visible = text.mid(start, piece.length);
    } else {
        int at = 0;
        for (Range h : piece.hidden) {
            if (h.loc > at)
                visible += QStringView(text).mid(start + at, h.loc - at);
            at = std::max(at, h.end());
        }
        if (at < piece.length)
            visible += QStringView(text).mid(start + at, piece.length - at);
    }
    piece.layout = std::make_unique<QTextLayout>(visible, m_font);
    QTextOption option;
    const qreal tabInterval = std::max<qreal>(1, m_storage->textAttributes().tabInterval);
    option.setTabStopDistance(tabInterval);
    // Unwrapped pieces of a paragraph cut beside an edit lie at exact places
    // on its row; one that holds a tab and starts off the tab grid gets the
    // grid's stops as its own, as far as its text can reach.
    const bool cutBesideEdit = p.cutBesideEdit && !wraps();
    piece.origin = cutBesideEdit ? qRound64(p.pieceX(pieceIndex) * 64) : 0;
    piece.hasTabs = visible.contains(u'\t');
    const qint64 interval = tabInterval64(tabInterval);
    const bool offGrid = cutBesideEdit && piece.hasTabs && piece.origin % interval != 0;
    qint64 reach = 0;
    if (offGrid) {
        const qreal widest = std::max({m_averageCharWidth, m_spaceWidth, QFontMetricsF(m_font).maxWidth()});
        reach = piece.origin + interval * (visible.count(u'\t') + 1) + qint64(64 * widest * (visible.size() + 1));
        option.setTabs(tabStopsFrom(piece.origin, interval, reach));
    }
    option.setWrapMode(wraps() ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    if (!wraps())
        option.setFlags(QTextOption::IncludeTrailingSpaces);
    piece.layout->setTextOption(option);
    piece.layout->setCacheEnabled(true);
    // Colours of the temporary attributes are formats of the layout.
    std::vector<RunList::Run> runs;
    QList<QTextLayout::FormatRange> formats;
    const int end = start + piece.length;
    const auto addFormats = [&](const RunList& list, bool background) {
        runs.clear();
        list.collect(Range(start, piece.length), runs);
        for (const RunList::Run& r : runs) {
            const int a = piece.toLayout(std::max(r.start, start) - start);
            const int b = piece.toLayout(std::min(r.end, end) - start);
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
        piece.layout->setFormats(formats);
    const qreal lineWidth = wraps() ? std::max<qreal>(1, m_wrapWidth - 2 * m_padding) : UnboundedWidth;
    int row = 0;
    qreal widest = 0;
    for (;;) {
        piece.layout->beginLayout();
        row = 0;
        widest = 0;
        for (;;) {
            QTextLine line = piece.layout->createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(lineWidth);
            line.setPosition(QPointF(0, row * m_rowHeight + (m_ascent - line.ascent())));
            widest = std::max(widest, line.naturalTextWidth());
            ++row;
        }
        piece.layout->endLayout();
        // Past its last stop a tab would follow Qt's own grid: a text that
        // reaches so far (glyphs wider than the font's widest) gets more.
        if (!offGrid || piece.origin + qRound64(widest * 64) < reach - interval)
            break;
        reach = 2 * reach;
        option.setTabs(tabStopsFrom(piece.origin, interval, reach));
        piece.layout->setTextOption(option);
    }
    piece.rows = std::max(1, row);
    piece.width = widest;
    piece.measured = true;
    if (p.isLong())
        dropOldPieceLayouts(p);
    if (!p.unsettled)
        m_maxUsedWidth = std::max(m_maxUsedWidth, p.isLong() && !wraps() ? p.width() : widest);
    updateHeight(index, p);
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

void LayoutManager::dropShaped(Range range)
{
    const int first = m_storage->paragraphIndex(range.loc);
    const int last = m_storage->paragraphIndex(range.end());
    // Long paragraphs keep their pieces and measures: only the layouts of the
    // pieces in the range are made again.
    const auto dropPieces = [&](int index) {
        auto it = m_cache.find(index);
        if (it == m_cache.end() || !it->second->isLong())
            return false;
        Paragraph& p = *it->second;
        const int start = m_storage->paragraphStart(index);
        const int a = p.pieceAt(std::max(0, range.loc - start));
        const int b = p.pieceAt(std::max(0, range.end() - start));
        for (int k = a; k <= b; ++k)
            p.pieces[size_t(k)].layout.reset();
        return true;
    };
    const bool firstKept = dropPieces(first);
    const bool lastKept = last != first && dropPieces(last);
    dropCached(firstKept ? first + 1 : first, lastKept ? last - 1 : last);
}

int LayoutManager::paragraphAtY(double y)
{
    int index = heights().indexAt(y);
    for (int attempt = 0; attempt < 8; ++attempt) {
        paragraph(index); // measuring may move everything below
        const int again = heights().indexAt(y);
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
    if (next >= heights().count() || heights().height(next) > 0)
        return next;
    const int shown = heights().indexAt(paragraphTop(next));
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

std::pair<int, int> LayoutManager::pieceLine(int index, Paragraph& p, int row)
{
    if (!wraps())
        return {0, 0};
    // Shaping a piece may change its row count, which moves the rows after
    // it: look again until the row stays in the piece.
    int k = p.pieceAtRow(row);
    for (;;) {
        const int first = p.firstRow(k);
        const Piece& piece = shaped(index, p, k);
        if (row < first + piece.rows || k + 1 == int(p.pieces.size()))
            return {k, std::clamp(row - first, 0, piece.layout->lineCount() - 1)};
        ++k;
    }
}

int LayoutManager::pieceUnder(int index, Paragraph& p, qreal x)
{
    int k = p.pieceAtX(x);
    for (;;) {
        const qreal left = p.pieceX(k);
        const Piece& piece = shaped(index, p, k);
        if (x < left + piece.width || k + 1 == int(p.pieces.size()))
            return k;
        ++k;
    }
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
    if (p.takesNoRoom)
        return pl;
    const int rel = position - m_storage->paragraphStart(pl.paragraph);
    // At a boundary of wrapped pieces, upstream is the end of the row above.
    pl.piece = p.pieceAt(std::min(rel, p.contentsLength), affinity == Affinity::Upstream && wraps());
    const Piece& piece = shaped(pl.paragraph, p, pl.piece);
    pl.layoutPos = piece.toLayout(rel - piece.start);
    int line = 0;
    for (int k = 0; k < piece.layout->lineCount(); ++k) {
        const QTextLine l = piece.layout->lineAt(k);
        if (pl.layoutPos >= l.textStart())
            line = k;
    }
    if (affinity == Affinity::Upstream && line > 0 && pl.layoutPos == piece.layout->lineAt(line).textStart())
        --line;
    pl.line = line;
    pl.row = wraps() ? p.firstRow(pl.piece) + line : 0;
    return pl;
}

QRectF LayoutManager::rowRect(int paragraphIndex, int line) const
{
    const qreal width = wraps() ? m_wrapWidth : UnboundedWidth;
    return QRectF(0, paragraphTop(paragraphIndex) + line * m_rowHeight, width, m_rowHeight);
}

Range LayoutManager::rowCharacters(int paragraphIndex, int row)
{
    const int start = m_storage->paragraphStart(paragraphIndex);
    int end = m_storage->paragraphEnd(paragraphIndex);
    Paragraph& p = paragraph(paragraphIndex);
    if (p.takesNoRoom)
        return Range::fromBounds(start, end);
    int from = 0;
    if (wraps()) {
        const auto [k, line] = pieceLine(paragraphIndex, p, row);
        const Piece& piece = p.pieces[size_t(k)];
        const int lines = piece.layout->lineCount();
        from = piece.start + (line == 0 ? 0 : piece.toParagraph(piece.layout->lineAt(line).textStart()));
        if (line + 1 < lines)
            return Range::fromBounds(start + from,
                                     start + piece.start + piece.toParagraph(piece.layout->lineAt(line + 1).textStart()));
        if (k + 1 < int(p.pieces.size()))
            return Range::fromBounds(start + from, start + p.pieces[size_t(k) + 1].start);
    }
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
        end = q > paragraphIndex && paragraph(q).takesNoRoom ? m_storage->paragraphEnd(q) : std::max(end, e);
    }
    return Range::fromBounds(start + from, end);
}

QRectF LayoutManager::caretRect(int position, Affinity affinity)
{
    const Place pl = place(position, affinity);
    if (!m_storage)
        return QRectF(m_padding, 0, 0, m_rowHeight);
    Paragraph& p = paragraph(pl.paragraph);
    if (p.takesNoRoom)
        return QRectF(m_padding, paragraphTop(pl.paragraph), 0, m_rowHeight);
    const Piece& piece = shaped(pl.paragraph, p, pl.piece);
    const qreal x = wraps() ? 0 : p.pieceX(pl.piece);
    return QRectF(m_padding + x + piece.line(pl.line).cursorToX(pl.layoutPos),
                  paragraphTop(pl.paragraph) + pl.row * m_rowHeight, 0, m_rowHeight);
}

QRectF LayoutManager::lineFragmentRect(int index, Range* rowRange)
{
    const Place pl = place(index, Affinity::Downstream);
    if (rowRange)
        *rowRange = m_storage ? rowCharacters(pl.paragraph, pl.row) : Range();
    return rowRect(pl.paragraph, pl.row);
}

QRectF LayoutManager::lineFragmentUsedRect(int index, Range* rowRange)
{
    const Place pl = place(index, Affinity::Downstream);
    if (rowRange)
        *rowRange = m_storage ? rowCharacters(pl.paragraph, pl.row) : Range();
    QRectF r = rowRect(pl.paragraph, pl.row);
    qreal width = 0;
    if (m_storage) {
        Paragraph& p = paragraph(pl.paragraph);
        if (!p.takesNoRoom)
            width = wraps() ? shaped(pl.paragraph, p, pl.piece).line(pl.line).naturalTextWidth() : p.width();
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
    // The rows of one piece that the paragraph-relative span [a, b] meets.
    const auto piecePart = [&](int i, Paragraph& p, int k, int a, int b) {
        const Piece& piece = shaped(i, p, k);
        const int la = piece.toLayout(a - piece.start);
        const int lb = piece.toLayout(b - piece.start);
        const double top = paragraphTop(i) + (wraps() ? p.firstRow(k) : 0) * m_rowHeight;
        const qreal left = m_padding + (wraps() ? 0 : p.pieceX(k));
        const int lines = piece.layout->lineCount();
        const bool lastPiece = k + 1 == int(p.pieces.size()) || !wraps();
        for (int n = 0; n < lines; ++n) {
            const QTextLine l = piece.layout->lineAt(n);
            const int ls = l.textStart();
            const int le = ls + l.textLength();
            const bool lastLine = n + 1 == lines && lastPiece;
            if (lb < ls || la > le || (la == le && !lastLine) || (lb == ls && la != lb))
                continue;
            const qreal x1 = l.cursorToX(std::max(la, ls));
            const qreal x2 = l.cursorToX(std::min(lb, le));
            unite(QRectF(left + x1, top + n * m_rowHeight, std::max<qreal>(0, x2 - x1), m_rowHeight));
        }
    };
    const auto paragraphPart = [&](int i) {
        const int start = m_storage->paragraphStart(i);
        Paragraph& p = paragraph(i);
        const Range part = range.intersection(Range(start, p.length));
        if (p.takesNoRoom) {
            unite(caretRect(start));
            return;
        }
        const int a = std::min(part.loc - start, p.contentsLength);
        const int b = std::min(part.end() - start, p.contentsLength);
        const int k0 = p.pieceAt(a);
        const int k1 = p.pieceAt(b, b > a);
        // Only the pieces at the two ends are shaped; those between count
        // with the rows or the width they have.
        piecePart(i, p, k0, a, k0 == k1 ? b : p.pieces[size_t(k0)].end());
        if (k1 > k0)
            piecePart(i, p, k1, p.pieces[size_t(k1)].start, b);
        if (k1 > k0 + 1) {
            const double top = paragraphTop(i);
            if (wraps()) {
                const int r0 = p.firstRow(k0 + 1);
                const int r1 = p.firstRow(k1);
                unite(QRectF(m_padding, top + r0 * m_rowHeight, std::max<qreal>(1, m_wrapWidth - 2 * m_padding),
                             (r1 - r0) * m_rowHeight));
            } else {
                const qreal x0 = p.pieceX(k0 + 1);
                unite(QRectF(m_padding + x0, top, p.pieceX(k1) - x0, m_rowHeight));
            }
        }
        // A visible line break in the range: a space-wide box at the row's end.
        const int breakAt = start + p.contentsLength;
        if (p.length > p.contentsLength && range.contains(breakAt) && !p.breakHidden) {
            const int k = int(p.pieces.size()) - 1;
            const Piece& piece = shaped(i, p, k);
            const int last = piece.layout->lineCount() - 1;
            const qreal x = (wraps() ? 0 : p.pieceX(k)) + piece.layout->lineAt(last).cursorToX(piece.visibleLength);
            const int row = (wraps() ? p.firstRow(k) : 0) + last;
            unite(QRectF(m_padding + x, paragraphTop(i) + row * m_rowHeight, m_spaceWidth, m_rowHeight));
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
    int from = first.loc;
    int to = std::max(first.end(), last.end());
    if (!wraps()) {
        // Of an unwrapped long row only the pieces across the rectangle.
        Paragraph& top = paragraph(i0);
        if (top.isLong() && !top.takesNoRoom) {
            const int k = top.pieceAtX(rect.left() - m_padding);
            from = std::max(from, m_storage->paragraphStart(i0) + top.pieces[size_t(k)].start);
        }
        Paragraph& bottom = paragraph(i1);
        if (bottom.isLong() && !bottom.takesNoRoom) {
            const int k = bottom.pieceAtX(rect.right() - m_padding);
            if (k + 1 < int(bottom.pieces.size()))
                to = std::min(to, m_storage->paragraphStart(i1) + bottom.pieces[size_t(k)].end());
        }
    }
    return Range::fromBounds(from, std::max(from, to));
}

int LayoutManager::indexInParagraph(int i, const QPointF& point, bool onCharacter, qreal* fraction)
{
    Paragraph& p = paragraph(i);
    const int start = m_storage->paragraphStart(i);
    const int row = std::clamp(int(std::floor((point.y() - paragraphTop(i)) / m_rowHeight)), 0,
                               wraps() ? p.rows() - 1 : 0);
    const qreal x = point.x() - m_padding;
    int k = 0;
    int line = 0;
    if (wraps())
        std::tie(k, line) = pieceLine(i, p, row);
    else
        k = pieceUnder(i, p, x);
    const Piece& piece = shaped(i, p, k);
    const qreal left = wraps() ? 0 : p.pieceX(k);
    const QTextLine l = piece.line(line);
    int lp = l.xToCursor(x - left, onCharacter ? QTextLine::CursorOnCharacter : QTextLine::CursorBetweenCharacters);
    // The end of a wrapped row is the start of the next: stay on this row.
    const int lineEnd = l.textStart() + l.textLength();
    const bool rowFollows = wraps() && (line + 1 < piece.layout->lineCount() || k + 1 < int(p.pieces.size()));
    if (lp >= lineEnd && lineEnd > l.textStart() && rowFollows)
        lp = lineEnd - 1;
    if (fraction && lp < piece.visibleLength) {
        const qreal x0 = l.cursorToX(lp);
        const qreal x1 = l.cursorToX(lp + 1);
        if (x1 > x0)
            *fraction = std::clamp((x - left - x0) / (x1 - x0), 0.0, 1.0);
    }
    return start + piece.start + piece.toParagraph(lp);
}

int LayoutManager::characterIndex(const QPointF& point, qreal* fraction)
{
    if (fraction)
        *fraction = 0;
    if (!m_storage || m_storage->length() == 0)
        return 0;
    const int i = paragraphAtY(std::max<qreal>(0, point.y()));
    if (paragraph(i).takesNoRoom)
        return std::min(m_storage->paragraphStart(i), m_storage->length() - 1);
    return std::min(indexInParagraph(i, point, true, fraction), m_storage->length() - 1);
}

int LayoutManager::insertionIndex(const QPointF& point)
{
    if (!m_storage || m_storage->length() == 0)
        return 0;
    const int i = paragraphAtY(std::max<qreal>(0, point.y()));
    if (paragraph(i).takesNoRoom)
        return resolveVisible(m_storage->paragraphStart(i));
    return indexInParagraph(i, point, false, nullptr);
}

std::optional<QRectF> LayoutManager::extraLineFragmentRect()
{
    if (!m_storage)
        return std::nullopt;
    const int length = m_storage->length();
    if (length > 0 && !ParagraphTable::isStartAt(m_storage->string(), length))
        return std::nullopt;
    const int last = m_storage->paragraphCount() - 1;
    if (paragraph(last).takesNoRoom)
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
        forPiecesIn(i, rect, [](const Piece&, const QPointF&) {});
        i = nextShown(i);
    }
}

void LayoutManager::forPiecesIn(int index, const QRectF& rect, const std::function<void(const Piece&, const QPointF&)>& f)
{
    Paragraph& p = paragraph(index);
    if (p.takesNoRoom)
        return;
    const double top = paragraphTop(index);
    if (!p.isLong()) {
        f(shaped(index, p, 0), QPointF(m_padding, top));
        return;
    }
    // Pieces are shaped in order, so each one's place counts what the pieces
    // before it measured.
    if (wraps()) {
        int row = 0;
        for (int k = 0; k < int(p.pieces.size()) && top + row * m_rowHeight < rect.bottom(); ++k) {
            if (top + (row + p.pieces[size_t(k)].rows) * m_rowHeight > rect.top())
                f(shaped(index, p, k), QPointF(m_padding, top + row * m_rowHeight));
            row += p.pieces[size_t(k)].rows;
        }
    } else {
        qreal x = m_padding;
        for (int k = 0; k < int(p.pieces.size()) && x < rect.right(); ++k) {
            if (x + p.pieces[size_t(k)].width > rect.left())
                f(shaped(index, p, k), QPointF(x, top));
            x += p.pieces[size_t(k)].width;
        }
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
        heights().setHeight(i, h);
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
    dropShaped(range);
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
        dropShaped(span);
    Q_EMIT layoutInvalidated();
}

void LayoutManager::replaceTemporaryAttribute(TemporaryAttribute key, Range span,
                                              const std::vector<RunList::Run>& coloured)
{
    RunList& list = runs(key);
    if (span.len <= 0 || !m_storage || (list.isEmpty() && coloured.empty()))
        return;
    list.replace(span, coloured);
    dropShaped(span);
    Q_EMIT layoutInvalidated();
}

void LayoutManager::collectTemporaryAttribute(TemporaryAttribute key, Range range,
                                              std::vector<RunList::Run>& out) const
{
    runs(key).collect(range, out);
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
        forPiecesIn(i, rect, [&](const Piece& piece, const QPointF& place) {
            piece.layout->draw(painter, place + at);
        });
        i = nextShown(i);
    }
    painter->restore();
}

std::optional<LayoutManager::EditDamage> LayoutManager::takeEditDamage()
{
    const PendingDamage damage = std::exchange(m_damage, PendingDamage{});
    if (!damage.pending || damage.whole || !m_storage)
        return std::nullopt;
    // A paragraph laid out anew may measure otherwise than its estimate;
    // only a few short ones are laid out here, the rest count as moved.
    constexpr int LaidOutAtOnce = 64;
    const int n = m_storage->paragraphCount();
    const int first = std::clamp(damage.first, 0, n - 1);
    const int last = std::clamp(first + damage.count, first + 1, n);
    bool toEnd = damage.shifts || last - first > LaidOutAtOnce;
    // An edit carried inside a long wrapped paragraph changed the rows of the
    // pieces it laid out anew; those after them move only when the row count
    // changed.
    const auto cached = m_cache.find(first);
    if (!toEnd && wraps() && damage.count == 1 && cached != m_cache.end() && cached->second->isLong()) {
        Paragraph& p = *cached->second;
        int from = -1;
        int end = -1;
        for (int k = 0; k < int(p.pieces.size()); ++k) {
            if (p.pieces[size_t(k)].lastUse == FreshPiece) {
                from = from < 0 ? k : from;
                end = k + 1;
            }
        }
        if (from >= 0) {
            // The rows cut off above the edit hold the same text and so break
            // the same way; shaped here, as painting would, to be sure of it.
            int damaged = from;
            if (from > 0 && p.pieces[size_t(from) - 1].measured && !p.pieces[size_t(from) - 1].layout) {
                const int rows = p.pieces[size_t(from) - 1].rows;
                if (shaped(first, p, from - 1).rows != rows)
                    damaged = from - 1;
            }
            for (int k = from; k < end; ++k)
                shaped(first, p, k);
            const double top = paragraphTop(first);
            const bool moved = std::abs(p.rows() * m_rowHeight - damage.oldHeight) > 0.5;
            EditDamage d{top + p.firstRow(damaged) * m_rowHeight, top + p.firstRow(end) * m_rowHeight, moved};
            d.keptLeft = moved ? 0 : keptLeft(first, damage.editAt, damage.mayRunRightToLeft, d.top);
            return d;
        }
    }
    if (!toEnd) {
        for (int i = first; i < last; ++i) {
            if (paragraph(i).isLong() && wraps())
                toEnd = true;
        }
        const double height = heights().top(last) - heights().top(first);
        if (std::abs(height - damage.oldHeight) > 0.01)
            toEnd = true;
    }
    EditDamage d{heights().top(first), heights().top(last), toEnd};
    if (!toEnd && damage.count == 1 && damage.editAt >= 0) {
        d.top += keptRows(first, damage) * m_rowHeight;
        d.keptLeft = keptLeft(first, damage.editAt, damage.mayRunRightToLeft, d.top);
    }
    return d;
}

namespace {

// Whether a character can run right to left or reorder its neighbours.
bool mayRunRightToLeft(char32_t c)
{
    if (c < 0x0590) // below Hebrew every character runs left to right or takes its neighbours' way
        return false;
    switch (QChar::direction(c)) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirRLI:
    case QChar::DirFSI:
        return true;
    default:
        return false;
    }
}

// Whether text may hold a character that runs right to left: laid out,
// it may then put any of its characters anywhere along its rows, and a
// paragraph whose first strong character runs right to left has its rows
// set against the right edge.
bool mayRunRightToLeft(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (c < 0x0590)
            continue;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (mayRunRightToLeft(c))
            return true;
    }
    return false;
}

} // namespace

int LayoutManager::keptRows(int index, const PendingDamage& damage)
{
    if (damage.oldRows.empty() || !wraps() || !m_storage)
        return 0;
    Paragraph& p = paragraph(index);
    if (p.isLong() || p.takesNoRoom)
        return 0;
    const Piece& piece = shaped(index, p, 0);
    if (!piece.layout || !piece.hidden.empty() || damage.mayRunRightToLeft || mayRunRightToLeft(piece.layout->text()))
        return 0;
    const int from = damage.editAt - m_storage->paragraphStart(index) - ShapingReach;
    const int rows = std::min(piece.layout->lineCount(), int(damage.oldRows.size()));
    int kept = 0;
    for (; kept < rows; ++kept) {
        const QTextLine line = piece.layout->lineAt(kept);
        const Range now(line.textStart(), line.textLength());
        if (now.end() > from || now != damage.oldRows[size_t(kept)])
            break;
    }
    return kept;
}

bool LayoutManager::mayHaveRunRightToLeft(int index, int at, int removed) const
{
    // Read from the layouts the edit is about to drop: the text around the
    // edit as it was. Unknown (not laid out) counts as maybe.
    const auto it = m_cache.find(index);
    if (it == m_cache.end() || !m_storage)
        return true;
    const Paragraph& p = *it->second;
    const int rel = at - m_storage->paragraphStart(index);
    const int from = rel - ShapingReach;
    for (const Piece& piece : p.pieces) {
        if (piece.end() < from || piece.start > rel + removed)
            continue;
        if (!piece.layout || mayRunRightToLeft(piece.layout->text()))
            return true;
    }
    return false;
}

qreal LayoutManager::keptLeft(int index, int at, bool rightToLeftBefore, qreal top)
{
    // Shaping can change the glyphs of a few characters before an edit
    // (ligatures, marks, kerning pairs), so the row is kept only up to a few
    // characters before it; and text that can run right to left, in the
    // piece now or before the edit, may put any character of the row
    // anywhere along it, so such a row is not kept.
    if (at < 0 || !m_storage || index < 0 || index >= m_storage->paragraphCount())
        return 0;
    Paragraph& p = paragraph(index);
    const int rel = at - m_storage->paragraphStart(index);
    const int from = rel - ShapingReach;
    if (p.takesNoRoom || from <= 0 || rel > p.contentsLength)
        return 0;
    const int k = p.pieceAt(from);
    const Piece& piece = shaped(index, p, k);
    if (!piece.hidden.empty() || rel > piece.end() || !piece.layout)
        return 0;
    const int lp = from - piece.start;
    int line = 0;
    for (int n = 1; n < piece.layout->lineCount(); ++n) {
        if (piece.layout->lineAt(n).textStart() <= lp)
            line = n;
    }
    const QTextLine row = piece.layout->lineAt(line);
    if (lp <= row.textStart())
        return 0;
    const int rowIndex = wraps() ? p.firstRow(k) + line : 0;
    if (std::abs(paragraphTop(index) + rowIndex * m_rowHeight - top) > 0.5)
        return 0;
    if (rightToLeftBefore || mayRunRightToLeft(piece.layout->text()))
        return 0;
    // A glyph may reach left of where its character starts: a row height
    // of room is left for it.
    const qreal x = m_padding + (wraps() ? 0 : p.pieceX(k)) + row.cursorToX(lp) - m_rowHeight;
    return std::max<qreal>(0, x);
}

bool LayoutManager::carryInShortParagraph(int index, Paragraph& p, Range edited, int oldLength)
{
    // A short wrapped paragraph of several rows: the rows above the edited
    // ones keep their layout, and the edit lays out again only the rows from
    // the one above the edited row to the paragraph's end, however long the
    // paragraph. Cut only where a whole layout would break the same way.
    if (!wraps() || p.takesNoRoom || p.joinsPrevious || p.breakHidden)
        return false;
    const int start = m_storage->paragraphStart(index);
    const int contentsEnd = m_storage->paragraphContentsEnd(index);
    const QStringView contents = QStringView(m_storage->string()).mid(start, contentsEnd - start);
    const int delta = edited.len - oldLength;
    const int rel = edited.loc - start;
    if (contents.size() > LaidOutParagraph::LongParagraph || rel < 0 || rel + oldLength > p.contentsLength
        || int(contents.size()) != p.contentsLength + delta)
        return false;
    for (const Piece& piece : p.pieces) {
        if (!piece.hidden.empty())
            return false;
    }
    const bool cut = cutBeforeEditedRows(p, contents, rel, ShapingReach,
                                         [contents] { return mayRunRightToLeft(contents); });
    if (!p.cutAtRows && !cut)
        return false;
    p.cutAtRows = true;
    // The edited piece and every one after it become one piece laid out
    // anew; an edit in the first word of a piece may move text up into the
    // row above, so it takes the piece before it too.
    int k0 = p.pieceAt(rel);
    if (k0 > 0) {
        const Piece& piece = p.pieces[size_t(k0)];
        const int firstRowEnd = piece.layout && piece.layout->lineCount() > 1
            ? piece.start + piece.layout->lineAt(1).textStart()
            : piece.end();
        if (!keepsRowAbove(contents, piece.start, firstRowEnd, rel, ShapingReach))
            --k0;
    }
    for (Piece& piece : p.pieces) {
        if (piece.lastUse == 0)
            piece.lastUse = 1;
    }
    Piece fresh;
    fresh.start = p.pieces[size_t(k0)].start;
    fresh.length = int(contents.size()) - fresh.start;
    fresh.visibleLength = fresh.length;
    fresh.lastUse = FreshPiece;
    p.pieces.erase(p.pieces.begin() + k0, p.pieces.end());
    p.pieces.push_back(std::move(fresh));
    if (p.pieces.size() == 1)
        p.cutAtRows = false;
    p.contentsLength += delta;
    p.length += delta;
    estimatePieces(p);
    return true;
}

bool LayoutManager::carryInUnwrappedLine(int index, Paragraph& p, Range edited, int oldLength)
{
    // An unwrapped line: its pieces sit side by side, each laid out on its
    // own, so an edit lays out again only the piece it lands in (and the
    // next piece with a tab, when the edit moved it off its tab stops).
    // Text that may run right to left is ordered by the whole line: such a
    // line is laid out whole.
    if (wraps() || p.takesNoRoom || p.joinsPrevious || p.breakHidden || (p.isLong() && !p.cutBesideEdit))
        return false;
    const int start = m_storage->paragraphStart(index);
    const int contentsEnd = m_storage->paragraphContentsEnd(index);
    const QStringView contents = QStringView(m_storage->string()).mid(start, contentsEnd - start);
    const int delta = edited.len - oldLength;
    const int rel = edited.loc - start;
    // Past twice the long length the line is cut as long lines are.
    if (contents.size() > 2 * LaidOutParagraph::LongParagraph || rel < 0 || rel + oldLength > p.contentsLength
        || int(contents.size()) != p.contentsLength + delta
        || mayRunRightToLeft(contents.mid(rel, edited.len)))
        return false;
    for (const Piece& piece : p.pieces) {
        if (!piece.hidden.empty())
            return false;
    }
    if (!p.cutBesideEdit) {
        const Piece& whole = p.pieces.front();
        if (p.contentsLength <= LaidOutParagraph::EditedLinePiece || !whole.layout
            || whole.layout->lineCount() != 1 || mayRunRightToLeft(whole.layout->text()))
            return false;
        p.cutLaidOutLine(LaidOutParagraph::EditedLinePiece);
        p.cutBesideEdit = true;
    }
    if (!p.carryEdit(contents, rel, oldLength, edited.len, LaidOutParagraph::EditedLinePiece, ShapingReach))
        return false;
    p.unsettled = true;
    estimatePieces(p);
    return true;
}

void LayoutManager::processEditing(EditMask mask, Range editedRange, int changeInLength,
                                   const ParagraphChange& paragraphs)
{
    if (!m_storage)
        return;
    if (mask.testFlag(EditAction::Characters)) {
        if (m_heightsStale) {
            // Heights not made since they were last marked: they will be
            // made from the new text, and the view is drawn again whole.
            m_damage.pending = true;
            m_damage.whole = true;
        } else if (!m_damage.pending) {
            const bool oneParagraph = paragraphs.oldCount == 1 && paragraphs.newCount == 1;
            m_damage = PendingDamage{true,
                                     false,
                                     paragraphs.oldCount != paragraphs.newCount,
                                     paragraphs.first,
                                     paragraphs.newCount,
                                     heights().top(paragraphs.first + paragraphs.oldCount) - heights().top(paragraphs.first),
                                     oneParagraph ? editedRange.loc : -1,
                                     {},
                                     true};
            if (oneParagraph)
                m_damage.mayRunRightToLeft = mayHaveRunRightToLeft(paragraphs.first, editedRange.loc,
                                                                   editedRange.len - changeInLength);
        } else {
            // Several edits before the view looked: repaint from the first down.
            m_damage.shifts = true;
            m_damage.first = std::min(m_damage.first, paragraphs.first);
            m_damage.editAt = -1;
            m_damage.oldRows.clear();
        }
        if (m_damage.editAt >= 0 && wraps()) {
            // The rows the edited paragraph had, to tell which of them the
            // edit left as they were.
            const auto it = m_cache.find(paragraphs.first);
            if (it != m_cache.end() && !it->second->isLong() && !it->second->takesNoRoom) {
                const Piece& piece = it->second->pieces.front();
                if (piece.layout && piece.hidden.empty()) {
                    for (int n = 0; n < piece.layout->lineCount(); ++n) {
                        const QTextLine line = piece.layout->lineAt(n);
                        m_damage.oldRows.push_back(Range(line.textStart(), line.textLength()));
                    }
                }
            }
        }
    }
    if (mask.testFlag(EditAction::Attributes)) {
        m_damage.pending = true;
        m_damage.whole = true;
    }
    if (mask.testFlag(EditAction::Characters)) {
        const int oldLength = editedRange.len - changeInLength;
        m_foreground.edit(editedRange.loc, oldLength, editedRange.len);
        m_background.edit(editedRange.loc, oldLength, editedRange.len);
        m_emphasizedBackground.edit(editedRange.loc, oldLength, editedRange.len);
        const int shift = paragraphs.newCount - paragraphs.oldCount;
        // An edit inside one long paragraph keeps the pieces it did not touch.
        std::unique_ptr<Paragraph> carried;
        int carriedIndex = paragraphs.first;
        // An edit at the start of a paragraph counts the one before it as
        // edited too (its break might have changed); with the same breaks on
        // both sides it left that one as it was.
        std::unique_ptr<Paragraph> before;
        if (paragraphs.oldCount == 2 && paragraphs.newCount == 2 && !wraps()
            && editedRange.loc == m_storage->paragraphStart(paragraphs.first + 1)) {
            auto it = m_cache.find(paragraphs.first + 1);
            if (it != m_cache.end()
                && carryInUnwrappedLine(paragraphs.first + 1, *it->second, editedRange, oldLength)) {
                carried = std::move(it->second);
                carriedIndex = paragraphs.first + 1;
                auto previous = m_cache.find(paragraphs.first);
                if (previous != m_cache.end())
                    before = std::move(previous->second);
            }
        }
        if (paragraphs.oldCount == 1 && paragraphs.newCount == 1) {
            auto it = m_cache.find(paragraphs.first);
            if (it != m_cache.end() && !wraps()
                && carryInUnwrappedLine(paragraphs.first, *it->second, editedRange, oldLength)) {
                carried = std::move(it->second);
            } else if (it != m_cache.end() && (!it->second->isLong() || it->second->cutAtRows)
                       && carryInShortParagraph(paragraphs.first, *it->second, editedRange, oldLength)) {
                carried = std::move(it->second);
            } else if (it != m_cache.end() && it->second->isLong() && !it->second->cutBesideEdit
                       && !it->second->takesNoRoom
                       && !it->second->joinsPrevious && !it->second->breakHidden) {
                it->second->cutAtRows = false;
                Paragraph& p = *it->second;
                const int start = m_storage->paragraphStart(paragraphs.first);
                const int contentsEnd = m_storage->paragraphContentsEnd(paragraphs.first);
                const QStringView contents = QStringView(m_storage->string()).mid(start, contentsEnd - start);
                const int rel = editedRange.loc - start;
                if (contents.size() > LaidOutParagraph::LongParagraph && wraps() && rel >= 0
                    && rel <= p.contentsLength) {
                    // Wrapped, the rows above the edited one keep their place:
                    // only the rows from the edited one on are laid out again.
                    const int k = p.pieceAt(rel);
                    const Piece& piece = p.pieces[size_t(k)];
                    int line = 0;
                    for (int n = 1; piece.layout && n < piece.layout->lineCount(); ++n) {
                        if (piece.layout->lineAt(n).textStart() <= rel - piece.start)
                            line = n;
                    }
                    splitBeforeLine(p, k, line);
                }
                // Pieces never shaped are told apart from those the edit makes.
                for (Piece& piece : p.pieces) {
                    if (piece.lastUse == 0)
                        piece.lastUse = 1;
                }
                if (contents.size() > LaidOutParagraph::LongParagraph
                    && p.carryEdit(contents, rel, oldLength, editedRange.len)) {
                    for (Piece& piece : p.pieces) {
                        if (piece.lastUse == 0)
                            piece.lastUse = FreshPiece;
                    }
                    carried = std::move(it->second);
                    estimatePieces(*carried);
                }
            }
        }
        if (shift == 0) {
            // No paragraph moved: only the edited ones are dropped.
            for (int i = 0; i < paragraphs.oldCount; ++i)
                m_cache.erase(paragraphs.first + i);
        } else {
            std::unordered_map<int, std::unique_ptr<Paragraph>> kept;
            kept.reserve(m_cache.size());
            for (auto& [index, p] : m_cache) {
                if (index < paragraphs.first)
                    kept.emplace(index, std::move(p));
                else if (index >= paragraphs.first + paragraphs.oldCount)
                    kept.emplace(index + shift, std::move(p));
            }
            m_cache = std::move(kept);
        }
        if (paragraphs.newCount > 100000 || m_heightsStale) {
            rebuildHeights();
        } else {
            std::vector<float> estimates;
            estimates.reserve(size_t(paragraphs.newCount));
            const int n = m_storage->paragraphCount();
            int previous = -1;
            const int last = std::min(n - 1, paragraphs.first + paragraphs.newCount);
            m_storage->paragraphs().forEachStart(paragraphs.first, last - paragraphs.first + 1, [&](int i, int start) {
                if (previous >= 0 && i <= paragraphs.first + paragraphs.newCount)
                    estimates.push_back(estimatedHeight(i - 1, start - previous));
                previous = start;
            });
            if (int(estimates.size()) < paragraphs.newCount)
                estimates.push_back(estimatedHeight(n - 1, m_storage->length() - previous));
            m_heights.replace(paragraphs.first, paragraphs.oldCount, estimates);
        }
        if (carried) {
            updateHeight(carriedIndex, *carried);
            m_cache.emplace(carriedIndex, std::move(carried));
        }
        if (before) {
            updateHeight(paragraphs.first, *before);
            m_cache.emplace(paragraphs.first, std::move(before));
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
