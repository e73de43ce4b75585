#pragma once

#include "textmodel/Range.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <iterator>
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

// The best of a list kept while items join its end: pairs of score and
// position in the list, best first, equal scores in list order, at most
// `limit` of them.
using Ranking = std::vector<std::pair<int, qsizetype>>;

// Scores the items from `first` on and merges them into `ranking`, which
// holds the best of the items before `first`. The result is the first
// `limit` of ranked() over all the items, without scoring the earlier ones
// again: an item that `limit` earlier ones outranked stays outranked.
template <class T, class ScoreOf>
void rankArrivals(Ranking& ranking, const QList<T>& items, qsizetype first, qsizetype limit, ScoreOf&& scoreOf)
{
    Ranking arrived;
    for (qsizetype i = first; i < items.size(); ++i) {
        if (const std::optional<int> s = scoreOf(items.at(i)))
            arrived.emplace_back(*s, i);
    }
    const auto better = [](const auto& a, const auto& b) { return a.first > b.first; };
    std::stable_sort(arrived.begin(), arrived.end(), better);
    Ranking merged;
    merged.reserve(ranking.size() + arrived.size());
    std::merge(ranking.begin(), ranking.end(), arrived.begin(), arrived.end(), std::back_inserter(merged), better);
    if (qsizetype(merged.size()) > limit)
        merged.resize(size_t(std::max<qsizetype>(0, limit)));
    ranking = std::move(merged);
}

} // namespace FuzzyMatcher

} // namespace morwick
