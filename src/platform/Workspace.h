#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace morwick {

// The outcome of a move to the trash. `ok` is set only when the item really
// moved; then `trashedPath` is where it went. Otherwise `errorMessage` says
// why, in words fit for an alert.
struct TrashResult {
    bool ok = false;
    QString trashedPath;
    QString errorMessage;
};

// The desktop around the editor: the beep, the file manager, the trash and
// the default handlers of URLs. What it asks of the desktop goes through a
// Desktop record that tests replace, so they see which call was made without
// anything opening. Main thread only.
class Workspace {
public:
    static constexpr const char* FileManagerService = "org.freedesktop.FileManager1";
    static constexpr const char* FileManagerPath = "/org/freedesktop/FileManager1";
    static constexpr const char* FileManagerInterface = "org.freedesktop.FileManager1";

    // The desktop's side of each operation.
    struct Desktop {
        std::function<void()> beep;
        // Opens a URL with its default handler; false when none took it.
        std::function<bool(const QUrl&)> openUrl;
        // Asks the file manager to show `items` selected, then calls `done`
        // (later, on the main thread) with whether it accepted.
        std::function<void(const QList<QUrl>& items, std::function<void(bool)> done)> showItems;
    };
    // The real desktop: QApplication::beep, QDesktopServices and
    // org.freedesktop.FileManager1.ShowItems on the session bus.
    static Desktop systemDesktop();
    // Replaces the desktop (tests); members left empty keep the real ones.
    static void setDesktop(const Desktop& desktop);
    static void resetDesktop();

    static void beep();
    // Shows the file or folder selected in the file manager; where no file
    // manager answers on the session bus, opens the folder that holds it.
    // When neither can be done, says so in an alert on `window` (the window
    // of the command that asked; null, or gone by then: on no window).
    static void revealInFileManager(const QString& path, QWidget* window);
    // That alert's text.
    static constexpr const char16_t* RevealFailedMessage = u"The file manager couldn\u2019t be opened.";
    static constexpr const char16_t* RevealFailedReason
        = u"No file manager answered on the session bus, and no application is set up to open folders.";
    // Moves the file or folder to the trash of the desktop's trash
    // convention (the user's own, or the one at the top of the item's
    // volume), by the bytes of its path. The trash folder must be a real
    // folder this user owns; only the user's home trash may be a link, one
    // the user made, to a folder the user owns. Otherwise the item stays
    // where it is and the result says why.
    static TrashResult moveToTrash(const QString& path);
    // Opens `url` with the desktop's handler; false when that failed.
    static bool openUrl(const QUrl& url);
};

} // namespace morwick
