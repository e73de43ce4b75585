/*
 * Decides which parts of a text are spell-checked and walks them for the next misspelled word.
 * Source text is reduced to its comment and string tokens by regions; Markdown is reduced by
 * outsideCode, which cuts out fenced blocks and then inline code, link targets and addresses. The
 * resulting sorted, disjoint ranges go to nextMisspelling, which reads them in slices cut between
 * words, first from the starting point to the end and then from the beginning. The functions keep
 * no state between calls, and offsets handed back count from the start of the text given.
 */
#include "editor/SpellingScope.h"

#include "core/SpellingWords.h"
#include "editor/TextLines.h"
#include "platform/SpellChecker.h"
#include "base/LineTerminator.h"

#include <QHash>
#include <QString>

#include <algorithm>

namespace morwick::SpellingScope {

namespace {

// How much text one slice of a search reads before it looks at the cancel
// flag again: a few thousand words.
constexpr int sliceLength = 16384;

// How far back the word before a caret is looked for; a longer run of
// letters is no word anyone typed.
constexpr int longestTypedWord = 128;

// Deliberately broad: digits, underscores and both the straight and the curly apostrophe count, so
// "don't" and "my_name2" are each one unbroken run. It decides where text may be cut, while
// SpellingWords decides what a word is.
bool isWordCharacter(QChar c)
{
    return c.isLetter() || c.isMark() || c.isDigit() || c == QLatin1Char('_') || c == QLatin1Char('\'')
        || c == QChar(0x2019);
}

// One walk over a text: the answers of the checker are kept, since a text
// uses the same words again and again.
class Walk {
public:
    Walk(QStringView text, SpellChecker& checker, const std::atomic<bool>* cancelled)
        : m_text(text), m_checker(checker), m_cancelled(cancelled)
    {
    }

    // Relaxed ordering is enough because the flag is only polled to stop the walk and guards no
    // other data. A null flag means the walk cannot be cancelled.
    bool isCancelled() const { return m_cancelled && m_cancelled->load(std::memory_order_relaxed); }

    // The first misspelled word of the regions' parts inside `span`.
    std::optional<Range> first(const QList<Range>& regions, Range span)
    {
        for (const Range region : regions) {
            if (region.end() <= span.loc)
                continue;
            // Stopping here relies on the regions being sorted: the ones after it start later
            // still.
            if (region.loc >= span.end())
                break;
            const Range part = region.intersection(span);
            int at = part.loc;
            while (at < part.end()) {
                if (isCancelled())
                    return std::nullopt;
                // A slice ends at a word boundary, so no word is judged by half. If offset 16384
                // falls inside a word, boundary moves the end past it, and the outer min keeps
                // that from leaving the part.
                const int end = std::min(part.end(), boundary(m_text, std::min(part.end(), at + sliceLength)));
                const QList<Range> words = SpellingWords::words(m_text, Range::fromBounds(at, end));
                for (const Range word : words) {
                    if (!isCorrect(word))
                        return word;
                }
                at = end;
            }
        }
        // Empty both when nothing is misspelled and when a slice found the flag set; the caller
        // tells them apart with isCancelled.
        return std::nullopt;
    }

private:
    bool isCorrect(Range word)
    {
        const QString spelled = m_text.mid(word.loc, word.len).toString();
        const auto known = m_known.constFind(spelled);
        if (known != m_known.constEnd())
            return *known;
        const bool correct = m_checker.isCorrect(spelled);
        m_known.insert(spelled, correct);
        return correct;
    }

