// Quick open's two costs that the user feels. Ranking: 100,000 paths
// scored and ordered for a three-letter query, as every keystroke does with
// the file list. Opening: quick open over a 1400 x 900 window showing its
// sidebar and a 100 KB file in the editor, whose folder holds 5,000 files,
// measured as the time the opening blocks the main thread, the longest
// keystroke while the folder walk still delivers files, and the longest
// turn of the event loop until the walk is done and the scrim has faded in
// (the window's first opening apart too: what is made once for a window is
// made then), on the wall clock and on the thread's CPU clock; then the
// longest turn while it fades out. A turn may hold several events, so the
// longest single event (everything its dispatch did, painting included) is
// reported too: the longest stretch a keystroke waits. The window's painting
// passes meanwhile are counted and timed, those of the fade's frames apart,
// with the pixels painted on the scrim and beneath it.
// List change: the rows of the shown overlay change as arriving files do
// (the list growing row by row, then the same rows replaced) over an editor
// full of text, measured as the time each change takes to reach the screen
// and the pixels it paints on the scrim and beneath it.
#include "core/Document.h"
#include "core/FuzzyMatcher.h"
#include "editor/EditorTextView.h"
#include "quickopen/OverlayListPanel.h"
#include "quickopen/QuickOpenEntry.h"
#include "quickopen/QuickOpenScrimView.h"
#include "window/DocumentOpener.h"
#include "window/MorwickWindowController.h"
#include "window/QuickOpenController.h"

#include "support/BenchRun.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <ctime>

using namespace morwick;

namespace {

qint64 threadCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Times every event the main thread delivers from its event loop (the
// outermost dispatch, with all it sends inside it) while measuring is on.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        if (measuring && event->type() == QEvent::Paint)
            countPainted(receiver, static_cast<QPaintEvent*>(event)->region());
        if (!measuring || depth > 0) {
            ++depth;
            const bool result = QApplication::notify(receiver, event);
            --depth;
            return result;
        }
        const QEvent::Type type = event->type();
        bool isFading = false;
        if (type == QEvent::UpdateRequest) {
            ++paintPasses;
            isFading = fadingScrim && fadingScrim->alpha() > 0.0 && fadingScrim->alpha() < 1.0;
        }
        const char* const receiverClass = receiver->metaObject()->className();
        QElapsedTimer clock;
        clock.start();
        const qint64 cpuStart = threadCpuNanoseconds();
        ++depth;
        const bool result = QApplication::notify(receiver, event);
        --depth;
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        worstEventCpuMs = std::max(worstEventCpuMs, double(threadCpuNanoseconds() - cpuStart) / 1e6);
        if (type == QEvent::UpdateRequest) {
            paintPassMs += ms;
            worstPaintPassMs = std::max(worstPaintPassMs, ms);
            if (isFading) {
                ++fadeFrames;
                fadeFrameMs += ms;
                worstFadeFrameMs = std::max(worstFadeFrameMs, ms);
            }
        }
        if (ms > worstEventMs) {
            worstEventMs = ms;
            worstEvent = QStringLiteral("%1 to %2").arg(int(type)).arg(QLatin1String(receiverClass));
        }
        return result;
    }

