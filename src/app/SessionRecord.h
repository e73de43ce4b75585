#pragma once

#include "core/DiskStamp.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace morwick {

// The records of the session, defined at namespace level so that the
// recursive layout can be default-constructed; use them as SessionRecord::Tab
// and so on.
namespace sessionrecord {

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const Rect&) const = default;
};

struct Tab {
    // Names the tab's document within the record: every tab of one
    // document carries the same value.
    QString documentID;
    // None for an untitled document. A path whose name holds bytes that are
    // no text (NativePath) is written as the readable "path" plus its exact
    // bytes in base64 as "pathBytes", which reading prefers: JSON text
    // cannot carry the stand-ins for those bytes.
    std::optional<QString> path;
    std::optional<QString> scratchID; // the session holds its text
    qint64 selectionLocation = 0;
    qint64 selectionLength = 0;
    double scrollX = 0;
    double scrollY = 0;
    bool isPreviewing = false;
    // The file's stamp when the session took the tab's unsaved text: a file
    // changed on disk since then is a change to resolve, not to overwrite.
    // Written as {"modified": "seconds.nanoseconds", "size", "device",
    // "inode"}; a stamp that cannot be read counts as none.
    std::optional<DiskStamp> diskStamp;
    bool operator==(const Tab&) const = default;
};

struct Pane {
    QList<Tab> tabs;
    qint64 activeIndex = 0;
    bool operator==(const Pane&) const = default;
};

struct Layout;

struct Split {
    bool isVertical = false; // true: children side by side
    QList<double> ratios;    // each child's share of the length
    std::vector<Layout> children;
    bool operator==(const Split&) const = default;
};

// A pane or a split; in JSON {"pane": {"_0": …}} or {"split": {"_0": …}}.
struct Layout {
    std::variant<Pane, Split> value;
    const Pane* pane() const { return std::get_if<Pane>(&value); }
    const Split* split() const { return std::get_if<Split>(&value); }
    bool operator==(const Layout&) const = default;
};

struct Window {
    Rect frame;
    // Written as a tab's path is, with "folderPathBytes" beside it.
    std::optional<QString> folderPath;
    bool isSidebarVisible = false;
    double sidebarWidth = 0;
    Layout layout;
    // The child index of each split from the root down to the focused
    // pane; empty when the root is that pane or no pane had focus.
    QList<qint64> focusedPanePath;
    bool operator==(const Window&) const = default;
};

} // namespace sessionrecord

// The saved session and the form of "session.json": every open window with
// its frame, folder, sidebar, tree of split panes and tabs, the stack of
// recently closed windows and the recently closed tabs. Plain values; each
// field is the JSON member of the same name. Texts of unsaved documents are
// not in it: a tab whose text the session holds names its scratch file by
// `scratchID`. Positions in a text are UTF-16 offsets; geometry is in points,
// frames in the screen space with the origin at the lower-left corner.
//
// Reading checks shape and types only (a required member that is missing,
// null or of the wrong type, a fractional integer, or a layout without
// exactly one of "pane" and "split" fails the whole read); what the values
// mean is judged by the restoring side, except that a split holding no pane
// is dropped as it is read (its siblings close up, a split left with one
// child becomes that child, a window left without any becomes one empty
// pane), with the focused pane's path following.
struct SessionRecord {
    using Rect = sessionrecord::Rect;
    using Tab = sessionrecord::Tab;
    using Pane = sessionrecord::Pane;
    using Split = sessionrecord::Split;
    using Layout = sessionrecord::Layout;
    using Window = sessionrecord::Window;

    // Where and why a read failed.
    struct DecodingError {
        QString codingPath; // "windows[0].layout.split._0"
        QString description;
    };

    static constexpr qint64 currentVersion = 1;

    qint64 version = currentVersion;
    QList<Window> windows;
    std::optional<QList<Window>> closedWindows; // oldest first
    std::optional<QList<Tab>> closedTabs;       // oldest first

    bool operator==(const SessionRecord&) const = default;

    // The scratch identifiers of every tab of the open and closed windows
    // and of the closed tabs.
    QSet<QString> referencedScratchIDs() const;

    // Compact JSON, absent values left out, slashes escaped. Fails, with
    // nothing produced, on a number that is not finite.
    static std::optional<QByteArray> encode(const SessionRecord& record, QString* error = nullptr);
    static std::optional<SessionRecord> decode(const QByteArray& json, DecodingError* error = nullptr);
    // What still reads of a file that decode() refuses: every window, closed
    // window, closed tab, tab and split child that reads on its own, the
    // others left out. None when the text is no JSON object or names another
    // version.
    static std::optional<SessionRecord> salvage(const QByteArray& json);
};

} // namespace morwick
