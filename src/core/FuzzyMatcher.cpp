#include "core/FuzzyMatcher.h"

#include <QStringView>
#include <QTextBoundaryFinder>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace morwick::FuzzyMatcher {

namespace {

// Qt's vectorised scan: the check runs once per candidate and keystroke.
bool isAscii(QStringView text)
{
    return QtPrivate::isAscii(text);
}

char16_t asciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

bool isSeparator(QStringView character)
{
    if (character.size() != 1)
        return false;
    const char16_t c = character.at(0).unicode();
    return c == u'/' || c == u'.' || c == u'_' || c == u'-' || c == u' ';
}

// The grapheme clusters of a text, as views into it.
std::vector<QStringView> characters(const QString& text)
{
    std::vector<QStringView> result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() >= 0) {
        const qsizetype end = finder.position();
        if (end > start)
            result.push_back(QStringView(text).mid(start, end - start));
        start = end;
    }
    return result;
}

// The first unit of `text` from `from` on that is `wanted` (a lower-case
// ASCII character) once lower-cased, or `count` when none is. Eight units
// are compared at once: a letter matches itself and its upper case (the
// only units that give it with the 0x20 bit set), anything else only
// itself.
qsizetype findFolded(const char16_t* text, qsizetype from, qsizetype count, char16_t wanted)
{
    const bool letter = wanted >= u'a' && wanted <= u'z';
    const char16_t fold = letter ? 0x20 : 0;
    qsizetype j = from;
#if defined(__SSE2__)
    const __m128i target = _mm_set1_epi16(short(wanted));
    const __m128i folding = _mm_set1_epi16(short(fold));
    for (; count - j >= 8; j += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + j));
        const int found = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_or_si128(units, folding), target));
        if (found != 0)
            return j + qsizetype(__builtin_ctz(unsigned(found)) / 2);
    }
#endif
    for (; j < count; ++j) {
        if (char16_t(text[j] | fold) == wanted)
            return j;
    }
    return count;
}

// The score's walk over two sequences of comparable characters: `next`
// gives the first place from a given one on in the candidate that holds the
// query's character of a given index, or the candidate's length.
template <class Next, class Separator>
std::optional<int> walk(qsizetype queryCount, qsizetype count, Next next, Separator separator)
{
    if (count < queryCount)
        return std::nullopt;
    int total = 0;
    qsizetype p = 0;
    qsizetype previous = -2;
    for (qsizetype q = 0; q < queryCount; ++q) {
        const qsizetype j = next(q, p);
        if (j == count)
            return std::nullopt;
        total += 1;
        if (q > 0 && j == previous + 1)
            total += 3;
        if (j == 0 || separator(j - 1))
            total += 2;
        previous = j;
        p = j + 1;
    }
    return total - int(count / 8);
}

} // namespace

std::optional<int> score(const QString& query, const QString& candidate)
{
    if (query.isEmpty())
        return 0;
    if (isAscii(query) && isAscii(candidate)) {
        // Plain ASCII, the usual path: one unit is one character and
        // lower-casing is a bit, so nothing is allocated.
        const auto* q = reinterpret_cast<const char16_t*>(query.constData());
        const auto* c = reinterpret_cast<const char16_t*>(candidate.constData());
        const qsizetype count = candidate.size();
        return walk(
            query.size(), count,
            [q, c, count](qsizetype index, qsizetype from) { return findFolded(c, from, count, asciiLower(q[index])); },
            [c](qsizetype at) {
                const char16_t u = c[at];
                return u == u'/' || u == u'.' || u == u'_' || u == u'-' || u == u' ';
            });
    }
    const QString lowerQuery = query.toLower();
    const QString lowerCandidate = candidate.toLower();
    const std::vector<QStringView> wanted = characters(lowerQuery);
    const std::vector<QStringView> offered = characters(lowerCandidate);
    const qsizetype count = qsizetype(offered.size());
    return walk(
        qsizetype(wanted.size()), count,
        [&wanted, &offered, count](qsizetype index, qsizetype from) {
            qsizetype j = from;
            while (j < count && wanted[size_t(index)] != offered[size_t(j)])
                ++j;
            return j;
        },
        [&offered](qsizetype at) { return isSeparator(offered[size_t(at)]); });
}

std::optional<QList<Range>> matchRanges(const QString& query, const QString& candidate)
{
    QList<Range> ranges;
    if (query.isEmpty())
        return ranges;
    const QString lowerQuery = query.toLower();
    const std::vector<QStringView> wanted = characters(lowerQuery);
    size_t next = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, candidate);
    qsizetype start = 0;
    while (next < wanted.size() && finder.toNextBoundary() >= 0) {
        const qsizetype end = finder.position();
        if (end <= start)
            continue;
        const QStringView character = QStringView(candidate).mid(start, end - start);
        if (character.toString().toLower() == wanted[next]) {
            ranges.append(Range(int(start), int(end - start)));
            ++next;
        }
        start = end;
    }
    if (next < wanted.size())
        return std::nullopt;
    return ranges;
}

} // namespace morwick::FuzzyMatcher
