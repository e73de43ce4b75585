// A document that is one very long line (minified JSON): a keystroke near
// its start and a caret move, each with the repaint that follows, with
// wrapping off and on; typing at the end of the wrapped line, with what each
// key lays out and repaints; and the processor time the idle app spends
// while the caret blinks; and a key typed into unwrapped lines of a few
// hundred to a few thousand characters, in their middle and at their end.
// Costs must not grow with the length of the line.
#include "core/AppSettings.h"
#include "core/Document.h"
#include "editor/EditorScrollView.h"
#include "editor/EditorTextView.h"
#include "textview/LayoutManager.h"
#include "textmodel/TextStorage.h"
#include "support/PaintedArea.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace morwick;

namespace {

struct Pane {
    QTemporaryDir folder;
    std::unique_ptr<Document> document;
    std::unique_ptr<EditorScrollView> scrollView;
    EditorTextView* view = nullptr;
};

// One line of JSON records, `length` UTF-16 units long, without a line break.
QString minifiedJson(int length)
{
    QString text;
    text.reserve(length + 128);
    text += u'[';
    for (int i = 0; text.size() < length; ++i)
        text += QStringLiteral("{\"id\":%1,\"name\":\"item%1\",\"tags\":[\"a\",\"b\"],\"value\":%2},")
                    .arg(i)
                    .arg(i * 0.25);
    text.truncate(length - 1);
    text += u']';
    return text;
}

void runEventsFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// The file opened in an 800 × 600 pane with the caret near the start of the
// line, focused, after its colouring has settled.
std::unique_ptr<Pane> openLongLine(int length, bool wrap)
{
    AppSettings::setWordWrap(wrap);
    auto pane = std::make_unique<Pane>();
    const QString path = QDir(pane->folder.path()).filePath(QStringLiteral("long.json"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(minifiedJson(length).toUtf8());
    file.close();
    pane->document = Document::contentsOf(path);
    pane->view = EditorTextView::make(*pane->document);
    pane->scrollView.reset(EditorTextView::makeScrollView(pane->view));
    pane->scrollView->resize(800, 600);
    pane->scrollView->show();
    pane->scrollView->activateWindow();
    pane->view->setFocus();
    pane->view->setSelectedRange(Range(40, 0));
    pane->view->scrollRangeToVisible(Range(40, 0));
    runEventsFor(300);
    return pane;
}

// Times `step` with the events it posts and the repaint of the whole pane.
template<typename Step>
void timeSteps(benchmark::State& state, Pane& pane, Step step)
{
    std::vector<double> samples;
    bool even = true;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        step(even);
        QCoreApplication::processEvents();
        pane.scrollView->repaint();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1000);
        even = !even;
    }
    std::sort(samples.begin(), samples.end());
    if (!samples.empty()) {
        state.counters["median_ms"] = samples[samples.size() / 2];
        state.counters["max_ms"] = samples.back();
    }
}

// Types a character near the start of the line and deletes it again.
void BM_LongLineKeystroke(benchmark::State& state)
{
    auto pane = openLongLine(int(state.range(0)), state.range(1) != 0);
    timeSteps(state, *pane, [&](bool type) {
        QKeyEvent press(QEvent::KeyPress, type ? Qt::Key_X : Qt::Key_Backspace, Qt::NoModifier,
                        type ? QStringLiteral("x") : QString());
        QCoreApplication::sendEvent(pane->view, &press);
    });
}

// Moves the caret one character right, then back.
void BM_LongLineCaretMove(benchmark::State& state)
{
    auto pane = openLongLine(int(state.range(0)), state.range(1) != 0);
    timeSteps(state, *pane, [&](bool right) {
        pane->view->doCommand(right ? QStringLiteral("moveRight:") : QStringLiteral("moveLeft:"));
    });
}

// Types at the end of the wrapped line, as a user types: each key painted
// before the next. Each key lays out only the row it types into and repaints
// only that row (and the whole view when the line gains a row). The counters
// give the characters laid out and the share of the view repainted per key.
void BM_LongLineTypingAtEnd(benchmark::State& state)
{
    auto pane = openLongLine(int(state.range(0)), true);
    EditorTextView* view = pane->view;
    const int end = view->textStorage()->length();
    view->setSelectedRange(Range(end, 0));
    view->scrollRangeToVisible(Range(end, 0));
    view->insertText(QStringLiteral("x"));
    runEventsFor(100);
    PaintedArea painted(view);
    LayoutManager* layout = view->layoutManager();
    layout->resetLayoutCount();
    qint64 keys = 0;
    qint64 area = 0;
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        view->insertText(QStringLiteral("x"));
        QCoreApplication::processEvents();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1000);
        area += painted.take();
        ++keys;
    }
    std::sort(samples.begin(), samples.end());
    const double shaped = double(layout->shapedCharacterCount()) / double(keys);
    const double share = double(area) / double(keys) / (double(view->width()) * view->height());
    state.counters["median_ms"] = samples[samples.size() / 2];
    state.counters["characters laid out per key"] = shaped;
    state.counters["view share per key"] = share;
    // A row is about a hundred characters; a new row every hundred keys
    // repaints the view once.
    if (shaped > 400 || share > 0.1) {
        static std::string message;
        message = QStringLiteral("a key reflows or repaints far more than its row (%1 characters, %2 of the view)")
                      .arg(shaped)
                      .arg(share)
                      .toStdString();
        state.SkipWithError(message.c_str());
    }
}