    QStringView m_text;
    SpellChecker& m_checker;
    const std::atomic<bool>* m_cancelled;
    // Answers by exact spelling, so "The" and "the" are asked separately. It lives as long as the
    // walk, so the pass after wrapping round reuses what the first one learned.
    QHash<QString, bool> m_known;
};

} // namespace

bool counts(SyntaxKind kind)
{
    return kind == SyntaxKind::comment || kind == SyntaxKind::string;
}

QList<Range> regions(const QList<SyntaxToken>& tokens)
{
    QList<Range> result;
    for (const SyntaxToken& token : tokens) {
        if (!counts(token.kind))
            continue;
        const Range run(int(token.location), int(token.length));
        // Touching runs become one: a comment at 0..10 followed by a string at 10..15 gives 0..15.
        // Only the last run is compared, so the tokens have to come in text order for the result
        // to be sorted and joined.
        if (!result.isEmpty() && result.last().end() == run.loc)
            result.last().len += run.len;
        else
            result.append(run);
    }
    return result;
}

int boundary(QStringView text, int offset)
{
    const int size = int(text.size());
    // An offset outside the text is brought to its nearer end. In "hello world", 3 lies inside a
    // word and moves to 5, while 5 and 6 stay, since one side of each is a blank.
    int at = std::clamp(offset, 0, size);
    while (at > 0 && at < size && isWordCharacter(text[at - 1]) && isWordCharacter(text[at]))
        ++at;
    return at;
}

std::optional<Range> nextMisspelling(QStringView text, const QList<Range>& regions, int from, SpellChecker& checker,
                                     const std::atomic<bool>* cancelled)
{
    // A start inside a word moves to that word's end, leaving the word to the second pass. In "teh
    // cat" with from 1, split is 3: the walk reads 3..7 first, then 0..3.
    const int split = boundary(text, from);
    Walk walk(text, checker, cancelled);
    if (const std::optional<Range> after = walk.first(regions, Range::fromBounds(split, int(text.size()))))
        return after;
    // No word found can also mean that the first pass was cancelled; wrapping round is for a tail
    // that was read to its end.
    if (walk.isCancelled())
        return std::nullopt;
    return walk.first(regions, Range(0, split));
}

bool endsWord(QChar c)
{
    if (c.isSpace())
        return true;
    // The straight double quote is listed although it also opens quotations, as the character is
    // the same on both sides.
    static const QString closers = QStringLiteral(".,;:!?)]}\"\u201D\u00BB\u2026");
    return closers.contains(c);
}

std::optional<Range> wordEndingAt(QStringView text, int caret)
{
    if (caret <= 0 || caret > text.size())
        return std::nullopt;
    // Walks back over word characters to get a small stretch to split, so the cost per keystroke
    // does not grow with the text.
    int start = caret;
    while (start > 0 && caret - start < longestTypedWord && isWordCharacter(text[start - 1]))
        --start;
    if (start == caret)
        return std::nullopt;
    const QList<Range> words = SpellingWords::words(text, Range::fromBounds(start, caret));
    // The stretch may split into several words or leave characters at its end that belong to none,
    // so the last word is taken and has to end exactly at the caret.
    if (words.isEmpty() || words.last().end() != caret)
        return std::nullopt;
    return words.last();
}

QList<CodeFences::Line> fenceLines(QStringView text)
{
    QList<CodeFences::Line> lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    // With <=, a text that ends in a line terminator still gets its empty last line visited; the
    // check on `end` below then ends the loop.
    while (start <= n) {
        qsizetype end = start;
        while (end < n && !isLineTerminator(text[end].unicode()))
            ++end;
        // A Markdown fence takes at least three backticks or tildes, so shorter lines need no
        // closer look.
        if (end - start >= 3) {
            if (const auto fence = CodeFences::fence(text.mid(start, end - start)))
                lines.append(CodeFences::Line{Range::fromBounds(int(start), int(end)), *fence});
        }
        if (end >= n)
            break;
        // A carriage return and line feed together end one line: in "a\r\nb" the first line ends
        // at 1 and the next starts at 3.
        start = end + (text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n' ? 2 : 1);
    }
    return lines;
}

QList<Range> outsideFences(QStringView text)
{
    const int length = int(text.size());
    QList<Range> parts;
    int at = 0;
    // Collects the gaps between blocks: length 100 with a block at 20..40 gives 0..20 and 40..100.
    // Empty gaps are left out.
    for (const Range block : CodeFences::blocks(fenceLines(text), length)) {
        if (block.loc > at)
            parts.append(Range::fromBounds(at, block.loc));
        at = std::max(at, block.end());
    }
    if (at < length)
        parts.append(Range::fromBounds(at, length));
    return parts;
}

namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Where a bare web address that starts at `at` ends, or `at` when none does.
int bareAddressEnd(QStringView line, int at)
{
    static const QLatin1String starts[] = {QLatin1String("https://"), QLatin1String("http://"),
                                           QLatin1String("ftp://"), QLatin1String("www.")};
    if (at > 0 && isWordCharacter(line[at - 1]))
        return at;
    for (const QLatin1String start : starts) {
        if (line.mid(at).startsWith(start, Qt::CaseInsensitive)) {
            // Runs on to a blank or "<", so punctuation directly after the address belongs to the
            // range too.
            int end = at + int(start.size());
            while (end < line.size() && !line[end].isSpace() && line[end] != u'<')
                ++end;
            return end;
        }
    }
    return at;
}

// Where an autolink that opens with the "<" at `at` ends (after its ">"), or
// `at`: a scheme and a colon, or an address with an "@", without blanks.
int autolinkEnd(QStringView line, int at)
{
    int end = at + 1;
    bool colon = false;
    bool mail = false;
    while (end < line.size() && line[end] != u'>') {
        const QChar c = line[end];
        if (c.isSpace() || c == u'<')
            return at;
        // The colon counts only after at least two characters, the first an ASCII letter. In "<a:"
        // it stands at offset 2 and is refused; in "<ab:" it stands at 3 and is accepted as ending
        // a scheme.
        colon = colon || (c == u':' && end > at + 2 && isAsciiLetter(line[at + 1]));
        mail = mail || c == u'@';
        ++end;
    }
    if (end >= line.size() || !(colon || mail))
        return at;
    return end + 1;
}

// Where the destination that starts at `at` (just after "(" or the blanks of
// a definition) ends: "<…>", or up to a blank or a ")" that closes no "(".
int destinationEnd(QStringView line, int at)
{
    if (at < line.size() && line[at] == u'<') {
        const qsizetype close = line.indexOf(u'>', at + 1);
        // An opening "<" without its ">" returns `at`, which callers read as no destination.
        return close < 0 ? at : int(close) + 1;
    }
    int depth = 0;
    int end = at;
    while (end < line.size() && !line[end].isSpace()) {
        // An escaped character is stepped over together with its backslash, so "\)" neither closes
        // the destination nor changes the depth.
        if (line[end] == u'\\' && end + 1 < line.size()) {
            end += 2;
            continue;
        }
        if (line[end] == u'(')
            ++depth;
        else if (line[end] == u')' && depth-- == 0)
            break;
        ++end;
    }
    return end;
}

// The code and link targets of one line (offsets in the line).
void lineCode(QStringView line, QList<Range>& out)
{
    const int n = int(line.size());
    // A link definition: up to three blanks, "[label]:", the destination.
    int lead = 0;
    while (lead < n && lead < 3 && line[lead] == u' ')
        ++lead;
    if (lead < n && line[lead] == u'[') {
        const qsizetype close = line.indexOf(QLatin1String("]:"), lead + 1);
        // The label has to hold at least one character, so "[]:" is not a definition; a missing
        // "]:" gives -1 and fails the same test.
        if (close > lead + 1) {
            int at = int(close) + 2;
            while (at < n && (line[at] == u' ' || line[at] == u'\t'))
                ++at;
            const int end = destinationEnd(line, at);
            if (end > at)
                out.append(Range::fromBounds(at, end));
            // A definition line yields at most its destination; what follows it, such as a title,
            // stays prose.
            return;
        }
    }
    int at = 0;
    while (at < n) {
        const QChar c = line[at];
        if (c == u'\\') {
            // The character after a backslash cannot open code or a link. At the end of the line
            // this steps one past n, which ends the loop.
            at += 2;
            continue;
        }
        if (c == u'`') {
            int run = at;
            while (run < n && line[run] == u'`')
                ++run;
            const int ticks = run - at;
            // The code ends at the next run of exactly as many backticks.
            int close = run;
            int found = -1;
            while (close < n) {
                if (line[close] != u'`') {
                    ++close;
                    continue;
                }
                int closeRun = close;
                while (closeRun < n && line[closeRun] == u'`')
                    ++closeRun;
                // Only a run of equal length closes the code. In "``a`b``" the single backtick at
                // 3 is passed over and the pair at 5 matches, so the range is 0..7.
                if (closeRun - close == ticks) {
                    found = closeRun;
                    break;
                }
                close = closeRun;
            }
            if (found < 0) {
                // Without a closing run the backticks are plain text; the whole run is skipped so
                // that its tail is not tried as a shorter opening.
                at = run;
                continue;
            }
            out.append(Range::fromBounds(at, found));
            at = found;
            continue;
        }
        // Only the destination is cut out; the link text before "]" remains to be checked.
        if (c == u']' && at + 1 < n && line[at + 1] == u'(') {
            const int start = at + 2;
            const int end = destinationEnd(line, start);
            if (end > start)
                out.append(Range::fromBounds(start, end));
            at = std::max(end, start);
            continue;
        }
        if (c == u'<') {
            const int end = autolinkEnd(line, at);
            if (end > at) {
                out.append(Range::fromBounds(at, end));
                at = end;
                continue;
            }
        }
        const int address = bareAddressEnd(line, at);
        if (address > at) {
            out.append(Range::fromBounds(at, address));
            at = address;
            continue;
        }
        ++at;
    }
}

// `range` less the sorted, disjoint ranges of `holes`.
QList<Range> lessHoles(Range range, const QList<Range>& holes)
{
    // For range 0..50 and holes 10..20 and 45..60 the parts are 0..10 and 20..45; the second hole
    // moves `at` to 60, so no tail is added. Holes outside the range have no effect.
    QList<Range> parts;
    int at = range.loc;
    for (const Range hole : holes) {
        if (hole.end() <= at)
            continue;
        if (hole.loc >= range.end())
            break;
        if (hole.loc > at)
            parts.append(Range::fromBounds(at, hole.loc));
        at = std::max(at, hole.end());
    }
    if (at < range.end())
        parts.append(Range::fromBounds(at, range.end()));
    return parts;
}

} // namespace

QList<Range> markdownCode(QStringView text, Range within)
{
    const int length = int(text.size());
    within = within.intersection(Range(0, length));
    int start = within.loc;
    // Widens the span to whole lines, because a backtick or bracket earlier on the line decides
    // what is code further on. The limit bounds the work on very long lines, which are then read
    // from mid-line.
    const int earliest = std::max(0, start - markdownReach);
    while (start > earliest && !isLineTerminator(text[start - 1].unicode()))
        --start;
    int end = within.end();
    const int latest = std::min(length, end + markdownReach);
    while (end < latest && !isLineTerminator(text[end].unicode()))
        ++end;
    QList<Range> code;
    int lineStart = start;
    while (lineStart < end) {
        int lineEnd = lineStart;
        while (lineEnd < end && !isLineTerminator(text[lineEnd].unicode()))
            ++lineEnd;
        QList<Range> inLine;
        lineCode(text.mid(lineStart, lineEnd - lineStart), inLine);
        // lineCode counts from the start of its line, so its ranges are shifted to offsets in the
        // text.
        for (const Range r : std::as_const(inLine))
            code.append(Range(r.loc + lineStart, r.len));
        // Steps over one terminator character. Between the two of a carriage return and line feed
        // this gives an empty line, which adds no ranges.
        lineStart = lineEnd + 1;
    }
    return code;
}

bool mayChangeMarkdownCode(QStringView text)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'`':
        case u'[':
        case u']':
        case u'(':
        case u')':
        case u'<':
        case u'>':
        case u':':
        case u'.':
        case u'\\':
            return true;
        default:
            break;
        }
    }
    return false;
}

QList<Range> outsideCode(QStringView text)
{
    // The scan takes in fenced lines as well; ranges found there lie outside the parts between
    // fences, so lessHoles passes over them.
    const QList<Range> code = markdownCode(text, Range(0, int(text.size())));
    QList<Range> parts;
    for (const Range part : outsideFences(text))
        parts.append(lessHoles(part, code));
    return parts;
}

} // namespace morwick::SpellingScope
