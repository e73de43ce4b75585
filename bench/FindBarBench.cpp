// The find bar on a generated C file of 50 MB: typing "e" into its search
// field, measured as the time the main thread is blocked (starting the
// search, then taking its matches: current match, highlights, count) and
// the time until the count arrives.
#include "core/Document.h"
#include "editor/EditorScrollView.h"
#include "editor/EditorTextView.h"
#include "textmodel/TextStorage.h"
#include "search/FindBarView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QThread>
#include <QVBoxLayout>

#include <memory>

using namespace morwick;

namespace {

// About 50 MB of C: a function per eight lines, every line a little
// different so that the matches spread over the whole file.
QString bigC()
{
    constexpr qsizetype target = 50 * 1000 * 1000;
    QString text;
    text.reserve(target + 128);
    for (int i = 0; text.size() < target; ++i) {
        text += QStringLiteral("int helper_%1(const char *name, int count) {\n").arg(i);
        text += QStringLiteral("    if (count > %1) return strlen(name) - count;\n").arg(i % 977);
        text += QStringLiteral("    for (int k = 0; k < count; ++k) total += name[k];\n");
        text += QStringLiteral("    return total; /* sum of entry %1 */\n}\n\n").arg(i);
    }
    return text;
}

void BM_TypeEIntoTheFindBarOfABigFile(benchmark::State& state)
{
    auto document = std::make_unique<Document>();
    document->textStorage()->setString(bigC());
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* bar = new FindBarView(&window);
    bar->setFixedHeight(38);
    layout->addWidget(bar);
    EditorTextView* view = EditorTextView::make(*document);
    layout->addWidget(EditorTextView::makeScrollView(view), 1);
    window.resize(900, 700);
    window.show();
    QCoreApplication::processEvents();
    bar->setTextView(view);
    // One search before the runs, so that the first showing of the window
    // (its first layout and paint) is not counted as a keystroke's.
    bar->searchField()->setText(QStringLiteral("e"));
    bar->runSearch(true);
    while (bar->isSearching())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QCoreApplication::processEvents();

    double worstBlockedMs = 0;
    double worstCountMs = 0;
    double worstStartMs = 0;
    for (auto _ : state) {
        bar->searchField()->clear();
        bar->runSearch(false);
        bar->searchField()->setText(QStringLiteral("e"));
        QElapsedTimer clock;
        clock.start();
        QElapsedTimer blocked;
        blocked.start();
        bar->runSearch(true); // what the pause after the keystroke runs
        const double startMs = double(blocked.nsecsElapsed()) / 1e6;
        double blockedMs = startMs;
        worstStartMs = std::max(worstStartMs, startMs);
        // Each turn of the event loop is timed on its own: the one that
        // takes the matches is the other stretch the main thread is busy.
        while (bar->isSearching()) {
            QThread::msleep(1);
            blocked.restart();
            QCoreApplication::processEvents();
            blockedMs = std::max(blockedMs, double(blocked.nsecsElapsed()) / 1e6);
        }
        const double countMs = double(clock.nsecsElapsed()) / 1e6;
        worstBlockedMs = std::max(worstBlockedMs, blockedMs);
        worstCountMs = std::max(worstCountMs, countMs);
        benchmark::DoNotOptimize(bar->matches().size());
    }
    state.counters["matches"] = double(bar->matches().size());
    state.counters["worst_blocked_ms"] = worstBlockedMs;
    state.counters["worst_count_ms"] = worstCountMs;
    state.counters["worst_start_ms"] = worstStartMs;
    bar->setTextView(nullptr);
}
BENCHMARK(BM_TypeEIntoTheFindBarOfABigFile)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