// A line of words `length` characters long, the words parted by blanks or
// by tabs, between short lines of code.
QString unwrappedLineFile(int length, bool tabs)
{
    QString line;
    for (int i = 0; line.size() < length; ++i)
        line += QStringLiteral("word%1").arg(i % 100, 2, 10, QLatin1Char('0')) + (tabs && i % 3 == 2 ? u'\t' : u' ');
    line.truncate(length);
    QString text;
    for (int i = 0; i < 20; ++i)
        text += QStringLiteral("    int value%1 = %1;\n").arg(i);
    text += line + u'\n';
    for (int i = 20; i < 40; ++i)
        text += QStringLiteral("    int value%1 = %1;\n").arg(i);
    return text;
}

// Types a character into the middle (0) or at the end (1) of an unwrapped
// line and deletes it again, each key with the events it posts and the
// repaint they ask for. The counter gives the characters laid out per key.
void BM_UnwrappedLineKeystroke(benchmark::State& state)
{
    const int length = int(state.range(0));
    const bool atEnd = state.range(1) != 0;
    AppSettings::setWordWrap(false);
    Pane pane;
    const QString path = QDir(pane.folder.path()).filePath(QStringLiteral("line.cpp"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(unwrappedLineFile(length, state.range(2) != 0).toUtf8());
    file.close();
    pane.document = Document::contentsOf(path);
    pane.view = EditorTextView::make(*pane.document);
    pane.scrollView.reset(EditorTextView::makeScrollView(pane.view));
    pane.scrollView->resize(800, 600);
    pane.scrollView->show();
    pane.scrollView->activateWindow();
    pane.view->setFocus();
    EditorTextView* view = pane.view;
    const int lineStart = view->textStorage()->paragraphStart(20);
    const int at = lineStart + (atEnd ? length : length / 2);
    view->setSelectedRange(Range(at, 0));
    view->scrollRangeToVisible(Range(at, 0));
    runEventsFor(300);
    LayoutManager* layout = view->layoutManager();
    // The first key may lay the line out once more.
    for (const auto& [key, text] : {std::pair{Qt::Key_X, QStringLiteral("x")}, std::pair{Qt::Key_Backspace, QString()}}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(view, &press);
        QCoreApplication::processEvents();
    }
    layout->resetLayoutCount();
    qint64 keys = 0;
    std::vector<double> samples;
    bool type = true;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QKeyEvent press(QEvent::KeyPress, type ? Qt::Key_X : Qt::Key_Backspace, Qt::NoModifier,
                        type ? QStringLiteral("x") : QString());
        QCoreApplication::sendEvent(view, &press);
        QCoreApplication::processEvents();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1e6);
        type = !type;
        ++keys;
    }
    std::sort(samples.begin(), samples.end());
    state.counters["median_us"] = samples[samples.size() / 2];
    state.counters["characters laid out per key"] = double(layout->shapedCharacterCount()) / double(keys);
}

// The share of one core the idle app uses while the caret blinks.
void BM_LongLineIdleBlink(benchmark::State& state)
{
    auto pane = openLongLine(int(state.range(0)), state.range(1) != 0);
    const auto cpuSeconds = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    };
    double share = 0;
    for (auto _ : state) {
        const double cpu0 = cpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        runEventsFor(3000);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        share = (cpuSeconds() - cpu0) / wall;
        state.SetIterationTime(wall);
    }
    state.counters["cpu_percent"] = share * 100;
}

} // namespace

BENCHMARK(BM_LongLineKeystroke)
    ->ArgsProduct({{100000, 1000000, 4000000}, {0, 1}})
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongLineCaretMove)
    ->ArgsProduct({{1000000}, {0, 1}})
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongLineTypingAtEnd)
    ->Arg(1000000)
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);
// Line lengths (40 is the short-line reference), where the key goes (middle,
// end), and whether tabs part the words.
BENCHMARK(BM_UnwrappedLineKeystroke)
    ->ArgsProduct({{40, 200, 1000, 6000, 8192}, {0, 1}, {0, 1}})
    ->UseManualTime()
    ->Iterations(400)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LongLineIdleBlink)
    ->ArgsProduct({{1000000}, {0, 1}})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
