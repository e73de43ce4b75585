// Syntax colouring speed: the synchronous highlighter on a 2,000-line C++
// file, a 2,000-line Python file and a 400,000-character file; what the
// first colouring of a 100 KB file costs a fresh highlighter, in processor
// time on every thread; what opening a 100 KB file in a window costs to
// colour what the window shows; how long the GUI thread is busy when a
// 400,000-character file is re-coloured in the background while the user
// types; what the background pass after one key costs, and the confirmation
// once keys pause; what a key costs after a pause that ended the colouring
// process; and how much memory the colouring of twenty files leaves behind.
#include "core/Document.h"
#include "editor/EditorScrollView.h"
#include "editor/EditorTextView.h"
#include "textview/LayoutManager.h"
#include "textmodel/TextStorage.h"
#include "syntax/BackgroundHighlighter.h"
#include "colouring/IncrementalColouring.h"
#include "colouring/SyntaxHighlighter.h"

#include "platform/ProcessMemory.h"
#include "support/ColouringProcessAccess.h"
#include "support/MemoryMap.h"

#include <benchmark/benchmark.h>

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <unistd.h>
#include <memory>
#include <vector>

namespace morwick {
// Makes highlighters of their own, as the background worker does.
struct SyntaxHighlighterTestAccess {
    static std::unique_ptr<SyntaxHighlighter> make()
    {
        return std::unique_ptr<SyntaxHighlighter>(new SyntaxHighlighter(SyntaxHighlighter::bundledScriptPath()));
    }
};
} // namespace morwick

using namespace morwick;

namespace {

// A plausible C++ source of `lines` lines: classes, functions, loops,
// strings, numbers and comments.
// `lines` lines of `pattern` repeated, "%1" in each repeat replaced by its
// number.
template <size_t N>
QString repeated(const char* const (&pattern)[N], int lines)
{
    QString text;
    for (int block = 0;; ++block) {
        for (const char* line : pattern) {
            if (lines-- == 0)
                return text;
            text += QString::fromLatin1(line).replace(QStringLiteral("%1"), QString::number(block)) + u'\n';
        }
    }
}

QString cppSource(int lines)
{
    static const char* const pattern[] = {
        "// Accumulates the weighted values of bucket %1.",
        "template <typename T>",
        "class Bucket%1 final : public Base {",
        "public:",
        "    explicit Bucket%1(std::vector<T> values) : m_values(std::move(values)) {}",
        "    double weighted(double factor = 1.5) const",
        "    {",
        "        double total = 0.0;",
        "        for (std::size_t i = 0; i < m_values.size(); ++i) {",
        "            if (m_values[i] > 0x%1 && factor != 0)",
        "                total += static_cast<double>(m_values[i]) * factor; /* scaled */",
        "        }",
        "        std::printf(\"bucket %1: %f\\n\", total);",
        "        return total;",
        "    }",
        "",
        "private:",
        "    std::vector<T> m_values;",
        "};",
        "",
    };
    return repeated(pattern, lines);
}

QString pythonSource(int lines)
{
    static const char* const pattern[] = {
        "@dataclass",
        "class Record%1(BaseModel):",
        "    \"\"\"A stored record, number %1.\"\"\"",
        "    name: str = 'record-%1'",
        "    count: int = %1",
        "",
        "    def total(self, factor: float = 2.5) -> float:",
        "        # weigh each value",
        "        result = 0.0",
        "        for index, value in enumerate(self.values):",
        "            if value is not None and index % 2 == 0:",
        "                result += value * factor",
        "        return round(result, 3)",
        "",
        "    async def save(self, path=f\"/tmp/{%1}.json\"):",
        "        with open(path, 'w') as handle:",
        "            await write(handle, self.to_json())",
        "        return True",
        "",
        "",
    };
    return repeated(pattern, lines);
}

// C++ of exactly `length` characters: the largest file that is coloured.
QString cppOfLength(qsizetype length)
{
    QString text = cppSource(20000);
    text.truncate(length);
    return text;
}

void tokensBenchmark(benchmark::State& state, const QString& text, const QString& language)
{
    SyntaxHighlighter& highlighter = SyntaxHighlighter::shared();
    qsizetype count = 0;
    for (auto _ : state) {
        const QList<SyntaxToken> tokens = highlighter.tokens(text, language);
        count = tokens.size();
        benchmark::DoNotOptimize(tokens.constData());
    }
    state.counters["chars"] = static_cast<double>(text.size());
    state.counters["tokens"] = static_cast<double>(count);
}

// A fresh highlighter (its context, the script) colouring 100 KB of C++
// once, as when a file is opened. The engine's optimising compilers stay
// off: they would spend more processor time on their own threads than the
// pass itself takes.
void BM_FirstColouringOf100KB(benchmark::State& state)
{
    const QString text = cppOfLength(100000);
    const auto cpuSeconds = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    };
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        const double cpu0 = cpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        std::unique_ptr<SyntaxHighlighter> highlighter = SyntaxHighlighterTestAccess::make();
        const QList<SyntaxToken> tokens = highlighter->tokens(text, QStringLiteral("cpp"));
        benchmark::DoNotOptimize(tokens.constData());
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        cpu += cpuSeconds() - cpu0;
    }
    const double n = double(state.iterations());
    state.counters["cpu_ms"] = cpu / n * 1000;
    state.counters["wall_ms"] = wall / n * 1000;
    // The pass runs on this thread; compiling on others shows as more
    // processor time than time passed.
    if (cpu > 1.5 * wall)
        state.SkipWithError("the engine compiles on other threads far more than the pass runs");
}
BENCHMARK(BM_FirstColouringOf100KB)->Iterations(3)->Unit(benchmark::kMillisecond);