    bool measuring = false;
    double worstEventMs = 0;
    // The same on the thread's CPU clock: what the event costs, without the
    // time a busy machine gives to other processes.
    double worstEventCpuMs = 0;
    QString worstEvent;
    // The window's painting passes: how many, their time, the longest.
    int paintPasses = 0;
    double paintPassMs = 0;
    double worstPaintPassMs = 0;
    // The passes that paint a frame of the scrim's fade (its opacity
    // strictly between 0 and 1), when `fadingScrim` is set.
    const QuickOpenScrimView* fadingScrim = nullptr;
    int fadeFrames = 0;
    double fadeFrameMs = 0;
    double worstFadeFrameMs = 0;
    // Pixels painted on the scrim, and on the views beneath it (not the
    // scrim's own views), while measuring.
    qint64 scrimPixels = 0;
    qint64 beneathPixels = 0;

private:
    void countPainted(QObject* receiver, const QRegion& region)
    {
        qint64 pixels = 0;
        for (const QRect& part : region)
            pixels += qint64(part.width()) * part.height();
        auto* widget = qobject_cast<QWidget*>(receiver);
        if (!widget)
            return;
        if (qobject_cast<QuickOpenScrimView*>(widget)) {
            scrimPixels += pixels;
            return;
        }
        for (QWidget* above = widget; above; above = above->parentWidget()) {
            if (qobject_cast<QuickOpenScrimView*>(above))
                return;
        }
        beneathPixels += pixels;
    }

    int depth = 0;
};

TimedApplication* timedApp()
{
    return static_cast<TimedApplication*>(QCoreApplication::instance());
}

const char* const words[] = {"app", "core", "model", "view", "search", "quick", "open", "window", "panel",
                             "editor", "text", "layout", "store", "index", "query", "config"};

