// Typing into a very large document: the document's own work per keystroke
// (the storage edit, the work while the edit is processed and the deferred
// work of the next turn) must not grow with the file.
#include "core/Document.h"
#include "core/TextFormat.h"
#include "textmodel/TextStorage.h"
#include "textmodel/UndoManager.h"

#include "platform/ProcessMemory.h"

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

// The title of an untitled document of 64 Mi characters: only the start of
// the text is read.
void BM_UntitledTitle_64Mi(benchmark::State& state)
{
    const QString text = QStringLiteral("  \n").repeated(2) + QStringLiteral("notes for the week ahead\n").repeated(64 * 1024 * 1024 / 25);
    for (auto _ : state)
        benchmark::DoNotOptimize(Document::firstLineTitle(text));
    state.counters["utf16_Mi"] = double(text.size()) / (1024.0 * 1024.0);
}

// A clean 8 MiB log that grows by a line before each of 100 reloads: the
// undo history keeps only what each reload changed.
void BM_ReloadGrowingLog_8MiB_100Times(benchmark::State& state)
{
    for (auto _ : state) {
        Document document;
        QString log = QStringLiteral("2026-12-14 12:00:00.000 INFO worker ready, queue empty\n").repeated(8 * 1024 * 1024 / 55);
        document.reload({log, std::nullopt, TextFormat::defaultFormat()});
        QCoreApplication::processEvents();
        const qint64 before = ProcessMemory::residentBytes();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 100; ++i) {
            log += QStringLiteral("2026-12-14 12:00:%1.000 INFO request %1 served\n").arg(i, 2, 10, QLatin1Char('0'));
            document.reload({log, std::nullopt, TextFormat::defaultFormat()});
            QCoreApplication::processEvents();
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        state.counters["rss_growth_MB"] = double(ProcessMemory::residentBytes() - before) / 1e6;
        state.counters["undo_history_KB"] = double(document.undoManager()->historyBytes()) / 1e3;
        state.counters["undo_steps"] = document.undoManager()->undoCount();
    }
}

BENCHMARK(BM_KeystrokeAtEnd_1k_Lines)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeystrokeAtEnd_1_25M_Lines)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeystrokeInMiddle_1_25M_Lines)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StorageKeystroke_1_25M_Lines)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReloadGrowingLog_8MiB_100Times)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UntitledTitle_64Mi)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineStartsAfterEdit_1_25M_Lines)->Iterations(20)->Unit(benchmark::kMillisecond);
