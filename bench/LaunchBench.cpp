// What the launch does before its first window shows a file, in work that a
// later change could bring back unnoticed: the time from the application's
// start (its style set, as main() sets it) through the delegate's launch
// steps to the first painted frame of a window with a file, and the image
// format plugins loaded on the way (each one a library with libraries of its
// own; none is needed to show a text file). The font database is made on a
// worker thread while the delegate's steps run, as main() makes it. The JavaScript engine's library must not be
// in the process before a highlighter is made: linked, it is loaded and
// relocated before main() runs. Nor may Qt Multimedia or Qt PDF, which only
// the media and PDF previews' module links, nor the terminal's, Markdown's,
// the spell checker's and the update feed's libraries, which are opened when
// first called, nor the speech, SVG and print support libraries, which only
// their modules link: none of them is needed to show a C file. The overlays (quick open, the
// command palette, the vault switcher) are made when first asked for: none
// may exist at the first frame. The session bus is connected to on a worker
// while the launch goes on (where none runs, a failed attempt to start one
// that the main thread would otherwise wait for): the main thread's wait
// when it first asks for the bus is reported.
#include "app/AppDelegate.h"
#include "platform/DeferredIconStyle.h"
#include "platform/LaunchWarmUp.h"
#include "platform/LoadedLibraries.h"
#include "window/MorwickWindowController.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <string>

using namespace morwick;

namespace {

// The widgets of a class of ours that exist now.
int widgetsOf(const char* className)
{
    int count = 0;
    for (const QWidget* widget : QApplication::allWidgets())
        count += widget->inherits(className) ? 1 : 0;
    return count;
}

// Notes the first paint of a text view.
class FirstTextPaint : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->inherits("morwick::TextView"))
            painted = true;
        return false;
    }
};

QString writeSource(const QString& folder)
{
    QByteArray text;
    for (int i = 0; text.size() < 100'000; ++i)
        text += "static int count_" + QByteArray::number(i) + "(int x) { return x * " + QByteArray::number(i * 7)
            + "; } // comment\n";
    const QString path = QDir(folder).filePath(QStringLiteral("f00.c"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return path;
}

// The launch of a 100 KB C file, once per process (what it loads is loaded
// once): the style, the delegate's steps before the event loop, the window
// with the file, up to its first painted text.
void BM_LaunchToFirstFrame(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = writeSource(folder.path());
    int plugins = 0;
    int overlays = 0;
    double busWaitMs = 0;
    // Before anything in the benchmark could have made a highlighter.
    const int engineAtStart = LoadedLibraries::count("javascriptcore");
    // The media and PDF previews' libraries: opened with their module when
    // such a preview is first shown.
    const int mediaAtStart = LoadedLibraries::count("libQt6Multimedia");
    const int pdfAtStart = LoadedLibraries::count("libQt6Pdf");
    const auto deferredLibraries = [] {
        int count = 0;
        for (const char* name : {"libvterm", "libcmark-gfm", "libsodium", "libenchant"})
            count += LoadedLibraries::count(name);
        return count;
    };
    const int deferredAtStart = deferredLibraries();
    int deferredAtFrame = 0;
    // Speech, SVG drawings and printing: opened with their modules when
    // first used.
    const auto moduleLibraries = [] {
        int count = 0;
        for (const char* name : {"libQt6TextToSpeech", "libQt6Svg", "libQt6PrintSupport"})
            count += LoadedLibraries::count(name);
        return count;
    };
    const int modulesAtStart = moduleLibraries();
    int modulesAtFrame = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        LaunchWarmUp::start();
        DeferredIconStyle::install();
        FirstTextPaint paint;
        qApp->installEventFilter(&paint);
        AppDelegate delegate;
        LaunchWarmUp::connectBus();
        delegate.applicationWillFinishLaunching();
        LaunchWarmUp::finish();
        // Where the window's first named widget would ask for it.
        QElapsedTimer busClock;
        busClock.start();
        QDBusConnection::sessionBus();
        busWaitMs = double(busClock.nsecsElapsed()) * 1e-6;
        delegate.openPaths({path});
        MorwickWindowController* controller = delegate.keyWindowController();
        while (!paint.painted && clock.elapsed() < 60'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        plugins = LoadedLibraries::count("/imageformats/");
        deferredAtFrame = deferredLibraries();
        modulesAtFrame = moduleLibraries();
        overlays = widgetsOf("morwick::QuickOpenScrimView") + widgetsOf("morwick::VaultSwitcherTableView");
        state.SetIterationTime(double(clock.nsecsElapsed()) * 1e-9);
        qApp->removeEventFilter(&paint);
        if (!controller || !controller->window() || !controller->window()->isVisible() || !paint.painted) {
            state.SkipWithError("the window with the file never showed its text");
            return;
        }
    }
    state.counters["image format plugins loaded"] = plugins;
    state.counters["script engine loaded at start"] = engineAtStart;
    state.counters["multimedia loaded at start"] = mediaAtStart;
    state.counters["PDF loaded at start"] = pdfAtStart;
    state.counters["overlays made"] = overlays;
    state.counters["libraries opened when first called, loaded at start"] = deferredAtStart;
    state.counters["libraries opened when first called, loaded at the first frame"] = deferredAtFrame;
    state.counters["speech, SVG and print support loaded at start"] = modulesAtStart;
    state.counters["speech, SVG and print support loaded at the first frame"] = modulesAtFrame;
    state.counters["main thread's wait for the session bus (ms)"] = busWaitMs;
    if (plugins > 0)
        state.SkipWithError("the first window loads image format plugins before its first frame");
    else if (engineAtStart > 0)
        state.SkipWithError("the JavaScript engine's library is loaded when the process starts");
    else if (mediaAtStart > 0)
        state.SkipWithError("Qt Multimedia is loaded when the process starts");
    else if (pdfAtStart > 0)
        state.SkipWithError("Qt PDF is loaded when the process starts");
    else if (overlays > 0)
        state.SkipWithError("the first window makes overlays that are not shown");
    else if (deferredAtStart > 0)
        state.SkipWithError("a library that is opened when first called is linked to the binary");
    else if (deferredAtFrame > 0)
        state.SkipWithError("the first window with a C file opens the terminal's, Markdown's, spelling's or the update "
                            "feed's library");
    else if (modulesAtStart > 0)
        state.SkipWithError("the speech, SVG or print support library is linked to the binary");
    else if (modulesAtFrame > 0)
        state.SkipWithError("the first window with a C file loads the speech, SVG or print support library");
}
BENCHMARK(BM_LaunchToFirstFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
