#include "search/ProjectSearchRunner.h"

#include "core/FileIdentity.h"
#include "core/FileNameOrder.h"
#include "core/TextFormat.h"
#include "platform/NativePath.h"
#include "search/FileScanFilter.h"
#include "search/LiteralPrefilter.h"
#include "search/ProjectSearch.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMetaObject>
#include <QScopeGuard>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace morwick {

struct ProjectSearchRunner::Shared {
    std::mutex lock;
    qint64 generation = 0;

    bool isCurrent(qint64 search)
    {
        const std::lock_guard guard(lock);
        return generation == search;
    }
    qint64 raise()
    {
        const std::lock_guard guard(lock);
        return ++generation;
    }
};

namespace {

void requireMainThread(const char* what)
{
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        qFatal("ProjectSearchRunner::%s called off the main thread", what);
}

// One collator of file-name order per thread: a collator is not to be
// shared between threads.
const QCollator& collator()
{
    thread_local const QCollator made = FileNameOrder::collator();
    return made;
}

// What a result row shows: bytes that are not text show as U+FFFD.
QString displayPath(const QString& path, const QString& rootPrefix)
{
    if (path.size() > rootPrefix.size() && path.startsWith(rootPrefix))
        return NativePath::displayed(QStringView(path).sliced(rootPrefix.size()));
    return NativePath::displayed(path);
}

// How often the walk reports: every this many files, or after this time.
constexpr int reportEveryFiles = 25;
constexpr qint64 reportEveryMilliseconds = 100;
constexpr qsizetype binaryProbeLength = 8192;
// The most reader threads. Half the processors: more only crowd the walk,
// which every reader waits on, and the work of other programs.
constexpr int maxReaders = 8;
// How many matches the readers may hold for the merge: a slow file at the
// head of the merge does not stop them, and what waits to be merged stays
// small (an outcome without matches costs next to nothing).
constexpr qsizetype matchesAhead = 10'000;
// How many paths the walk hands to the readers at once.
constexpr size_t handOverEvery = 32;

// Reads a regular file of at most `maxSize` bytes into `bytes`, which keeps
// its capacity from one file to the next. Read into memory, never mapped: a
// file cut short meanwhile must not take the process down.
bool readFile(const QString& path, qint64 maxSize, QByteArray& bytes)
{
    const QByteArray encoded = NativePath::encode(path);
    // Not blocking: a pipe put where the file was is not waited on.
    const int descriptor = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0)
        return false;
    const auto closer = qScopeGuard([descriptor] { ::close(descriptor); });
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || qint64(status.st_size) > maxSize)
        return false;
    // One byte more than allowed tells a file that grew past the limit
    // since its size was read.
    bytes.resize(qsizetype(status.st_size) + 1);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > maxSize)
                return false;
            bytes.resize(qsizetype(std::min(maxSize + 1, qint64(filled) * 2)));
        }
        const ssize_t got = ::read(descriptor, bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            break;
        filled += qsizetype(got);
        // A read that stops short at the size the file had is at its end:
        // no further call is needed to learn that.
        if (filled == qsizetype(status.st_size) && filled < bytes.size())
            break;
    }
    bytes.resize(filled);
    return true;
}

std::optional<QString> decodedText(QByteArrayView bytes)
{
    if (bytes.first(std::min(bytes.size(), binaryProbeLength)).contains('\0'))
        return std::nullopt;
    std::optional<TextFormat::Decoded> decoded = TextFormat::decode(bytes);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded->text);
}

// What a reader found in one file, kept until the merge reaches it.
struct FileOutcome {
    // The file was read: its bytes ruled a match out, or its text was
    // searched. A file that could not be read or decoded only counts.
    bool wasRead = false;
    bool isOpenDocument = false;
    bool hasUnsavedChanges = false;
    // At most one more than a file may keep, which tells a file cut at its
    // cap; the merge cuts it to what is left of the total.
    QList<SearchMatch> matches;
};