// A C++ file of `length` characters in `folder`; its path.
QString writeCpp(const QTemporaryDir& folder, const QString& name, int length)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(cppOfLength(length).toUtf8());
    return path;
}

// The processor time of this process and of the colouring process.
double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9
           + bench::colouringProcessorSeconds();
}

// Opening a 100 KB C++ file in a window of 1000 × 800 until its colours are
// painted: the processor time of every thread of both processes (the pass
// in the colouring process, reading its runs, painting them) per open. The
// colouring process is started and its script loaded before the first open. Only what the window shows and
// a little beyond is coloured on open: "coloured_share" is how much of the
// text has its colours then, and an open that colours the whole file is an
// error.
void BM_ColourTheWindowOnOpen_100KB(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = writeCpp(folder, QStringLiteral("open.cpp"), 100000);
    {
        // The worker and its script, made once per process.
        QObject warm;
        bool done = false;
        BackgroundHighlighter::shared().highlight(&warm, QStringLiteral("int x;"), QStringLiteral("cpp"), {},
                                                  [&done](QList<SyntaxToken>) { done = true; });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    double cpu = 0;
    double share = 0;
    for (auto _ : state) {
        const double cpu0 = processCpuSeconds();
        std::unique_ptr<Document> document = Document::contentsOf(path);
        EditorTextView* view = EditorTextView::make(*document);
        std::unique_ptr<EditorScrollView> scrollView(EditorTextView::makeScrollView(view));
        bool applied = false;
        QObject::connect(view, &EditorTextView::syntaxHighlightingApplied, [&applied] { applied = true; });
        scrollView->resize(1000, 800);
        scrollView->show();
        while (!applied)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();
        cpu += processCpuSeconds() - cpu0;
        // The end of the last coloured run.
        const int length = document->textStorage()->length();
        int colouredEnd = 0;
        for (int i = length - 1; i >= 0; i -= 64) {
            if (view->layoutManager()->temporaryAttribute(LayoutManager::TemporaryAttribute::Foreground, i).isValid()) {
                colouredEnd = i + 1;
                break;
            }
        }
        share = double(colouredEnd) / double(length);
        scrollView.reset();
        document.reset();
    }
    state.counters["cpu_ms"] = cpu / double(state.iterations()) * 1000;
    state.counters["coloured_share"] = share;
    if (share > 0.5)
        state.SkipWithError("opening colours far more of the file than the window shows");
}
BENCHMARK(BM_ColourTheWindowOnOpen_100KB)->Iterations(5)->Unit(benchmark::kMillisecond);

// A window of 1000 × 800 on a 100 KB C++ file, coloured, with the caret at
// its end.
struct TypingAtTheEnd {
    QTemporaryDir folder;
    std::unique_ptr<Document> document;
    EditorTextView* view = nullptr;
    std::unique_ptr<EditorScrollView> scrollView;
    int applied = 0;

    TypingAtTheEnd()
    {
        document = Document::contentsOf(writeCpp(folder, QStringLiteral("typed.cpp"), 100000));
        view = EditorTextView::make(*document);
        scrollView.reset(EditorTextView::makeScrollView(view));
        QObject::connect(view, &EditorTextView::syntaxHighlightingApplied, [this] { ++applied; });
        scrollView->resize(1000, 800);
        scrollView->show();
        view->applySyntaxHighlighting();
        waitForColours();
        const int length = document->textStorage()->length();
        view->setSelectedRange(Range(length, 0));
        view->scrollRangeToVisible(Range(length, 0));
        view->applySyntaxHighlighting();
        waitForColours();
    }

    // Runs the event loop until the next colours are applied; the time the
    // GUI thread spent in the turn that applied them and in the one after.
    qint64 waitForColours()
    {
        const int expected = applied + 1;
        QElapsedTimer turn;
        qint64 landing = 0;
        while (applied < expected) {
            turn.start();
            QCoreApplication::processEvents();
            landing = turn.nsecsElapsed();
            QThread::usleep(200);
        }
        turn.start();
        QCoreApplication::processEvents();
        return landing + turn.nsecsElapsed();
    }
};

// Typing at the end of a 100 KB C++ file in a window of 1000 × 800, one key
// per iteration, each followed by its re-colouring: the GUI thread's time in
// the turn that receives the pass's runs and paints them, and in the turn
// after it (the repaint). A pass after a key should cost what the key
// changed, not the length of the text it read.
void BM_ColoursLandAfterAKeyAtTheEnd_100KB(benchmark::State& state)
{
    TypingAtTheEnd typing;
    std::vector<double> landings;
    for (auto _ : state) {
        typing.view->insertText(QStringLiteral("x"));
        const qint64 landing = typing.waitForColours();
        landings.push_back(double(landing) / 1e6);
        state.SetIterationTime(double(landing) / 1e9);
    }
    std::sort(landings.begin(), landings.end());
    state.counters["median_ms"] = landings[landings.size() / 2];
    state.counters["worst_ms"] = landings.back();
}
BENCHMARK(BM_ColoursLandAfterAKeyAtTheEnd_100KB)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// Typing at the end of a 100 KB C++ file, one key at a time, from the key
// to its colours landing (the view's wait before it asks included): with
// argument 1 after a pause long enough for the colouring process to have
// ended, so that the key starts a process that goes on from the state the
// ended one stopped in; with argument 0 with the process running, for the
// comparison. "cpu_ms" is both processes' processor time.
void BM_ColoursLandAfterAPause_100KB(benchmark::State& state)
{
    const bool ended = state.range(0) == 1;
    TypingAtTheEnd typing;
    BackgroundHighlighterTestAccess::setIdleEnd(ended ? 0 : 60000);
    double cpu = 0;
    for (auto _ : state) {
        while (ended && BackgroundHighlighterTestAccess::processId() != 0)
            QThread::msleep(1);
        const double cpu0 = processCpuSeconds();
        QElapsedTimer timer;
        timer.start();
        typing.view->insertText(QStringLiteral("x"));
        typing.waitForColours();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        cpu += processCpuSeconds() - cpu0;
    }
    BackgroundHighlighterTestAccess::setIdleEnd(60000);
    state.counters["cpu_ms"] = cpu / double(state.iterations()) * 1000;
}
BENCHMARK(BM_ColoursLandAfterAPause_100KB)->Arg(0)->Arg(1)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_Tokens_Cpp2000Lines(benchmark::State& state)
{
    tokensBenchmark(state, cppSource(2000), QStringLiteral("cpp"));
}
BENCHMARK(BM_Tokens_Cpp2000Lines)->Unit(benchmark::kMillisecond);

void BM_Tokens_Python2000Lines(benchmark::State& state)
{
    tokensBenchmark(state, pythonSource(2000), QStringLiteral("python"));
}
BENCHMARK(BM_Tokens_Python2000Lines)->Unit(benchmark::kMillisecond);

// One key typed at the start, in the middle (first argument 50) or at the
// end (100) of a 100 KB C++ text, and the worker's pass after it: the
// script colours from a stop before the key until the colours meet the last
// pass's again. "read_units" is what the script went through. (A pass that
// reads the whole text costs what BM_FirstColouringOf100KB reports.) With
// the second argument 1 the pass first reads how far back the key can
// matter, as the worker's does, and its colours are then exact; with 0 it
// starts a fixed way before the key and leaves the rest to a confirmation.
// Each key is another "x" of one word, which the backward reading goes
// through whole: a word of a few hundred letters by the end.
void BM_RecolourAfterAKey_100KB(benchmark::State& state)
{
    QString text = cppOfLength(100000);
    const SyntaxHighlighter& highlighter = SyntaxHighlighter::shared();
    IncrementalColouring colouring;
    colouring.colour(text, int(text.size()), highlighter.chunkColourer(text, QStringLiteral("cpp")));
    qsizetype at = text.size() * state.range(0) / 100;
    for (auto _ : state) {
        text.insert(at++, u'x');
        const IncrementalColouring::Colourers colourers = highlighter.colourers(text, QStringLiteral("cpp"));
        const IncrementalColouring::FindReach findReach =
            state.range(1) != 0 ? colourers.findReach : IncrementalColouring::FindReach();
        benchmark::DoNotOptimize(colouring.colour(text, int(text.size()), colourers.colourChunk, findReach));
    }
    state.counters["read_units"] = colouring.lastReadLength();
}
BENCHMARK(BM_RecolourAfterAKey_100KB)
    ->ArgsProduct({{0, 50, 100}, {0, 1}})
    ->ArgNames({"at", "reach"})
    ->Unit(benchmark::kMillisecond);

// How far back a key at the end of a 100 KB C++ file (argument 0) or of a
// 100 KB script (1) can matter: the backward reading of the grammar's
// patterns the pass after the key starts with. The script's patterns
// include one that reads across any text without parentheses: its reading
// goes on until it gives up, at SyntaxHighlighter::reachBudget steps, and
// the confirmation then starts at the text's start.
void BM_FindReachOfAKeyAtTheEnd_100KB(benchmark::State& state)
{
    const bool script = state.range(0) == 1;
    QString text;
    if (script) {
        for (int i = 0; text.size() < 100000; ++i)
            text += QStringLiteral("function f%1(a, b) { return compute(a, \"text\") + b * %1; } // note\n").arg(i);
    } else {
        text = cppOfLength(100000);
    }
    const int at = int(text.size());
    const QString language = script ? QStringLiteral("javascript") : QStringLiteral("cpp");
    int reach = 0;
    for (auto _ : state) {
        state.PauseTiming();
        text += u'x';
        const IncrementalColouring::Colourers colourers = SyntaxHighlighter::shared().colourers(text, language);
        state.ResumeTiming();
        reach = colourers.findReach(at).value_or(-1);
    }
    state.counters["units_back"] = double(at - reach);
}
BENCHMARK(BM_FindReachOfAKeyAtTheEnd_100KB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Once keys pause, the worker confirms the colours of an edited text that
// a pass kept from before the edit though a search there may have read as
// far as the edit: it colours it from there up to where the colours meet
// the last pass's again past the edit. One key in the middle (argument 50)
// or at the end (100) of a 400,000-character C++ text, the pass after it,
// then the confirmation; only the confirmation is timed. It runs on the
// worker, between keys, and yields to the next key's pass. "read_units" is
// what the confirmation read, "confirmed" the share of keys that left any.
void BM_ConfirmAfterAPause_400000Chars(benchmark::State& state)
{
    QString text = cppOfLength(SyntaxHighlighter::maximumLength);
    const SyntaxHighlighter& highlighter = SyntaxHighlighter::shared();
    IncrementalColouring colouring;
    colouring.colour(text, int(text.size()), highlighter.chunkColourer(text, QStringLiteral("cpp")));
    qsizetype at = (text.size() - 1) * state.range(0) / 100;
    int confirmed = 0;
    int read = 0;
    for (auto _ : state) {
        state.PauseTiming();
        text.insert(at++, u'x');
        const IncrementalColouring::Colourers colourers = highlighter.colourers(text, QStringLiteral("cpp"));
        colouring.colour(text, int(text.size()), colourers.colourChunk, colourers.findReach);
        const bool needed = colouring.needsConfirming();
        state.ResumeTiming();
        benchmark::DoNotOptimize(colouring.confirm(colourers.colourChunk));
        if (needed) {
            ++confirmed;
            read = colouring.lastReadLength();
        }
    }
    state.counters["read_units"] = read;
    state.counters["confirmed"] = double(confirmed) / double(state.iterations());
}
BENCHMARK(BM_ConfirmAfterAPause_400000Chars)->Arg(50)->Arg(100)->Iterations(5)->Unit(benchmark::kMillisecond);

// A confirmation that must start at the text's start: a tag at the top of a
// 400,000-character script counts as one only if its closing tag comes
// later, and a key at the end may be that closing tag. Only the
// confirmation is timed; "one_call_ms" is one call of the script over the
// whole text, which it should not cost more than.
void BM_ConfirmFromTheStart_400000Chars(benchmark::State& state)
{
    QString text = QStringLiteral("const view = <div>\n");
    for (int i = 0; text.size() < SyntaxHighlighter::maximumLength - 100; ++i)
        text += QStringLiteral("let value%1 = compute(%1, \"text\"); // note\n").arg(i);
    const QString language = QStringLiteral("javascript");
    const SyntaxHighlighter& highlighter = SyntaxHighlighter::shared();
    IncrementalColouring colouring;
    colouring.colour(text, int(text.size()), highlighter.chunkColourer(text, language));
    double oneCall = 1e9;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(highlighter.tokensInOneCall(text, language).constData());
        oneCall = std::min(oneCall, double(timer.nsecsElapsed()) / 1e6);
    }
    state.counters["one_call_ms"] = oneCall;
    int read = 0;
    for (auto _ : state) {
        state.PauseTiming();
        text += u'x';
        const IncrementalColouring::Colourers colourers = highlighter.colourers(text, language);
        colouring.colour(text, int(text.size()), colourers.colourChunk, colourers.findReach);
        if (!colouring.needsConfirming())
            state.SkipWithError("the key left nothing to confirm");
        state.ResumeTiming();
        benchmark::DoNotOptimize(colouring.confirm(colourers.colourChunk));
        read = colouring.lastReadLength();
    }
    state.counters["read_units"] = read;
}
BENCHMARK(BM_ConfirmFromTheStart_400000Chars)->Iterations(5)->Unit(benchmark::kMillisecond);

// The process's resident memory in MiB.
double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / double(1 << 20) : 0;
}

