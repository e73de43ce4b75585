#pragma once

#include <QString>
#include <QStringList>

namespace morwick {

class MorwickWindowController;
class WindowList;

// Where opened files and folders go among the windows of `windows` (see
// OpenRouting for the rules): a request from the command line, another
// `morwick`, an Open panel or a vault command. Paths are absolute. Main
// thread only.
class WindowRouter final {
public:
    explicit WindowRouter(WindowList& windows);

    // Files and folders to open, preferring the key window.
    void openPaths(const QStringList& paths);
    void openPicked(const QStringList& paths, MorwickWindowController* preferred);
    MorwickWindowController* placeFolder(const QString& folder, MorwickWindowController* preferred);
    void openFiles(const QStringList& files, MorwickWindowController* preferred);
    void switchToFolder(const QString& folder, MorwickWindowController* preferred);

private:
    class Host;

    WindowList& m_windows;
};

} // namespace morwick
