// Typing into a Markdown file while a pane shows its rendered preview: one
// keystroke in an editor of the document, then the refresh that follows
// 0.15 s later. Measured: the main thread's time at the keystroke, and the
// longest single turn of the main thread from the keystroke until the new
// preview is shown and laid out (rendering runs on a worker thread).
// Two files: 1 MB (shown unparsed, above the parsing limit) and 450 KB (the
// largest kind that is parsed and laid out in full).
#include "core/Document.h"
#include "editor/EditorScrollView.h"
#include "editor/EditorTextView.h"
#include "textmodel/TextStorage.h"
#include "syntax/PreviewTextView.h"
#include "window/MorwickWindowController.h"
#include "window/PanePreview.h"
#include "window/PaneViewController.h"

#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QThread>

#include <memory>

using namespace morwick;

namespace {

QString markdown(qsizetype target)
{
    QString text;
    text.reserve(target + 512);
    for (int i = 0; text.size() < target; ++i) {
        text += QStringLiteral("## Section %1\n\n").arg(i);
        text += QStringLiteral("Some *emphasised* text with `code` and a [link](https://example.com/%1) in it, "
                               "long enough to wrap once or twice in the preview.\n\n")
                    .arg(i);
        text += QStringLiteral("- [ ] open task %1\n- [x] done task\n  - nested item\n\n").arg(i);
        text += QStringLiteral("```c\nint f%1(int x) { return x * %1; }\n```\n\n").arg(i);
        text += QStringLiteral("| a | b |\n|---|--:|\n| %1 | two |\n\n> quoted line\n\n").arg(i);
    }
    return text;
}

void typeWithThePreviewOpen(benchmark::State& state, qsizetype size)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("big.md"));
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(markdown(size).toUtf8());
    }
    std::shared_ptr<Document> document(Document::contentsOf(path).release());

    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    EditorTextView* editor = EditorTextView::make(*document);
    layout->addWidget(EditorTextView::makeScrollView(editor), 1);
    PaneViewController pane;
    layout->addWidget(pane.view(), 1);
    pane.open(document, nullptr, true, OpenPolicy::insertAfterActive);
    window.resize(1400, 900);
    window.show();
    pane.toggleMarkdownPreview();
    PreviewTextView* preview = pane.preview()->view();
    const auto settled = [&] { return !pane.preview()->isRendering() && !pane.preview()->isRefreshPending(); };
    while (!settled())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QCoreApplication::processEvents();

    double worstKeystrokeMs = 0;
    double worstTurnMs = 0;
    double worstShownMs = 0;
    for (auto _ : state) {
        QTextDocument* before = preview->document();
        QElapsedTimer clock;
        clock.start();
        editor->insertText(QStringLiteral("a"));
        const double keystrokeMs = double(clock.nsecsElapsed()) / 1e6;
        worstKeystrokeMs = std::max(worstKeystrokeMs, keystrokeMs);
        // Every turn of the event loop is one stretch the main thread is
        // busy; the lazy layout of the new preview runs in such turns too.
        QElapsedTimer turn;
        QElapsedTimer quiet;
        bool shown = false;
        while (!shown || quiet.elapsed() < 300) {
            QThread::msleep(1);
            turn.restart();
            QCoreApplication::processEvents();
            worstTurnMs = std::max(worstTurnMs, double(turn.nsecsElapsed()) / 1e6);
            if (!shown && preview->document() != before && settled()) {
                shown = true;
                worstShownMs = std::max(worstShownMs, double(clock.nsecsElapsed()) / 1e6);
                quiet.start();
            }
        }
        benchmark::DoNotOptimize(preview->document()->characterCount());
    }
    state.counters["worst_keystroke_ms"] = worstKeystrokeMs;
    state.counters["worst_gui_turn_ms"] = worstTurnMs;
    state.counters["worst_until_shown_ms"] = worstShownMs;
    pane.disposeAllTabs(false);
}

void BM_KeystrokeWithPreviewOf1MB(benchmark::State& state)
{
    typeWithThePreviewOpen(state, 1000 * 1000);
}
BENCHMARK(BM_KeystrokeWithPreviewOf1MB)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_KeystrokeWithPreviewOf450KB(benchmark::State& state)
{
    typeWithThePreviewOpen(state, 450 * 1000);
}
BENCHMARK(BM_KeystrokeWithPreviewOf450KB)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
