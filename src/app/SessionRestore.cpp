#include "app/SessionRestore.h"

#include "app/Session.h"
#include "app/SessionGeometry.h"
#include "app/SessionStore.h"
#include "app/WindowList.h"
#include "app/WindowRecordCut.h"
#include "app/WindowSession.h"
#include "window/ClosedTabStack.h"
#include "window/DocumentOpener.h"
#include "core/Document.h"
#include "textmodel/TextStorage.h"
#include "platform/NativePath.h"
#include "platform/Prompter.h"
#include "window/MorwickWindowController.h"
#include "window/OpenPolicy.h"
#include "window/PaneViewController.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace morwick {

namespace {

// The pane of `controller` that new tabs go into: the focused one when it is
// on screen, else the first that is.
PaneViewController* paneOnScreen(const MorwickWindowController& controller)
{
    const QWidget* window = controller.window();
    const auto onScreen = [window](PaneViewController* pane) {
        return pane && pane->isViewLoaded() && window && pane->view()->isVisibleTo(window);
    };
    if (onScreen(controller.focusedPane()))
        return controller.focusedPane();
    for (PaneViewController* pane : controller.panes()) {
        if (onScreen(pane))
            return pane;
    }
    return controller.targetPane();
}

// The scratch texts none of the session's records names come back as
// untitled tabs of `controller`, each going on under its own scratch file,
// up to `limit` of them; the ids of the others are returned, for the session
// to keep.
QStringList bringBackUnnamedTexts(MorwickWindowController& controller, const Session::LaunchSession& saved, int limit)
{
    PaneViewController* pane = paneOnScreen(controller);
    if (!pane)
        return {};
    QList<std::shared_ptr<Document>> documents;
    for (const QString& id : saved.unnamedScratchIDs.mid(0, limit)) {
        const std::optional<QString> text = SessionStore::readScratch(id);
        if (!text)
            continue;
        const std::shared_ptr<Document> document = Document::restoringFrom(std::nullopt, text);
        document->adoptSessionScratchID(id);
        // The file holds the text as it stands: a quit need not write it again.
        SessionStore::noteKept(id, document->textStorage()->editCount());
        documents.append(document);
    }
    // One batch: the tab bar is laid out once, however many texts.
    pane->appendTabs(documents);
    return saved.unnamedScratchIDs.mid(limit);
}

// After a damaged session: the window says once where the damaged file
// went, and shows an untitled tab when nothing came back.
void tellOfDamagedSession(MorwickWindowController& controller, const Session::LaunchSession& saved)
{
    PaneViewController* pane = paneOnScreen(controller);
    if (pane && pane->tabs().isEmpty())
        pane->open(std::make_shared<Document>(), nullptr, true, OpenPolicy::insertAfterActive);
    AlertSpec alert;
    alert.style = AlertStyle::Warning;
    alert.messageText = QStringLiteral("The saved session couldn’t be read.");
    alert.informativeText = saved.setAsidePath
        ? QStringLiteral("It was kept as “%1”. What could be read of it is open again, with every unsaved text "
                         "found beside it.").arg(*saved.setAsidePath)
        : QStringLiteral("What could be read of it is open again, with every unsaved text found beside it.");
    Prompter::showAlert(controller.window(), alert, [](const AlertAnswer&) {});
}

} // namespace

SessionRestore::SessionRestore(WindowList& windows) : m_windows(windows) {}

void SessionRestore::restoreSession()
{
    const Session::LaunchSession saved = Session::sessionForLaunch();
    if (saved.record)
        restoreRecord(*saved.record);
    if (saved.wasDamaged || !saved.unnamedScratchIDs.isEmpty()) {
        if (m_windows.controllers().isEmpty())
            m_windows.makeWindow(saved.unnamedScratchIDs.isEmpty());
        const QStringList later = bringBackUnnamedTexts(*m_windows.controllers().front(), saved, restoredTabLimit);
        if (!later.isEmpty()) {
            // Kept in the session as a window of their own, opened on demand.
            QList<SessionRecord::Tab> tabs;
            for (const QString& id : later) {
                SessionRecord::Tab tab;
                tab.documentID = id;
                tab.scratchID = id;
                tabs.append(tab);
            }
            // Where the first window is.
            SessionRecord::Window like;
            const QScreen* screen = QGuiApplication::primaryScreen();
            if (const QWidget* window = m_windows.controllers().front()->window())
                like.frame = SessionGeometry::fromQtFrame(QRectF(window->geometry()),
                                                          screen ? QRectF(screen->geometry()) : QRectF());
            m_unopenedWindows.append(WindowRecordCut::holding(like, tabs));
        }
        if (saved.wasDamaged)
            tellOfDamagedSession(*m_windows.controllers().front(), saved);
    }
    if (m_windowsStillToRestore <= 0)
        tellOfUnopenedWindows();
    tellOfSetAsideTexts();
}

