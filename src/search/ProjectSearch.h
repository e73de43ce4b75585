#pragma once

#include "search/SearchMatch.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace morwick {

class SearchQuery;

// Turns the matches of a query in one text into display-ready matches with
// a line number and a clipped line. Stateless; any thread.
namespace ProjectSearch {

// The longest line text kept, in UTF-16 units, not counting the "…" marks.
constexpr int clipWidth = 300;

// At most `limit` matches of `query` in `text`, in text order. The line
// table is built only when there is a match.
QList<SearchMatch> matches(const SearchQuery& query, const QString& text, qsizetype limit);

// A trimmed line (`line`, within `text`) cut to a window of at most 300
// units around `match`, with "…" before and after where it was cut, and
// where the match lies in the result. The window never splits a surrogate
// pair.
std::pair<QString, Range> clipped(Range line, Range match, QStringView text);

} // namespace ProjectSearch

} // namespace morwick
