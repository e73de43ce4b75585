// Typing at the end of a file in a whole window, as a user types: one key
// press, then the turn of the event loop that follows it, each painted
// before the next key. Two files: a long code file (above the colouring
// limit) and one line of a megabyte of JSON, wrapped. What a keystroke costs
// beyond the row it edits is counted per key: the area repainted in the
// text view, in its gutter, in the status bar and in every other widget of
// the window, the events the key leaves behind, how often it wakes a
// thread other than the main one, how often the status readout shapes its
// text and how many key events go on past the text view.
#include "core/AppSettings.h"
#include "editor/EditorTextView.h"
#include "base/DeferredCalls.h"
#include "support/CodeText.h"
#include "support/TypingWindow.h"
#include "window/CaretReadoutView.h"
#include "window/MorwickWindowController.h"
#include "window/StatusBarView.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPaintEvent>

#include <algorithm>
#include <ctime>
#include <unistd.h>
#include <map>
#include <string>

using namespace morwick;
using namespace morwick::bench;

namespace {

// Counts, for the whole application, the area every paint covers per kind
// of widget, the events delivered, and the key events that went on past the
// widget they were sent to.
class Tally : public QObject {
public:
    explicit Tally(QObject* keyTarget)
        : m_keyTarget(keyTarget)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~Tally() override { QCoreApplication::instance()->removeEventFilter(this); }
    std::map<std::string, qint64> area;
    std::map<int, qint64> events;
    qint64 keyEventsPassedOn = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        ++events[int(event->type())];
        const QEvent::Type type = event->type();
        if ((type == QEvent::ShortcutOverride || type == QEvent::KeyPress || type == QEvent::KeyRelease)
            && watched != m_keyTarget && watched->isWidgetType())
            ++keyEventsPassedOn;
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            qint64 pixels = 0;
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                pixels += qint64(r.width()) * r.height();
            area[watched->metaObject()->className()] += pixels;
        }
        return false;
    }

private:
    QObject* m_keyTarget;
};

