// Check Document Now on 5 MB of prose whose one misspelled word is the last:
// the time the main thread is blocked (sending the command, then taking the
// word: selecting and showing it) and the time until the word is selected.
// Once with a few words used again and again, once with every word of the
// installed American English dictionary, which the checker is asked about
// one by one.
#include "core/Document.h"
#include "editor/EditorScrollView.h"
#include "editor/EditorTextView.h"
#include "editor/SpellingPart.h"
#include "platform/SpellChecker.h"
#include "textmodel/TextStorage.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QVBoxLayout>

#include <memory>

using namespace morwick;

namespace {

constexpr qsizetype proseSize = 5 * 1024 * 1024;

// About 5 MB of sentences of `words`, then one misspelled word.
QString bigProse(const QStringList& words)
{
    QString text;
    text.reserve(proseSize + 64);
    for (int i = 0; text.size() < proseSize; ++i) {
        for (int k = 0; k < 12; ++k) {
            text += words[(qsizetype(i) * 12 + k) % words.size()];
            text += k == 11 ? QStringLiteral(".\n") : QStringLiteral(" ");
        }
    }
    text += QStringLiteral("The lasst word.\n");
    return text;
}

// Two dozen common words.
QStringList fewWords()
{
    return {
        QStringLiteral("the"),      QStringLiteral("river"),   QStringLiteral("carried"), QStringLiteral("small"),
        QStringLiteral("boats"),    QStringLiteral("towards"), QStringLiteral("a"),       QStringLiteral("market"),
        QStringLiteral("where"),    QStringLiteral("traders"), QStringLiteral("sold"),    QStringLiteral("salt"),
        QStringLiteral("and"),      QStringLiteral("timber"),  QStringLiteral("every"),   QStringLiteral("morning"),
        QStringLiteral("before"),   QStringLiteral("noon"),    QStringLiteral("while"),   QStringLiteral("children"),
        QStringLiteral("watched"),  QStringLiteral("from"),    QStringLiteral("bridges"), QStringLiteral("above"),
    };
}

// The words of the dictionary the setup installs (its stems that are words
// by themselves), or none where it is missing.
QStringList dictionaryWords()
{
    QFile file(QStringLiteral("/usr/share/hunspell/en_US.dic"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList words;
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The first line is the count.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString word = QString::fromUtf8(lines[i].left(lines[i].indexOf('/'))).trimmed();
        bool letters = !word.isEmpty();
        for (const QChar c : word)
            letters = letters && c.isLetter();
        // A stem that only takes affixes is no word by itself.
        if (letters && word.size() > 1 && word.at(1).isLower() && SpellChecker::shared().isCorrect(word))
            words << word;
    }
    return words;
}

void checkDocumentNow(benchmark::State& state, const QStringList& words)
{
    if (words.isEmpty()) {
        state.SkipWithError("no dictionary");
        return;
    }
    SpellChecker::shared().isAvailable();
    auto document = std::make_unique<Document>();
    document->textStorage()->setString(bigProse(words));
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    EditorTextView* view = EditorTextView::make(*document);
    layout->addWidget(EditorTextView::makeScrollView(view), 1);
    window.resize(900, 700);
    window.show();
    QCoreApplication::processEvents();

    double worstBlockedMs = 0;
    double worstFoundMs = 0;
    for (auto _ : state) {
        view->setSelectedRange(Range(0, 0));
        view->scrollRangeToVisible(Range(0, 0));
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        QElapsedTimer blocked;
        blocked.start();
        view->perform(QStringLiteral("checkSpelling:"), nullptr);
        double blockedMs = double(blocked.nsecsElapsed()) / 1e6;
        // Each turn of the event loop is timed on its own: the one that
        // takes the word is the other stretch the main thread is busy.
        while (view->spelling().isFindingMisspelling()) {
            QThread::msleep(1);
            blocked.restart();
            QCoreApplication::processEvents();
            blockedMs = std::max(blockedMs, double(blocked.nsecsElapsed()) / 1e6);
        }
        worstBlockedMs = std::max(worstBlockedMs, blockedMs);
        worstFoundMs = std::max(worstFoundMs, double(clock.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(view->selectedRange());
    }
    state.counters["found_at"] = double(view->selectedRange().loc);
    state.counters["worst_blocked_ms"] = worstBlockedMs;
    state.counters["worst_found_ms"] = worstFoundMs;
}

void BM_CheckDocumentNowOnFiveMegabytesOfFewWords(benchmark::State& state)
{
    checkDocumentNow(state, fewWords());
}
BENCHMARK(BM_CheckDocumentNowOnFiveMegabytesOfFewWords)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CheckDocumentNowOnFiveMegabytesOfTheWholeDictionary(benchmark::State& state)
{
    checkDocumentNow(state, dictionaryWords());
}
BENCHMARK(BM_CheckDocumentNowOnFiveMegabytesOfTheWholeDictionary)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
