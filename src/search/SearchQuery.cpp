/*
 * Finds a query's matches in a text and builds the replacements for them. The constructor picks
 * the route: plain text is compared unit by unit, while an expression or a whole-word query is
 * compiled into m_regex. scan() walks the text on either route and hands each match to a callback;
 * matches() collects ranges from it, and replacements() pairs each range with its new text.
 * replacement() instead checks one known range again. Offsets are UTF-16 units of the caller's
 * text throughout, even when the engine searches a repaired copy.
 */
#include "search/SearchQuery.h"

#include <QTextBoundaryFinder>

#include <vector>

namespace morwick {

namespace {

// How many matches pass between two looks at the stop flag.
constexpr qsizetype stopCheckInterval = 1024;

// The simple case fold of every UTF-16 unit (surrogates fold to
// themselves), built once: one lookup per character while searching.
const char16_t* caseFolds()
{
    static const std::vector<char16_t> table = [] {
        std::vector<char16_t> t(0x10000);
        for (char32_t c = 0; c < 0x10000; ++c) {
            const char32_t folded = QChar::isSurrogate(c) ? c : QChar::toCaseFolded(c);
            // A fold beyond U+FFFF would not fit in one unit, so such a character stands for
            // itself. One unit always folds to one unit, which keeps a match as long as the
            // needle.
            t[c] = char16_t(folded <= 0xffff ? folded : c);
        }
        return t;
    }();
    return table.data();
}

bool stopped(const std::atomic<bool>* stop)
{
    // Relaxed order is enough because the flag is read just for its own value. A null pointer
    // means the search cannot be cancelled.
    return stop && stop->load(std::memory_order_relaxed);
}

bool isWellFormedUtf16(QStringView text)
{
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = text[i];
        if (!c.isSurrogate())
            continue;
        // A low surrogate met here has no high one before it, since the low half of a good pair is
        // skipped below.
        if (c.isLowSurrogate() || i + 1 == length || !text[i + 1].isLowSurrogate())
            return false;
        ++i;
    }
    return true;
}

// The subject an expression searches. The engine would check the whole
// subject for valid UTF-16 at every call, which makes a search that stops
// at each of many matches cost matches × text length; so the text is
// checked here once and the engine told not to. A text with unpaired
// surrogates is searched in a copy where each of them is U+FFFD: one unit
// for one, so every offset stays the same.
QString wellFormedSubject(const QString& text)
{
    if (isWellFormedUtf16(text))
        return text;
    QString copy = text;
    // data() detaches the copy from the shared buffer, so the caller's text keeps its unpaired
    // surrogates.
    QChar* units = copy.data();
    const qsizetype length = copy.size();
    for (qsizetype i = 0; i < length; ++i) {
        if (!units[i].isSurrogate())
            continue;
        if (units[i].isHighSurrogate() && i + 1 < length && units[i + 1].isLowSurrogate())
            ++i;
        else
            units[i] = QChar::ReplacementCharacter;
    }
    return copy;
}

// The start of the character at `offset` or the one after it: an offset
// inside a surrogate pair moves past the pair.
qsizetype characterBoundary(QStringView text, qsizetype offset)
{
    // With a pair at 3 and 4, offset 4 becomes 5 while offset 3 stays.
    if (offset > 0 && offset < text.size() && text[offset].isLowSurrogate() && text[offset - 1].isHighSurrogate())
        return offset + 1;
    return offset;
}

// Matches `expression` in a subject made by wellFormedSubject().
QRegularExpressionMatch matchChecked(const QRegularExpression& expression, const QString& subject, qsizetype offset,
                                     QRegularExpression::MatchOptions options = {})
{
    // With the check off, the engine's behaviour on malformed UTF-16 is undefined, so both the
    // subject and the offset must respect surrogate pairs.
    return expression.match(subject, offset, QRegularExpression::NormalMatch,
                            options | QRegularExpression::DontCheckSubjectStringMatchOption);
}

} // namespace

