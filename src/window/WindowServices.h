#pragma once

#include "platform/OneShotTimer.h"
#include "platform/QtOneShotTimer.h"
#include "window/PageSetup.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace morwick {

class Document;
class MorwickWindowController;

// What a window asks of the application above it: where picked files and
// folders go, new windows, the session's scratch texts and its answers for
// a close, the documents of every window, a waiting update and the page
// setup dialog. The application fills one object once and hands it to each
// window it makes; a window made without one works alone (nothing routed,
// texts kept in memory, the platform's dialog). An unset function is a
// service the application does not give.
struct WindowServices {
    // Where the Open and Open Folder panels hand what was chosen. Unset,
    // files and folders open in the asking window (the one the request
    // comes from).
    struct Routing {
        std::function<void(const QStringList& paths, MorwickWindowController* asking)> openPicked;
        std::function<void(const QString& folder, MorwickWindowController* asking)> placeFolder;
        // Makes, registers and shows a new window with one empty pane.
        std::function<MorwickWindowController*()> makeWindow;
        // Brings the folder to front in the window that shows it, else
        // opens it in the asking window.
        std::function<void(const QString& folder, MorwickWindowController* asking)> switchToFolder;
    };
    Routing routing;

    // What the session can do for a close. Without it the session keeps
    // every text.
    struct SessionKeeper {
        // Why the session could not keep texts at its last write; none
        // when it could.
        std::function<std::optional<QString>()> failure;
        // Writes the unsaved texts of the window's documents now; false
        // when they could not all be kept.
        std::function<bool(QWidget* window)> keepWindowTexts;
    };
    SessionKeeper sessionKeeper;

    // Where a closed tab's kept text goes on disk and comes back from: the
    // session store's scratch files. Without them texts are kept in memory.
    struct ScratchStore {
        // Says whether every text it was handed is on disk.
        std::function<bool(const QHash<QString, QString>& texts)> write;
        std::function<std::optional<QString>(const QString& scratchID)> read;
    };
    ScratchStore scratchStore;

    // The open documents of every window, for find in folder; without it,
    // the documents of the asking window.
    std::function<QList<std::shared_ptr<Document>>()> openDocuments;

    // The version of an update waiting to be announced; none without an
    // update service.
    std::function<std::optional<QString>()> pendingUpdate;

    // Shows the page setup in place of the platform's dialog.
    PageSetup::Presenter presentPageSetup;
    // The timers the window's status messages and readouts wait on: Qt's,
    // unless a test runs a clock of its own.
    OneShotTimers timers = QtOneShotTimer::make;
};

} // namespace morwick
