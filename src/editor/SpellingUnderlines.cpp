/*
 * Keeps the wavy underlines under misspelled words in step with a text that is edited, scrolled,
 * folded and recoloured. Events make stretches of m_checked unknown again and post a deferred
 * check(); that one hands unchecked parts of the wanted text to a worker, and checked() stores the
 * answer in m_misspelled and m_checked, then posts the next check until nothing wanted is left. In
 * Markdown a fence scan must finish before check() asks about words. The workers get copies and
 * leave the object's state alone; an answer that comes back under an old m_stamp or checker
 * generation is dropped.
 */
#include "editor/SpellingUnderlines.h"

#include "core/AppSettings.h"
#include "core/ApplicationSingleton.h"
#include "core/Document.h"
#include "core/SpellingWords.h"
#include "core/Theme.h"
#include "editor/ColourRepaint.h"
#include "editor/EditorTextView.h"
#include "editor/FoldingPart.h"
#include "editor/SpellingScope.h"
#include "editor/TextLines.h"
#include "base/DeferredCalls.h"
#include "base/LineTerminator.h"
#include "platform/SpellChecker.h"
#include "textview/LayoutManager.h"
#include "textmodel/TextStorage.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <utility>

namespace morwick {

namespace {

// Characters next to which no word of SpellingWords begins, ends or looks:
// neither part of a run nor an apostrophe, a joiner or a sigil. A cut beside
// one changes no word.
bool isSeparator(QChar c)
{
    if (c.isLetter() || c.isMark() || c.isDigit())
        return false;
    switch (c.unicode()) {
    case u'_':
    case u'\'':
    // The typographic apostrophe, which joins the letters of a word just as the plain one does.
    case 0x2019:
    case u'.':
    case u'/':
    case u'@':
    case u'\\':
    case u'$':
    case u'%':
    case u'&':
        return false;
    default:
        return true;
    }
}

// A fence packed into a run's colour, and back.
QRgb packed(const CodeFences::Fence& fence)
{
    // Bit 0 tells a tilde from a backtick, bit 1 whether there is an info string, and the rest is
    // the length. Four tildes with an info string give 1 | 2 | 16 = 19; unpacked() reads 19 >> 2 =
    // 4 and both flags set. The two functions must change together.
    return QRgb((fence.character == u'~' ? 1u : 0u) | (fence.hasInfo ? 2u : 0u) | (quint32(fence.length) << 2));
}

CodeFences::Fence unpacked(QRgb colour)
{
    return CodeFences::Fence{(colour & 1u) ? QChar(u'~') : QChar(u'`'), int(colour >> 2), (colour & 2u) != 0};
}

// `range` less the sorted (possibly nested) ranges of `holes`.
QList<Range> without(Range range, const QList<Range>& holes)
{
    // With the range 10 to 30 and the holes 12–20, 14–16 and 25–40, the parts are 10–12 and 20–25.
    // `at` is the first character not yet dealt with.
    QList<Range> parts;
    int at = range.loc;
    for (const Range hole : holes) {
        if (hole.loc > at)
            parts.append(Range::fromBounds(at, std::min(hole.loc, range.end())));
        // A nested hole ends before the one around it: without the maximum, 14–16 would take `at`
        // back from 20 to 16, and hidden characters would be returned as part of the text.
        at = std::max(at, hole.end());
        if (at >= range.end())
            break;
    }
    if (at < range.end())
        parts.append(Range::fromBounds(at, range.end()));
    return parts;
}

// Compares bounds and leaves the colours out, which suits misspelled words: checked() gives them
// the same colour throughout. Fence lines need the colour as well and are compared in
// fencesFollowEdit().
bool sameRuns(const std::vector<RunList::Run>& a, const std::vector<RunList::Run>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const RunList::Run& x, const RunList::Run& y) {
                          return x.start == y.start && x.end == y.end;
                      });
}

// One period of the wave, 4 points wide and high, drawn once per colour
// and pixel ratio; the underline tiles it.
constexpr qreal wavePeriod = 4;

