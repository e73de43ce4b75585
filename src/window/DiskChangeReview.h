#pragma once

#include "core/Document.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QWidget;

namespace morwick {

class PaneSet;
class StatusBarView;

// What a window does with the results of a poll of its files on disk: clean
// documents take the new text silently, deleted and unreadable files are
// noted, and unsaved documents whose file changed ask, one at a time. It
// keeps no state between polls; the documents keep what they were told.
class DiskChangeReview final : public QObject {
public:
    using DiskProbes = QHash<const Document*, Document::DiskProbe>;

    // The review reads the window's documents from its panes, as they are at
    // each use.
    DiskChangeReview(QWidget* window, PaneSet& panes, StatusBarView& statusBar);

    // Reloads the clean documents whose file changed, notes deleted and
    // unreadable files, reports in the status bar, and returns the unsaved
    // documents whose file changed.
    QList<std::shared_ptr<Document>> applyExternalChanges(const DiskProbes& probes);
    // One "has changed on disk" sheet per document, one after another.
    void promptForExternalChanges(QList<std::shared_ptr<Document>> documents, std::function<void()> completion);
    // The find bars that show the document follow its new text.
    void refreshFindMatches(const Document* document);

private:
    void noteReloaded(const QList<std::shared_ptr<Document>>& documents);
    void noteUnreadable(const QList<std::shared_ptr<Document>>& documents);

    QPointer<QWidget> m_window;
    PaneSet& m_panes;
    StatusBarView& m_statusBar;
};

} // namespace morwick
