#pragma once

#include "search/SearchFileResult.h"
#include "search/SearchQuery.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

namespace morwick {

// Searches every text file under a folder with one query and reports the
// matching files, sorted by path, to the main thread: growing snapshots
// while it runs and a last one when it ends. Open documents are searched in
// the text handed in with the request instead of their files. It never
// writes anything.
//
// Searches run one after another on a serial worker
// ("com.morwick.projectsearch"), which walks the folder and merges; the
// files themselves are read and searched by a few readers at once
// ("com.morwick.projectsearch.read"), each file's outcome kept by its place
// in the walk. The merge takes them strictly in walk order, so the limits
// cut exactly the files a one-by-one search would, and a search ends only
// after its readers have.
//
// A generation counter, raised under a lock at every start and every
// cancel, makes earlier searches obsolete: a walk stops at its next check,
// its readers after the file they hold, and a report it already posted is
// dropped on the main thread before it reaches a callback. search() and
// cancel() are main-thread only.
//
// The runner is a QObject only to receive its posts on the main thread; it
// has no meta-object of its own, so a program that links just the search
// does not pull in the library's widgets.
class ProjectSearchRunner : public QObject {
public:
    struct Options {
        qint64 maxFileSize = 2'097'152;
        int maxFiles = 5'000;
        int maxMatchesPerFile = 500;
        int maxTotalMatches = 5'000;
    };

    struct Progress {
        int filesScanned = 0;
        // Sorted by displayPath as a file browser orders names.
        QList<SearchFileResult> results;
        int totalMatches = 0;
        bool isComplete = false;
        // A limit of the options cut the walk or a file's matches.
        bool hitLimit = false;
    };

    // An open document's current text, and whether it has changes not yet
    // saved.
    struct OpenBuffer {
        QString text;
        bool isDirty = false;
    };
    // Standardized path -> every open document, taken when the search
    // starts.
    using OpenBuffers = QHash<QString, OpenBuffer>;
    using Callback = std::function<void(const Progress&)>;

    explicit ProjectSearchRunner(QObject* parent = nullptr);
    ~ProjectSearchRunner() override;

    // Starts a search and returns at once; every earlier search becomes
    // obsolete. The callbacks run on the main thread.
    void search(const QString& root, const SearchQuery& query, OpenBuffers openBuffers, Options options,
                Callback onProgress, Callback onFinish);
    // Makes the running search obsolete: nothing more is delivered for it.
    void cancel();

    // The text of a file on disk; none when it is larger than `maxSize`,
    // cannot be read, has a zero byte in its first 8 KiB or does not decode.
    // Read into memory, never mapped: a file cut short meanwhile must not
    // take the process down.
    static std::optional<QString> readText(const QString& path, qint64 maxSize);

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    QThreadPool m_queue;
    QThreadPool m_readers;
};

} // namespace morwick