// The longest text that is coloured; "rss_growth_mib" is what the process's
// resident memory grew by over the passes after the first (the script's heap
// is collected every few megabytes; how much of it the allocator keeps
// depends on what ran before, so the figure is reported, not judged).
void BM_Tokens_400000Chars(benchmark::State& state)
{
    const QString text = cppOfLength(SyntaxHighlighter::maximumLength);
    // The script and its heap as a first pass leaves them.
    benchmark::DoNotOptimize(SyntaxHighlighter::shared().tokens(text, QStringLiteral("cpp")).constData());
    const double before = residentMiB();
    tokensBenchmark(state, text, QStringLiteral("cpp"));
    const double growth = residentMiB() - before;
    state.counters["rss_growth_mib"] = growth;
}
BENCHMARK(BM_Tokens_400000Chars)->Unit(benchmark::kMillisecond);

// Reading the HTML alone, without the script: about a megabyte of spans,
// references and plain text, as highlight.js returns for 400,000 characters.
void BM_Parse_HtmlOf400000Chars(benchmark::State& state)
{
    const QString line = QStringLiteral(
        "<span class=\"hljs-keyword\">for</span> (<span class=\"hljs-type\">int</span> i = <span "
        "class=\"hljs-number\">0</span>; i &lt; n; ++i) <span class=\"hljs-string\">&quot;a<span "
        "class=\"hljs-subst\">${b}</span>&quot;</span> <span class=\"hljs-comment\">// x &amp; y</span>\n");
    QString html;
    qsizetype decoded = 0;
    while (decoded < SyntaxHighlighter::maximumLength) {
        html += line;
        decoded += 45; // the line's length once decoded
    }
    qsizetype count = 0;
    for (auto _ : state) {
        const QList<SyntaxToken> tokens = SyntaxHighlighter::parse(html);
        count = tokens.size();
        benchmark::DoNotOptimize(tokens.constData());
    }
    state.counters["html_chars"] = static_cast<double>(html.size());
    state.counters["tokens"] = static_cast<double>(count);
}
BENCHMARK(BM_Parse_HtmlOf400000Chars)->Unit(benchmark::kMillisecond);