// One search's files between the walk, the readers and the merge. The walk
// appends paths; readers take them in walk order and leave each file's
// outcome in its slot; the merge takes the slots strictly in walk order, so
// the limits cut the same files whatever order the readers finish in.
struct Pipeline {
    Pipeline(const SearchQuery& query, ProjectSearchRunner::OpenBuffers openBuffers,
             ProjectSearchRunner::Options options)
        : query(query)
        , prefilter(LiteralPrefilter::make(query))
        , openBuffers(std::move(openBuffers))
        , options(options)
    {
        // A document open through another name of a file the walk finds (a
        // link, a hard link, a folder opened through a link) is that file:
        // its text is searched, not the bytes on disk.
        for (auto open = this->openBuffers.constBegin(); open != this->openBuffers.constEnd(); ++open) {
            if (const std::optional<FileIdentity> identity = FileIdentity::of(open.key()))
                openByIdentity.insert(*identity, open.key());
        }
    }

    // Read by every reader, never changed.
    const SearchQuery query;
    const std::optional<LiteralPrefilter> prefilter;
    const ProjectSearchRunner::OpenBuffers openBuffers;
    QHash<FileIdentity, QString> openByIdentity;
    const ProjectSearchRunner::Options options;

    std::mutex lock;
    // Readers wait on it for a path, for the merge to catch up or to stop.
    std::condition_variable readersWake;
    // The merge waits on it for its next outcome and for readers to end.
    std::condition_variable mergeWakes;
    std::vector<QString> paths;
    std::vector<std::optional<FileOutcome>> outcomes; // by walk index
    size_t taken = 0;  // paths handed to readers
    size_t merged = 0; // outcomes the merge is through with
    qsizetype matchesHeld = 0; // in outcomes not yet merged
    bool walkEnded = false;
    bool stopped = false;
    int readersRunning = 0;

    // What one thread needs to read files.
    struct Reader {
        // A query of its own: nothing of a compiled expression is shared
        // between threads.
        SearchQuery query;
        // Keeps its capacity from one file to the next.
        QByteArray bytes;
    };
    Reader reader() const
    {
        return {SearchQuery(query.text(), query.matchesCase(), query.wholeWord(), query.isRegex()), {}};
    }

    // Whether a path may be taken now: one is waiting and the merge is not
    // too far behind. Under the lock.
    bool canTake() const
    {
        return !stopped && taken < paths.size() && matchesHeld < matchesAhead;
    }

    // Takes the next path, reads it and leaves its outcome in its slot.
    // Called and returns under the lock, which it gives up while reading.
    void readNext(Reader& reader, std::unique_lock<std::mutex>& guard)
    {
        const size_t index = taken++;
        const QString path = paths[index];
        guard.unlock();
        FileOutcome outcome = examine(reader, path);
        guard.lock();
        matchesHeld += outcome.matches.size();
        outcomes[index] = std::move(outcome);
        if (index == merged)
            mergeWakes.notify_one();
    }

    FileOutcome examine(Reader& reader, const QString& path) const
    {
        QByteArray& bytes = reader.bytes;
        FileOutcome outcome;
        std::optional<QString> text;
        auto open = openBuffers.constFind(path);
        if (open == openBuffers.constEnd() && !openByIdentity.isEmpty()) {
            if (const std::optional<FileIdentity> identity = FileIdentity::of(path)) {
                if (const auto known = openByIdentity.constFind(*identity); known != openByIdentity.constEnd())
                    open = openBuffers.constFind(*known);
            }
        }
        if (open != openBuffers.constEnd()) {
            text = open->text;
            outcome.isOpenDocument = true;
            outcome.hasUnsavedChanges = open->isDirty;
        } else if (readFile(path, options.maxFileSize, bytes)) {
            // A file whose bytes cannot hold a match is not decoded.
            if (prefilter && !prefilter->mayMatch(bytes)) {
                outcome.wasRead = true;
                return outcome;
            }
            text = decodedText(bytes);
        }
        if (!text)
            return outcome;
        outcome.wasRead = true;
        outcome.matches = ProjectSearch::matches(reader.query, *text, qsizetype(options.maxMatchesPerFile) + 1);
        return outcome;
    }

