// The memory of the editor with twenty 100 KB C files open in one window,
// once it has settled (the files read, shown and coloured, no processor
// time spent for a second) and once the colouring process has ended after
// the pause: the proportional set size and its split into anonymous memory
// and the code pages of the libraries the process touched (Qt's, the
// binary's own, and the JavaScript engine's, were it loaded here), and the
// colouring process's own while it ran. A change that makes an open file
// keep more, or that touches code that showing and colouring the files do
// not need, shows here.
//
// The proportional size divides a page shared with other processes among
// them, so a figure depends on what else runs: compare runs made side by
// side. The anonymous memory an open file keeps (measured between one file
// open and twenty) depends on this process only.
#include "support/ColouringProcessAccess.h"
#include "support/MemoryMap.h"

#include "app/AppDelegate.h"
#include "platform/DeferredIconStyle.h"
#include "platform/LaunchWarmUp.h"
#include "window/MorwickWindowController.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <string>

#include <time.h>

using namespace morwick;
using morwick::bench::MemoryMap;

namespace {

constexpr int fileCount = 20;
constexpr int fileBytes = 100'000;

// A 100 KB C file of functions, comments and strings, different per file.
QString writeCFile(const QString& folder, int number)
{
    QByteArray text;
    text += "/* file " + QByteArray::number(number) + " */\n#include <stdio.h>\n\n";
    for (int i = 0; text.size() < fileBytes; ++i) {
        const QByteArray n = QByteArray::number(number * 10'000 + i);
        text += "static int count_" + n + "(int x, const char *label)\n{\n    // step " + n
            + "\n    if (x > " + QByteArray::number(i % 97) + ")\n        printf(\"%s: %d\\n\", label, x * "
            + QByteArray::number(i * 7) + ");\n    return x + " + n + ";\n}\n\n";
    }
    const QString path = QDir(folder).filePath(QStringLiteral("f%1.c").arg(number, 2, 10, QLatin1Char('0')));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.flush())
        return {};
    return path;
}

// The processor time of this process and of its colouring process.
double processorSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9
           + bench::colouringProcessorSeconds();
}

// Runs the event loop until the process (all its threads) and its colouring
// process have spent under 2% of a second's processor time in a whole
// second, as a user would see the editor settle.
bool settle()
{
    QElapsedTimer total;
    total.start();
    while (total.elapsed() < 120'000) {
        const double before = processorSeconds();
        // Waits in the event loop, not polling it, so the wait costs none.
        QEventLoop loop;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
        if (processorSeconds() - before < 0.02)
            return true;
    }
    return false;
}

double mebibytes(qint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

void BM_TwentyFilesOpenMemory(benchmark::State& state)
{
    QTemporaryDir folder;
    QStringList paths;
    for (int i = 0; i < fileCount; ++i)
        paths.append(writeCFile(folder.path(), i));
    if (paths.contains(QString())) {
        state.SkipWithError("the files could not be written");
        return;
    }
    MemoryMap one;
    MemoryMap twenty;
    double withColouring = 0;
    double colouringProcess = 0;
    double colouringEngine = 0;
    for (auto _ : state) {
        LaunchWarmUp::start();
        DeferredIconStyle::install();
        AppDelegate delegate;
        delegate.applicationWillFinishLaunching();
        LaunchWarmUp::finish();
        delegate.openPaths(paths.mid(0, 1));
        MorwickWindowController* controller = delegate.keyWindowController();
        if (!controller || !controller->window() || !settle()) {
            state.SkipWithError("the window with one file never settled");
            return;
        }
        one = MemoryMap::ofThisProcess();
        delegate.openPaths(paths.mid(1));
        if (!settle()) {
            state.SkipWithError("the window with twenty files never settled");
            return;
        }
        const MemoryMap colouring = MemoryMap::ofProcess(BackgroundHighlighterTestAccess::processId());
        withColouring = mebibytes(MemoryMap::ofThisProcess().pssBytes() + colouring.pssBytes());
        colouringProcess = mebibytes(colouring.pssBytes());
        colouringEngine = mebibytes(colouring.filesNamed("javascriptcore").pssBytes);
        // The colouring process ends once requests have paused (for a
        // minute).
        QElapsedTimer ending;
        ending.start();
        while (BackgroundHighlighterTestAccess::processId() != 0 && ending.elapsed() < BackgroundHighlighterTestAccess::defaultIdleEnd() + 30'000) {
            QEventLoop loop;
            QTimer::singleShot(100, &loop, &QEventLoop::quit);
            loop.exec();
        }
        if (BackgroundHighlighterTestAccess::processId() != 0) {
            state.SkipWithError("the colouring process never ended");
            return;
        }
        twenty = MemoryMap::ofThisProcess();
    }
    state.counters["PSS while colouring, both processes (MiB)"] = withColouring;
    state.counters["colouring process PSS (MiB)"] = colouringProcess;
    state.counters["colouring process script engine PSS (MiB)"] = colouringEngine;
    state.counters["PSS (MiB)"] = mebibytes(twenty.pssBytes());
    state.counters["resident (MiB)"] = mebibytes(twenty.residentBytes());
    state.counters["anonymous PSS (MiB)"] = mebibytes(twenty.anonymous().pssBytes);
    state.counters["code PSS (MiB)"] = mebibytes(twenty.codePssBytes());
    const struct {
        const char* name;
        const char* part;
    } libraries[] = {{"script engine", "javascriptcore"}, {"Qt Gui", "libQt6Gui"},    {"Qt Widgets", "libQt6Widgets"},
                     {"Qt Core", "libQt6Core"},           {"this binary", "/bench_"}, {"ICU", "libicu"},
                     {"HarfBuzz", "libharfbuzz"},         {"Qt DBus", "libQt6DBus"}};
    for (const auto& library : libraries) {
        const MemoryMap::Pages pages = twenty.filesNamed(library.part);
        state.counters[std::string(library.name) + " PSS (MiB)"] = mebibytes(pages.pssBytes);
        state.counters[std::string(library.name) + " code PSS (MiB)"] = mebibytes(pages.codePssBytes);
    }
    const double keptPerFile = double(twenty.anonymous().pssBytes - one.anonymous().pssBytes) / (fileCount - 1);
    state.counters["anonymous KiB per open file"] = keptPerFile / 1024.0;
    // Two bytes a character are the text itself; the rest is what the
    // views, the colouring and the undo history keep for it.
    state.counters["anonymous bytes per byte of file"] = keptPerFile / fileBytes;
    if (keptPerFile > 4.0 * fileBytes)
        state.SkipWithError("an open file keeps more than four bytes of memory per byte of its text");
    for (const auto& [name, pages] : twenty.largestFiles(8))
        state.counters["PSS (MiB) of " + name.toStdString()] = mebibytes(pages.pssBytes);
}
BENCHMARK(BM_TwentyFilesOpenMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