QPixmap wave(const QColor& colour, qreal ratio)
{
    const QString key = QStringLiteral("morwick-misspelling-wave-%1-%2").arg(colour.rgba()).arg(ratio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    // Rounded up to whole device pixels: a ratio of 1.25 gives 5 pixels, a ratio of 1.1 gives 4.4
    // and so 5.
    const int side = int(std::ceil(wavePeriod * ratio));
    pixmap = QPixmap(side, side);
    // Set before the painter is opened, so that the points and the pen width below are in points
    // and not in device pixels.
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(colour, 1.0));
    // The line starts and ends at the same height, 3, so that neighbouring tiles join into one
    // unbroken wave.
    const QPointF points[] = {{0, 3}, {wavePeriod / 2, 1}, {wavePeriod, 3}};
    painter.drawPolyline(points, 3);
    painter.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace

SpellingUnderlines::SpellingUnderlines(EditorTextView& view, SpellChecker& checker, QThreadPool& pool)
    : m_view(view), m_checker(checker), m_pool(pool), m_enabled(AppSettings::continuousSpellChecking())
{
    connect(&AppSettings::shared(), &AppSettings::spellingChanged, this, [this] { settingDidChange(); });
    // The checker may change its words on another thread: then the change
    // reaches this object on its own thread, queued.
    connect(&checker, &SpellChecker::wordsChanged, this, [this] { wordsDidChange(); });
}

SpellingUnderlines::~SpellingUnderlines() = default;

QThreadPool& SpellingUnderlines::sharedPool()
{
    return ApplicationSingleton<QThreadPool>::get([] {
        auto* pool = new QThreadPool;
        // With a single thread, the checks and fence scans started on this pool run one after
        // another and take up at most one core.
        pool->setMaxThreadCount(1);
        pool->setObjectName(QStringLiteral("com.morwick.spelling"));
        return pool;
    });
}

// ---- What is underlined

QList<Range> SpellingUnderlines::underlines(Range range) const
{
    QList<Range> result;
    if (!m_enabled)
        return result;
    std::vector<RunList::Run> words;
    m_misspelled.collect(range, words);
    for (const RunList::Run& run : words) {
        const Range word = Range::fromBounds(run.start, run.end);
        // Whether a word is folded away is decided by its first character alone.
        if (!isBeingTyped(word) && !m_view.folding().isHiddenCharacter(word.loc))
            result.append(word);
    }
    return result;
}

bool SpellingUnderlines::isBeingTyped(Range word) const
{
    // The positions are in order, as the carets they came from.
    const auto at = std::lower_bound(m_typingAt.begin(), m_typingAt.end(), word.loc);
    return at != m_typingAt.end() && *at <= word.end();
}

bool SpellingUnderlines::isUpToDate()
{
    if (!m_enabled)
        return true;
    // A running fence scan counts as unfinished work too, because it posts a check when it comes
    // back.
    if (m_checkRunning || m_checkPosted || m_fenceScanRunning)
        return false;
    const QList<Range> wanted = wantedRanges();
    if (wanted.isEmpty())
        return true;
    if (mode() == Mode::markdown && !m_fencesKnown)
        return false;
    return uncheckedStretches(wanted).isEmpty();
}

bool SpellingUnderlines::isShownTextChecked()
{
    if (!m_enabled)
        return true;
    const QList<Range> shown = wantedRanges(Margin::none);
    if (shown.isEmpty())
        return true;
    if (mode() == Mode::markdown && !m_fencesKnown)
        return false;
    return uncheckedStretches(shown).isEmpty();
}

void SpellingUnderlines::draw(QPainter* painter, const QRectF& rect)
{
    if (!m_enabled)
        return;
    LayoutManager* layout = m_view.layoutManager();
    if (!layout || !m_view.textStorage())
        return;
    if (!m_misspelled.isEmpty()) {
        const QPointF origin = m_view.textContainerOrigin();
        // The layout works in text container coordinates, so the view's rectangle is moved back by
        // the container's origin before asking which characters it covers.
        const Range rows = layout->characterRange(rect.translated(-origin));
        const QList<Range> words = underlines(rows);
        if (!words.isEmpty()) {
            const qreal ratio = painter->device()->devicePixelRatioF();
            const QPixmap period = wave(Theme::misspelledWordUnderline().current(), ratio);
            // Every row is laid out alike: its baseline is the font's ascent
            // below its top.
            const qreal baseline = layout->location(words.front().loc).y();
            for (const Range word : words) {
                for (const QRectF& box : m_view.rangeRects(word, rect)) {
                    if (box.width() >= 1)
                        painter->drawTiledPixmap(QRectF(box.left(), box.top() + baseline, box.width(), wavePeriod),
                                                 period);
                }
            }
        }
    }
    // What comes into view (a scroll, an unfolded block, a larger window) is
    // checked once it is painted.
    if (!m_checkRunning && !m_checkPosted && !uncheckedStretches(wantedRanges()).isEmpty())
        postCheck();
}

void SpellingUnderlines::repaintWords(const std::vector<RunList::Run>& words)
{
    const QRectF visible = m_view.visibleRect();
    for (const RunList::Run& run : words) {
        const Range word = Range::fromBounds(run.start, run.end);
        // A word being typed shows no underline either way.
        if (isBeingTyped(word))
            continue;
        // Boxes are asked for within the visible rectangle alone; words outside it are painted
        // when they scroll into view.
        for (const QRectF& box : m_view.rangeRects(word, visible))
            m_view.setNeedsDisplay(box.adjusted(-1, -1, 1, 1));
    }
}

// ---- Which text counts

SpellingUnderlines::Mode SpellingUnderlines::currentMode() const
{
    const Document* document = m_view.document();
    if (!document)
        return Mode::prose;
    const std::optional<QString> language = document->syntaxIdentifier();
    if (!language)
        return Mode::prose;
    // Asked before the file's category: a Markdown file whose category is prose would otherwise be
    // taken for plain prose, and its code blocks would be checked.
    if (*language == QLatin1String("markdown"))
        return Mode::markdown;
    // A file of a prose kind stays prose whatever colours it; an untitled
    // text in a language is code.
    if (document->filePath() && AppSettings::category(document->filePath()) == AppSettings::FontCategory::prose)
        return Mode::prose;
    return Mode::source;
}

SpellingUnderlines::Mode SpellingUnderlines::mode()
{
    if (!m_modeKnown) {
        m_mode = currentMode();
        m_modeKnown = true;
    }
    return m_mode;
}

void SpellingUnderlines::syntaxMayHaveChanged()
{
    const Mode now = currentMode();
    // The same mode keeps its answers, so a change of name or language that makes no difference
    // here costs no new check.
    if (m_modeKnown && now == m_mode)
        return;
    const bool wasKnown = std::exchange(m_modeKnown, true);
    m_mode = now;
    // The colouring's runs mean something in source mode alone, and reset() leaves them in place,
    // so they have to be dropped here.
    if (now != Mode::source)
        m_counted.clear();
    // A mode that had not been worked out yet has no answers resting on it, so there is nothing to
    // forget.
    if (wasKnown)
        reset();
}

QList<Range> SpellingUnderlines::countedParts(Range span) const
{
    // Reads m_mode directly because a const method can't call mode(). The caller must have settled
    // it first, as check() does when it asks for mode() ahead of building its stretches.
    switch (m_mode) {
    case Mode::prose:
        break;
    case Mode::markdown: {
        // Skips the blocks that end at or before the span. With blocks 0–20 and 50–80 and a span
        // of 20–60, the first is passed over and the loop starts at 50. This needs the blocks in
        // order of position.
        const auto first = std::lower_bound(m_codeBlocks.begin(), m_codeBlocks.end(), span.loc,
                                            [](Range block, int at) { return block.end() <= at; });
        QList<Range> meeting;
        for (auto it = first; it != m_codeBlocks.end() && it->loc < span.end(); ++it)
            meeting.append(*it);
        // Inline code and link targets are code too.
        const QList<Range> code = SpellingScope::markdownCode(m_view.string(), span);
        if (code.isEmpty())
            return without(span, meeting);
        QList<Range> parts;
        // The blocks and the inline code are taken out one after the other, because without()
        // expects one sorted list and the two lists appended to each other would not be sorted.
        for (const Range part : without(span, meeting))
            parts.append(without(part, code));
        return parts;
    }
    case Mode::source: {
        std::vector<RunList::Run> runs;
        m_counted.collect(span, runs);
        QList<Range> parts;
        for (const RunList::Run& run : runs) {
            // A comment or string may begin before the span or end after it; the overhang is cut
            // off, as the worker gets no characters for it beyond the two of context.
            const Range part = Range::fromBounds(std::max(run.start, span.loc), std::min(run.end, span.end()));
            if (part.len > 0)
                parts.append(part);
        }
        return parts;
    }
    }
    return {span};
}

void SpellingUnderlines::syntaxRunsDidChange(const QList<SyntaxToken>& tokens)
{
    const TextStorage* storage = m_view.textStorage();
    if (!storage || mode() != Mode::source) {
        m_counted.clear();
        return;
    }
    const int length = storage->length();
    std::vector<RunList::Run> fresh;
    for (const SyntaxToken& token : tokens) {
        // A token that reaches past the end of the text is left out whole.
        if (SpellingScope::counts(token.kind) && token.length > 0 && token.end() <= length)
            fresh.push_back(RunList::Run{int(token.location), int(token.end()), 1});
    }
    std::vector<RunList::Run> current;
    m_counted.collect(Range(0, length), current);
    // Limits the work to where the new runs differ from the stored ones, so that a fresh colouring
    // that says the same as before leaves the checked text alone.
    const Range span = ColourRepaint::span(current, fresh);
    if (span.len <= 0)
        return;
    std::vector<RunList::Run> inside;
    for (const RunList::Run& run : fresh) {
        // Runs that cross an edge of the span are clipped to it, since replace() below is given
        // that span and nothing beyond.
        if (run.end > span.loc && run.start < span.end())
            inside.push_back(RunList::Run{std::max(run.start, span.loc), std::min(run.end, span.end()), 1});
    }
    m_counted.replace(span, inside);
    // The runs are stored even while checking is off, so that they are there when it is turned on;
    // just the new check is left out.
    if (!m_enabled)
        return;
    ++m_stamp;
    uncheck(Range::fromBounds(wordStart(span.loc), wordEnd(span.end())));
    postCheck();
}

// ---- Word boundaries

bool SpellingUnderlines::isBoundary(int p) const
{
    // One separator on either side is enough, and both ends of the text count as boundaries. The
    // ends are tested first, which keeps both index accesses below inside the text.
    const QString& text = m_view.string();
    if (p <= 0 || p >= text.size())
        return true;
    return isSeparator(text[p - 1]) || isSeparator(text[p]);
}

int SpellingUnderlines::boundaryBefore(int p) const
{
    const int length = int(m_view.string().size());
    p = std::clamp(p, 0, length);
    // In "see word", position 6 moves back to 4, right behind the space. If no boundary comes
    // within boundaryReach, the limit itself is returned, so a longer run of letters may be cut in
    // the middle.
    const int limit = std::max(0, p - boundaryReach);
    while (p > limit && !isBoundary(p))
        --p;
    return p;
}

int SpellingUnderlines::boundaryAfter(int p) const
{
    const int length = int(m_view.string().size());
    p = std::clamp(p, 0, length);
    const int limit = std::min(length, p + boundaryReach);
    while (p < limit && !isBoundary(p))
        ++p;
    return p;
}

Range SpellingUnderlines::lineAround(Range range) const
{
    const QString& text = m_view.string();
    const int length = int(text.size());
    int start = std::clamp(range.loc, 0, length);
    // On a very long line the search gives up after markdownReach characters, so the range
    // returned need not begin or end at a line terminator.
    const int earliest = std::max(0, start - SpellingScope::markdownReach);
    while (start > earliest && !isLineTerminator(text[start - 1].unicode()))
        --start;
    int end = std::clamp(range.end(), start, length);
    const int latest = std::min(length, end + SpellingScope::markdownReach);
    while (end < latest && !isLineTerminator(text[end].unicode()))
        ++end;
    return Range::fromBounds(start, end);
}

// Differs from boundaryBefore() at the edge of a word. In "see word", position 3 is already a
// boundary because a space follows, and boundaryBefore() stays there; this one looks at the
// character before alone and goes back to 0. An edit right behind a word changes that word, so
// unchecking needs this one.
int SpellingUnderlines::wordStart(int p) const
{
    const QString& text = m_view.string();
    p = std::clamp(p, 0, int(text.size()));
    const int limit = std::max(0, p - boundaryReach);
    while (p > limit && !isSeparator(text[p - 1]))
        --p;
    return p;
}

// The mirror image of wordStart(): from position 4 in "see word" it goes on to 8, where
// boundaryAfter() would stay at 4.
int SpellingUnderlines::wordEnd(int p) const
{
    const QString& text = m_view.string();
    p = std::clamp(p, 0, int(text.size()));
    const int limit = std::min(int(text.size()), p + boundaryReach);
    while (p < limit && !isSeparator(text[p]))
        ++p;
    return p;
}

// ---- What to check

QList<Range> SpellingUnderlines::wantedRanges(Margin margin)
{
    LayoutManager* layout = m_view.layoutManager();
    const TextStorage* storage = m_view.textStorage();
    // A view that is hidden or has no text wants nothing, and then check() does no work and posts
    // nothing. Painting the view later is what starts checking again.
    if (!layout || !storage || !m_view.isVisible() || storage->length() == 0)
        return {};
    const QRectF visible = m_view.visibleRect();
    if (visible.isEmpty())
        return {};
    const Range rows = layout->characterRange(visible.translated(-m_view.textContainerOrigin()));
    if (margin == Margin::none) {
        // Widened to boundaries, so that a word cut by the edge of the shown rows is checked
        // whole.
        const Range shown = Range::fromBounds(boundaryBefore(rows.loc), boundaryAfter(rows.end()));
        return without(shown, m_view.folding().hiddenRanges(layout, shown));
    }
    // The margin is counted in paragraphs, not in rows: finding rows past the
    // window would lay them out.
    const int last = storage->paragraphCount() - 1;
    const int firstParagraph = std::max(0, storage->paragraphIndex(rows.loc) - marginParagraphs);
    // The end is exclusive: rows that end exactly where a paragraph starts don't show it, hence
    // the minus one. The maximum keeps an empty range of rows from falling before its own start.
    const int lastShown = storage->paragraphIndex(std::max(rows.loc, rows.end() - 1));
    const int lastParagraph = std::min(last, lastShown + marginParagraphs);
    // Whichever limit is nearer to the window wins. If the rows start at 10000 and the thirtieth
    // paragraph above starts at 2000, the character limit gives 10000 - 4096 = 5904, and checking
    // starts there, moved back to a word boundary.
    const int start = std::max(storage->paragraphStart(firstParagraph), rows.loc - marginCharacters);
    const int end = std::min(storage->paragraphEnd(lastParagraph), rows.end() + marginCharacters);
    const Range wanted = Range::fromBounds(boundaryBefore(start), boundaryAfter(end));
    // Folded text is checked once it is shown.
    return without(wanted, m_view.folding().hiddenRanges(layout, wanted));
}

QList<Range> SpellingUnderlines::uncheckedStretches(const QList<Range>& ranges) const
{
    QList<Range> gaps;
    for (const Range part : ranges) {
        std::vector<RunList::Run> done;
        m_checked.collect(part, done);
        // Walks the checked runs and collects what lies between them: for the part 0–100 with
        // 20–40 and 50–60 checked, the gaps are 0–20, 40–50 and 60–100.
        int at = part.loc;
        for (const RunList::Run& run : done) {
            if (run.start > at)
                gaps.append(Range::fromBounds(at, std::min(run.start, part.end())));
            at = std::max(at, run.end);
        }
        if (at < part.end())
            gaps.append(Range::fromBounds(at, part.end()));
    }
    QList<Range> stretches;
    for (const Range gap : gaps) {
        // Widening may take in text that is already checked; that is accepted so that the
        // dictionary is not asked about half a word.
        const Range cut = Range::fromBounds(boundaryBefore(gap.loc), boundaryAfter(gap.end()));
        if (cut.len <= 0)
            continue;
        // Two gaps close together may grow into each other when widened. They are joined, so that
        // no characters are read twice in one check and the stretches stay in order and apart.
        if (!stretches.isEmpty() && cut.loc <= stretches.last().end())
            stretches.last() = Range::fromBounds(stretches.last().loc, std::max(stretches.last().end(), cut.end()));
        else
            stretches.append(cut);
    }
    return stretches;
}

void SpellingUnderlines::uncheck(Range range)
{
    if (range.len > 0)
        m_checked.remove(range);
}

void SpellingUnderlines::markChecked(Range span)
{
    // Touching checked runs become one, so that the list stays as short as
    // the stretches still unchecked.
    std::vector<RunList::Run> near;
    // Looks one character further on both sides to find runs that merely touch the span. For 50–80
    // with 30–50 and 80–90 already checked, it looks from 49 to 81 and stores a single run, 30–90.
    m_checked.collect(Range(std::max(0, span.loc - 1), span.len + 2), near);
    int start = span.loc;
    int end = span.end();
    for (const RunList::Run& run : near) {
        if (run.end >= span.loc && run.start <= span.end()) {
            start = std::min(start, run.start);
            end = std::max(end, run.end);
        }
    }
    m_checked.add(Range::fromBounds(start, end), 1);
}

void SpellingUnderlines::postCheck()
{
    if (m_checkPosted || !m_enabled)
        return;
    m_checkPosted = true;
    DeferredCalls::post(this, [this] {
        // Cleared before check() is called, so that no early return there can leave the flag set,
        // which would make postCheck() turn down later requests.
        m_checkPosted = false;
        check();
    });
}

void SpellingUnderlines::check()
{
    const TextStorage* storage = m_view.textStorage();
    // A check on its way posts the next one when it comes back.
    if (!m_enabled || m_checkRunning || !storage)
        return;
    const QList<Range> wanted = wantedRanges();
    if (wanted.isEmpty())
        return;
    if (mode() == Mode::markdown && !m_fencesKnown) {
        // Without the code blocks, fenced code would be checked as prose. Nothing is lost by
        // returning: fencesScanned() posts the check again.
        scanFences();
        return;
    }
    // What the window shows goes first: the margin waits for the next check.
    QList<Range> stretches = uncheckedStretches(wantedRanges(Margin::none));
    if (stretches.isEmpty())
        stretches = uncheckedStretches(wanted);
    if (stretches.isEmpty())
        return;
    const QString& text = storage->string();
    const int length = storage->length();
    QList<Stretch> work;
    int total = 0;
    for (Range span : stretches) {
        // The budget is shared by the stretches: after one of 30000 characters, 2768 are left for
        // the next, and what is cut off stays unchecked for the following check.
        const int room = charactersPerCheck - total;
        if (room <= 0)
            break;
        if (span.len > room) {
            const int cut = boundaryBefore(span.loc + room);
            // If less room is left than the unbroken run of letters at the start, the boundary
            // found may lie at or before the start. Cutting at the room itself then keeps the
            // stretch from being empty or negative.
            span = Range::fromBounds(span.loc, cut > span.loc ? cut : span.loc + room);
        }
        // Two characters either side: the words' rule looks that far.
        const int before = std::min(2, span.loc);
        const int after = std::min(2, length - span.end());
        Stretch stretch;
        // Positions in the copy count from here. For the span 100–140 in a longer text, the copy
        // starts at 98 and holds 44 characters, and a part at 110 becomes 12. The worker adds the
        // offset again to the words it finds.
        stretch.offset = span.loc - before;
        stretch.text = text.mid(stretch.offset, span.len + before + after);
        stretch.span = span;
        for (const Range part : countedParts(span))
            stretch.within.append(Range(part.loc - stretch.offset, part.len));
        work.append(std::move(stretch));
        total += span.len;
    }
    m_checkedCharacters += total;
    m_checkRunning = true;
    // Both numbers are taken together with the copies: checked() compares them to see whether the
    // answer still fits the text, the runs and the words.
    const quint64 stamp = m_stamp;
    const int generation = m_checker.generation();
    QPointer<SpellingUnderlines> self(this);
    SpellChecker* checker = &m_checker;
    // The worker uses its own copies and the checker, which is held by a bare pointer and so must
    // outlive the work. `self` is passed along untouched and looked at on the main thread alone.
    m_pool.start([self, checker, stamp, generation, work = std::move(work)] {
        QList<Found> found;
        found.reserve(work.size());
        for (const Stretch& stretch : work) {
            Found piece{stretch.span, {}};
            for (const Range within : stretch.within) {
                for (const Range word : SpellingWords::misspellings(stretch.text, within, *checker))
                    piece.words.append(Range(word.loc + stretch.offset, word.len));
            }
            found.append(std::move(piece));
        }
        // Back on the main thread, whose application object outlives the
        // pool's work.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, stamp, generation, found = std::move(found)] {
                // The view may have gone while the worker was busy; the guarded pointer is then
                // null and the answer is discarded.
                if (self)
                    self->checked(stamp, generation, found);
            },
            Qt::QueuedConnection);
    });
}

