#include "core/FuzzyMatcher.h"

#include <QStringView>
#include <QTextBoundaryFinder>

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

// The score's walk over two sequences of comparable characters.
template <class Sequence, class Equal, class Separator>
std::optional<int> walk(const Sequence& query, const Sequence& candidate, Equal equal, Separator separator)
{
    const qsizetype queryCount = qsizetype(query.size());
    const qsizetype count = qsizetype(candidate.size());
    if (count < queryCount)
        return std::nullopt;
    int total = 0;
    qsizetype p = 0;
    qsizetype previous = -2;
    for (qsizetype q = 0; q < queryCount; ++q) {
        qsizetype j = p;
        while (j < count && !equal(query[q], candidate[j]))
            ++j;
        if (j == count)
            return std::nullopt;
        total += 1;
        if (q > 0 && j == previous + 1)
            total += 3;
        if (j == 0 || separator(candidate[j - 1]))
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
        // lower-casing is a table step, so nothing is allocated.
        const QStringView q(query);
        const QStringView c(candidate);
        struct Units {
            QStringView text;
            qsizetype size() const { return text.size(); }
            char16_t operator[](qsizetype i) const { return asciiLower(text.at(i).unicode()); }
        };
        return walk(Units{q}, Units{c}, [](char16_t a, char16_t b) { return a == b; },
                    [](char16_t u) { return u == u'/' || u == u'.' || u == u'_' || u == u'-' || u == u' '; });
    }
    const QString lowerQuery = query.toLower();
    const QString lowerCandidate = candidate.toLower();
    return walk(characters(lowerQuery), characters(lowerCandidate),
                [](QStringView a, QStringView b) { return a == b; }, isSeparator);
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