QList<QuickOpenEntry> hundredThousandPaths()
{
    QList<QuickOpenEntry> entries;
    entries.reserve(100'000);
    for (int i = 0; i < 100'000; ++i) {
        const QString folder = QStringLiteral("src/%1/%2/%3")
                                   .arg(QLatin1String(words[i % 16]), QLatin1String(words[(i / 16) % 16]),
                                        QLatin1String(words[(i / 256) % 16]));
        const QString name = QStringLiteral("%1_%2%3.cpp").arg(QLatin1String(words[(i * 7) % 16])).arg(i).arg(
            QLatin1String(words[(i * 11) % 16]));
        entries.append({name, folder + u'/' + name, std::nullopt, {}});
    }
    return entries;
}

void BM_RankHundredThousandPathsForThreeLetters(benchmark::State& state)
{
    const QList<QuickOpenEntry> entries = hundredThousandPaths();
    const QString query = QStringLiteral("qoc");
    qsizetype matched = 0;
    for (auto _ : state) {
        const QList<QuickOpenEntry> ranked =
            FuzzyMatcher::ranked(entries, [&query](const QuickOpenEntry& e) { return QuickOpenEntry::score(query, e); });
        matched = ranked.size();
        benchmark::DoNotOptimize(ranked.data());
    }
    state.counters["matched"] = double(matched);
}
BENCHMARK(BM_RankHundredThousandPathsForThreeLetters)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A C file of about 100 KB.
void writeHundredKilobytesOfCode(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    for (int i = 0; file.size() < 100'000; ++i)
        file.write(QByteArray("static int value_") + QByteArray::number(i) + " = compute(" + QByteArray::number(i)
                   + ", \"text\"); /* a comment */\n");
}

void BM_OpenQuickOpenOnFiveThousandFiles(benchmark::State& state)
{
    QTemporaryDir folder;
    for (int i = 0; i < 5'000; ++i) {
        const QString path = folder.filePath(
            QStringLiteral("%1/%2/file_%3.txt").arg(QLatin1String(words[i % 16]), QLatin1String(words[(i / 16) % 16])).arg(i));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("x\n");
    }
    const QString code = folder.filePath(QStringLiteral("main.c"));
    writeHundredKilobytesOfCode(code);
    MorwickWindowController controller(true);
    controller.window()->resize(1400, 900);
    controller.window()->show();
    QCoreApplication::processEvents();
    controller.documentOpener().applyFolder(folder.path());
    controller.documentOpener().open(code, std::nullopt, true, OpenPolicy::insertAfterActive);
    // The sidebar slides in with the folder and the file is coloured; the
    // window settles first.
    QElapsedTimer settling;
    settling.start();
    while (settling.elapsed() < 1'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QuickOpenController& quickOpen = *controller.quickOpen();
    QuickOpenScrimView* const scrim = quickOpen.panel().scrim();

    double worstOpenMs = 0;
    double worstKeyMs = 0;
    double worstTurnMs = 0;
    double firstOpeningWorstTurnMs = 0;
    double laterOpeningsWorstTurnMs = 0;
    // The same on the thread's CPU clock, which a busy machine does not
    // stretch.
    double firstOpeningWorstTurnCpuMs = 0;
    double laterOpeningsWorstTurnCpuMs = 0;
    double worstCloseTurnMs = 0;
    timedApp()->worstEventMs = 0;
    timedApp()->worstEventCpuMs = 0;
    timedApp()->scrimPixels = 0;
    timedApp()->beneathPixels = 0;
    timedApp()->paintPasses = 0;
    timedApp()->paintPassMs = 0;
    timedApp()->worstPaintPassMs = 0;
    timedApp()->fadingScrim = scrim;
    timedApp()->fadeFrames = 0;
    timedApp()->fadeFrameMs = 0;
    timedApp()->worstFadeFrameMs = 0;
    bool isFirstOpening = true;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        controller.perform(QStringLiteral("showQuickOpen:"), nullptr);
        worstOpenMs = std::max(worstOpenMs, double(clock.nsecsElapsed()) / 1e6);
        const QString typed = QStringLiteral("vqf");
        int next = 0;
        timedApp()->measuring = true;
        while (quickOpen.isListingFiles() || next < typed.size() || scrim->alpha() < 1.0) {
            if (next < typed.size()) {
                clock.restart();
                quickOpen.panel().field()->insert(QString(typed.at(next)));
                worstKeyMs = std::max(worstKeyMs, double(clock.nsecsElapsed()) / 1e6);
                ++next;
            }
            clock.restart();
            const qint64 cpuStart = threadCpuNanoseconds();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            const double turnMs = double(clock.nsecsElapsed()) / 1e6;
            const double turnCpuMs = double(threadCpuNanoseconds() - cpuStart) / 1e6;
            worstTurnMs = std::max(worstTurnMs, turnMs);
            double& worstOfThese = isFirstOpening ? firstOpeningWorstTurnMs : laterOpeningsWorstTurnMs;
            worstOfThese = std::max(worstOfThese, turnMs);
            double& worstCpuOfThese = isFirstOpening ? firstOpeningWorstTurnCpuMs : laterOpeningsWorstTurnCpuMs;
            worstCpuOfThese = std::max(worstCpuOfThese, turnCpuMs);
        }
        isFirstOpening = false;
        timedApp()->measuring = false;
        if (quickOpen.entries().size() < 5'000)
            state.SkipWithError("the walk did not deliver every file");
        quickOpen.dismiss();
        while (scrim->parentWidget()) {
            clock.restart();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            worstCloseTurnMs = std::max(worstCloseTurnMs, double(clock.nsecsElapsed()) / 1e6);
        }
        QCoreApplication::processEvents();
    }
    state.counters["open_ms"] = worstOpenMs;
    state.counters["worst_key_ms"] = worstKeyMs;
    state.counters["worst_turn_ms"] = worstTurnMs;
    state.counters["first_opening_worst_turn_ms"] = firstOpeningWorstTurnMs;
    state.counters["later_openings_worst_turn_ms"] = laterOpeningsWorstTurnMs;
    state.counters["first_opening_worst_turn_cpu_ms"] = firstOpeningWorstTurnCpuMs;
    state.counters["later_openings_worst_turn_cpu_ms"] = laterOpeningsWorstTurnCpuMs;
    state.counters["worst_close_turn_ms"] = worstCloseTurnMs;
    state.counters["worst_event_ms"] = timedApp()->worstEventMs;
    state.counters["worst_event_cpu_ms"] = timedApp()->worstEventCpuMs;
    state.counters["paint_passes_per_open"] = double(timedApp()->paintPasses) / double(state.iterations());
    state.counters["mean_paint_pass_ms"] =
        timedApp()->paintPasses > 0 ? timedApp()->paintPassMs / timedApp()->paintPasses : 0.0;
    state.counters["worst_paint_pass_ms"] = timedApp()->worstPaintPassMs;
    state.counters["fade_frames_per_open"] = double(timedApp()->fadeFrames) / double(state.iterations());
    state.counters["mean_fade_frame_ms"] =
        timedApp()->fadeFrames > 0 ? timedApp()->fadeFrameMs / timedApp()->fadeFrames : 0.0;
    state.counters["worst_fade_frame_ms"] = timedApp()->worstFadeFrameMs;
    timedApp()->fadingScrim = nullptr;
    state.counters["scrim_kpx_per_open"] = double(timedApp()->scrimPixels) / 1000 / double(state.iterations());
    state.counters["beneath_kpx_per_open"] = double(timedApp()->beneathPixels) / 1000 / double(state.iterations());
    state.SetLabel(QString(QStringLiteral("longest event: type ") + timedApp()->worstEvent).toStdString());
}
BENCHMARK(BM_OpenQuickOpenOnFiveThousandFiles)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_RepaintAfterAListChange(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("code.cpp"));
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        for (int i = 0; i < 3'000; ++i)
            file.write(QByteArray("int value_") + QByteArray::number(i) + " = compute(" + QByteArray::number(i)
                       + ", \"text\"); // a comment\n");
    }
    MorwickWindowController controller(true);
    controller.window()->resize(1000, 700);
    controller.window()->show();
    QCoreApplication::processEvents();
    controller.documentOpener().applyFolder(folder.path());
    controller.documentOpener().open(path, std::nullopt, true, OpenPolicy::insertAfterActive);
    // The sidebar slides in with the folder; the window settles first.
    QElapsedTimer settling;
    settling.start();
    while (settling.elapsed() < 1'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QuickOpenController& quickOpen = *controller.quickOpen();
    OverlayListPanel& overlay = quickOpen.panel();
    overlay.scrim()->setAnimationOverride(false);
    controller.perform(QStringLiteral("showQuickOpen:"), nullptr);
    while (quickOpen.isListingFiles())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();

    const auto row = [](int index) {
        return OverlayRow{QStringLiteral("file_%1.txt").arg(index), {}, QStringLiteral("src/core/file_%1.txt").arg(index),
                          {}, {}, {}, false};
    };
    // The first showing of each row count draws its shadow once.
    for (int count = 1; count <= 9; ++count) {
        overlay.setRows(count, row, count);
        QCoreApplication::processEvents();
    }
    double worstMs = 0;
    double totalMs = 0;
    int changes = 0;
    timedApp()->scrimPixels = 0;
    timedApp()->beneathPixels = 0;
    for (auto _ : state) {
        // Nine changes that grow the list by a row, then nine that keep it.
        for (int step = 0; step < 18; ++step) {
            const int count = step < 9 ? step + 1 : 100;
            QElapsedTimer clock;
            clock.start();
            timedApp()->measuring = true;
            overlay.setRows(count, row, std::min(count, 9));
            overlay.selectRow(0);
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            timedApp()->measuring = false;
            const double ms = double(clock.nsecsElapsed()) / 1e6;
            worstMs = std::max(worstMs, ms);
            totalMs += ms;
            ++changes;
        }
    }
    quickOpen.dismiss();
    QCoreApplication::processEvents();
    state.counters["worst_change_ms"] = worstMs;
    state.counters["mean_change_ms"] = totalMs / changes;
    state.counters["scrim_kpx_per_change"] = double(timedApp()->scrimPixels) / 1000 / changes;
    state.counters["beneath_kpx_per_change"] = double(timedApp()->beneathPixels) / 1000 / changes;
}
BENCHMARK(BM_RepaintAfterAListChange)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    return morwick::bench::runBenchmarks<TimedApplication>(argc, argv);
}
