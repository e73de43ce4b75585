#pragma once

#include "sidebar/FileNode.h"
#include "sidebar/PinnedFilesView.h"

#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace morwick {

// The sidebar's pins: the pinned files list its pinned mode shows, and the
// set of pinned paths the tree marks its rows with. The pin store holds the
// pins; the set is its copy, read again on refresh(), so that painting a row
// reads no settings. Main thread only.
class SidebarPins {
public:
    // Whether the node's row shows the pin mark: a file that is pinned.
    bool isMarked(const FileNode& node) const;
    // Reads the pinned paths from the store again.
    void refresh();

    // Makes the pinned files list in `container`, listing the pins of
    // `scope` with the row of `activePath` marked; a click opens a file in
    // a new tab through `onOpen`.
    void buildList(QWidget* container, const std::optional<QString>& scope, const std::optional<QString>& activePath,
                   std::function<void(const QString& path)> onOpen);
    // The list; none until built.
    PinnedFilesView* list() const { return m_list; }
    // Reloads the list when the store's pins of its folder differ from the
    // rows it shows (a pinned file came or went).
    void reloadListIfChanged();

private:
    QSet<QString> m_paths;
    QPointer<PinnedFilesView> m_list;
};

} // namespace morwick