SearchQuery::Failure::Failure(Kind kind, const QString& reason)
    : m_kind(kind)
    , m_reason(reason)
{
    noteDescription();
}

QString SearchQuery::Failure::errorDescription() const
{
    return m_kind == Kind::emptyQuery ? QStringLiteral("Nothing to find") : m_reason;
}

SearchQuery::SearchQuery(const QString& text, bool matchesCase, bool wholeWord, bool isRegex)
    : m_text(text)
    , m_matchesCase(matchesCase)
    , m_wholeWord(wholeWord)
    , m_isRegex(isRegex)
{
    if (text.isEmpty())
        throw Failure::emptyQuery();
    // Leaving m_regex empty is what sends scan() down the literal route.
    if (!isRegex && !wholeWord)
        return;
    QString pattern = isRegex ? text : QRegularExpression::escape(text);
    // The group keeps an alternation inside both boundaries: a|b becomes \b(?:a|b)\b, where
    // \ba|b\b would bind each boundary to one branch.
    if (wholeWord)
        pattern = QStringLiteral("\\b(?:") + pattern + QStringLiteral(")\\b");
    // Multiline lets ^ and $ match at line breaks within the text; Unicode properties make \b and
    // \w count letters such as é as part of a word.
    QRegularExpression::PatternOptions options = QRegularExpression::MultilineOption
        | QRegularExpression::UseUnicodePropertiesOption;
    if (!matchesCase)
        options |= QRegularExpression::CaseInsensitiveOption;
    QRegularExpression regex(pattern, options);
    // The reason is worked out from the text as typed, not from the pattern wrapped for whole
    // words.
    if (!regex.isValid())
        throw Failure::invalidPattern(reasonForInvalid(text));
    regex.optimize();
    m_regex = std::move(regex);
}

// Ranges found before a cancel or an engine failure stay in the result, so the flags tell whether
// it is partial. Stopping at `limit` sets neither flag.
SearchQuery::Matches SearchQuery::matches(const QString& text, qsizetype limit, const std::atomic<bool>* stop) const
{
    Matches result;
    const Scan scan = this->scan(text, limit, stop, [&](Range range, const QRegularExpressionMatch*) {
        result.ranges.push_back(range);
    });
    result.exceededMatchLimit = scan == Scan::exceededMatchLimit;
    result.cancelled = scan == Scan::cancelled;
    return result;
}

