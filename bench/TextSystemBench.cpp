// The text system on a generated C file of 50 MB and 1.25 million lines:
// storage load to the first painted screen, a keystroke in the middle to the
// repaint, a jump to the end, and the resident memory.
#include "textview/LayoutManager.h"
#include "textview/TextScrollView.h"
#include "textmodel/TextStorage.h"
#include "textview/TextView.h"
#include "textview/TextViewDelegate.h"
#include "textmodel/UndoManager.h"

#include "platform/ProcessMemory.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

using namespace morwick;

namespace {

// generateSource() emits this many lines and shares TargetLength, counted in UTF-16 units, out
// among them.
constexpr int Lines = 1250000;
constexpr qsizetype TargetLength = 50 * 1000 * 1000;

// A C file of 1.25 million lines averaging 40 characters (50 MB as UTF-8).
QString generateSource()
{
    static const char* const shapes[] = {
        "static int compute_%1(int a, int b) {",
        "    int value_%1 = a * %1 + b;     /* scale */",
        "    if (value_%1 > limit) return value_%1;",
        "    total += table[%1 %% 64] ^ flags;",
        "    // keep the running sum in range %1",
        "}",
        "",
        "#define MACRO_%1(x) ((x) + %1)",
    };
    QString text;
    text.reserve(TargetLength + 64);
    QString line;
    for (int i = 0; i < Lines; ++i) {
        line = QString::fromLatin1(shapes[i % 8]);
        line.replace(QStringLiteral("%%"), QStringLiteral("%"));
        line.replace(QStringLiteral("%1"), QString::number(i));
        const qsizetype remaining = TargetLength - text.size() - 1;
        const qsizetype want = remaining / std::max(1, Lines - i);
        if (line.size() < want)
            line += QString(want - line.size(), u' ');
        text += line;
        text += u'\n';
    }
    text.squeeze();
    return text;
}

// Hands the same undo manager to whichever view asks, which lets a benchmark empty the undo
// history without going through the view.
struct Shared : TextViewDelegate {
    UndoManager undo;
    UndoManager* undoManager(TextView*) override { return &undo; }
};

// One window with one editor view on a storage, made once for all cases.
struct Fixture {
    Fixture()
    {
        // Read before the text and the window exist, so that BM_ResidentMemory can subtract what
        // the process held without them.
        baselineBytes = ProcessMemory::residentBytes();
        text = generateSource();
        // A QChar takes two bytes, so this is the size in UTF-16, twice the number of characters.
        textBytes = text.size() * 2;

        TextAttributes attributes;
        attributes.font = QFont(QStringLiteral("DejaVu Sans Mono"));
        attributes.font.setPixelSize(13);
        // Extra spacing of 34 percent of the font's own line height, in whole pixels: a height of
        // 15 gives 5.1, rounded to 5.
        attributes.lineSpacing = std::round(LayoutManager::defaultLineHeight(attributes.font) * 0.34);
        attributes.tabInterval = 4 * QFontMetricsF(attributes.font).horizontalAdvance(QLatin1Char('0'));
        storage.setTextAttributes(attributes);
        layout = new LayoutManager;
        storage.addListener(layout);
        view = new TextView(layout);
        view->setDelegate(&shared);
        view->setTextContainerInset(QSizeF(10, 14));
        scroll.setDocumentView(view);
        scroll.resize(1000, 800);
        scroll.show();
        // Delivers the events of showing the window now, while the storage is still empty, so that
        // they don't fall into the timed load.
        QCoreApplication::processEvents();
    }

    // Works once for each fixture, because it gives up the text after loading it. repaint() paints
    // before it returns, so the time covers both the load and the drawing; dropping the text and
    // reading the memory come after the clock is read.
    double loadToFirstScreenMs()
    {
        QElapsedTimer timer;
        timer.start();
        storage.setString(text);
        view->repaint();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        text = QString(); // the storage holds the only copy now
        loadedBytes = ProcessMemory::residentBytes();
        return ms;
    }

    // Members are destroyed in reverse order, so the scroll view goes before the storage and the
    // delegate declared above it.
    Shared shared;
    TextStorage storage;
    LayoutManager* layout = nullptr;
    TextView* view = nullptr;
    TextScrollView scroll;
    QString text;
    qint64 textBytes = 0;
    qint64 baselineBytes = 0;
    qint64 loadedBytes = 0;
};

// Benchmark functions receive nothing but their State, so main() passes the fixture and the load
// time through these two globals and must set them before the run.
Fixture* fixture = nullptr;
double firstScreenMs = 0;

void BM_LoadToFirstScreen(benchmark::State& state)
{
    // Nothing is loaded here: the loop reports the time main() measured, turned from milliseconds
    // into the seconds that SetIterationTime() takes.
    for (auto _ : state)
        state.SetIterationTime(firstScreenMs / 1000.0);
    state.counters["first_screen_ms"] = firstScreenMs;
    state.counters["lines"] = fixture->storage.paragraphCount();
    state.counters["utf16_MB"] = double(fixture->textBytes) / 1e6;
}

void BM_ResidentMemory(benchmark::State& state)
{
    // The loop has no work to time; the result is in the counters. With 100 MB of text, 250 MB
    // resident and a baseline of 50 MB, the ratios would be 2.5 and 2.0.
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture->loadedBytes);
    const double total = double(fixture->loadedBytes);
    state.counters["rss_MB"] = total / 1e6;
    state.counters["rss_over_text"] = total / double(fixture->textBytes);
    state.counters["rss_above_baseline_over_text"] = (total - double(fixture->baselineBytes)) / double(fixture->textBytes);
}