// How many times the threads other than the main one were switched to
// (each time one is woken, or preempted).
qint64 otherThreadSwitches()
{
    qint64 switches = 0;
    const QString self = QString::number(getpid());
    QDirIterator tasks(QStringLiteral("/proc/self/task"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (tasks.hasNext()) {
        const QString task = tasks.next();
        if (task.endsWith(QLatin1Char('/') + self))
            continue;
        QFile status(task + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
                switches += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
    }
    return switches;
}

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

QByteArray jsonLine(int length)
{
    QByteArray text = "[";
    text.reserve(length + 128);
    for (int i = 0; text.size() < length; ++i)
        text += "{\"id\":" + QByteArray::number(i) + ",\"name\":\"item" + QByteArray::number(i)
            + "\",\"tags\":[\"a\",\"b\"],\"value\":" + QByteArray::number(i * 0.25) + "},";
    text.truncate(length - 1);
    text += "]";
    return text;
}

void typeInWindow(benchmark::State& state, const QString& name, const QByteArray& contents)
{
    AppSettings::setWordWrap(true);
    TypingWindow window(name, contents);
    MorwickWindowController& controller = window.controller();
    EditorTextView* view = window.view();
    pressKey(view, Qt::Key_End, Qt::ControlModifier, QString());
    runEventsFor(300);

    Tally tally(view);
    CaretReadoutView* readout = controller.statusBar()->caretLabel();
    const quint64 shapedBefore = readout->shapedCount();
    const quint64 deferredBefore = DeferredCalls::postedEventCount();
    qint64 switchesBefore = otherThreadSwitches();
    qint64 paintsBefore = 0;
    qint64 steadyWakeUps = 0;
    qint64 steadyKeys = 0;
    qint64 steadyTextArea = 0;
    qint64 textAreaBefore = 0;
    qint64 keys = 0;
    double cpu = 0;
    for (auto _ : state) {
        const double before = cpuSeconds();
        pressKey(view, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        cpu += cpuSeconds() - before;
        ++keys;
        // Wake-ups are counted on the keys that repaint only what they
        // changed; a key whose wrapped line gains a row repaints the whole
        // view, whose large fills the raster engine spreads over its pool.
        const qint64 switches = otherThreadSwitches();
        const qint64 textArea = tally.area["morwick::EditorTextView"];
        if (tally.events[QEvent::Paint] - paintsBefore <= 3) {
            steadyWakeUps += switches - switchesBefore;
            steadyTextArea += textArea - textAreaBefore;
            ++steadyKeys;
        }
        switchesBefore = switches;
        paintsBefore = tally.events[QEvent::Paint];
        textAreaBefore = textArea;
    }
    const double wakeUps = double(steadyWakeUps) / double(std::max<qint64>(1, steadyKeys));
    const auto perKey = [&](qint64 value) { return double(value) / double(keys); };
    const double viewArea = double(view->width()) * view->height();
    qint64 other = 0;
    for (const auto& [kind, pixels] : tally.area) {
        if (kind != "morwick::EditorTextView" && kind != "morwick::LineNumberRulerView" && kind != "QLabel"
            && kind != "morwick::StatusBarView" && kind != "morwick::CaretReadoutView")
            other += pixels;
    }
    const double paints = perKey(tally.events[QEvent::Paint]);
    // A key's posted events: the window's one request to paint, and at most
    // one run of the work each part defers to the end of the turn.
    const double posted = perKey(tally.events[QEvent::MetaCall] + tally.events[QEvent::LayoutRequest]
                                 + tally.events[QEvent::UpdateRequest]
                                 + qint64(DeferredCalls::postedEventCount() - deferredBefore));
    const double timers = perKey(tally.events[QEvent::Timer]);
    const double textShare = perKey(tally.area["morwick::EditorTextView"]) / viewArea;
    state.counters["cpu ms per key"] = cpu / double(keys) * 1000;
    state.counters["text view share per key"] = textShare;
    state.counters["status bar px per key"] = perKey(tally.area["morwick::StatusBarView"] + tally.area["QLabel"]
                                                     + tally.area["morwick::CaretReadoutView"]);
    state.counters["other widgets px per key"] = perKey(other);
    state.counters["paints per key"] = paints;
    state.counters["posted events per key"] = posted;
    state.counters["timer events per key"] = timers;
    state.counters["other thread wake-ups per key"] = wakeUps;
    const double shaped = perKey(qint64(readout->shapedCount() - shapedBefore));
    const double passedOn = perKey(tally.keyEventsPassedOn);
    state.counters["readout shapings per key"] = shaped;
    state.counters["key events past the view per key"] = passedOn;
    const double steadyText = double(steadyTextArea) / double(std::max<qint64>(1, steadyKeys));
    state.counters["text view px per steady key"] = steadyText;
    // What a key must paint: its row from a little before the edit to a
    // little after what it typed (and the whole view each time the wrapped
    // line gains a row) and the status readout, which paints itself whole,
    // so the bar under it stays as it is. Every other widget of the window (an empty overlay above the
    // editor, the column and window behind the status bar) stays unpainted.
    // What it leaves behind: one request to paint, one run of the deferred
    // work, no timer fired and no other thread woken. The readout's text is
    // drawn from glyphs shaped once (only a digit or word seen for the
    // first time is shaped), and the typed key stops at the view: it is
    // neither offered to the widgets above it nor looked up as a shortcut.
    if (textShare > 0.04 || perKey(other) > 20'000 || paints > 2.5 || posted > 2.2 || timers > 0.1
        || wakeUps > 0.2 || shaped > 0.1 || passedOn > 0 || steadyText > 10'000) {
        static std::string message;
        message = QStringLiteral("a keystroke costs more than its row, the readout and one deferred turn (text %1 "
                                 "of the view, %2 px in other widgets, %3 paints, %4 posted events, %5 timers, %6 "
                                 "other thread wake-ups, %7 readout shapings, %8 key events past the view, %9 px "
                                 "of the text view on a key that adds no row)")
                      .arg(textShare)
                      .arg(perKey(other))
                      .arg(paints)
                      .arg(posted)
                      .arg(timers)
                      .arg(wakeUps)
                      .arg(shaped)
                      .arg(passedOn)
                      .arg(steadyText)
                      .toStdString();
        state.SkipWithError(message.c_str());
    }
}

void BM_TypeAtEndOfLongCodeFile(benchmark::State& state)
{
    typeInWindow(state, QStringLiteral("big.c"), codeText(int(state.range(0))));
}
BENCHMARK(BM_TypeAtEndOfLongCodeFile)->Arg(200'000)->Iterations(200)->Unit(benchmark::kMicrosecond);

void BM_TypeAtEndOfWrappedJsonLine(benchmark::State& state)
{
    typeInWindow(state, QStringLiteral("long.json"), jsonLine(int(state.range(0))));
}
BENCHMARK(BM_TypeAtEndOfWrappedJsonLine)->Arg(1'000'000)->Iterations(200)->Unit(benchmark::kMicrosecond);

} // namespace