void SpellingUnderlines::checked(quint64 stamp, int generation, const QList<Found>& found)
{
    // Cleared before the early returns, as a dropped answer ends the check just as a used one
    // does, and check() starts none while the flag is set.
    m_checkRunning = false;
    if (!m_enabled)
        return;
    // Answers about a text, runs or words that have changed since are
    // dropped; the next check asks again.
    if (stamp != m_stamp || generation != m_checker.generation()) {
        postCheck();
        return;
    }
    std::vector<RunList::Run> changed;
    for (const Found& piece : found) {
        std::vector<RunList::Run> before;
        m_misspelled.collect(piece.span, before);
        std::vector<RunList::Run> after;
        after.reserve(size_t(piece.words.size()));
        for (const Range word : piece.words)
            after.push_back(RunList::Run{word.loc, word.end(), 1});
        // Equal answers cause no repaint and no signal, so checking again a text whose words
        // stayed the same doesn't show.
        if (!sameRuns(before, after)) {
            // The old words are repainted along with the new ones, since those no longer
            // misspelled have an underline to erase.
            changed.insert(changed.end(), before.begin(), before.end());
            changed.insert(changed.end(), after.begin(), after.end());
            m_misspelled.replace(piece.span, after);
        }
        // Done for stretches without a mistake too; otherwise they would stay unchecked and the
        // check posted below would ask about them again and again.
        markChecked(piece.span);
    }
    if (!changed.empty()) {
        repaintWords(changed);
        Q_EMIT underlinesChanged();
    }
    // Carries on with the rest, first the shown text and then the margin. The chain ends when
    // check() finds no unchecked stretch.
    postCheck();
}

