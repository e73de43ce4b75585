// Quick open's two costs that the user feels. Ranking: 100,000 paths
// scored and ordered for a three-letter query, as every keystroke does with
// the file list. Opening: quick open over a window whose folder holds 5,000
// files, measured as the time the opening blocks the main thread, the
// longest keystroke while the folder walk still delivers files, and the
// longest turn of the event loop until the walk is done.
#include "core/Document.h"
#include "core/FuzzyMatcher.h"
#include "editor/EditorTextView.h"
#include "search/OverlayListPanel.h"
#include "search/QuickOpenEntry.h"
#include "window/MorwickWindowController.h"
#include "window/QuickOpenController.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>

using namespace morwick;

namespace {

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

void BM_OpenQuickOpenOnFiveThousandFiles(benchmark::State& state)
{
    EditorTextView::installDocumentViewFactory();
    QTemporaryDir folder;
    for (int i = 0; i < 5'000; ++i) {
        const QString path = folder.filePath(
            QStringLiteral("%1/%2/file_%3.txt").arg(QLatin1String(words[i % 16]), QLatin1String(words[(i / 16) % 16])).arg(i));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("x\n");
    }
    MorwickWindowController controller(true);
    controller.window()->resize(1000, 700);
    controller.window()->show();
    QCoreApplication::processEvents();
    controller.applyFolder(folder.path());
    QuickOpenController& quickOpen = *controller.quickOpen();

    double worstOpenMs = 0;
    double worstKeyMs = 0;
    double worstTurnMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        controller.perform(QStringLiteral("showQuickOpen:"), nullptr);
        worstOpenMs = std::max(worstOpenMs, double(clock.nsecsElapsed()) / 1e6);
        const QString typed = QStringLiteral("vqf");
        int next = 0;
        while (quickOpen.isListingFiles() || next < typed.size()) {
            if (next < typed.size()) {
                clock.restart();
                quickOpen.panel().field()->insert(QString(typed.at(next)));
                worstKeyMs = std::max(worstKeyMs, double(clock.nsecsElapsed()) / 1e6);
                ++next;
            }
            clock.restart();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            worstTurnMs = std::max(worstTurnMs, double(clock.nsecsElapsed()) / 1e6);
        }
        if (quickOpen.entries().size() < 5'000)
            state.SkipWithError("the walk did not deliver every file");
        quickOpen.dismiss();
        QCoreApplication::processEvents();
    }
    state.counters["open_ms"] = worstOpenMs;
    state.counters["worst_key_ms"] = worstKeyMs;
    state.counters["worst_turn_ms"] = worstTurnMs;
}
BENCHMARK(BM_OpenQuickOpenOnFiveThousandFiles)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