void SessionRestore::tellOfSetAsideTexts()
{
    const QStringList paths = SessionStore::takeSetAsideTexts();
    if (paths.isEmpty())
        return;
    if (m_windows.controllers().isEmpty())
        m_windows.makeWindow(true);
    QStringList shown;
    for (const QString& path : paths)
        shown << QStringLiteral("“") + QDir::toNativeSeparators(NativePath::displayed(path)) + QStringLiteral("”");
    AlertSpec alert;
    alert.style = AlertStyle::Warning;
    alert.messageText = paths.size() == 1 ? QStringLiteral("An unsaved text is too large to open again.")
                                          : QStringLiteral("%1 unsaved texts are too large to open again.").arg(paths.size());
    alert.informativeText = (paths.size() == 1 ? QStringLiteral("It was kept as %1, where another program can open it.")
                                               : QStringLiteral("They were kept as %1, where another program can open them."))
                                .arg(shown.join(QStringLiteral(", ")));
    Prompter::showAlert(m_windows.controllers().front()->window(), alert, [](const AlertAnswer&) {});
}

void SessionRestore::restoreRecord(const SessionRecord& record)
{
    // One table for the whole launch: a document shown in several windows
    // comes back as one document.
    auto documents = std::make_shared<WindowSession::RestoredDocuments>();
    // A session of thousands of windows opens a few at once and the rest a
    // turn at a time, up to a bound, so that the window answers and a quit
    // is heard while they come; the others stay in the session unopened.
    m_unopenedWindows = record.windows;
    m_tabsStillToRestore = restoredTabLimit;
    int opened = 0;
    for (; opened < windowsRestoredAtOnce && !m_unopenedWindows.isEmpty() && m_tabsStillToRestore > 0; ++opened) {
        const SessionRecord::Window window = takeUnopenedWindow(m_tabsStillToRestore);
        m_tabsStillToRestore -= WindowRecordCut::tabCount(window);
        m_windows.restoreWindow(window, *documents);
    }
    m_windowsStillToRestore = m_tabsStillToRestore > 0
        ? int(std::min<qsizetype>(m_unopenedWindows.size(), restoredWindowLimit - opened))
        : 0;
    // Closed windows and tabs are kept even when no window came back, so
    // that the next save still names their texts instead of sweeping them.
    if (onClosedWindows)
        onClosedWindows(record.closedWindows.value_or(QList<SessionRecord::Window>()));
    if (m_windowsStillToRestore > 0)
        restoreNextWindowSoon(documents);
    if (!record.closedTabs || record.closedTabs->isEmpty())
        return;
    // The closed tabs of every window come back on the first one; with none
    // restored, on the untitled window the launch would open anyway.
    if (m_windows.controllers().isEmpty())
        m_windows.makeWindow(true);
    QList<ClosedTabStack::Entry> entries;
    for (const SessionRecord::Tab& tab : *record.closedTabs)
        entries.append(Session::closedTabEntry(tab));
    m_windows.controllers().front()->documentOpener().closedTabs().setEntries(entries);
}

void SessionRestore::restoreNextWindowSoon(std::shared_ptr<WindowSession::RestoredDocuments> documents)
{
    QPointer<SessionRestore> self(this);
    QTimer::singleShot(0, this, [self, documents] {
        if (!self || (self->isQuitting && self->isQuitting()) || self->m_windowsStillToRestore <= 0
            || self->m_unopenedWindows.isEmpty())
            return;
        --self->m_windowsStillToRestore;
        const SessionRecord::Window window = self->takeUnopenedWindow(self->m_tabsStillToRestore);
        self->m_tabsStillToRestore -= WindowRecordCut::tabCount(window);
        if (self->m_tabsStillToRestore <= 0)
            self->m_windowsStillToRestore = 0;
        self->m_windows.restoreWindow(window, *documents);
        if (self->m_windowsStillToRestore > 0)
            self->restoreNextWindowSoon(documents);
        else
            self->tellOfUnopenedWindows();
    });
}

void SessionRestore::tellOfUnopenedWindows()
{
    if (m_unopenedWindows.isEmpty() || m_windows.controllers().isEmpty())
        return;
    int tabs = 0;
    for (const SessionRecord::Window& window : std::as_const(m_unopenedWindows))
        tabs += WindowRecordCut::tabCount(window);
    AlertSpec alert;
    alert.style = AlertStyle::Informational;
    alert.messageText = QStringLiteral("Part of the last session wasn’t opened.");
    alert.informativeText = QStringLiteral("Morwick opens at most %1 windows and %2 tabs of a session at launch. "
                                           "The rest (%3 tabs) is kept in the session with its unsaved texts: "
                                           "Reopen Closed Window opens it a window at a time.")
                                .arg(restoredWindowLimit)
                                .arg(restoredTabLimit)
                                .arg(tabs);
    Prompter::showAlert(m_windows.controllers().back()->window(), alert, [](const AlertAnswer&) {});
}

SessionRecord::Window SessionRestore::takeWindowToReopen()
{
    const SessionRecord::Window record = takeUnopenedWindow(restoredTabLimit);
    if (m_windowsStillToRestore > m_unopenedWindows.size())
        m_windowsStillToRestore = int(m_unopenedWindows.size());
    return record;
}

SessionRecord::Window SessionRestore::takeUnopenedWindow(int tabLimit)
{
    WindowRecordCut::Parts parts = WindowRecordCut::cut(m_unopenedWindows.takeFirst(), tabLimit);
    if (parts.rest)
        m_unopenedWindows.prepend(*parts.rest);
    return parts.kept;
}

} // namespace morwick
