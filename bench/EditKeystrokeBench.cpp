// What a keystroke costs before anything is painted, in a whole window: from
// the key reaching the text view to the document, its tables, the edited
// line's layout and every part that follows an edit being up to date. The
// key is timed alone; the turn of the event loop that follows it (its
// deferred work and the paint) runs outside the timing. Typed at the end of
// a wrapped line of 10 characters and of several thousand in a long code
// file: a key costs about the same on either and lays out a few rows, not
// the line. The blocks it allocates are counted.
#include "core/AppSettings.h"
#include "editor/EditorTextView.h"
#include "textview/LayoutManager.h"
#include "textmodel/TextStorage.h"
#include "support/CodeText.h"
#include "support/TypingWindow.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

// Every block the process allocates is counted; glibc's allocator does the work.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
}

namespace {
std::atomic<long long> allocations{0};
}

extern "C" void* malloc(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

extern "C" void* realloc(void* pointer, std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(pointer, size);
}

extern "C" void* calloc(std::size_t count, std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}

using namespace morwick;
using namespace morwick::bench;

namespace {

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Costs {
    double microseconds = 0;     // median CPU of the key alone
    double shaped = 0;           // characters laid out per key, the paint included
    double allocations = 0;      // blocks allocated per key, the key alone
};

// Types `keys` characters at the end of the file's last line, which is
// `lineLength` characters long, each key followed by its turn.
Costs typeAtEndOfLine(int lineLength, bool wrap, int keys)
{
    AppSettings::setWordWrap(wrap);
    QByteArray contents = codeText(200'000);
    const qsizetype size = contents.size() + lineLength;
    for (int i = 0; contents.size() < size; ++i)
        contents += (i % 6 == 5) ? ' ' : char('a' + i % 26);
    TypingWindow window(QStringLiteral("big.c"), contents);
    EditorTextView* view = window.view();
    const int end = view->textStorage()->length();
    view->setSelectedRange(Range(end, 0));
    view->scrollRangeToVisible(Range(end, 0));
    runEventsFor(300);
    pressKey(view, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    runEventsFor(50);

    LayoutManager* layout = view->layoutManager();
    layout->resetLayoutCount();
    std::vector<double> samples;
    long long allocated = 0;
    for (int k = 0; k < keys; ++k) {
        const long long allocationsBefore = allocations.load();
        const double before = cpuSeconds();
        pressKey(view, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        samples.push_back((cpuSeconds() - before) * 1e6);
        allocated += allocations.load() - allocationsBefore;
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    std::sort(samples.begin(), samples.end());
    Costs costs;
    costs.microseconds = samples[samples.size() / 2];
    costs.shaped = double(layout->shapedCharacterCount()) / keys;
    costs.allocations = double(allocated) / keys;
    return costs;
}

void typeOnShortAndLongLine(benchmark::State& state)
{
    const bool wrap = state.range(0) != 0;
    const int longLine = int(state.range(1));
    Costs shortLine;
    Costs longOne;
    for (auto _ : state) {
        shortLine = typeAtEndOfLine(10, wrap, 300);
        longOne = typeAtEndOfLine(longLine, wrap, 300);
        state.SetIterationTime(longOne.microseconds / 1e6);
    }
    state.counters["us per key, short line"] = shortLine.microseconds;
    state.counters["us per key, long line"] = longOne.microseconds;
    state.counters["laid out per key, short line"] = shortLine.shaped;
    state.counters["laid out per key, long line"] = longOne.shaped;
    state.counters["allocations per key"] = longOne.allocations;
    // A key lays out the rows it types into and the one above, a few hundred
    // characters, and costs on the long line about what it costs on a short
    // one (whose two rows it lays out whole); laying out the whole line cost
    // ten times as much.
    const double ratio = longOne.microseconds / std::max(1.0, shortLine.microseconds);
    if (longOne.shaped > 600 || ratio > 2.5) {
        static std::string message;
        message = "a keystroke grows with its line: " + std::to_string(longOne.shaped) + " characters laid out, "
            + std::to_string(longOne.microseconds) + " us against " + std::to_string(shortLine.microseconds)
            + " us on a short line";
        state.SkipWithError(message.c_str());
    }
}

} // namespace

BENCHMARK(typeOnShortAndLongLine)
    ->Name("BM_KeystrokeOnLongLine")
    ->Args({1, 6000})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMicrosecond);
