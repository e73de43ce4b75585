#pragma once

#include "core/DiskStamp.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace morwick {

// One file or folder of a sidebar's tree. A folder lists its entries lazily,
// the first time its children are asked for, keeps them in tree order
// (folders first, then names in the numeric, case-insensitive order of a
// file manager; equal names keep their order) and remembers the stamp the
// folder had just before it was read, so that a later survey reads again
// only the folders whose stamps changed.
//
// Nodes are compared by identity: a merge keeps the node of every entry that
// is still there under the same path and kind, so views holding nodes keep
// their rows, expansion and selection. A node has no link to its parent.
// Paths are clean absolute paths, names as NativePath holds them (a byte
// that is not UTF-8 keeps its stand-in), so every path names its entry.
//
// A symbolic link to a folder is a folder row that lists the folder it
// leads to, unless that folder is the listed folder or one above it: such a
// link would lead round for ever, so its row is a folder with nothing below.
// A link that leads nowhere is a file row marked broken.
//
// Node state belongs to the main thread; read(), isDisplayableFile() and
// survey() touch no existing node and are safe on any thread.
class FileNode : public std::enable_shared_from_this<FileNode> {
public:
    using Ptr = std::shared_ptr<FileNode>;

    // Why a listed folder shows no rows.
    enum class EmptyReason { unreadable, empty, filtered };

    // What a symbolic link leads to; `none` for anything else, a link to a
    // file included (it opens as the file).
    enum class Link {
        none,
        // a folder: listed as any folder is
        folder,
        // the folder that holds it or one above that: never listed
        ancestor,
        // nothing that can be reached
        broken,
    };

    // A folder and the stamp its node held when the survey was asked for.
    using ListedFolder = std::pair<QString, std::optional<DiskStamp>>;

    // The re-listings of the folders whose stamps changed, made off the main
    // thread and merged on it.
    struct DiskSurvey {
        struct Listing {
            std::optional<DiskStamp> expected;
            std::optional<DiskStamp> found;
            std::vector<Ptr> nodes;
            std::optional<EmptyReason> reason;
        };
        // Folder path (as its node holds it) -> listing; unchanged folders
        // have no entry.
        QHash<QString, Listing> listings;
    };

    // One folder's entries as they are now.
    struct Reading {
        std::vector<Ptr> nodes;
        std::optional<EmptyReason> reason;
    };

    // Nodes live in shared pointers (views and cells hold them too).
    FileNode(const QString& path, bool isDirectory, Link link = Link::none);
    static Ptr make(const QString& path, bool isDirectory, Link link = Link::none)
    {
        return std::make_shared<FileNode>(path, isDirectory, link);
    }

    const QString& path() const { return m_path; }
    QString name() const;
    bool isDirectory() const { return m_isDirectory; }
    Link link() const { return m_link; }
    // Whether the row can show rows below it: a folder, but no link back
    // into the folders above it.
    bool canList() const { return m_isDirectory && m_link != Link::ancestor; }

    // The children in tree order, listing the folder on first use. Asked on
    // a file, the listing fails: no children, reason unreadable. A link back
    // into its ancestors is never read: no children, reason empty.
    const std::vector<Ptr>& children();
    // The children if listed, without listing.
    const std::optional<std::vector<Ptr>>& cachedChildren() const { return m_children; }
    bool isListed() const { return m_children.has_value(); }
    const std::optional<EmptyReason>& cachedEmptyReason() const { return m_emptyReason; }
    const std::optional<DiskStamp>& stamp() const { return m_stamp; }
    // Forgets the listing (children, reason and stamp), so that the folder
    // is read afresh when next shown.
    void dropListing();

    // This folder and every listed folder below it with its stamp, in
    // pre-order; empty for a file or an unlisted folder.
    std::vector<ListedFolder> listedFolders() const;
    // Merges a survey into this subtree; returns the folders whose children
    // changed, parents before their descendants.
    std::vector<FileNode*> adopt(const DiskSurvey& survey);
    // The chain of nodes from this node down to the node of `path`, both
    // ends included, listing folders on the way; none when the path is not
    // in this subtree.
    std::optional<std::vector<Ptr>> pathTo(const QString& path);

    // Local edits made through the sidebar; folder stamps stay, so the next
    // survey reads these folders again and keeps the nodes made here.
    Ptr noteChildCreated(const QString& path, bool isDirectory);
    void noteMoved(const QString& path);
    void noteChildRenamed(const Ptr& child, const QString& path);
    void noteChildRemoved(const FileNode* child);
    void noteChildAdopted(const Ptr& node, const QString& path);

    // Lists one folder: new nodes in tree order and the empty reason.
    static Reading read(const QString& folder);
    // Whether the tree shows a file of this name (the same rule decides
    // which files a folder search looks into).
    static bool isDisplayableFile(const QString& path);
    // Re-reads the folders whose stamps changed, and the folders of
    // `changed` whatever their stamps say (a rename within one tick of the
    // clock leaves a folder's stamp as it was).
    static DiskSurvey survey(const std::vector<ListedFolder>& folders, const QSet<QString>& changed = {});
    // Sorts nodes in tree order, stably.
    static void sortInTreeOrder(std::vector<Ptr>& nodes);
    // The clean absolute form of a path.
    static QString standardized(const QString& path);

private:
    void refreshEmptyReason();

    QString m_path;
    bool m_isDirectory = false;
    Link m_link = Link::none;
    std::optional<std::vector<Ptr>> m_children;
    std::optional<EmptyReason> m_emptyReason;
    std::optional<DiskStamp> m_stamp;
};

} // namespace morwick
