// What the session's autosave costs the main thread with a 50 MB unsaved
// text: the capture when the countdown runs out and the longest event-loop
// turn after it (a slice of the text converted), against the same save made
// at once (quitting), which converts and writes the whole text on the main
// thread. A later change that brings the whole conversion or the writing
// back onto the main thread shows as a longest turn of hundreds of
// milliseconds.
#include "app/SessionStore.h"
#include "core/Document.h"
#include "textmodel/TextStorage.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <memory>

using namespace morwick;

namespace {

constexpr qsizetype TextBytes = 50 * 1000 * 1000;

// An untitled document holding 50 MB of C-like lines, unsaved, without a
// view: the event loop runs nothing but the autosave's own work.
struct Fixture {
    Fixture()
    {
        QString text;
        text.reserve(TextBytes + 64);
        for (int line = 0; text.size() < TextBytes; ++line)
            text += QStringLiteral("    value_%1 = compute(value_%1, %1); /* a line of code */\n").arg(line);
        storage().replaceCharacters(Range(0, 0), text);
        record.windows.append(SessionRecord::Window());
        SessionRecord::Tab tab;
        tab.documentID = document.sessionScratchID();
        tab.scratchID = document.sessionScratchID();
        record.windows.front().layout = {SessionRecord::Pane{{tab}, 0}};
    }
    TextStorage& storage() const { return *document.textStorage(); }
    // A keystroke at the end: the text changes, so the next save writes it.
    void type() const { storage().replaceCharacters(Range(storage().length(), 0), QStringLiteral("x")); }
    SessionStore::SaveTexts texts() const { return {{{document.sessionScratchID(), &storage()}}, {}}; }

    Document document;
    SessionRecord record;
};

Fixture& fixture()
{
    static Fixture made;
    return made;
}

void waitForWorker()
{
    while (SessionStore::isSavingInBackground())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The countdown's save, then every turn until it is handed to the worker:
// the longest piece of main-thread work.
void BM_AutosaveLongestMainThreadTurn(benchmark::State& state)
{
    Fixture& made = fixture();
    double longest = 0;
    double captures = 0;
    double turns = 0;
    for (auto _ : state) {
        made.type();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QElapsedTimer timer;
        timer.start();
        SessionStore::saveInBackground(made.record, made.texts(), [] {});
        double piece = double(timer.nsecsElapsed()) / 1e6;
        captures = std::max(captures, piece);
        double most = piece;
        double total = piece;
        while (SessionStore::isConvertingInBackground()) {
            timer.restart();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            piece = double(timer.nsecsElapsed()) / 1e6;
            if (piece > 2 && qEnvironmentVariableIsSet("MORWICK_BENCH_TURNS"))
                qInfo("turn %d: %.2f ms", int(turns), piece);
            most = std::max(most, piece);
            total += piece;
            ++turns;
        }
        longest = std::max(longest, most);
        state.SetIterationTime(total / 1e3);
        waitForWorker();
    }
    state.counters["longest_turn_ms"] = longest;
    state.counters["capture_ms"] = captures;
    state.counters["turns"] = benchmark::Counter(turns, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AutosaveLongestMainThreadTurn)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The same save made at once, as quitting makes it: the whole conversion and
// writing in one turn (what the countdown's save cost before it moved to
// the background).
void BM_SaveAtOnce(benchmark::State& state)
{
    Fixture& made = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        made.type();
        state.ResumeTiming();
        SessionStore::saveCapture(made.record, made.texts());
    }
}
BENCHMARK(BM_SaveAtOnce)->Unit(benchmark::kMillisecond)->Iterations(3);

// A second save with the text unchanged: nothing converted or written again.
void BM_AutosaveUnchangedText(benchmark::State& state)
{
    Fixture& made = fixture();
    made.type();
    SessionStore::saveCapture(made.record, made.texts());
    for (auto _ : state) {
        SessionStore::saveInBackground(made.record, made.texts(), [] {});
        state.PauseTiming();
        waitForWorker();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AutosaveUnchangedText)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
