// Edits made as one change set: a keystroke at 2,000 and 20,000 carets in a
// text of 7.2 million UTF-16 units, and its undo; trimming trailing
// whitespace on save and converting indentation in an 8 MiB file, and their
// undo. Each is one pass over the text, whatever the number of pieces.
#include "core/AppSettings.h"
#include "core/Document.h"
#include "editor/EditorScrollView.h"
#include "editor/EditorTextView.h"
#include "editor/MultiCursorController.h"
#include "textmodel/TextStorage.h"
#include "textmodel/UndoManager.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

using namespace morwick;

namespace {

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void turn()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

void reportMedians(benchmark::State& state, std::vector<double>& keystrokes, std::vector<double>& undos,
                   const char* first, const char* second)
{
    std::sort(keystrokes.begin(), keystrokes.end());
    std::sort(undos.begin(), undos.end());
    if (!keystrokes.empty())
        state.counters[first] = keystrokes[keystrokes.size() / 2] * 1000;
    if (!undos.empty())
        state.counters[second] = undos[undos.size() / 2] * 1000;
}

// A keystroke at N carets spread evenly over 200,000 lines of 36 units
// (7.2 million units), then its undo; the time of the keystroke is the
// iteration's, the undo's is a counter.
void BM_KeystrokeAtCarets(benchmark::State& state)
{
    const int carets = int(state.range(0));
    QString text;
    text.reserve(7'200'000);
    const QString line = QStringLiteral("    value = compute(left, right);\n");
    while (text.size() + line.size() <= 7'200'000)
        text += line;
    auto document = Document::restoringFrom(std::nullopt, text);
    text = QString();
    EditorTextView* view = EditorTextView::make(*document);
    std::unique_ptr<EditorScrollView> scroll(EditorTextView::makeScrollView(view));
    scroll->resize(900, 700);
    scroll->show();
    turn();
    const int lines = document->textStorage()->paragraphCount() - 1;
    QList<Range> ranges;
    for (int i = 0; i < carets; ++i) {
        const int paragraph = int(qint64(i) * lines / carets);
        ranges.append(Range(document->textStorage()->paragraphStart(paragraph) + 10, 0));
    }
    std::vector<double> keystrokes;
    std::vector<double> undos;
    for (auto _ : state) {
        view->setSelectedRanges(ranges);
        turn();
        auto start = std::chrono::steady_clock::now();
        view->insertText(QStringLiteral("x"));
        const double keystroke = secondsSince(start);
        turn();
        start = std::chrono::steady_clock::now();
        document->undoManager()->undo();
        undos.push_back(secondsSince(start));
        turn();
        keystrokes.push_back(keystroke);
        state.SetIterationTime(keystroke);
    }
    state.counters["units"] = document->textStorage()->length();
    reportMedians(state, keystrokes, undos, "keystroke_median_ms", "undo_median_ms");
    scroll.reset();
}

// An 8 MiB file (UTF-8) of indented lines that end in spaces.
QString indentedLinesWithTrailingSpaces()
{
    QString text;
    const QString line = QStringLiteral("        call(argument, other);   \n");
    while (text.size() + line.size() <= 8 * 1024 * 1024)
        text += line;
    return text;
}

struct OpenFile {
    OpenFile()
    {
        path = folder.filePath(QStringLiteral("big.c"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(indentedLinesWithTrailingSpaces().toUtf8());
        file.close();
        document = Document::contentsOf(path);
        // With a shown view: its layout and its caret follow the edit too.
        view = EditorTextView::make(*document);
        scroll.reset(EditorTextView::makeScrollView(view));
        scroll->resize(900, 700);
        scroll->show();
        view->setSelectedRange(Range(document->textStorage()->length() / 2, 0));
        turn();
    }
    ~OpenFile() { scroll.reset(); }
    QTemporaryDir folder;
    QString path;
    std::unique_ptr<Document> document;
    EditorTextView* view = nullptr;
    std::unique_ptr<EditorScrollView> scroll;
};

// Times `act` on a freshly opened 8 MiB file, then the undo of what it did.
template<typename Act>
void timeWholeBufferEdit(benchmark::State& state, Act act, const char* counter)
{
    std::vector<double> acts;
    std::vector<double> undos;
    for (auto _ : state) {
        state.PauseTiming();
        OpenFile open;
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        act(open);
        const double seconds = secondsSince(start);
        turn();
        start = std::chrono::steady_clock::now();
        open.document->undoManager()->undo();
        undos.push_back(secondsSince(start));
        acts.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    reportMedians(state, acts, undos, counter, "undo_median_ms");
}

void BM_TrimOnSave_8MiB(benchmark::State& state)
{
    timeWholeBufferEdit(
        state, [](OpenFile& open) { open.document->save(open.path, Document::CaretLines::trimmed); }, "save_median_ms");
}

void BM_ConvertIndentation_8MiB(benchmark::State& state)
{
    timeWholeBufferEdit(
        state, [](OpenFile& open) { open.document->convertIndentation(true); }, "convert_median_ms");
}

} // namespace

BENCHMARK(BM_KeystrokeAtCarets)->Arg(2'000)->Arg(20'000)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrimOnSave_8MiB)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertIndentation_8MiB)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
