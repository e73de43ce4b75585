#pragma once

#include "textmodel/Range.h"

#include <QChar>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace morwick {

// The rules of typing brackets and quotes: an opener typed at a caret gets
// its closer behind the caret, a closer typed just before the same closer
// steps over it, an opener typed over a selection wraps it, and Backspace
// between an empty pair removes both halves. Every decision is made from the
// text around the caret at the moment of the keystroke; nothing records which
// closers were inserted automatically. Offsets are UTF-16 offsets.
namespace AutoPair {

struct Pair {
    QChar open;
    QChar close; // equal to `open` for the quotes
    // Besides white space and the end of the text, the characters before
    // which the pair may be inserted.
    QList<QChar> followers;
};

// The table, in lookup order: ( [ { " '. Back quotes and angle brackets are
// not paired.
const QList<Pair>& pairs();

// Replace `range` by `text`, then select `selection`.
struct Insert {
    Range range;
    QString text;
    Range selection;
    bool operator==(const Insert&) const = default;
};
// Insert nothing; put an empty caret at `caret`.
struct StepOver {
    int caret = 0;
    bool operator==(const StepOver&) const = default;
};
using Action = std::variant<Insert, StepOver>;

// The first row whose opener (closer) is `c`.
std::optional<Pair> opener(QChar c);
std::optional<Pair> closer(QChar c);

// The character of the single UTF-16 unit at `offset`; none outside the
// text or for half of a surrogate pair.
std::optional<QChar> next(int offset, const QString& text);
// May the pair be opened before the character at `offset`?
bool nextAllows(const Pair& pair, int offset, const QString& text);
// May a quote pair be opened after the character before `offset`? Not
// inside or at the end of a word, and not after the same quote.
bool prevAllows(const Pair& pair, int offset, const QString& text);

// What typing `typed` over `selection` does; none when the platform simply
// inserts it.
std::optional<Action> action(const QString& typed, Range selection, const QString& text);

// The two units of an empty pair around an empty caret, or none.
std::optional<Range> emptyPair(Range selection, const QString& text);

// Whether the caret is empty and stands between "{" and "}".
bool opensBlock(Range selection, const QString& text);

} // namespace AutoPair
} // namespace morwick