// ---- Markdown fences

void SpellingUnderlines::scanFences()
{
    if (m_fenceScanRunning)
        return;
    m_fenceScanRunning = true;
    // The snapshot shares the text's characters; the worker only reads them,
    // and lets go of them before an edit is likely to come.
    const QString text = m_view.string();
    // The scan goes by m_edits and not by m_stamp, because m_stamp also grows when words or
    // settings change, which leaves the fences as they are.
    const quint64 edits = m_edits;
    QPointer<SpellingUnderlines> self(this);
    m_pool.start([self, text, edits] {
        const QList<CodeFences::Line> lines = SpellingScope::fenceLines(text);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, edits, lines] {
                if (self)
                    self->fencesScanned(edits, lines);
            },
            Qt::QueuedConnection);
    });
}

void SpellingUnderlines::fencesScanned(quint64 edits, const QList<CodeFences::Line>& lines)
{
    m_fenceScanRunning = false;
    // The setting or the language may have changed during the scan; its result is then of no use.
    // If fences are wanted again later, check() starts a new scan.
    if (!m_enabled || mode() != Mode::markdown || m_fencesKnown)
        return;
    if (edits != m_edits) {
        scanFences();
        return;
    }
    m_fenceLines.clear();
    std::vector<RunList::Run> runs;
    runs.reserve(size_t(lines.size()));
    for (const CodeFences::Line& line : lines)
        runs.push_back(RunList::Run{line.contents.loc, line.contents.end(), packed(line.fence)});
    // An empty list has no first or last line to take the bounds from, so the replacement is
    // skipped.
    if (!runs.empty())
        m_fenceLines.replace(Range::fromBounds(runs.front().start, runs.back().end), runs);
    m_codeBlocks = CodeFences::blocks(lines, m_view.textStorage() ? m_view.textStorage()->length() : 0);
    m_fencesKnown = true;
    postCheck();
}

