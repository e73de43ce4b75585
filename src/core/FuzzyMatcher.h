#pragma once

#include "platform/text/Range.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace morwick {

// The one rule by which typed text picks and orders the rows of quick open
// and the command palette. A candidate matches when the query's characters
// (grapheme clusters, compared after full lower-casing) occur in it in
// order; the score rewards matches at the start of the text or of a word
// (after "/", ".", "_", "-" or a space) and runs of consecutive characters,
// and takes one point off per eight characters of the candidate. The walk
// is greedy and never backtracks, so scoring is one pass over the candidate.
// Pure functions; any thread.
namespace FuzzyMatcher {

// The score of `query` in `candidate`, or none when it does not match. An
// empty query scores 0 against everything.
std::optional<int> score(const QString& query, const QString& candidate);

// The one-character ranges (UTF-16, in the candidate's own string) that the
// query's characters match, in order; none when the query does not match,
// an empty list for an empty query.
std::optional<QList<Range>> matchRanges(const QString& query, const QString& candidate);

// The items that `scoreOf` scores, best first; equal scores keep their list
// order.
template <class T, class ScoreOf>
QList<T> ranked(const QList<T>& items, ScoreOf&& scoreOf)
{
    std::vector<std::pair<int, qsizetype>> scored;
    scored.reserve(size_t(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (const std::optional<int> s = scoreOf(items.at(i)))
            scored.emplace_back(*s, i);
    }
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<T> result;
    result.reserve(qsizetype(scored.size()));
    for (const auto& [s, i] : scored)
        result.append(items.at(i));
    return result;
}

} // namespace FuzzyMatcher

} // namespace morwick
