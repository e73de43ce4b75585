#pragma once

#include <QString>

#include <optional>

namespace morwick {

// Where quick open's text asks to go after (or instead of) choosing a file:
// a line (none when the text after ":" is not a line number), a symbol
// ("@"), a text to find ("#") or a bookmark ("*"); or nowhere.
struct GoToDestination {
    enum class Kind { none, line, symbol, text, bookmark };

    Kind kind = Kind::none;
    // The line of a `line` destination.
    std::optional<qint64> line;
    // The text after the prefix of a symbol, text or bookmark destination,
    // exactly as typed.
    QString text;

    static GoToDestination none() { return {}; }
    static GoToDestination toLine(std::optional<qint64> number) { return {Kind::line, number, {}}; }
    static GoToDestination symbol(const QString& name) { return {Kind::symbol, std::nullopt, name}; }
    static GoToDestination find(const QString& text) { return {Kind::text, std::nullopt, text}; }
    static GoToDestination bookmark(const QString& name) { return {Kind::bookmark, std::nullopt, name}; }

    bool operator==(const GoToDestination&) const = default;
};

// Quick open's one line of text split into the part that filters files and
// a destination: the first ":", "@", "#" or "*" (a whole character) splits
// it; later prefix characters belong to the destination. Pure.
struct GoToQuery {
    QString fileQuery;
    GoToDestination destination;

    static GoToQuery parse(const QString& text);
    // The prefix character of a destination kind; none for `none`.
    static std::optional<QChar> prefix(GoToDestination::Kind kind);

    bool operator==(const GoToQuery&) const = default;
};

} // namespace morwick
