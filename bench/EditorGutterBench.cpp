// The per-keystroke and per-paint costs of the gutter and the decorations
// over the text, far down a document of a million lines: only the visible
// lines are measured, the line table is never copied, and a blank line looks
// at most 500 lines each way for its neighbours.
#include "core/Document.h"
#include "editor/EditorScrollView.h"
#include "editor/EditorTextView.h"
#include "editor/IndentGuidesPart.h"
#include "editor/LineNumberRulerView.h"
#include "textmodel/TextStorage.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

using namespace morwick;

namespace {

struct Pane {
    std::unique_ptr<Document> document;
    std::unique_ptr<EditorScrollView> scrollView;
    EditorTextView* view = nullptr;
    LineNumberRulerView* gutter = nullptr;
};

// A code file of `lines` lines (an indented block with a blank line every
// eight lines), shown 800 × 600 and scrolled to its middle.
Pane openMiddle(const QString& folder, int lines)
{
    QString text;
    text.reserve(lines * 16);
    for (int i = 0; i < lines; ++i)
        text += (i % 8 == 0) ? QStringLiteral("block {\n") : (i % 8 == 4 ? QStringLiteral("\n") : QStringLiteral("        inner;\n"));
    const QString path = QDir(folder).filePath(QStringLiteral("big.cpp"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text.toUtf8());
    file.close();
    Pane pane;
    pane.document = Document::contentsOf(path);
    pane.view = EditorTextView::make(*pane.document);
    pane.scrollView.reset(EditorTextView::makeScrollView(pane.view));
    pane.scrollView->resize(800, 600);
    pane.scrollView->show();
    pane.gutter = qobject_cast<LineNumberRulerView*>(pane.scrollView->verticalRuler());
    const int middle = int(pane.document->textStorage()->length() / 2);
    pane.view->setSelectedRange(Range(middle, 0));
    pane.view->scrollRangeToVisible(Range(middle, 0));
    QCoreApplication::processEvents();
    return pane;
}

// Typing one character in the middle of a document, with the gutter's
// refresh and repaint that follow it: the same cost for a thousand lines and
// for a million.
void BM_GutterKeystroke(benchmark::State& state)
{
    QTemporaryDir folder;
    Pane pane = openMiddle(folder.path(), int(state.range(0)));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pane.view->insertText(QStringLiteral("x"));
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(pane.gutter->grab());
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["labels"] = double(pane.gutter->visibleLineLabels().size());
}

// The visible labels with their fold marks while the pointer is over the gutter.
void BM_GutterLabelsAndMarks_1MLines(benchmark::State& state)
{
    QTemporaryDir folder;
    Pane pane = openMiddle(folder.path(), 1'000'000);
    pane.gutter->hover(QPointF(5, 100));
    for (auto _ : state) {
        const auto labels = pane.gutter->visibleLineLabels();
        benchmark::DoNotOptimize(pane.gutter->foldMarks(labels));
    }
}

// The indent guides of the visible lines, blank lines included.
void BM_IndentGuides_1MLines(benchmark::State& state)
{
    QTemporaryDir folder;
    Pane pane = openMiddle(folder.path(), 1'000'000);
    for (auto _ : state)
        benchmark::DoNotOptimize(pane.view->indentGuides().indentGuideRects(pane.view->visibleRect()));
}

} // namespace

BENCHMARK(BM_GutterKeystroke)
    ->Arg(1'000)
    ->Arg(1'000'000)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GutterLabelsAndMarks_1MLines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IndentGuides_1MLines)->Unit(benchmark::kMicrosecond);