// Expects m_fenceLines to be moved by the edit already, and compares the stored runs of the
// touched lines with what those lines hold now. It needs a text storage, which textDidChange()
// makes sure of before calling.
bool SpellingUnderlines::fencesFollowEdit(Range edited)
{
    const TextStorage& storage = *m_view.textStorage();
    const TextLines::Span first = TextLines::lineAt(storage, edited.loc);
    const TextLines::Span last = TextLines::lineAt(storage, edited.end());
    const Range lines = Range::fromBounds(first.start, std::max(last.end, last.contentsEnd));
    std::vector<RunList::Run> before;
    m_fenceLines.collect(lines, before);
    std::vector<RunList::Run> after;
    const QString& text = storage.string();
    for (int p = lines.loc;;) {
        const TextLines::Span line = TextLines::lineAt(storage, p);
        // No line shorter than three characters is taken for a fence, so it isn't looked at
        // further.
        if (line.contentsEnd - line.start >= 3) {
            const QStringView contents = QStringView(text).mid(line.start, line.contentsEnd - line.start);
            if (const auto fence = CodeFences::fence(contents))
                after.push_back(RunList::Run{line.start, line.contentsEnd, packed(*fence)});
        }
        // The second condition ends the walk at a line that doesn't move on from `p`, such as an
        // empty last line, where the loop would otherwise go round forever.
        if (line.end >= lines.end() || line.end <= p)
            break;
        p = line.end;
    }
    const bool same = std::equal(before.begin(), before.end(), after.begin(), after.end(),
                                 [](const RunList::Run& a, const RunList::Run& b) {
                                     // The colour counts here: turning three backticks into three
                                     // tildes can leave both bounds alone and change just the
                                     // packed fence.
                                     return a.start == b.start && a.end == b.end && a.color == b.color;
                                 });
    if (same)
        return false;
    m_fenceLines.replace(lines, after);
    return true;
}

