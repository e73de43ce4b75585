// Typing into a very large document: the document's own work per keystroke
// (the storage edit, the work while the edit is processed and the deferred
// work of the next turn) must not grow with the file.
#include "core/Document.h"
#include "platform/text/TextStorage.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>


#include <chrono>

using namespace morwick;

namespace {

QString linesOfCode(int lines)
{
    QString text;
    text.reserve(qsizetype(lines) * 24);
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("    value_%1 += 1;\n").arg(i % 1000);
    return text;
}

enum class Where { middle, end };

// One keystroke, then the turn of the main queue that runs the deferred
// work, timed together. At the end of the text the storage's own edit is
// cheap, so the figure is the document's work; in the middle it includes
// the storage moving the rest of its string.
void typeInto(benchmark::State& state, int lines, Where where)
{
    auto document = Document::restoringFrom(std::nullopt, linesOfCode(lines));
    TextStorage* storage = document->textStorage();
    int offset = where == Where::middle ? storage->length() / 2 : storage->length();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        storage->replaceCharacters(Range(offset, 0), QStringLiteral("x"));
        QCoreApplication::processEvents();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        ++offset;
    }
    state.counters["lines"] = lines;
}

// The same keystroke into a bare storage without a document: what the text
// itself costs, for comparison.
void BM_StorageKeystroke_1_25M_Lines(benchmark::State& state)
{
    TextStorage storage;
    storage.setString(linesOfCode(1'250'000));
    int offset = storage.length() / 2;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        storage.replaceCharacters(Range(offset++, 0), QStringLiteral("x"));
        QCoreApplication::processEvents();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

void BM_KeystrokeAtEnd_1k_Lines(benchmark::State& state) { typeInto(state, 1'000, Where::end); }
void BM_KeystrokeAtEnd_1_25M_Lines(benchmark::State& state) { typeInto(state, 1'250'000, Where::end); }
void BM_KeystrokeInMiddle_1_25M_Lines(benchmark::State& state) { typeInto(state, 1'250'000, Where::middle); }

// What a reader of the line table (the gutter) pays once after a burst of
// edits: the table is copied from the storage's paragraph table.
void BM_LineStartsAfterEdit_1_25M_Lines(benchmark::State& state)
{
    auto document = Document::restoringFrom(std::nullopt, linesOfCode(1'250'000));
    TextStorage* storage = document->textStorage();
    for (auto _ : state) {
        storage->replaceCharacters(Range(10, 0), QStringLiteral("x"));
        benchmark::DoNotOptimize(document->lineStarts().size());
    }
}

} // namespace

BENCHMARK(BM_KeystrokeAtEnd_1k_Lines)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeystrokeAtEnd_1_25M_Lines)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeystrokeInMiddle_1_25M_Lines)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StorageKeystroke_1_25M_Lines)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineStartsAfterEdit_1_25M_Lines)->Iterations(20)->Unit(benchmark::kMillisecond);
