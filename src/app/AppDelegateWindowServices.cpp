// What the application gives every window it makes.

#include "app/AppDelegate.h"

#include "app/OutsideServices.h"
#include "app/Session.h"
#include "app/SessionRestore.h"
#include "app/SessionStore.h"
#include "app/WindowList.h"
#include "app/WindowRouter.h"
#include "app/WindowSession.h"
#include "core/Document.h"
#include "settings/UpdaterService.h"
#include "window/MorwickWindowController.h"
#include "window/WindowServices.h"

#include <QPointer>

namespace morwick {

std::shared_ptr<WindowServices> AppDelegate::makeWindowServices()
{
    auto services = std::make_shared<WindowServices>();
    QPointer<AppDelegate> self(this);
    // The Open and Open Folder panels of a window hand their choice here.
    services->routing.openPicked = [self](const QStringList& paths, MorwickWindowController* asking) {
        if (self)
            self->router().openPicked(paths, asking);
    };
    services->routing.placeFolder = [self](const QString& folder, MorwickWindowController* asking) {
        if (self)
            self->router().placeFolder(folder, asking);
    };
    services->routing.makeWindow = [self]() -> MorwickWindowController* {
        return self ? self->makeWindow(false) : nullptr;
    };
    services->routing.switchToFolder = [self](const QString& folder, MorwickWindowController* asking) {
        if (self)
            self->router().switchToFolder(folder, asking);
    };
    // A close that relies on the session writes the texts first, and asks
    // about them when they cannot be kept.
    services->sessionKeeper.failure = [self]() -> std::optional<QString> {
        return self && self->m_keepsSessionTexts ? SessionStore::writeFailure() : std::nullopt;
    };
    services->sessionKeeper.keepWindowTexts = [self](QWidget* window) {
        if (!self || !self->m_keepsSessionTexts)
            return true;
        MorwickWindowController* controller = MorwickWindowController::of(window);
        return !controller || WindowSession::keepTexts(*controller);
    };
    // A closed tab's kept text is written at once, but the saved session
    // names it only from its next save: one is scheduled, so that a crash
    // before it cannot leave the text to be swept.
    services->scratchStore.write = [self](const QHash<QString, QString>& texts) {
        // Without the session's store the texts stay in memory.
        if (!self || !self->m_keepsSessionTexts)
            return true;
        const bool written = SessionStore::writeScratch(texts);
        if (self->m_watchesSession)
            Session::scheduleCapture(self->windows().source());
        return written;
    };
    services->scratchStore.read = [self](const QString& scratchID) -> std::optional<QString> {
        if (!self || !self->m_keepsSessionTexts)
            return std::nullopt;
        std::optional<QString> text = SessionStore::readScratch(scratchID);
        if (self->m_watchesSession)
            self->sessionRestore().tellOfSetAsideTexts();
        return text;
    };
    // Find in folder searches and changes open documents in every window.
    services->openDocuments = [self] {
        QList<std::shared_ptr<Document>> documents;
        if (self) {
            for (const MorwickWindowController* controller : self->windowControllers())
                documents += controller->allDocuments();
        }
        return documents;
    };
    services->pendingUpdate = [self]() -> std::optional<QString> {
        const UpdaterService* service = self ? self->outsideServices().updaterService() : nullptr;
        return service ? service->pendingVersion() : std::nullopt;
    };
    return services;
}

} // namespace morwick
