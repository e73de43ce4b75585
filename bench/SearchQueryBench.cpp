// Finding and replacing every match of a query in 1 MB of text that is
// dense with matches (one every nine characters, about 111,000), for each
// kind of query: a plain literal, a whole word and a regular expression.
// Each run must cost time linear in the text, not matches × text length.
#include "search/SearchQuery.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <limits>

using namespace morwick;

namespace {

constexpr qsizetype OneMegabyte = 1000 * 1000;
constexpr qsizetype noLimit = std::numeric_limits<qsizetype>::max();

const QString& denseText()
{
    static const QString text = [] {
        QString t;
        t.reserve(OneMegabyte + 16);
        while (t.size() < OneMegabyte)
            t += QStringLiteral("ab cd ef ");
        t.truncate(OneMegabyte);
        return t;
    }();
    return text;
}

enum Kind { plain, wholeWord, regex };

SearchQuery makeQuery(Kind kind)
{
    switch (kind) {
    case plain:
        return SearchQuery(QStringLiteral("ab"), true, false, false);
    case wholeWord:
        return SearchQuery(QStringLiteral("ab"), true, true, false);
    case regex:
        break;
    }
    return SearchQuery(QStringLiteral("a[b]"), true, false, true);
}

void BM_FindAll(benchmark::State& state)
{
    const QString& text = denseText();
    const SearchQuery query = makeQuery(Kind(state.range(0)));
    qsizetype found = 0;
    for (auto _ : state) {
        const SearchQuery::Matches matches = query.matches(text, noLimit);
        found = qsizetype(matches.ranges.size());
        benchmark::DoNotOptimize(found);
    }
    state.counters["matches"] = double(found);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()) * 2);
}

void BM_ReplaceAll(benchmark::State& state)
{
    const QString& text = denseText();
    const SearchQuery query = makeQuery(Kind(state.range(0)));
    // A template with a group reference, so the regular expression expands
    // every match.
    const QString replacement = state.range(0) == regex ? QStringLiteral("<$0>") : QStringLiteral("xy");
    qsizetype replaced = 0;
    for (auto _ : state) {
        const QList<Document::Replacement> list = query.replacements(text, replacement, noLimit);
        replaced = list.size();
        benchmark::DoNotOptimize(replaced);
    }
    state.counters["replaced"] = double(replaced);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()) * 2);
}

} // namespace

BENCHMARK(BM_FindAll)->ArgName("plain0_word1_regex2")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceAll)->ArgName("plain0_word1_regex2")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
