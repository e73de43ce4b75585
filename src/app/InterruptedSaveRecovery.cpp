/*
 * Turns the saves that the journal reports as unfinished into open tabs and one alert. Each save
 * gets one pass of the loop: its file is opened from disk if it still exists, the copy is read,
 * and the copy's text goes into a tab of the window showing that file. A copy is settled only
 * after the session has been captured, while one that could not be opened is kept. The alert comes
 * last because its wording depends on the names, missing files and kept copies gathered on the
 * way.
 */
#include "app/InterruptedSaveRecovery.h"

#include "app/Session.h"
#include "app/WindowList.h"
#include "app/WindowRouter.h"
#include "core/Document.h"
#include "core/InterruptedSaves.h"
#include "core/LocalizedError.h"
#include "core/TextFormat.h"
#include "platform/NativePath.h"
#include "platform/Prompter.h"
#include "platform/SaveJournal.h"
#include "window/DocumentOpener.h"
#include "window/MorwickWindowController.h"
#include "window/OpenPolicy.h"
#include "window/PaneViewController.h"

#include <QFileInfo>

#include <optional>

namespace morwick {

namespace {

// The window that shows `path`, if any.
MorwickWindowController* windowShowing(const QList<MorwickWindowController*>& controllers, const QString& path)
{
    for (MorwickWindowController* controller : controllers) {
        if (DocumentOpener::documentOfFile(controller->allDocuments(), path))
            return controller;
    }
    return nullptr;
}

QString quotedName(const QString& path)
{
    return QStringLiteral("“") + NativePath::displayed(QFileInfo(path).fileName()) + QStringLiteral("”");
}

} // namespace

void InterruptedSaveRecovery::recover(WindowList& windows, WindowRouter& router)
{
    std::vector<InterruptedSaves::Unfinished> unfinished =
        InterruptedSaves(SaveJournal(SaveJournal::standardFolder())).recover();
    if (unfinished.empty())
        return;
    QStringList names;
    QStringList gone;
    QStringList keptCopies;
    // These point into `unfinished`, so that vector must not grow or shrink until they have been
    // settled.
    std::vector<InterruptedSaves::Unfinished*> opened;
    for (InterruptedSaves::Unfinished& save : unfinished) {
        const QString document = NativePath::decode(save.document);
        const QString copy = NativePath::decode(save.copy);
        names << quotedName(document);
        // The file is opened before its window is looked up below; in the other order the
        // recovered text could land in a different window.
        if (save.documentExists)
            router.openFiles({document}, windows.keyWindowController());
        else
            gone << quotedName(document);
        // Stays empty when the read throws, so one unreadable copy doesn't stop the saves after
        // it.
        std::optional<TextFormat::Decoded> saved;
        try {
            saved = TextFormat::read(copy);
        } catch (const LocalizedError&) {
        }
        // No window shows the file when it is gone or could not be opened; the text then goes to
        // the key window, or to a new one if there is none.
        MorwickWindowController* controller = windowShowing(windows.controllers(), document);
        if (!controller)
            controller = windows.keyWindowController() ? windows.keyWindowController() : windows.makeWindow(false);
        PaneViewController* pane = controller->targetPane();
        if (!saved || !pane) {
            // The copy stays where it is, and the next launch offers it again.
            keptCopies << copy;
            save.keep();
            continue;
        }
        std::shared_ptr<Document> text = Document::restoringFrom(std::nullopt, saved->text);
        // The text alone doesn't say how it was stored, so the encoding, byte order mark and line
        // ending found in the copy are set separately.
        text->setEncoding(saved->format.encoding, saved->format.hasByteOrderMark);
        text->setLineEnding(saved->format.lineEnding);
        pane->open(text, nullptr, true, OpenPolicy::insertAfterActive);
        opened.push_back(&save);
    }
    // The texts now open are written with the session before their copies
    // go, so that a crash right now still finds them.
    Session::capture(windows.controllers());
    for (InterruptedSaves::Unfinished* save : opened)
        save->settle();

    AlertSpec alert;
    alert.style = AlertStyle::Warning;
    alert.messageText = names.size() == 1
        ? QStringLiteral("The save of %1 didn’t finish.").arg(names.front())
        : QStringLiteral("The saves of %1 didn’t finish.").arg(names.join(QStringLiteral(", ")));
    alert.informativeText = QStringLiteral(
        "Morwick stopped while writing over the file, so it may hold part of the new text and part of the old. "
        "It is open as it is on disk, and the complete text that was being saved is open beside it as an unsaved "
        "tab: save that tab over the file to finish the save, or close it to keep the file as it is.");
    if (!gone.isEmpty()) {
        alert.informativeText += QStringLiteral(" %1 is no longer on disk: only its unsaved tab is open.")
                                     .arg(gone.join(QStringLiteral(", ")));
    }
    if (!keptCopies.isEmpty()) {
        alert.informativeText += QStringLiteral(" The complete text that couldn’t be opened is kept in %1.")
                                     .arg(keptCopies.join(QStringLiteral(", ")));
    }
    // Asked for again, since the loop may have opened the first window.
    MorwickWindowController* front = windows.keyWindowController();
    Prompter::showAlert(front ? front->window() : nullptr, alert, [](const AlertAnswer&) {});
}

} // namespace morwick
