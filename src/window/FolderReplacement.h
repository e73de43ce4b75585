#pragma once

#include "core/Document.h"
#include "search/BackgroundSearch.h"
#include "search/SearchQuery.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

namespace morwick {

// Replace All in folder, file by file, without holding the main thread for
// more than one file's edit at a time. Each listed file takes its own turns
// of the event loop: its document is found or opened on the main thread,
// its matches are found in a snapshot of its text on the search thread,
// and the replacements are applied back on the main thread as one undo
// step "Replace All in Folder". A document edited while its matches were
// being found is matched again in its new text, so the result is what
// replacing it at once would give. The replacement stops when it is
// destroyed.
//
// A QObject only to own its posts to the main thread; it has no meta-object
// of its own.
class FolderReplacement final : public QObject {
public:
    struct Outcome {
        int filesChanged = 0;
        int replaced = 0;
        // (path, reason), in list order.
        QList<std::pair<QString, QString>> skipped;
    };
    // The document of the listed file at `index` (found or opened, on the
    // main thread); null with the reason in `failure` when it cannot be had.
    using DocumentFor = std::function<std::shared_ptr<Document>(const QString& path, qsizetype index, QString& failure)>;
    using Finished = std::function<void(const Outcome&)>;

    FolderReplacement(QStringList paths, SearchQuery query, QString replacementTemplate, DocumentFor documentFor,
                      Finished onFinish, QObject* parent = nullptr);

    // Begins with the first file at the next turn of the event loop.
    void start();
    bool isFinished() const { return m_finished; }

private:
    void scheduleNextFile();
    void nextFile();
    void findReplacements();
    void apply(const QString& snapshot, const QList<Document::Replacement>& replacements);

    QStringList m_paths;
    SearchQuery m_query;
    QString m_template;
    DocumentFor m_documentFor;
    Finished m_onFinish;
    BackgroundSearch m_search;
    qsizetype m_next = 0;
    // Documents already replaced in: two listed names of one file (hard
    // links) are one document, changed once.
    QSet<const Document*> m_handled;
    // The document of the file in hand, while its matches are found.
    std::shared_ptr<Document> m_document;
    Outcome m_outcome;
    bool m_finished = false;
};

} // namespace morwick
