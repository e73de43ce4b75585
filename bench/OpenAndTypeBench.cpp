// What opening a large file and typing into it cost in work that a later
// change could bring back unnoticed: the memory the open allocates in large
// blocks for each byte of the text (the text once, never a copy of it or of
// the file's bytes), the memory a view of it keeps per line (none while the
// lines are of one height), the time to open a 50 MB file and show it, and
// the area a keystroke repaints in the text view and in the gutter (the
// edited row and the caret, not the visible text).
#include "core/Document.h"
#include "platform/commands/ActionName.h"
#include "core/TextFormat.h"
#include "editor/EditorScrollView.h"
#include "editor/EditorTextView.h"
#include "editor/LineNumberRulerView.h"
#include "textmodel/TextStorage.h"
#include "support/CodeText.h"
#include "support/PaintedArea.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cstddef>
#include <malloc.h>
#include <memory>
#include <string>

// Large blocks are counted as they are made: glibc's own allocator does the
// work, this only notes the size of every block of a megabyte or more, and
// keeps the total of the blocks alive.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void __libc_free(void* pointer);
}

namespace {
constexpr std::size_t LargeBlock = std::size_t(1) << 20;
std::atomic<long long> largeBytes{0};
std::atomic<long long> liveBytes{0};
void noteBlock(std::size_t size)
{
    if (size >= LargeBlock + 4096)
        largeBytes += (long long)size;
}
void noteLive(void* pointer, long long sign)
{
    if (pointer)
        liveBytes.fetch_add(sign * (long long)malloc_usable_size(pointer), std::memory_order_relaxed);
}
} // namespace

extern "C" void* malloc(std::size_t size)
{
    noteBlock(size);
    void* block = __libc_malloc(size);
    noteLive(block, 1);
    return block;
}

extern "C" void* realloc(void* pointer, std::size_t size)
{
    noteBlock(size);
    noteLive(pointer, -1);
    void* block = __libc_realloc(pointer, size);
    noteLive(block ? block : pointer, 1);
    return block;
}

extern "C" void* calloc(std::size_t count, std::size_t size)
{
    noteBlock(count * size);
    void* block = __libc_calloc(count, size);
    noteLive(block, 1);
    return block;
}

extern "C" void free(void* pointer)
{
    noteLive(pointer, -1);
    __libc_free(pointer);
}

using namespace morwick;

namespace {

// `lines` lines of C, about forty bytes each, written to a file in `folder`.
QString writeSource(const QString& folder, int lines)
{
    const QByteArray text = codeText(lines);
    const QString path = QDir(folder).filePath(QStringLiteral("big.c"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return path;
}

// Opening a file as a document: reading, decoding, normalising and the line
// table. `large bytes per text byte` is what the open allocated in blocks of
// a megabyte or more, per byte of the UTF-16 text it made: 1 is the text
// itself; a whole copy of the file's bytes adds 0.5, a copy of the text 1.
void BM_OpenDocument(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = writeSource(folder.path(), int(state.range(0)));
    double ratio = 0;
    for (auto _ : state) {
        const long long before = largeBytes;
        std::unique_ptr<Document> document = Document::contentsOf(path);
        const double textBytes = double(document->textStorage()->length()) * 2;
        ratio = double(largeBytes - before) / textBytes;
        benchmark::DoNotOptimize(document.get());
    }
    state.counters["large bytes per text byte"] = ratio;
    if (ratio > 1.2)
        state.SkipWithError("opening copies the text or the file's bytes");
}
BENCHMARK(BM_OpenDocument)->Arg(200'000)->Unit(benchmark::kMillisecond);

// Opening a file of 1.25 million lines of C (about 37 MB) and showing it in a view
// 1000 × 800, as the editor opens a file named on its command line: reading,
// decoding, normalising and the paragraph table in one pass, the view's
// heights, the first layout and paint. `view bytes per line` is what the
// shown view keeps for each line of the file: the heights of lines that all
// have the same height are kept once, not once per line.
void BM_OpenAndShow_1_25M_Lines(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = writeSource(folder.path(), 1'250'000);
    double viewBytesPerLine = 0;
    double tableMadeWhileReading = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<Document> document = Document::contentsOf(path);
        const long long before = liveBytes;
        EditorTextView* view = EditorTextView::make(*document);
        std::unique_ptr<EditorScrollView> scrollView(EditorTextView::makeScrollView(view));
        scrollView->resize(1000, 800);
        scrollView->show();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        view->repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) * 1e-9);
        viewBytesPerLine = double(liveBytes - before) / double(document->textStorage()->paragraphCount());
        scrollView.reset();
    }
    tableMadeWhileReading = TextFormat::read(path, TextFormat::Indexing::paragraphs).paragraphs ? 1 : 0;
    state.counters["view bytes per line"] = viewBytesPerLine;
    state.counters["table made while reading"] = tableMadeWhileReading;
    // A few bytes per line are the colouring's; a height per line would add
    // four more.
    if (viewBytesPerLine > 4) {
        static std::string message;
        message = "a view keeps memory per line of the file (" + std::to_string(viewBytesPerLine) + " bytes)";
        state.SkipWithError(message.c_str());
    }
    else if (tableMadeWhileReading < 1)
        state.SkipWithError("the paragraph table of a UTF-8 file is not made while it is read");
}
BENCHMARK(BM_OpenAndShow_1_25M_Lines)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Typing at the end of a long code file shown 1000 × 800, as a user types:
// each key painted before the next. The counters give the share of the
// visible text and of the gutter that one keystroke repaints on average.
void BM_KeystrokePaintedArea(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = writeSource(folder.path(), int(state.range(0)));
    std::unique_ptr<Document> document = Document::contentsOf(path);
    EditorTextView* view = EditorTextView::make(*document);
    std::unique_ptr<EditorScrollView> scrollView(EditorTextView::makeScrollView(view));
    scrollView->resize(1000, 800);
    scrollView->show();
    auto* gutter = qobject_cast<LineNumberRulerView*>(scrollView->verticalRuler());
    const int end = document->textStorage()->length();
    view->setSelectedRange(Range(end, 0));
    view->scrollRangeToVisible(Range(end, 0));
    view->setFocus();
    view->insertText(QStringLiteral("value"));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    PaintedArea text(view);
    PaintedArea numbers(gutter);
    qint64 keys = 0;
    qint64 textArea = 0;
    qint64 gutterArea = 0;
    // A key and its Backspace, so that the line keeps its length (a line
    // that grew by thousands of keys would wrap and measure reflowing).
    for (auto _ : state) {
        view->insertText(QStringLiteral("x"));
        QCoreApplication::processEvents();
        view->doCommand(ActionName::deleteBackward);
        QCoreApplication::processEvents();
        textArea += text.take();
        gutterArea += numbers.take();
        keys += 2;
    }
    const double textShare = double(textArea) / double(keys) / (double(view->width()) * view->height());
    const double gutterShare
        = gutter ? double(gutterArea) / double(keys) / (double(gutter->width()) * gutter->height()) : 0;
    state.counters["text share per key"] = textShare;
    state.counters["gutter share per key"] = gutterShare;
    if (textShare > 0.1 || gutterShare > 0.1) {
        static std::string message;
        message = QStringLiteral("a keystroke repaints far more than its row (text %1, gutter %2)")
                      .arg(textShare)
                      .arg(gutterShare)
                      .toStdString();
        state.SkipWithError(message.c_str());
    }
}
BENCHMARK(BM_KeystrokePaintedArea)->Arg(200'000)->Unit(benchmark::kMicrosecond);

} // namespace