    // A reader thread's loop: read paths until none are left or the
    // search stops.
    void read()
    {
        Reader own = reader();
        std::unique_lock guard(lock);
        for (;;) {
            readersWake.wait(guard, [this] { return stopped || canTake() || (walkEnded && taken == paths.size()); });
            if (!canTake())
                break;
            readNext(own, guard);
        }
        if (--readersRunning == 0)
            mergeWakes.notify_one();
    }
};

} // namespace

ProjectSearchRunner::ProjectSearchRunner(QObject* parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
{
    m_queue.setObjectName(QStringLiteral("com.morwick.projectsearch"));
    m_queue.setMaxThreadCount(1);
    m_readers.setObjectName(QStringLiteral("com.morwick.projectsearch.read"));
    m_readers.setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 2, 1, maxReaders));
}

ProjectSearchRunner::~ProjectSearchRunner()
{
    m_shared->raise();
    m_queue.waitForDone();
    m_readers.waitForDone();
}

void ProjectSearchRunner::cancel()
{
    requireMainThread("cancel");
    m_shared->raise();
}

std::optional<QString> ProjectSearchRunner::readText(const QString& path, qint64 maxSize)
{
    QByteArray bytes;
    return readFile(path, maxSize, bytes) ? decodedText(bytes) : std::nullopt;
}