// Types a character and deletes it again at `at`, alternately, timing each
// keystroke with its repaint.
void typeAndRepaint(benchmark::State& state, int at)
{
    TextView* view = fixture->view;
    view->setSelectedRange(Range(at, 0));
    view->scrollRangeToVisible(Range(at, 0));
    view->setFocus();
    // Paints the jump to the caret before the loop, which keeps it out of the first sample.
    view->repaint();
    std::vector<double> samples;
    bool type = true;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QKeyEvent press(QEvent::KeyPress, type ? Qt::Key_X : Qt::Key_Backspace, Qt::NoModifier,
                        type ? QStringLiteral("x") : QString());
        QCoreApplication::sendEvent(view, &press);
        view->repaint();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1000);
        // An even number of iterations pairs each typed character with its deletion, so the later
        // cases find the text at its former length.
        type = !type;
    }
    std::sort(samples.begin(), samples.end());
    if (!samples.empty()) {
        state.counters["median_ms"] = samples[samples.size() / 2];
        // For 400 samples the median is element 200 and this one element 380. The index stays
        // below the size for any non-empty list.
        state.counters["p95_ms"] = samples[samples.size() * 95 / 100];
    }
    // Drops the undo steps this run recorded, so that they don't pile up into the next case.
    fixture->shared.undo.removeAllActions();
}

void BM_KeystrokeToRepaint(benchmark::State& state)
{
    const TextStorage& storage = fixture->storage;
    typeAndRepaint(state, storage.paragraphStart(storage.paragraphCount() / 2) + 12);
}

// The same keystroke near the end of the text, where the string moves
// almost nothing: the difference to the middle is the string's own memmove.
void BM_KeystrokeNearEnd(benchmark::State& state)
{
    const TextStorage& storage = fixture->storage;
    typeAndRepaint(state, storage.paragraphStart(storage.paragraphCount() - 20) + 12);
}

void BM_ScrollToEnd(benchmark::State& state)
{
    TextView* view = fixture->view;
    bool end = true;
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        view->doCommand(end ? QStringLiteral("moveToEndOfDocument:") : QStringLiteral("moveToBeginningOfDocument:"));
        view->repaint();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        // The way back to the beginning is timed for the benchmark's own figure but left out of
        // the median, so 40 iterations give 20 samples.
        if (end)
            samples.push_back(seconds * 1000);
        end = !end;
    }
    std::sort(samples.begin(), samples.end());
    if (!samples.empty())
        state.counters["to_end_median_ms"] = samples[samples.size() / 2];
    state.counters["at_end_offset"] = fixture->scroll.verticalScrollBar()->maximum();
    // After an even number of iterations the view is back at the beginning, so it is sent to the
    // end once more for the screenshot.
    view->doCommand(QStringLiteral("moveToEndOfDocument:"));
    const QString shot = qEnvironmentVariable("MORWICK_BENCH_SCREENSHOT");
    if (!shot.isEmpty())
        fixture->scroll.grab().save(shot);
}

// A turn of the mouse wheel: the view scrolls three rows and paints, the
// way the event loop paints it. "painted_pixels" is what the view painted
// per frame (the pixels already on screen move with the scroll).
void BM_ScrollThreeRows(benchmark::State& state)
{
    TextView* view = fixture->view;
    view->doCommand(QStringLiteral("moveToBeginningOfDocument:"));
    // Delivers what the jump to the beginning left pending before the filter starts to count.
    QCoreApplication::sendPostedEvents();
    struct PaintCount : QObject {
        qint64 pixels = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint) {
                for (const QRect& rect : static_cast<QPaintEvent*>(event)->region())
                    pixels += qint64(rect.width()) * rect.height();
            }
            // The filter just watches; returning true would keep the paint event from the view.
            return false;
        }
    } count;
    view->installEventFilter(&count);
    const qreal step = 3 * fixture->layout->rowHeight();
    qreal y = 100 * step;
    bool down = true;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Swings between 101 and 100 steps, that is rows 303 and 300. The first turn comes from
        // the beginning of the document and is a longer jump than the rest.
        y += down ? step : -step;
        fixture->scroll.scrollToPoint(QPointF(0, y));
        // A repaint() here would draw the whole view and hide how little a scroll has to paint.
        QCoreApplication::sendPostedEvents();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        down = !down;
    }
    view->removeEventFilter(&count);
    state.counters["painted_pixels"] = double(count.pixels) / double(std::max<qint64>(1, state.iterations()));
}

// A new wrap width: every paragraph gets a new estimated height.
void BM_ResizeWrapped(benchmark::State& state)
{
    // Differs from the fixture's width of 1000, so the first resize already changes the wrapping.
    // Ten iterations end at 1000 again.
    int width = 900;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        fixture->scroll.resize(width, 800);
        fixture->view->repaint();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        width = width == 900 ? 1000 : 900;
    }
}

} // namespace

// UseManualTime() makes the seconds given to SetIterationTime() the reported time. The iteration
// counts are fixed, and the even ones bring the typing, scrolling and resizing cases back to where
// their loops began or to the fixture's width.
BENCHMARK(BM_LoadToFirstScreen)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResidentMemory)->Iterations(1);
BENCHMARK(BM_KeystrokeToRepaint)->UseManualTime()->Iterations(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeNearEnd)->UseManualTime()->Iterations(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollToEnd)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollThreeRows)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResizeWrapped)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Has to come before QApplication, which picks its platform plugin when constructed. A
    // platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Made after the application, which widgets need, and therefore destroyed before it. The load
    // runs outside the benchmarks, so a filter that selects a single case still finds the text in
    // place.
    Fixture f;
    fixture = &f;
    firstScreenMs = f.loadToFirstScreenMs();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixture = nullptr;
    return 0;
}
