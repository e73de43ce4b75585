// The closed-tab stack that brings closed tabs back, and whether the
// terminal drawer holds the focus (the close commands are then its own).

#include "window/MorwickWindowController.h"

#include "core/Document.h"
#include "editor/EditorTextView.h"
#include "platform/text/TextStorage.h"
#include "window/DocumentCloser.h"
#include "window/EditorColumnView.h"
#include "window/StatusBarView.h"
#include "window/TerminalPresenter.h"

#include <QApplication>
#include <QFileInfo>

#include <algorithm>

namespace morwick {

void MorwickWindowController::addClosedTabCommands(CommandTable& table)
{
    table.insert(QStringLiteral("reopenClosedTab:"), [](MorwickWindowController& c, QObject*) { c.reopenClosedTab(); });
}

}

// ---- Closed-tab stack

void MorwickWindowController::noteTabWillClose(const std::shared_ptr<Document>& document)
{
    if (!document || m_closer->openCount(document.get()) != 1)
        return;
    const QString text = document->textStorage()->string();
    const bool untitled = !document->filePath();
    const bool carriesText
        = DocumentCloser::sessionKeepsUnsavedText() && (document->isDirty() || (untitled && !text.isEmpty()));
    if (untitled && !carriesText)
        return;
    qint64 location = 0;
    qint64 length = 0;
    const QList<DocumentTextView*> views = document->textViews();
    if (!views.isEmpty()) {
        if (TextView* view = views.first()->textView()) {
            location = view->selectedRange().loc;
            length = view->selectedRange().len;
        }
    }
    m_closedTabs.push(document->filePath(), location, length,
                      carriesText ? std::optional<QString>(text) : std::nullopt);
}

void MorwickWindowController::reopenClosedTab()
{
    const bool wasEmpty = m_closedTabs.isEmpty();
    while (std::optional<ClosedTabStack::Entry> entry = m_closedTabs.pop()) {
        const std::optional<QString> kept = m_closedTabs.takeKeptText(*entry);
        const std::optional<QString>& path = entry->path;
        if (kept) {
            // The file is open here again: its kept text must not be thrown
            // away, so it comes back in an untitled tab beside the file.
            const bool fileOpen = path && documentOfFile(allDocuments(), *path);
            // A folder now stands where the file was: the text comes back
            // untitled rather than bound to the folder.
            const bool folderThere = path && QFileInfo(*path).isDir();
            std::shared_ptr<Document> document;
            try {
                document = Document::restoringFrom(fileOpen || folderThere ? std::nullopt : path, kept);
            } catch (...) {
                continue;
            }
            PaneViewController* pane = targetPane();
            if (!pane || !document)
                continue;
            // The text goes on under the entry's scratch file.
            if (entry->scratchID)
                document->adoptSessionScratchID(*entry->scratchID);
            pane->open(document, nullptr, true, OpenPolicy::insertAfterActive);
            const int at = pane->indexOf(document.get());
            if (at >= 0 && pane->tabs()[at].textView) {
                const int length = int(document->textStorage()->string().size());
                pane->tabs()[at].textView->setSelectedRange(
                    Range(int(std::clamp<qint64>(entry->selectionLocation, 0, length)), 0));
            }
            updateWindowTitle();
            return;
        }
        // A folder now at the path is no closed file: opening it would
        // switch the window's folder.
        if (!path || !QFileInfo::exists(*path) || QFileInfo(*path).isDir())
            continue;
        open(*path, std::nullopt, true, OpenPolicy::insertAfterActive);
        restoreCaret(*entry, *path);
        return;
    }
    QApplication::beep();
    m_statusBar->showMessage(wasEmpty ? QStringLiteral("Nothing to reopen") : QStringLiteral("Closed file no longer exists"),
                             1.5);
}

void MorwickWindowController::restoreCaret(const ClosedTabStack::Entry& entry, const QString& path)
{
    const QString standard = Document::standardizedPath(path);
    for (const std::shared_ptr<Document>& document : allDocuments()) {
        if (document->filePath() != standard)
            continue;
        if (!m_focusedPane)
            return;
        const int at = m_focusedPane->indexOf(document.get());
        if (at < 0 || !m_focusedPane->tabs()[at].textView)
            return;
        const int length = int(document->textStorage()->string().size());
        m_focusedPane->tabs()[at].textView->setSelectedRange(
            Range(int(std::clamp<qint64>(entry.selectionLocation, 0, length)), 0));
        return;
    }
}

} // namespace morwick