// `before` has to be in positions of the text as it is now, or blocks that an edit merely moved
// would seem to differ.
void SpellingUnderlines::rebuildCodeBlocks(const QList<Range>& before)
{
    const int length = m_view.textStorage()->length();
    std::vector<RunList::Run> runs;
    m_fenceLines.collect(Range(0, length), runs);
    QList<CodeFences::Line> lines;
    lines.reserve(qsizetype(runs.size()));
    for (const RunList::Run& run : runs)
        lines.append(CodeFences::Line{Range::fromBounds(run.start, run.end), unpacked(run.color)});
    m_codeBlocks = CodeFences::blocks(lines, length);
    // From the first block that differs on, which text counts may have
    // changed: it is checked again, and words now in code lose their
    // underlines at once.
    qsizetype i = 0;
    while (i < before.size() && i < m_codeBlocks.size() && before[i] == m_codeBlocks[i])
        ++i;
    if (i == before.size() && i == m_codeBlocks.size())
        return;
    // With 10–50 and 80–120 before and 10–50 and 60–120 now, the first difference is the second
    // block, and checking starts at the smaller of 80 and 60. Starting from the length covers the
    // case that one list has simply run out.
    int from = length;
    if (i < before.size())
        from = std::min(from, before[i].loc);
    if (i < m_codeBlocks.size())
        from = std::min(from, m_codeBlocks[i].loc);
    uncheck(Range::fromBounds(wordStart(from), length));
    std::vector<RunList::Run> gone;
    for (qsizetype k = i; k < m_codeBlocks.size(); ++k) {
        // Collected before they are removed, because repaintWords() needs to know where the
        // underlines were.
        m_misspelled.collect(m_codeBlocks[k], gone);
        m_misspelled.remove(m_codeBlocks[k]);
    }
    repaintWords(gone);
}