void ProjectSearchRunner::search(const QString& root, const SearchQuery& query, OpenBuffers openBuffers,
                                 Options options, Callback onProgress, Callback onFinish)
{
    requireMainThread("search");
    const qint64 generation = m_shared->raise();
    const std::weak_ptr<Shared> weakShared = m_shared;
    // The runner outlives every search: its destructor waits for the queue,
    // and a search waits for its readers before it ends.
    ProjectSearchRunner* runner = this;
    m_queue.start([weakShared, runner, generation, root, query, openBuffers = std::move(openBuffers), options,
                   onProgress = std::move(onProgress), onFinish = std::move(onFinish)]() mutable {
        std::shared_ptr<Shared> shared = weakShared.lock();
        if (!shared)
            return;
        // Posts a snapshot to the main thread, where it is checked once more:
        // a report posted just before a newer search started never arrives.
        const auto post = [&](const Progress& progress, const Callback& callback) {
            if (!shared->isCurrent(generation))
                return;
            QMetaObject::invokeMethod(
                runner,
                [weak = std::weak_ptr<Shared>(shared), generation, progress, callback] {
                    const std::shared_ptr<Shared> current = weak.lock();
                    if (current && current->isCurrent(generation) && callback)
                        callback(progress);
                },
                Qt::QueuedConnection);
        };

        // The standardized form open documents are keyed by (as
        // Document::standardizedPath makes it), without linking the document
        // model into the search.
        const QString rootPath = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
        const QString rootPrefix = rootPath.endsWith(u'/') ? rootPath : rootPath + u'/';
        const auto pipeline = std::make_shared<Pipeline>(query, std::move(openBuffers), options);
        const int readers = runner->m_readers.maxThreadCount();
        pipeline->readersRunning = readers;
        for (int i = 0; i < readers; ++i)
            runner->m_readers.start([pipeline] { pipeline->read(); });

        Progress progress;
        std::vector<QCollatorSortKey> keys; // of progress.results, in order
        QElapsedTimer sinceReport;
        bool reportedOnce = false;
        // A limit or a newer search ended the merge.
        bool mergeEnded = false;
        const auto mergeFile = [&](size_t index, FileOutcome outcome) {
            const int scanned = progress.filesScanned + 1;
            if (outcome.wasRead) {
                const int cap =
                    std::min(options.maxMatchesPerFile, options.maxTotalMatches - progress.totalMatches);
                QList<SearchMatch> matches = std::move(outcome.matches);
                if (matches.size() > cap) {
                    matches.resize(cap);
                    progress.hitLimit = true;
                }
                if (!matches.isEmpty()) {
                    const QString& path = pipeline->paths[index];
                    SearchFileResult result{path, displayPath(path, rootPrefix), outcome.isOpenDocument,
                                            outcome.hasUnsavedChanges, std::move(matches)};
                    // Sort keys are made once per result; comparing them is
                    // cheaper than collating the two paths each time.
                    QCollatorSortKey key = collator().sortKey(result.displayPath);
                    const auto at = std::upper_bound(
                        keys.begin(), keys.end(), key,
                        [](const QCollatorSortKey& a, const QCollatorSortKey& b) { return a.compare(b) < 0; });
                    const qsizetype position = at - keys.begin();
                    keys.insert(at, std::move(key));
                    progress.totalMatches += int(result.matches.size());
                    progress.results.insert(position, std::move(result));
                }
                if (scanned % reportEveryFiles == 0 || !reportedOnce
                    || sinceReport.elapsed() >= reportEveryMilliseconds) {
                    reportedOnce = true;
                    sinceReport.start();
                    Progress snapshot = progress;
                    snapshot.filesScanned = scanned;
                    post(snapshot, onProgress);
                }
            }
            progress.filesScanned = scanned;
        };
        // Merges the outcomes in walk order as far as they have arrived, or,
        // when `waitForAll`, up to the last path walked; rather than wait
        // while paths are left, it reads them itself.
        std::optional<Pipeline::Reader> ownReader;
        const auto merge = [&](bool waitForAll) {
            std::unique_lock guard(pipeline->lock);
            while (!mergeEnded && pipeline->merged < pipeline->paths.size()) {
                std::optional<FileOutcome>& slot = pipeline->outcomes[pipeline->merged];
                if (!slot) {
                    if (!waitForAll)
                        break;
                    if (!shared->isCurrent(generation)) {
                        mergeEnded = true;
                        break;
                    }
                    if (pipeline->canTake()) {
                        if (!ownReader)
                            ownReader = pipeline->reader();
                        pipeline->readNext(*ownReader, guard);
                        continue;
                    }
                    pipeline->mergeWakes.wait(guard, [&] { return slot.has_value(); });
                }
                const size_t index = pipeline->merged;
                FileOutcome outcome = std::move(*slot);
                slot.reset();
                const bool readersHeldBack = !pipeline->canTake() && pipeline->taken < pipeline->paths.size();
                pipeline->matchesHeld -= outcome.matches.size();
                guard.unlock();
                if (!shared->isCurrent(generation)) {
                    mergeEnded = true;
                } else if (progress.totalMatches >= options.maxTotalMatches) {
                    progress.hitLimit = true;
                    mergeEnded = true;
                } else {
                    mergeFile(index, std::move(outcome));
                }
                guard.lock();
                ++pipeline->merged;
                // Readers held back by the matches held may go on.
                if (readersHeldBack)
                    pipeline->readersWake.notify_all();
            }
        };

        // Paths walked are handed to the readers a few at a time, which
        // keeps the walk from waking a reader for every file. Paths are only
        // appended on this thread, where the merge reads them unlocked.
        std::vector<QString> walked;
        const auto handOver = [&](bool walkEnded) {
            {
                const std::lock_guard guard(pipeline->lock);
                for (QString& path : walked)
                    pipeline->paths.push_back(std::move(path));
                pipeline->outcomes.resize(pipeline->paths.size());
                pipeline->walkEnded = walkEnded;
            }
            walked.clear();
            pipeline->readersWake.notify_all();
        };
        const bool cut = FileScanFilter::enumerateFiles(
            rootPath, options.maxFiles, FileScanFilter::Contents::textOnly, [&](const QString& path) {
                if (!shared->isCurrent(generation))
                    return false;
                walked.push_back(path);
                if (walked.size() < handOverEvery)
                    return true;
                handOver(false);
                merge(false);
                return !mergeEnded;
            });
        handOver(true);
        merge(true);
        {
            std::unique_lock guard(pipeline->lock);
            pipeline->stopped = true;
            pipeline->readersWake.notify_all();
            pipeline->mergeWakes.wait(guard, [&] { return pipeline->readersRunning == 0; });
        }
        if (cut)
            progress.hitLimit = true;
        progress.isComplete = true;
        post(progress, onFinish);
    });
}

} // namespace morwick
