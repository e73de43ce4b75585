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

class PaneViewController;
class StatusBarView;

// What a window does with the results of a poll of its files on disk: clean
// documents take the new text silently, deleted and unreadable files are
// noted, and unsaved documents whose file changed ask, one at a time. It
// keeps no state between polls; the documents keep what they were told.
class DiskChangeReview final : public QObject {
public:
    using DiskProbes = QHash<const Document*, Document::DiskProbe>;

    // What the review reads of its window and asks of it.
    struct Host {
        // Every document of every tab, each once, in pane and then tab order.
        std::function<QList<std::shared_ptr<Document>>()> allDocuments;
        // Selects a tab showing the document and focuses its pane.
        std::function<void(const Document*)> reveal;
    };

    // `panes` is the window's list of panes, read as it is at each use.
    DiskChangeReview(QWidget* window, const QList<PaneViewController*>& panes, StatusBarView& statusBar, Host host);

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
    const QList<PaneViewController*>& m_panes;
    StatusBarView& m_statusBar;
    Host m_host;
};

} // namespace morwick
