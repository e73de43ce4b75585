/*
 * Works through a list of paths as a chain of queued calls on the main thread. Each turn takes one
 * path, gets its document and hands a text snapshot to the search thread; the result comes back to
 * be applied, and that step queues the next turn. One document is in hand at a time, and the
 * outcome gathers counts and skipped files until the list runs out.
 */
#include "window/FolderReplacement.h"

#include "textmodel/TextStorage.h"

#include <QMetaObject>

#include <limits>

namespace morwick {

namespace {

const QString actionName = QStringLiteral("Replace All in Folder");

} // namespace

FolderReplacement::FolderReplacement(QStringList paths, SearchQuery query, QString replacementTemplate,
                                     DocumentFor documentFor, Finished onFinish, QObject* parent)
    : QObject(parent)
    , m_paths(std::move(paths))
    , m_query(std::move(query))
    , m_template(std::move(replacementTemplate))
    , m_documentFor(std::move(documentFor))
    , m_onFinish(std::move(onFinish))
{
}

void FolderReplacement::start()
{
    scheduleNextFile();
}

void FolderReplacement::scheduleNextFile()
{
    // Queuing instead of calling directly lets the event loop handle input between files and keeps
    // a long list from nesting calls. Qt drops the queued call if this object is destroyed first.
    QMetaObject::invokeMethod(this, [this] { nextFile(); }, Qt::QueuedConnection);
}

void FolderReplacement::nextFile()
{
    if (m_finished)
        return;
    if (m_next >= m_paths.size()) {
        m_finished = true;
        if (m_onFinish) {
            // A local copy stays valid even if the callback disposes of this object's own.
            const Finished finished = m_onFinish;
            finished(m_outcome);
        }
        return;
    }
    // The index moves on before any early return, so a skipped file is never tried twice.
    const qsizetype index = m_next++;
    const QString& path = m_paths[index];
    QString failure;
    std::shared_ptr<Document> document = m_documentFor(path, index, failure);
    if (!document) {
        m_outcome.skipped.append({path, failure});
        scheduleNextFile();
        return;
    }
    if (m_handled.contains(document.get())) {
        scheduleNextFile();
        return;
    }
    m_handled.insert(document.get());
    if (document->assetKind()) {
        m_outcome.skipped.append({path, QStringLiteral("no longer matches")});
        scheduleNextFile();
        return;
    }
    m_document = std::move(document);
    findReplacements();
}

void FolderReplacement::findReplacements()
{
    // The snapshot shares the document's text until the document changes.
    const QString snapshot = m_document->textStorage()->string();
    const SearchQuery query = m_query;
    const QString replacementTemplate = m_template;
    m_search.run([this, snapshot, query, replacementTemplate](const std::atomic<bool>& stop) {
        auto replacements = std::make_shared<QList<Document::Replacement>>(
            query.replacements(snapshot, replacementTemplate, std::numeric_limits<qsizetype>::max(), &stop));
        // Runs only while this object (which owns the search) exists.
        return BackgroundSearch::Continuation([this, snapshot, replacements] { apply(snapshot, *replacements); });
    });
}

void FolderReplacement::apply(const QString& snapshot, const QList<Document::Replacement>& replacements)
{
    if (!m_document)
        return;
    // The replacement ranges fit only the snapshot, so a changed text starts a new search for the
    // same file.
    if (m_document->textStorage()->string() != snapshot) {
        findReplacements();
        return;
    }
    // m_next is already one ahead: for the first file it is 1, so this reads m_paths[0].
    const QString path = m_paths[m_next - 1];
    if (replacements.isEmpty()) {
        m_outcome.skipped.append({path, QStringLiteral("no longer matches")});
    } else if (m_document->applyReplacements(replacements, actionName)) {
        ++m_outcome.filesChanged;
        m_outcome.replaced += int(replacements.size());
    } else {
        m_outcome.skipped.append({path, QStringLiteral("could not be edited")});
    }
    m_document.reset();
    scheduleNextFile();
}

} // namespace morwick