// What the editor view does with the runs on the GUI thread: one coloured
// range per run, the colour of each kind looked up in a table built once.
struct ColouredRun {
    qsizetype location;
    qsizetype length;
    QColor colour;
};

std::vector<ColouredRun> colouredRuns(const QList<SyntaxToken>& tokens, qsizetype textLength)
{
    static const std::array<QColor, 6> colours = {QColor(0xAD3DA4), QColor(0xD12F1B), QColor(0x707F8C),
                                                  QColor(0x272AD8), QColor(0x3E8087), QColor(0x804FB8)};
    std::vector<ColouredRun> runs;
    runs.reserve(static_cast<size_t>(tokens.size()));
    for (const SyntaxToken& token : tokens) {
        if (token.end() > textLength)
            continue;
        runs.push_back({token.location, token.length, colours[static_cast<size_t>(token.kind)]});
    }
    return runs;
}

// One re-colour cycle per iteration of a 400,000-character file that is
// being edited: a keystroke, the debounced request (snapshot and hand-off),
// and the result back on the GUI thread. On every other iteration the user
// types again while the worker is busy, so the result is stale and dropped;
// otherwise the runs are turned into coloured ranges.
//
// The GUI thread's stretches are timed where they happen: the request call;
// the whole event-loop turn that delivers the result (the stale check,
// building the runs, and freeing the snapshot and the result); and a
// keystroke that lands while the worker still holds the snapshot (the text
// is copied away from it). The loop turns without waiting, so a delivery
// turn holds nothing but the delivery. The reported time is the GUI thread's
// busy time per cycle; "max_gui_slice_ms" is the longest single stretch.
void BM_RecolourWhileTyping_400000Chars(benchmark::State& state)
{
    QString text = cppOfLength(SyntaxHighlighter::maximumLength - 1000);
    QObject view;
    quint64 generation = 0;
    BackgroundHighlighter& background = BackgroundHighlighter::shared();

    qint64 delivered = 0;
    qint64 applyNs = 0;
    QElapsedTimer applyTimer;
    std::vector<ColouredRun> applied;
    const auto request = [&] {
        const quint64 snapshot = generation;
        background.highlight(
            &view, text, QStringLiteral("cpp"),
            [&, snapshot] {
                if (generation == snapshot)
                    return true;
                ++delivered;
                return false;
            },
            [&](QList<SyntaxToken> tokens) {
                applyTimer.start();
                applied = colouredRuns(tokens, text.size());
                applyNs = applyTimer.nsecsElapsed();
                ++delivered;
            });
    };
    // Turns the event loop until the next delivery; the time of the turn
    // that delivered it.
    QElapsedTimer turnTimer;
    const auto waitForDelivery = [&] {
        const qint64 expected = delivered + 1;
        for (;;) {
            turnTimer.start();
            QCoreApplication::processEvents();
            const qint64 turnNs = turnTimer.nsecsElapsed();
            if (delivered >= expected)
                return turnNs;
        }
    };
    const auto type = [&](qsizetype position) {
        text.insert(position, u'x');
        ++generation;
    };

    // The worker's context loads its script on the first request.
    request();
    waitForDelivery();

    qint64 maxSliceNs = 0;
    qint64 maxRequestNs = 0;
    qint64 maxDeliveryNs = 0;
    qint64 maxApplyNs = 0;
    qint64 maxKeystrokeNs = 0;
    qint64 runs = 0;
    qint64 iteration = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        type(text.size() / 2);

        timer.start();
        request();
        const qint64 requestNs = timer.nsecsElapsed();

        qint64 keystrokeNs = 0;
        const bool typesMeanwhile = iteration++ % 2 == 1;
        if (typesMeanwhile) {
            timer.start();
            type(text.size() / 3);
            keystrokeNs = timer.nsecsElapsed();
        }
        const qint64 deliveryNs = waitForDelivery();
        if (!typesMeanwhile) {
            runs = static_cast<qint64>(applied.size());
            maxApplyNs = std::max(maxApplyNs, applyNs);
        }

        maxRequestNs = std::max(maxRequestNs, requestNs);
        maxDeliveryNs = std::max(maxDeliveryNs, deliveryNs);
        maxKeystrokeNs = std::max(maxKeystrokeNs, keystrokeNs);
        maxSliceNs = std::max({maxSliceNs, requestNs, deliveryNs, keystrokeNs});
        state.SetIterationTime(static_cast<double>(requestNs + deliveryNs + keystrokeNs) / 1e9);
        text.truncate(SyntaxHighlighter::maximumLength - 1000);
        ++generation;
    }
    state.counters["max_gui_slice_ms"] = static_cast<double>(maxSliceNs) / 1e6;
    state.counters["max_request_ms"] = static_cast<double>(maxRequestNs) / 1e6;
    state.counters["max_delivery_ms"] = static_cast<double>(maxDeliveryNs) / 1e6;
    state.counters["max_apply_ms"] = static_cast<double>(maxApplyNs) / 1e6;
    state.counters["max_keystroke_ms"] = static_cast<double>(maxKeystrokeNs) / 1e6;
    state.counters["runs"] = static_cast<double>(runs);
}
BENCHMARK(BM_RecolourWhileTyping_400000Chars)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// A view closes while a pass over 400,000 units of one-line JSON is
// colouring its text: the time from forgetting it to the worker delivering
// the next view's runs, i.e. how long closing or quitting waits for a pass.
void BM_AbandonPassOf400000Chars(benchmark::State& state)
{
    QString json = QStringLiteral("[");
    for (int i = 0; json.size() < SyntaxHighlighter::maximumLength - 100; ++i)
        json += QStringLiteral("{\"id\":%1,\"name\":\"item%1\",\"tags\":[\"a\",\"b\"],\"value\":%1.5},").arg(i);
    BackgroundHighlighter& background = BackgroundHighlighter::shared();
    for (auto _ : state) {
        auto closing = std::make_unique<QObject>();
        background.highlight(closing.get(), json, QStringLiteral("json"), {}, [](QList<SyntaxToken>) {});
        // Let the pass get well under way.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QObject next;
        bool delivered = false;
        QElapsedTimer timer;
        timer.start();
        BackgroundHighlighter::forget(closing.get());
        closing.reset();
        background.highlight(&next, QStringLiteral("[1]"), QStringLiteral("json"), {},
                             [&delivered](QList<SyntaxToken>) { delivered = true; });
        while (!delivered)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

// Twenty different 100 KB C++ files coloured whole by the background worker,
// as a burst of opening files would. "editor_kept_mib" is how much more
// anonymous memory this process holds once the worker is idle again (what
// it remembers of the colourings); "colouring_process_mib" is the colouring
// process's proportional set size then, and "ended" whether it ends once
// requests pause (when the memory is the editor's alone);
// "engine_helper_threads" counts the threads the engine keeps for compiling
// and collecting (it needs none for passes this short). More than 12 MiB
// kept, a process that does not end, or any helper thread, is an error;
// "cpu_ms" is the processor time of the twenty passes, both processes'.
void BM_MemoryKeptAfterColouring20Files(benchmark::State& state)
{
    BackgroundHighlighter& background = BackgroundHighlighter::shared();
    const auto colourAll = [&background](const QList<QString>& texts) {
        QObject receiver;
        int delivered = 0;
        for (int i = 0; i < texts.size(); ++i) {
            background.highlight(&receiver, texts[i], QStringLiteral("cpp"), {},
                                 [&delivered](QList<SyntaxToken>) { ++delivered; });
            // Sleeps until the delivery is posted.
            while (delivered <= i)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    };
    QList<QString> texts;
    const QString base = cppOfLength(100000);
    for (int i = 0; i < 20; ++i)
        texts.append(QString(base).replace(QStringLiteral("Bucket"), QStringLiteral("Bin%1x").arg(i)).left(100000));
    // The worker, its process and the grammar.
    colourAll({QStringLiteral("int x;")});
    double kept = 0;
    double cpu = 0;
    double processMemory = 0;
    int helpers = 0;
    for (auto _ : state) {
        const double before = double(ProcessMemory::anonymousResidentBytes()) / (1 << 20);
        const double cpu0 = processCpuSeconds();
        colourAll(texts);
        cpu += processCpuSeconds() - cpu0;
        kept = std::max(kept, double(ProcessMemory::anonymousResidentBytes()) / (1 << 20) - before);
        const pid_t process = BackgroundHighlighterTestAccess::processId();
        processMemory = std::max(processMemory, double(bench::MemoryMap::ofProcess(process).pssBytes()) / (1 << 20));
        helpers = std::max(helpers, bench::threadsNamed(process, "HeapHelper") + bench::threadsNamed(process, "JITWorker"));
    }
    // Once requests pause, the process ends.
    BackgroundHighlighterTestAccess::setIdleEnd(100);
    QElapsedTimer waited;
    waited.start();
    while (BackgroundHighlighterTestAccess::processId() != 0 && waited.elapsed() < 30000)
        QThread::msleep(10);
    const bool ended = BackgroundHighlighterTestAccess::processId() == 0;
    BackgroundHighlighterTestAccess::setIdleEnd(60000);
    state.counters["editor_kept_mib"] = kept;
    state.counters["colouring_process_mib"] = processMemory;
    state.counters["ended"] = ended ? 1 : 0;
    state.counters["engine_helper_threads"] = helpers;
    state.counters["cpu_ms"] = cpu / double(state.iterations()) * 1000;
    if (kept > 12)
        state.SkipWithError("the editor keeps the memory of passes that are over");
    else if (!ended)
        state.SkipWithError("the colouring process does not end once requests pause");
    else if (helpers > 0)
        state.SkipWithError("the engine runs helper threads for compiling or collecting");
}

// A pass after a pause, when the colouring process has ended: from the
// request to the delivery of a short C++ text's runs, which starts the
// process, loads the script and the grammar. "cpu_ms" is both processes'
// processor time.
void BM_FirstPassAfterAPause(benchmark::State& state)
{
    BackgroundHighlighterTestAccess::setIdleEnd(0);
    double cpu = 0;
    for (auto _ : state) {
        while (BackgroundHighlighterTestAccess::processId() != 0)
            QThread::msleep(1);
        QObject receiver;
        bool delivered = false;
        const double cpu0 = processCpuSeconds();
        QElapsedTimer timer;
        timer.start();
        BackgroundHighlighter::shared().highlight(&receiver, QStringLiteral("int main() { return 0; }"),
                                                  QStringLiteral("cpp"), {},
                                                  [&delivered](QList<SyntaxToken>) { delivered = true; });
        while (!delivered)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        cpu += processCpuSeconds() - cpu0;
    }
    BackgroundHighlighterTestAccess::setIdleEnd(60000);
    state.counters["cpu_ms"] = cpu / double(state.iterations()) * 1000;
}

} // namespace

BENCHMARK(BM_MemoryKeptAfterColouring20Files)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPassAfterAPause)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AbandonPassOf400000Chars)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
