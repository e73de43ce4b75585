#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace morwick {

// Which window receives each file or folder that the user or the system asks
// to open from outside a window: every file goes to a window whose folder
// contains it, files of no open folder gather in a window without a folder,
// and a folder that a window already shows brings that window forward
// instead of opening twice. The rules keep no state: they read the window
// list through a Host and act on windows through the Window interface.
//
// Paths are absolute; every path is standardised first (dot and dot-dot
// components resolved), and comparisons treat canonically equivalent
// Unicode spellings as equal.
class OpenRouting {
public:
    // A main window as the routing sees it.
    class Window {
    public:
        virtual ~Window() = default;
        // The folder the window shows; none when it shows no folder.
        virtual std::optional<QString> folder() const = 0;
        // No folder, one pane, and no document or one untitled clean one.
        virtual bool isEmpty() const = 0;
        // Shows the folder (after the window's own review of documents
        // outside it, which may still be running when this returns).
        virtual void openFolder(const QString& path) = 0;
        // Opens one file as a new tab after the active one, activated; a
        // read failure is the window's to report.
        virtual void openFile(const QString& path) = 0;
        // Brings the window to the front with the keyboard.
        virtual void activate() = 0;
    };

    // The window list and what the routing may ask of it.
    class Host {
    public:
        virtual ~Host() = default;
        // Every main window, in the order added.
        virtual QList<Window*> windows() const = 0;
        // A new window without any tab, appended to the list.
        virtual Window* makeWindow() = 0;
        // The key main window, else the last of the list, else null.
        virtual Window* keyWindow() const = 0;
    };

    // Absolute, with "." and ".." resolved and no trailing "/".
    static QString standardized(const QString& path);

    // The command line's file and folder arguments, relative to `folder`,
    // in order. Each name is taken by its bytes (NativePath): one that is
    // not valid UTF-8 still names its own file.
    static QStringList fromCommandLine(const QList<QByteArray>& arguments, const QString& folder);
    // Whether the file system reports a directory; anything it cannot
    // answer for counts as a file.
    static bool isFolder(const QString& path);
    static bool isSameFolder(const std::optional<QString>& folder, const QString& other);
    // Whether `file` lies below `folder`; a folder does not contain itself.
    static bool folderContains(const std::optional<QString>& folder, const QString& file);

    // Splits folders from files, places the folders in order and then opens
    // the files, preferring the window of the last folder placed.
    static void openPicked(Host& host, const QStringList& paths, Window* preferred);
    // Shows one folder: brings forward the window that shows it, else puts
    // it in the preferred window when that is empty, else in a new window.
    static Window* placeFolder(Host& host, const QString& folder, Window* preferred);
    static void openFiles(Host& host, const QStringList& files, Window* preferred);
    // The window for files that no open folder contains.
    static Window* looseFileWindow(Host& host, Window* preferred);
    // Like placeFolder, but the preferred (or key) window switches to the
    // folder even when it shows another one.
    static void switchToFolder(Host& host, const QString& folder, Window* preferred);
};

} // namespace morwick
