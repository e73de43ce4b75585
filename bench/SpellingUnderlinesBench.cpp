// Checking spelling while typing in a whole window showing about 5 MB of
// prose with a misspelling every few dozen words.
//
// Per keystroke, typed at the start, the middle and the end of the text: the
// CPU the main thread spends on the key and everything it sets off until the
// shown words are checked again and painted (the key, its deferred work, the
// check's hand-off, the answer's arrival and the repaint), with checking on
// and, for comparison, off; and how long after the key the answer lands.
// Nothing of it may grow with the file: it is what a keystroke costs in a
// short text.
//
// After a jump to another part of the text: how long until the underlines of
// the newly shown screen land, and until the margin around it is checked
// too, and the main thread's CPU meanwhile (the new screen's layout and
// paint included).
#include "core/AppSettings.h"
#include "editor/EditorTextView.h"
#include "editor/SpellingPart.h"
#include "editor/SpellingUnderlines.h"
#include "platform/SpellChecker.h"
#include "textmodel/TextStorage.h"
#include "support/TypingWindow.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

using namespace morwick;
using namespace morwick::bench;

namespace {

double threadCpuMicroseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

// About `size` bytes of prose: paragraphs of one long line each (wrapped by
// the view), a blank line between them, and one word in thirty misspelled.
QByteArray proseText(qsizetype size)
{
    static const char* const words[] = {
        "the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog", "and", "then", "runs", "into", "forest",
        "where", "many", "trees", "grow", "tall", "under", "bright", "summer", "light", "people", "walk", "along",
        "quiet", "paths", "talking", "about", "their", "work", "family", "weather", "market", "prices", "river",
        "water", "stone", "bridge", "village", "church", "morning", "evening", "window", "garden", "flowers",
        "because", "although", "however", "therefore", "question", "answer", "letter", "number", "history"};
    static const char* const misspelled[] = {"teh", "recieve", "wierd", "definately", "seperate", "occured",
                                             "untill", "tommorow", "beleive", "acheive", "neccessary", "goverment"};
    QByteArray text;
    text.reserve(size + 1024);
    quint32 state = 12345;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    while (text.size() < size) {
        const int sentences = 3 + int(next() % 4);
        for (int s = 0; s < sentences; ++s) {
            const int count = 8 + int(next() % 10);
            for (int w = 0; w < count; ++w) {
                QByteArray word = next() % 30 == 0 ? misspelled[next() % std::size(misspelled)]
                                                   : words[next() % std::size(words)];
                if (w == 0)
                    word[0] = char(word[0] - 'a' + 'A');
                text += word;
                text += w + 1 == count ? ". " : " ";
            }
        }
        text.chop(1);
        text += "\n\n";
    }
    return text;
}

// Runs the event loop, sleeping while nothing happens, until `done` holds or
// `milliseconds` pass; whether it held.
template <typename Condition>
bool waitFor(Condition done, int milliseconds)
{
    QTimer tick;
    tick.start(2);
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

struct KeyCosts {
    double medianMicroseconds = 0;
    double maxMicroseconds = 0;
    double medianLatencyMilliseconds = 0;
};

double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0 : samples[samples.size() / 2];
}

// Types `keys` characters at `offset`, each followed by everything it sets
// off until the shown words are checked and painted.
KeyCosts typeAt(EditorTextView* view, int offset, int keys)
{
    SpellingUnderlines& spelling = view->spelling().underlines();
    view->setSelectedRange(Range(offset, 0));
    view->scrollRangeToVisible(Range(offset, 0));
    waitFor([&spelling] { return spelling.isUpToDate(); }, 10000);
    runEventsFor(100);
    static const QString typed = QStringLiteral("teh quick brwn fox jumpd ovr ");
    std::vector<double> cpu;
    std::vector<double> latency;
    for (int k = 0; k < keys; ++k) {
        const QString text = typed.mid(k % typed.size(), 1);
        const Qt::Key key
            = text == QLatin1String(" ") ? Qt::Key_Space : Qt::Key(Qt::Key_A + (text[0].unicode() - u'a'));
        QElapsedTimer clock;
        clock.start();
        const double before = threadCpuMicroseconds();
        pressKey(view, key, Qt::NoModifier, text);
        waitFor([&spelling] { return spelling.isUpToDate(); }, 10000);
        latency.push_back(double(clock.nsecsElapsed()) / 1e6);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        cpu.push_back(threadCpuMicroseconds() - before);
    }
    KeyCosts costs;
    costs.medianMicroseconds = median(cpu);
    costs.maxMicroseconds = *std::max_element(cpu.begin(), cpu.end());
    costs.medianLatencyMilliseconds = median(latency);
    return costs;
}

void spellingWhileTyping(benchmark::State& state)
{
    const QByteArray contents = proseText(5'000'000);
    SpellChecker::shared().isAvailable();
    for (auto _ : state) {
        AppSettings::setContinuousSpellChecking(false);
        TypingWindow window(QStringLiteral("big.txt"), contents);
        EditorTextView* view = window.view();
        SpellingUnderlines& spelling = view->spelling().underlines();
        QElapsedTimer turnedOn;
        turnedOn.start();
        AppSettings::setContinuousSpellChecking(true);
        waitFor([&spelling] { return spelling.isUpToDate(); }, 30000);
        state.counters["ms from turning on to underlines"] = double(turnedOn.nsecsElapsed()) / 1e6;
        state.counters["underlines on first screen"] = double(
            spelling.underlines(Range(0, view->textStorage()->length())).size());

        const int length = view->textStorage()->length();
        const int middle = int(view->string().indexOf(u'\n', length / 2)) + 2;
        const struct {
            const char* name;
            int offset;
        } places[] = {{"start", 0}, {"middle", middle}, {"end", length}};
        double worst = 0;
        for (const auto& place : places) {
            AppSettings::setContinuousSpellChecking(false);
            const KeyCosts off = typeAt(view, place.offset, 60);
            AppSettings::setContinuousSpellChecking(true);
            const KeyCosts on = typeAt(view, place.offset, 120);
            const std::string at = place.name;
            state.counters["us per key, on, " + at] = on.medianMicroseconds;
            state.counters["us per key, off, " + at] = off.medianMicroseconds;
            state.counters["us worst key, on, " + at] = on.maxMicroseconds;
            state.counters["ms key to underlines, " + at] = on.medianLatencyMilliseconds;
            worst = std::max(worst, on.maxMicroseconds);
        }

        // Jumps to twenty places spread over the text.
        std::vector<double> shown;
        std::vector<double> landed;
        std::vector<double> cpu;
        for (int j = 0; j < 20; ++j) {
            const int target = int((qint64(length) * (2 * j + 1)) / 41);
            const double before = threadCpuMicroseconds();
            QElapsedTimer clock;
            clock.start();
            view->setSelectedRange(Range(target, 0));
            view->scrollRangeToVisible(Range(target, 0));
            waitFor([&spelling] { return spelling.isShownTextChecked(); }, 30000);
            shown.push_back(double(clock.nsecsElapsed()) / 1e6);
            waitFor([&spelling] { return spelling.isUpToDate(); }, 30000);
            landed.push_back(double(clock.nsecsElapsed()) / 1e6);
            QCoreApplication::processEvents();
            cpu.push_back(threadCpuMicroseconds() - before);
        }
        state.counters["ms jump to shown underlines, median"] = median(shown);
        state.counters["ms jump to shown underlines, worst"] = *std::max_element(shown.begin(), shown.end());
        state.counters["ms jump to margin checked, median"] = median(landed);
        state.counters["ms jump to margin checked, worst"] = *std::max_element(landed.begin(), landed.end());
        state.counters["us main thread per jump, median"] = median(cpu);
        state.counters["characters checked"] = double(spelling.checkedCharacterCount());
        state.SetIterationTime(worst / 1e6);
        AppSettings::setContinuousSpellChecking(false);
    }
}

} // namespace

BENCHMARK(spellingWhileTyping)
    ->Name("BM_SpellingWhileTyping")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMicrosecond);
