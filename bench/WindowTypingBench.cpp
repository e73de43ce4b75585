// Typing at the end of a file in a whole window, as a user types: one key
// press, then the turn of the event loop that follows it, each painted
// before the next key. Two files: a long code file (above the colouring
// limit) and one line of a megabyte of JSON, wrapped. What a keystroke costs
// beyond the row it edits is counted per key: the area repainted in the
// text view, in its gutter, in the status bar and in every other widget of
// the window, and the events the key leaves behind.
#include "core/AppSettings.h"
#include "editor/EditorTextView.h"
#include "support/CodeText.h"
#include "window/MorwickWindowController.h"
#include "window/PaneViewController.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <ctime>
#include <map>
#include <memory>
#include <string>

using namespace morwick;

namespace {

// Counts, for the whole application, the area every paint covers per kind
// of widget and the events delivered.
class Tally : public QObject {
public:
    Tally() { QCoreApplication::instance()->installEventFilter(this); }
    ~Tally() override { QCoreApplication::instance()->removeEventFilter(this); }
    std::map<std::string, qint64> area;
    std::map<int, qint64> events;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        ++events[int(event->type())];
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            qint64 pixels = 0;
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                pixels += qint64(r.width()) * r.height();
            area[watched->metaObject()->className()] += pixels;
        }
        return false;
    }
};

// A key as the window system delivers it: the shortcut check, the press
// and the release.
void pressKey(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QKeyEvent shortcut(QEvent::ShortcutOverride, key, modifiers, text);
    QCoreApplication::sendEvent(target, &shortcut);
    if (!shortcut.isAccepted()) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(target, &press);
    }
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(target, &release);
}

void runEventsFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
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
    EditorTextView::installDocumentViewFactory();
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(name);
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(contents);
    }
    MorwickWindowController controller(false);
    QWidget* window = controller.window();
    window->resize(1400, 900);
    window->show();
    window->activateWindow();
    controller.open(path, std::nullopt, true, OpenPolicy::insertAfterActive);
    runEventsFor(300);
    EditorTextView* view = controller.focusedPane()->activeTab()->textView;
    view->setFocus();
    pressKey(view, Qt::Key_End, Qt::ControlModifier, QString());
    runEventsFor(300);

    Tally tally;
    qint64 keys = 0;
    double cpu = 0;
    for (auto _ : state) {
        const double before = cpuSeconds();
        pressKey(view, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        cpu += cpuSeconds() - before;
        ++keys;
    }
    const auto perKey = [&](qint64 value) { return double(value) / double(keys); };
    const double viewArea = double(view->width()) * view->height();
    qint64 other = 0;
    for (const auto& [kind, pixels] : tally.area) {
        if (kind != "morwick::EditorTextView" && kind != "morwick::LineNumberRulerView" && kind != "QLabel"
            && kind != "morwick::StatusBarView")
            other += pixels;
    }
    const double paints = perKey(tally.events[QEvent::Paint]);
    const double posted = perKey(tally.events[QEvent::MetaCall] + tally.events[QEvent::LayoutRequest]);
    const double textShare = perKey(tally.area["morwick::EditorTextView"]) / viewArea;
    state.counters["cpu ms per key"] = cpu / double(keys) * 1000;
    state.counters["text view share per key"] = textShare;
    state.counters["status bar px per key"] = perKey(tally.area["morwick::StatusBarView"] + tally.area["QLabel"]);
    state.counters["other widgets px per key"] = perKey(other);
    state.counters["paints per key"] = paints;
    state.counters["posted events per key"] = posted;
    // What a key must paint: its row from a little before the edit (and the
    // whole view each time the wrapped line gains a row), the status readout
    // and the status bar under it. Every other widget of the window (an
    // empty overlay above the editor, the column and window behind the
    // status bar) stays unpainted.
    if (textShare > 0.04 || perKey(other) > 20'000 || paints > 4.5) {
        static std::string message;
        message = QStringLiteral("a keystroke paints more than its row and the readout (text %1 of the view, "
                                 "%2 px in other widgets, %3 paints)")
                      .arg(textShare)
                      .arg(perKey(other))
                      .arg(paints)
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