// ---- Following the text, the carets and the settings

void SpellingUnderlines::textDidChange(const TextChange& change)
{
    ++m_edits;
    ++m_stamp;
    const TextStorage* storage = m_view.textStorage();
    if (change.isEmpty() || !storage)
        return;
    // Many pieces move the runs as one: the runs between them are checked
    // again anyway.
    constexpr size_t manyPieces = 16;
    std::vector<TextChange::Piece> pieces = change.pieces;
    if (pieces.size() > manyPieces) {
        const TextChange::Piece& a = change.pieces.front();
        const TextChange::Piece& b = change.pieces.back();
        // One piece from the start of the first to the end of the last. If the first replaces 2
        // characters at 10 and the last turns 1 at 200 into 2 at 220, the old length is 201 - 10 =
        // 191 and the new one 222 - 10 = 212. This relies on the pieces being in order.
        pieces = {TextChange::Piece{a.oldLoc, b.oldEnd() - a.oldLoc, a.newLoc, b.newLoc + b.newLength - a.newLoc}};
    }
    const bool followsFences = m_enabled && m_fencesKnown && mode() == Mode::markdown;
    // Carried over to the new positions, for the comparison in rebuildCodeBlocks().
    const QList<Range> blocksBefore = followsFences ? change.map(m_codeBlocks) : QList<Range>();
    const int fencesBefore = followsFences ? m_fenceLines.runCount() : 0;
    for (const TextChange::Piece& piece : pieces) {
        // The pieces are applied from front to back, so once the earlier ones are in, the old text
        // of a piece begins at its new location. After 3 characters inserted at 10, a deletion at
        // the old position 50 is found at 53.
        for (RunList* runs : {&m_misspelled, &m_checked, &m_counted, &m_fenceLines})
            runs->edit(piece.newLoc, piece.oldLength, piece.newLength);
    }
    for (int& at : m_typingAt)
        at = change.map(at);
    for (int& at : m_editEnds)
        at = change.map(at);
    // Goes through the original pieces and not the joined one, so that with many carets each place
    // typed at is remembered.
    for (const TextChange::Piece& piece : change.pieces)
        m_editEnds.append(piece.newLoc + piece.newLength);
    // The runs were moved above even while checking is off, because m_counted outlives the setting
    // and must keep matching the text.
    if (!m_enabled)
        return;
    // An edit that removed a whole fence line leaves nothing to compare.
    bool fencesChanged = followsFences && m_fenceLines.runCount() != fencesBefore;
    bool rescan = false;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Range edited = pieces[i].newRange();
        // The words the edit touched, even at an edge, lose their underlines
        // until they are checked again.
        int from = edited.loc;
        int to = edited.end();
        std::vector<RunList::Run> touched;
        m_misspelled.collect(Range(std::max(0, edited.loc - 1), edited.len + 2), touched);
        for (const RunList::Run& run : touched) {
            if (run.end >= edited.loc && run.start <= edited.end()) {
                m_misspelled.remove(Range::fromBounds(run.start, run.end));
                from = std::min(from, run.start);
                to = std::max(to, run.end);
            }
        }
        uncheck(Range::fromBounds(wordStart(from), wordEnd(to)));
        // An edit that may open or close inline code or a link target
        // changes what counts on its line: the line is checked again (its
        // underlines stay until then).
        if (followsFences && edited.len <= charactersPerCheck) {
            const QStringView put = QStringView(storage->string()).mid(edited.loc, edited.len);
            // Pieces taken as one carry no removed text of their own.
            const QStringView taken = pieces.size() == change.pieces.size() ? change.removedText(i) : QStringView();
            // The removed text matters as much as the inserted one: deleting a backtick can end
            // inline code without putting in a character.
            if (SpellingScope::mayChangeMarkdownCode(put) || SpellingScope::mayChangeMarkdownCode(taken))
                uncheck(lineAround(edited));
        }
        // The fences of an edit of many lines are scanned again off this
        // thread.
        if (followsFences && !rescan) {
            if (edited.len > charactersPerCheck)
                rescan = true;
            else
                fencesChanged = fencesFollowEdit(edited) || fencesChanged;
        }
    }
    if (rescan) {
        // From here the check posted below runs into the missing fences and starts a scan. The
        // words in m_misspelled keep their underlines until answers replace them.
        m_fencesKnown = false;
        m_fenceLines.clear();
        m_codeBlocks.clear();
        m_checked.clear();
    } else if (fencesChanged) {
        rebuildCodeBlocks(blocksBefore);
    }
    postCheck();
}

