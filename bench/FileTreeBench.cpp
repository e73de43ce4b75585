// The file tree on a large folder. Expanding a folder of 10,000 entries
// (listing, sorting, row insertion and the view's layout) blocks the GUI
// thread; the survey of a tree of 10,000 files in 100 listed folders, every
// folder changed, runs on a worker thread while the GUI thread only merges
// the result (reported separately, as merge_ms, with the longest stall of
// the GUI thread while the survey ran, as gui_stall_ms).
#include "sidebar/FileNode.h"
#include "sidebar/FileTreeModel.h"
#include "sidebar/SidebarOutlineView.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

using namespace morwick;

namespace {

void touch(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}

// A folder of 10,000 entries: 200 folders and files of a few kinds.
const QString& wideFolder()
{
    static QTemporaryDir dir;
    static const bool made = [] {
        const QString root = dir.filePath(QStringLiteral("wide"));
        QDir().mkpath(root);
        const char* kinds[] = {".txt", ".cpp", ".h", ".md", ".json", "", ".py", ".png"};
        for (int i = 0; i < 10000; ++i) {
            const QString name = QStringLiteral("%1/entry%2").arg(root).arg(i);
            if (i % 50 == 0)
                QDir().mkdir(name);
            else
                touch(name + QString::fromLatin1(kinds[i % 8]));
        }
        return true;
    }();
    (void)made;
    static const QString path = dir.filePath(QStringLiteral("wide"));
    return path;
}

// 100 folders of 100 files.
const QString& deepTree()
{
    static QTemporaryDir dir;
    static const bool made = [] {
        for (int f = 0; f < 100; ++f) {
            const QString folder = dir.filePath(QStringLiteral("folder%1").arg(f));
            QDir().mkpath(folder);
            for (int i = 0; i < 100; ++i)
                touch(QStringLiteral("%1/file%2.txt").arg(folder).arg(i));
        }
        return true;
    }();
    (void)made;
    static const QString path = dir.path();
    return path;
}

// The listing alone (reading, filtering, sorting, making the nodes).
void ListTenThousandEntryFolder(benchmark::State& state)
{
    const QString folder = wideFolder();
    for (auto _ : state) {
        FileNode::Reading reading = FileNode::read(folder);
        benchmark::DoNotOptimize(reading);
    }
}
BENCHMARK(ListTenThousandEntryFolder)->Unit(benchmark::kMillisecond)->Iterations(10);

void ExpandTenThousandEntryFolder(benchmark::State& state)
{
    const QString parent = QFileInfo(wideFolder()).path();
    for (auto _ : state) {
        FileTreeModel model(FileNode::make(parent, true));
        SidebarOutlineView view;
        view.resize(300, 800);
        view.setModel(&model);
        view.show();
        QCoreApplication::processEvents();
        const QModelIndex folder = model.index(0, 0);
        const auto start = std::chrono::steady_clock::now();
        view.expand(folder);
        QCoreApplication::processEvents(); // the view's delayed layout
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (model.rowCount(folder) != 10000)
            state.SkipWithError("the folder did not list");
    }
}
BENCHMARK(ExpandTenThousandEntryFolder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void bumpAll(const QString& root, int round)
{
    for (int f = 0; f < 100; ++f) {
        const QString folder = QStringLiteral("%1/folder%2").arg(root).arg(f);
        const struct timespec times[2] = {{1'000'000 + round, 0}, {1'000'000 + round, 0}};
        ::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0);
    }
}

void SurveyTenThousandFilesOffTheGuiThread(benchmark::State& state)
{
    const QString root = deepTree();
    FileTreeModel model(FileNode::make(root, true));
    model.fetchMore({});
    for (int row = 0; row < model.rowCount(); ++row)
        model.fetchMore(model.index(row, 0));
    double mergeSeconds = 0;
    double longestStall = 0;
    int round = 0;
    for (auto _ : state) {
        bumpAll(root, ++round);
        const std::vector<FileNode::ListedFolder> folders = model.root()->listedFolders();
        std::atomic<bool> done = false;
        FileNode::DiskSurvey survey;
        double surveySeconds = 0;
        std::thread worker([&] {
            const auto start = std::chrono::steady_clock::now();
            survey = FileNode::survey(folders);
            surveySeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            done = true;
        });
        // The GUI thread keeps turning while the survey runs.
        auto last = std::chrono::steady_clock::now();
        while (!done) {
            QCoreApplication::processEvents();
            const auto now = std::chrono::steady_clock::now();
            longestStall = std::max(longestStall, std::chrono::duration<double>(now - last).count());
            last = now;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        worker.join();
        state.SetIterationTime(surveySeconds);
        const auto mergeStart = std::chrono::steady_clock::now();
        model.apply(survey);
        mergeSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - mergeStart).count();
        if (survey.listings.size() != 100)
            state.SkipWithError("the survey missed folders");
    }
    state.counters["merge_ms"] = 1000 * mergeSeconds / double(state.iterations());
    state.counters["gui_stall_ms"] = 1000 * longestStall;
}
BENCHMARK(SurveyTenThousandFilesOffTheGuiThread)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
