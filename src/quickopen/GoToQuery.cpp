#include "quickopen/GoToQuery.h"

#include <QTextBoundaryFinder>

#include <limits>

namespace morwick {

namespace {

// The value of a text made only of ASCII digits (leading zeros allowed);
// none for anything else, for the empty text and for a value beyond a
// signed 64-bit integer.
std::optional<qint64> lineNumber(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    constexpr quint64 limit = quint64(std::numeric_limits<qint64>::max());
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const quint64 digit = quint64(c.unicode() - u'0');
        if (value > (limit - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return qint64(value);
}

} // namespace

std::optional<QChar> GoToQuery::prefix(GoToDestination::Kind kind)
{
    switch (kind) {
    case GoToDestination::Kind::line:
        return QChar(u':');
    case GoToDestination::Kind::symbol:
        return QChar(u'@');
    case GoToDestination::Kind::text:
        return QChar(u'#');
    case GoToDestination::Kind::bookmark:
        return QChar(u'*');
    case GoToDestination::Kind::none:
        break;
    }
    return std::nullopt;
}

GoToQuery GoToQuery::parse(const QString& text)
{
    if (text.isEmpty())
        return {};
    // Whole characters: a prefix sign carrying a combining mark is text.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() >= 0) {
        const qsizetype end = finder.position();
        if (end - start == 1) {
            const QChar c = text.at(start);
            const QString fileQuery = text.left(start);
            const QString rest = text.mid(end);
            if (c == u':')
                return {fileQuery, GoToDestination::toLine(lineNumber(rest))};
            if (c == u'@')
                return {fileQuery, GoToDestination::symbol(rest)};
            if (c == u'#')
                return {fileQuery, GoToDestination::find(rest)};
            if (c == u'*')
                return {fileQuery, GoToDestination::bookmark(rest)};
        }
        start = end;
    }
    return {text, GoToDestination::none()};
}

} // namespace morwick
