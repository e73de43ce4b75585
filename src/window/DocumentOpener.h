#pragma once

#include "platform/commands/Responder.h"
#include "textmodel/Range.h"
#include "window/ClosedTabStack.h"
#include "window/OpenPolicy.h"
#include "window/WindowServices.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace morwick {

class Document;
class DocumentCloser;
class EditorTextView;
class MorwickWindowController;
class PaneSet;
class SidebarViewController;
class StatusBarView;

// How files and folders come into one window: the one road of a file to a
// pane, the folder switch with its review of the documents left outside,
// revealing a document, jumping to a range, the bookkeeping after files
// move or vanish, and the window's stack of closed tabs with Reopen Closed
// Tab. It owns the closed-tab stack and the opening commands (New Tab,
// Open, Open Folder, Reopen Closed Tab).
//
// It does not own the panes, the sidebar or the status bar: it is handed
// them, and the closer that reviews unsaved documents before a folder
// switch closes them.
class DocumentOpener : public QObject, public Responder {
    Q_OBJECT
public:
    // `asking` is the window the routing is told a request comes from; the
    // opener never calls it. `window` is where panels and alerts show. The
    // services (the application's routing and scratch store) outlive the
    // opener.
    DocumentOpener(MorwickWindowController* asking, QWidget* window, PaneSet& panes, SidebarViewController& sidebar,
                   StatusBarView& statusBar, const WindowServices& services);
    ~DocumentOpener() override;

    // The closer that asks about unsaved documents a folder switch would
    // close; without one, a switch that would close unsaved documents does
    // not happen.
    void setReviewer(DocumentCloser* closer);

    // ---- Opening documents and folders
    // The one road of a file to a pane: a folder becomes the window's
    // folder (none returned); a file shows in the target pane, reusing a
    // document this window already has. A read failure becomes an alert.
    std::shared_ptr<Document> open(const QString& path, std::optional<Range> selecting, bool activate,
                                   OpenPolicy policy);
    // This window's document for the file, else a new one (a preview for
    // an asset). Throws the read error (LocalizedError).
    std::shared_ptr<Document> document(const QString& path);
    // The first of `documents` whose file is the one `path` names, whatever
    // path reached it (a link, a hard link): one spelled the same first,
    // then one of the same device and inode; none when there is none.
    static std::shared_ptr<Document> documentOfFile(const QList<std::shared_ptr<Document>>& documents,
                                                    const QString& path);
    void newTab();
    void openDocument();
    void openFolder();
    void openFolder(const QString& folder);
    // Brings the folder to front in the window that shows it, else opens it
    // here.
    void switchToFolder(const QString& folder);
    // Re-roots the window on the folder without any review.
    void applyFolder(const QString& folder);
    // Puts the caret at the start of the range (clamped) and centres it.
    static void jump(Range range, EditorTextView* view);
    void noteFileMoved(const QString& from, const QString& to);
    void noteFileDeleted(const QString& path);

    // ---- Closed tabs
    ClosedTabStack& closedTabs() { return m_closedTabs; }
    const ClosedTabStack& closedTabs() const { return m_closedTabs; }
    // Records a tab that is about to close, while it is still in its pane.
    void noteTabWillClose(const std::shared_ptr<Document>& document);
    // The same before the tab closes, for a close that relies on the
    // session: false, the stack as it was, when the tab's unsaved text
    // could not be written.
    bool keepClosingTab(const std::shared_ptr<Document>& document);
    void reopenClosedTab();

    bool respondsTo(const QString& action) const override;
    void perform(const QString& action, QObject* sender) override;

Q_SIGNALS:
    // The sidebar was re-rooted on this folder (standardized).
    void folderApplied(const QString& folder);

private:
    // Pushes the closing tab's entry; false when its text could not be
    // written (the entry is then the last one, its text in memory).
    bool recordClosingTab(const std::shared_ptr<Document>& document);
    // Asks about the unsaved documents outside the folder, then closes every
    // document outside it; `completion` says whether it went ahead.
    void closeDocuments(const QString& outsideFolder, std::function<void(bool)> completion);
    void restoreCaret(const ClosedTabStack::Entry& entry, const QString& path);
    void forgetClosedTabsKeepingTexts();

    MorwickWindowController* m_asking;
    QPointer<QWidget> m_window;
    PaneSet& m_panes;
    SidebarViewController& m_sidebar;
    StatusBarView& m_statusBar;
    const WindowServices& m_services;
    QPointer<DocumentCloser> m_closer;
    ClosedTabStack m_closedTabs;
};

} // namespace morwick