void SpellingUnderlines::editsFollowed()
{
    QList<int> ends = std::exchange(m_editEnds, {});
    // Carets that were typing before stay candidates at their moved positions, so an edit
    // elsewhere doesn't end the typing. Sorting is needed for the binary search below.
    ends.append(m_typingAt);
    std::sort(ends.begin(), ends.end());
    QList<int> typing;
    for (const Range caret : m_view.caretRanges()) {
        // A selection doesn't count as typing. The positions are kept in the order the view gives
        // its carets, and both isBeingTyped() and isTypingAt() need that order to be ascending.
        if (caret.len == 0 && std::binary_search(ends.begin(), ends.end(), caret.loc))
            typing.append(caret.loc);
    }
    if (typing == m_typingAt)
        return;
    // Replaced before the repaint, as repaintWords() skips words that m_typingAt still marks as
    // being typed.
    const QList<int> before = std::exchange(m_typingAt, typing);
    // A word that is no longer being typed shows its underline.
    std::vector<RunList::Run> shown;
    for (const int at : before) {
        if (!m_typingAt.contains(at))
            m_misspelled.collect(Range(std::max(0, at - 1), 2), shown);
    }
    if (!shown.empty()) {
        repaintWords(shown);
        Q_EMIT underlinesChanged();
    }
}

void SpellingUnderlines::caretsMoved()
{
    // Forgotten so that a caret later set down where an old edit ended isn't mistaken for one that
    // is typing.
    m_editEnds.clear();
    if (m_typingAt.isEmpty())
        return;
    std::vector<RunList::Run> shown;
    for (const int at : std::exchange(m_typingAt, {}))
        m_misspelled.collect(Range(std::max(0, at - 1), 2), shown);
    if (!shown.empty()) {
        repaintWords(shown);
        Q_EMIT underlinesChanged();
    }
}

void SpellingUnderlines::settingDidChange()
{
    const bool enabled = AppSettings::continuousSpellChecking();
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    // Follows the assignment above, because the check that reset() posts depends on the new value:
    // when checking is turned off, the underlines go and nothing is posted.
    reset();
}

void SpellingUnderlines::wordsDidChange()
{
    if (!m_enabled)
        return;
    ++m_stamp;
    m_checked.clear();
    // The shown words keep their underlines until they are checked again;
    // those elsewhere may be of the words that changed and go at once.
    const QList<Range> wanted = wantedRanges();
    if (const TextStorage* storage = m_view.textStorage()) {
        // With wanted parts 100–400 and 500–900 around a fold, the words from 100 to 900 are kept
        // and the rest are removed. If nothing is wanted, the kept range is empty at 0 and the
        // second removal covers the whole text.
        const Range kept = wanted.isEmpty() ? Range(0, 0)
                                            : Range::fromBounds(wanted.front().loc, wanted.back().end());
        m_misspelled.remove(Range(0, kept.loc));
        m_misspelled.remove(Range::fromBounds(kept.end(), storage->length()));
    }
    postCheck();
}

// Leaves m_counted alone, since it comes from the colouring and not from a check. The running
// flags stay too: work on its way still comes back and clears them, and a check's answer is then
// dropped because m_stamp has grown.
void SpellingUnderlines::reset()
{
    ++m_stamp;
    // Noted before the clearing, to repaint and signal only if there were misspelled words to
    // lose.
    const bool had = !m_misspelled.isEmpty();
    m_misspelled.clear();
    m_checked.clear();
    m_fenceLines.clear();
    m_codeBlocks.clear();
    m_fencesKnown = false;
    m_typingAt.clear();
    m_editEnds.clear();
    if (had) {
        m_view.update();
        Q_EMIT underlinesChanged();
    }
    postCheck();
}

} // namespace morwick
