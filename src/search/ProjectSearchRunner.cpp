#include "search/ProjectSearchRunner.h"

#include "core/FileIdentity.h"
#include "core/FileNameOrder.h"
#include "core/TextFormat.h"
#include "search/FileScanFilter.h"
#include "search/LiteralPrefilter.h"
#include "search/ProjectSearch.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFile>
#include <QMetaObject>
#include <QThread>

#include <sys/stat.h>

#include <algorithm>
#include <mutex>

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

QString displayPath(const QString& path, const QString& rootPrefix)
{
    if (path.size() > rootPrefix.size() && path.startsWith(rootPrefix))
        return path.mid(rootPrefix.size());
    return path;
}

// How often the walk reports: every this many files, or after this time.
constexpr int reportEveryFiles = 25;
constexpr qint64 reportEveryMilliseconds = 100;
constexpr qsizetype binaryProbeLength = 8192;

} // namespace

ProjectSearchRunner::ProjectSearchRunner(QObject* parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
{
    m_queue.setObjectName(QStringLiteral("com.morwick.projectsearch"));
    m_queue.setMaxThreadCount(1);
}

ProjectSearchRunner::~ProjectSearchRunner()
{
    m_shared->raise();
    m_queue.waitForDone();
}

void ProjectSearchRunner::cancel()
{
    requireMainThread("cancel");
    m_shared->raise();
}

namespace {

// The bytes of a file of at most `maxSize` bytes, read into memory.
std::optional<QByteArray> readBytes(const QString& path, qint64 maxSize)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status {};
    if (stat(encoded.constData(), &status) == 0 && qint64(status.st_size) > maxSize)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    // One byte more than allowed tells a file that grew past the limit
    // since its size was read.
    QByteArray bytes = file.read(maxSize + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > maxSize)
        return std::nullopt;
    return bytes;
}

std::optional<QString> decodedText(const QByteArray& bytes)
{
    if (QByteArrayView(bytes).first(std::min(bytes.size(), binaryProbeLength)).contains('\0'))
        return std::nullopt;
    std::optional<TextFormat::Decoded> decoded = TextFormat::decode(bytes);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded->text);
}

} // namespace

std::optional<QString> ProjectSearchRunner::readText(const QString& path, qint64 maxSize)
{
    const std::optional<QByteArray> bytes = readBytes(path, maxSize);
    return bytes ? decodedText(*bytes) : std::nullopt;
}

void ProjectSearchRunner::search(const QString& root, const SearchQuery& query, OpenBuffers openBuffers,
                                 Options options, Callback onProgress, Callback onFinish)
{
    requireMainThread("search");
    const qint64 generation = m_shared->raise();
    const std::weak_ptr<Shared> weakShared = m_shared;
    // The runner outlives every walk: its destructor waits for the queue.
    ProjectSearchRunner* runner = this;
    m_queue.start([weakShared, runner, generation, root, query, openBuffers = std::move(openBuffers), options,
                   onProgress = std::move(onProgress), onFinish = std::move(onFinish)] {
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
        const std::optional<LiteralPrefilter> prefilter = LiteralPrefilter::make(query);
        // A document open through another name of a file the walk finds (a
        // link, a hard link, a folder opened through a link) is that file:
        // its text is searched, not the bytes on disk.
        QHash<FileIdentity, QString> openByIdentity;
        for (auto open = openBuffers.constBegin(); open != openBuffers.constEnd(); ++open) {
            if (const std::optional<FileIdentity> identity = FileIdentity::of(open.key()))
                openByIdentity.insert(*identity, open.key());
        }
        Progress progress;
        std::vector<QCollatorSortKey> keys; // of progress.results, in order
        QElapsedTimer sinceReport;
        bool reportedOnce = false;
        const bool cut = FileScanFilter::enumerateFiles(
            rootPath, options.maxFiles, FileScanFilter::Contents::textOnly, [&](const QString& path) {
                if (!shared->isCurrent(generation))
                    return false;
                if (progress.totalMatches >= options.maxTotalMatches) {
                    progress.hitLimit = true;
                    return false;
                }
                std::optional<QString> text;
                bool isOpenDocument = false;
                bool hasUnsavedChanges = false;
                // A file whose bytes cannot hold a match is not decoded.
                bool ruledOut = false;
                auto open = openBuffers.constFind(path);
                if (open == openBuffers.constEnd() && !openByIdentity.isEmpty()) {
                    if (const std::optional<FileIdentity> identity = FileIdentity::of(path)) {
                        if (const auto known = openByIdentity.constFind(*identity); known != openByIdentity.constEnd())
                            open = openBuffers.constFind(*known);
                    }
                }
                if (open != openBuffers.constEnd()) {
                    text = open->text;
                    isOpenDocument = true;
                    hasUnsavedChanges = open->isDirty;
                } else if (const std::optional<QByteArray> bytes = readBytes(path, options.maxFileSize)) {
                    if (prefilter && !prefilter->mayMatch(*bytes))
                        ruledOut = true;
                    else
                        text = decodedText(*bytes);
                }
                const int scanned = progress.filesScanned + 1;
                if (text || ruledOut) {
                    const int cap = std::min(options.maxMatchesPerFile,
                                             options.maxTotalMatches - progress.totalMatches);
                    QList<SearchMatch> matches =
                        text ? ProjectSearch::matches(query, *text, qsizetype(cap) + 1) : QList<SearchMatch>();
                    if (matches.size() > cap) {
                        matches.resize(cap);
                        progress.hitLimit = true;
                    }
                    if (!matches.isEmpty()) {
                        SearchFileResult result{path, displayPath(path, rootPrefix), isOpenDocument,
                                                hasUnsavedChanges, std::move(matches)};
                        // Sort keys are made once per result; comparing them is
                        // cheaper than collating the two paths each time.
                        QCollatorSortKey key = collator().sortKey(result.displayPath);
                        const auto at = std::upper_bound(
                            keys.begin(), keys.end(), key,
                            [](const QCollatorSortKey& a, const QCollatorSortKey& b) { return a.compare(b) < 0; });
                        const qsizetype index = at - keys.begin();
                        keys.insert(at, std::move(key));
                        progress.totalMatches += int(result.matches.size());
                        progress.results.insert(index, std::move(result));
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
                return true;
            });
        if (cut)
            progress.hitLimit = true;
        progress.isComplete = true;
        post(progress, onFinish);
    });
}

} // namespace morwick