// Reports matches in text order and without overlap: "aa" in "aaaa" is found at 0 and 2. The match
// pointer is null on the literal route and otherwise lasts just for the call. Reaching `limit`
// counts as complete.
SearchQuery::Scan SearchQuery::scan(const QString& text, qsizetype limit, const std::atomic<bool>* stop,
                                    const std::function<void(Range, const QRegularExpressionMatch*)>& found) const
{
    const qsizetype length = text.size();
    qsizetype count = 0;
    if (!m_regex) {
        const qsizetype step = m_text.size();
        const QStringView haystack(text);
        qsizetype start = 0;
        if (m_matchesCase) {
            // The first character is found with the vectorised character
            // search, the rest compared in place.
            const QChar first = m_text.front();
            while (start < length && count < limit) {
                if (count % stopCheckInterval == 0 && stopped(stop))
                    return Scan::cancelled;
                const qsizetype at = haystack.indexOf(first, start);
                // Later candidates lie further right, so once one does not fit before the end,
                // none will.
                if (at < 0 || at + step > length)
                    break;
                if (haystack.mid(at, step) == QStringView(m_text)) {
                    found(Range(int(at), int(step)), nullptr);
                    ++count;
                    start = at + step;
                } else {
                    // A failed candidate advances by one unit, as a match may begin inside it:
                    // "aab" in "aaab" fails at 0 and is found at 1.
                    start = at + 1;
                }
            }
            return Scan::complete;
        }
        // Case-insensitive: every UTF-16 unit compared by its case fold.
        const char16_t* fold = caseFolds();
        std::vector<char16_t> needle;
        needle.reserve(size_t(step));
        for (const QChar c : m_text)
            needle.push_back(fold[c.unicode()]);
        const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
        for (qsizetype i = 0; i + step <= length && count < limit;) {
            if ((i & 0xfffff) == 0 && stopped(stop))
                return Scan::cancelled;
            // needle[0] exists because the constructor rejects an empty text; for the same reason
            // a match moves i forward by at least one.
            if (fold[units[i]] == needle[0]) {
                qsizetype k = 1;
                while (k < step && fold[units[i + k]] == needle[size_t(k)])
                    ++k;
                if (k == step) {
                    found(Range(int(i), int(step)), nullptr);
                    ++count;
                    i += step;
                    continue;
                }
            }
            ++i;
        }
        return Scan::complete;
    }

    const QString subject = wellFormedSubject(text);
    qsizetype offset = 0;
    qsizetype tries = 0;
    // For a* in "baab", the empty match at 0 moves on to 1, "aa" is reported at 1, and the empty
    // ones at 3 and 4 lead to offset 5, which ends the loop.
    while (offset <= length && count < limit) {
        // Attempts are counted rather than matches, because a run of empty matches never raises
        // count and would leave the flag unread.
        if (++tries % stopCheckInterval == 0 && stopped(stop))
            return Scan::cancelled;
        const QRegularExpressionMatch match = matchChecked(*m_regex, subject, offset);
        // A match object of a valid expression is invalid only when the
        // engine failed (its match limit): the search cannot go on.
        if (!match.isValid())
            return Scan::exceededMatchLimit;
        if (!match.hasMatch())
            break;
        const qsizetype start = match.capturedStart();
        const qsizetype end = match.capturedEnd();
        if (end > start) {
            found(Range(int(start), int(end - start)), &match);
            ++count;
            offset = characterBoundary(subject, end);
        } else {
            // Empty matches are never reported; step past the position,
            // keeping surrogate pairs whole.
            offset = characterBoundary(subject, end + 1);
        }
    }
    return Scan::complete;
}

// All or nothing: a cancelled or failed scan returns an empty list, so a text is not replaced
// halfway. An empty list therefore does not prove that nothing matched. The ranges all refer to
// the text before any replacement.
QList<Document::Replacement> SearchQuery::replacements(const QString& text, const QString& replacementTemplate,
                                                       qsizetype limit, const std::atomic<bool>* stop) const
{
    QList<Document::Replacement> list;
    const int groups = m_regex ? m_regex->captureCount() : 0;
    const Scan scan = this->scan(text, limit, stop, [&](Range range, const QRegularExpressionMatch* match) {
        // Captures are cut from `text`, not from the match's subject, so unpaired surrogates
        // survive instead of turning into U+FFFD. A whole-word query that is not an expression
        // inserts its template literally, "$1" included.
        list.append({range, m_isRegex && match ? expandTemplate(replacementTemplate, *match, groups, text) : replacementTemplate});
    });
    if (scan != Scan::complete)
        list.clear();
    return list;
}

std::optional<QString> SearchQuery::replacement(const QString& text, Range range, const QString& replacementTemplate) const
{
    // Without an expression the template is the answer as it stands, and the range is not checked.
    if (!m_isRegex || !m_regex)
        return replacementTemplate;
    if (range.loc < 0 || range.loc > text.size())
        return std::nullopt;
    const QString subject = wellFormedSubject(text);
    // Matching in the whole subject, anchored at the range, lets lookbehind and \b see the text
    // before it; the range cut out on its own could match differently.
    const QRegularExpressionMatch match = matchChecked(*m_regex, subject, characterBoundary(subject, range.loc),
                                                       QRegularExpression::AnchorAtOffsetMatchOption);
    // The match must cover exactly the given range. A start inside a surrogate pair was moved past
    // the pair, so it fails here too.
    if (!match.hasMatch() || match.capturedStart() != range.loc || match.capturedLength() != range.len)
        return std::nullopt;
    return expandTemplate(replacementTemplate, match, m_regex->captureCount(), text);
}

