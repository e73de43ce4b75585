// The application delegate's part in the session: restoring the saved
// session at launch, the autosave observers, the closed-window stack's
// records and Reopen Closed Window.

#include "app/AppDelegate.h"

#include "app/Session.h"
#include "app/SessionStore.h"
#include "app/WindowSession.h"
#include "window/ClosedTabStack.h"
#include "window/DocumentOpener.h"
#include "core/Document.h"
#include "platform/NativePath.h"
#include "platform/Prompter.h"
#include "window/MorwickWindowController.h"
#include "window/OpenPolicy.h"
#include "window/PaneViewController.h"

#include <QDir>
#include <QPointer>
#include <QWidget>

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
// untitled tabs of `controller`, each going on under its own scratch file.
void bringBackUnnamedTexts(MorwickWindowController& controller, const Session::LaunchSession& saved)
{
    PaneViewController* pane = paneOnScreen(controller);
    for (const QString& id : saved.unnamedScratchIDs) {
        const std::optional<QString> text = SessionStore::readScratch(id);
        if (!pane || !text)
            continue;
        const std::shared_ptr<Document> document = Document::restoringFrom(std::nullopt, text);
        document->adoptSessionScratchID(id);
        pane->open(document, nullptr, false, OpenPolicy::insertAfterActive);
    }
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

void AppDelegate::restoreSession()
{
    const Session::LaunchSession saved = Session::sessionForLaunch();
    if (saved.record)
        restoreRecord(*saved.record);
    if (saved.wasDamaged || !saved.unnamedScratchIDs.isEmpty()) {
        if (m_windowControllers.isEmpty())
            makeWindow(saved.unnamedScratchIDs.isEmpty());
        bringBackUnnamedTexts(*m_windowControllers.front(), saved);
        if (saved.wasDamaged)
            tellOfDamagedSession(*m_windowControllers.front(), saved);
    }
    tellOfSetAsideTexts();
}

void AppDelegate::tellOfSetAsideTexts()
{
    const QStringList paths = SessionStore::takeSetAsideTexts();
    if (paths.isEmpty())
        return;
    if (m_windowControllers.isEmpty())
        makeWindow(true);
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
    Prompter::showAlert(m_windowControllers.front()->window(), alert, [](const AlertAnswer&) {});
}

void AppDelegate::restoreRecord(const SessionRecord& record)
{
    // One table for the whole launch: a document shown in several windows
    // comes back as one document.
    WindowSession::RestoredDocuments documents;
    for (const SessionRecord::Window& window : record.windows)
        restoreWindow(window, documents);
    // Closed windows and tabs are kept even when no window came back, so
    // that the next save still names their texts instead of sweeping them.
    setClosedWindows(record.closedWindows.value_or(QList<SessionRecord::Window>()));
    if (!record.closedTabs || record.closedTabs->isEmpty())
        return;
    // The closed tabs of every window come back on the first one; with none
    // restored, on the untitled window the launch would open anyway.
    if (m_windowControllers.isEmpty())
        makeWindow(true);
    QList<ClosedTabStack::Entry> entries;
    for (const SessionRecord::Tab& tab : *record.closedTabs)
        entries.append(Session::closedTabEntry(tab));
    m_windowControllers.front()->documentOpener().closedTabs().setEntries(entries);
}

void AppDelegate::watchForSessionChanges()
{
    // From now on a closed tab's kept text also schedules a session save
    // (see makeWindowServices()).
    m_watchesSession = true;
    Session::watchForChanges(this, sessionWindowSource());
}

Session::WindowControllerSource AppDelegate::sessionWindowSource()
{
    QPointer<AppDelegate> self(this);
    return [self] { return self ? self->m_windowControllers : QList<MorwickWindowController*>(); };
}

void AppDelegate::captureClosingWindow(MorwickWindowController* controller)
{
    WindowSession::DocumentIDs ids;
    SessionStore::ScratchTexts scratch;
    const std::optional<SessionRecord::Window> record = WindowSession::captureSession(*controller, ids, scratch);
    if (!record)
        return;
    // A record whose texts are not on disk would bring back empty tabs; the
    // texts themselves stay where the close wrote them before the window
    // went, which no sweep touches until a save goes through.
    if (!SessionStore::writeScratch(scratch))
        return;
    pushClosedWindow(*record);
    // The saved session names the closed window's texts only from its next
    // save; without one soon, a crash now would leave them to be swept.
    Session::scheduleCapture(sessionWindowSource());
}

void AppDelegate::keepClosedTabs(MorwickWindowController* closing)
{
    if (closing->documentOpener().closedTabs().isEmpty())
        return;
    m_closedTabsOfClosedWindows.takeOlderEntries(closing->documentOpener().closedTabs());
    for (MorwickWindowController* controller : std::as_const(m_windowControllers)) {
        if (controller != closing) {
            adoptClosedTabs(controller);
            break;
        }
    }
    // The saved session names the moved entries only from its next save.
    Session::scheduleCapture(sessionWindowSource());
}

void AppDelegate::adoptClosedTabs(MorwickWindowController* controller)
{
    controller->documentOpener().closedTabs().takeOlderEntries(m_closedTabsOfClosedWindows);
}

MorwickWindowController* AppDelegate::restoreWindow(const SessionRecord::Window& record,
                                                   WindowSession::RestoredDocuments& documents)
{
    // Joined to the list as makeWindow() joins it, but shown only once
    // rebuilt, so it never shows at the default place first.
    auto* controller = new MorwickWindowController(false, m_windowServices);
    m_windowControllers.append(controller);
    adoptClosedTabs(controller);
    attachMenuBar(controller);
    watchWindowClose(controller);
    WindowSession::applySession(*controller, record, documents);
    if (QWidget* window = controller->window())
        window->show();
    return controller;
}

} // namespace morwick
