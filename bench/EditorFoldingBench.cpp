// The per-keystroke and per-glyph costs of folding and bracket matching: the
// partner search is bounded however long the text, the hidden-character check
// is a binary search over the folds, and an edit above many folds shifts them
// without laying out the document again.
#include "core/Document.h"
#include "editor/BracketMatch.h"
#include "editor/EditorTextView.h"
#include "editor/FoldingPart.h"
#include "editor/Folding.h"
#include "textmodel/TextStorage.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>


#include <chrono>
#include <memory>

using namespace morwick;

namespace {

// A "(" whose partner lies beyond the search limit in a text of 4 million units.
void BM_BracketPartnerBeyondTheLimit(benchmark::State& state)
{
    const QString text = u'(' + QString(4'000'000, u'x') + u')';
    for (auto _ : state)
        benchmark::DoNotOptimize(BracketMatch::partner(0, text));
}

// The glyph-generation check over 10,000 nested and touching folds.
void BM_HiddenCharacterCheck_10kFolds(benchmark::State& state)
{
    QList<Range> folds;
    for (int i = 0; i < 10'000; ++i) {
        folds.append(Range(i * 100, 60));
        folds.append(Range(i * 100 + 10, 20));
    }
    const QList<int> ceilings = Folding::endCeilings(folds);
    int c = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Folding::isHidden(c, folds, ceilings));
        c = (c + 7919) % 1'000'000;
    }
}

// One keystroke at the top of a 300,000-line file with 1,000 folds below,
// with the turn of the main queue that redraws the moved fold badges.
void BM_KeystrokeAboveManyFolds(benchmark::State& state)
{
    QString text;
    for (int i = 0; i < 100'000; ++i)
        text += QStringLiteral("block\n    inner\n    inner\n");
    auto document = Document::restoringFrom(std::nullopt, text);
    std::unique_ptr<EditorTextView> view(EditorTextView::make(*document));
    view->resize(800, 600);
    for (int i = 0; i < 1'000; ++i)
        view->folding().applyFold(i * 100 * 26);
    QCoreApplication::processEvents();
    TextStorage* storage = document->textStorage();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        storage->replaceCharacters(Range(0, 0), QStringLiteral("x"));
        QCoreApplication::processEvents();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["folds"] = double(view->folding().foldedRanges().size());
    view.reset();
}

} // namespace

BENCHMARK(BM_BracketPartnerBeyondTheLimit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HiddenCharacterCheck_10kFolds)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_KeystrokeAboveManyFolds)->UseManualTime()->Iterations(500)->Unit(benchmark::kMicrosecond);