QString SearchQuery::expandTemplate(const QString& replacementTemplate, const QRegularExpressionMatch& match,
                                    int groupCount, QStringView text)
{
    QString out;
    out.reserve(replacementTemplate.size());
    const qsizetype n = replacementTemplate.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = replacementTemplate.at(i);
        if (c == QLatin1Char('\\')) {
            // A backslash makes the next unit literal: \$1 gives "$1" and \n gives "n". One at the
            // very end is dropped.
            if (i + 1 < n)
                out += replacementTemplate.at(++i);
            continue;
        }
        // isDigit() also accepts digits of other scripts, which the comparison with '9' rules out.
        // A "$" without an ASCII digit after it stays as text.
        if (c != QLatin1Char('$') || i + 1 >= n || !replacementTemplate.at(i + 1).isDigit()
            || replacementTemplate.at(i + 1).unicode() > '9') {
            out += c;
            continue;
        }
        // The first digit always belongs to the reference; more digits join
        // while the number still names a group.
        int group = replacementTemplate.at(++i).unicode() - '0';
        while (i + 1 < n && replacementTemplate.at(i + 1).unicode() >= '0' && replacementTemplate.at(i + 1).unicode() <= '9') {
            // With 3 groups, $12 is group 1 followed by "2"; with 12 groups it is group 12. $0 is
            // the whole match.
            const int longer = group * 10 + (replacementTemplate.at(i + 1).unicode() - '0');
            if (longer > groupCount)
                break;
            group = longer;
            ++i;
        }
        // A reference to a group the expression lacks adds nothing.
        if (group > groupCount)
            continue;
        if (text.isNull())
            out += match.captured(group);
        else if (match.capturedStart(group) >= 0)
            out += text.mid(match.capturedStart(group), match.capturedLength(group));
    }
    return out;
}

// Guesses a short reason for a pattern the engine has already rejected, by counting brackets
// outside escapes; it does not judge validity itself.
QString SearchQuery::reasonForInvalid(const QString& text)
{
    int bracketDepth = 0;
    int parenBalance = 0;
    bool escaped = false;
    bool inClass = false;
    // Going by graphemes, a bracket that carries a combining mark is not taken for a bracket, and
    // an escape covers the whole character after it.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = graphemes.toNextBoundary();
        if (end < 0)
            end = text.size();
        const QStringView character = QStringView(text).mid(start, end - start);
        start = end;
        if (escaped) {
            escaped = false;
            continue;
        }
        if (character == u"\\") {
            escaped = true;
        } else if (character == u"[") {
            // Inside a class another "[" is literal, so the depth is never more than 1, and
            // parentheses there are not counted.
            if (!inClass) {
                ++bracketDepth;
                inClass = true;
            }
        } else if (character == u"]") {
            if (inClass) {
                --bracketDepth;
                inClass = false;
            }
        } else if (!inClass && character == u"(") {
            ++parenBalance;
        } else if (!inClass && character == u")") {
            --parenBalance;
        }
    }
    // The first fault that fits is named: "(a\" reports the backslash, although its parenthesis is
    // open too. A pattern such as ")(" balances to zero and ends at the general hint.
    if (escaped)
        return QStringLiteral("trailing backslash");
    if (bracketDepth > 0)
        return QStringLiteral("unclosed [");
    if (parenBalance > 0)
        return QStringLiteral("unclosed (");
    if (parenBalance < 0)
        return QStringLiteral("unmatched )");
    if (!text.isEmpty() && (text.front() == QLatin1Char('*') || text.front() == QLatin1Char('+') || text.front() == QLatin1Char('?')))
        return QStringLiteral("nothing to repeat");
    return QStringLiteral("check the syntax");
}

} // namespace morwick
