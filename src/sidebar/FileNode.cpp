/*
 * Keeps a tree of files and folders whose listings are read from disk on first demand and cached.
 * children() fills a folder's list through read(), and the note methods mirror changes in lists
 * already loaded without reading again. Refreshing takes three steps: listedFolders() collects the
 * loaded folders with their stamps, survey() reads those that differ without touching the tree,
 * and adopt() merges the result while keeping unchanged nodes. Paths are standardized on entry, so
 * they can be compared as text.
 */
#include "sidebar/FileNode.h"

#include "core/AppSettings.h"
#include "core/DisplayableFile.h"
#include "core/FileNameOrder.h"
#include "core/SyntaxLanguage.h"
#include "platform/NativePath.h"

#include <QCollator>
#include <QDir>

#include <algorithm>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>

namespace morwick {

namespace {

enum class EntryKind { folder, link, other, unknown };

struct Entry {
    QString name;
    EntryKind kind;
};

// The entries of a folder, without "." and "..": hidden ones only when
// asked for. The kind comes with the listing where the file system gives it.
// Names keep every byte (NativePath). False when the folder cannot be
// opened.
bool listEntries(const QString& folder, bool includeHidden, std::vector<Entry>& entries)
{
    const QByteArray encoded = NativePath::encode(folder);
    DIR* dir = ::opendir(encoded.constData());
    if (!dir)
        return false;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        if (!includeHidden && name[0] == '.')
            continue;
        EntryKind kind = EntryKind::unknown;
        // The listing reports a link as a link, not as what it leads to; read() resolves it later.
        // Some file systems give no kind at all, and the entry then stays unknown.
        switch (entry->d_type) {
        case DT_DIR: kind = EntryKind::folder; break;
        case DT_LNK: kind = EntryKind::link; break;
        case DT_UNKNOWN: break;
        default: kind = EntryKind::other; break;
        }
        // The name is decoded at once because the next readdir() may overwrite the entry.
        entries.push_back({NativePath::decode(QByteArrayView(name, qsizetype(std::strlen(name)))), kind});
    }
    ::closedir(dir);
    return true;
}

// The kind of an entry the listing gave none for; nullopt when it cannot be
// looked at (the entry is then left out).
std::optional<EntryKind> kindOnDisk(const QString& path)
{
    struct stat info {};
    // lstat() does not follow a link, so the link itself is reported, just as a listing would.
    if (::lstat(NativePath::encode(path).constData(), &info) != 0)
        return std::nullopt;
    if (S_ISDIR(info.st_mode))
        return EntryKind::folder;
    return S_ISLNK(info.st_mode) ? EntryKind::link : EntryKind::other;
}

// A folder as the file system knows it, whatever path leads there.
struct FolderIdentity {
    dev_t device;
    ino_t inode;
    bool operator==(const FolderIdentity&) const = default;
};

// The folders a link inside `folder` must not lead back to: the folder and
// every folder above it, each as its path resolves.
std::vector<FolderIdentity> foldersAbove(const QString& folder)
{
    std::vector<FolderIdentity> result;
    QString path = folder;
    for (;;) {
        struct stat info {};
        // stat() follows links, so a folder reached through one is recorded as the real folder.
        // One that cannot be looked at is skipped and the climb goes on.
        if (::stat(NativePath::encode(path).constData(), &info) == 0)
            result.push_back({info.st_dev, info.st_ino});
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        // For "/a/b" the loop visits "/a/b", "/a" and "/". The root needs its own test, since its
        // only slash is at 0 and would lead back to the root for ever.
        if (slash < 0 || path == QLatin1String("/"))
            break;
        path = slash == 0 ? QStringLiteral("/") : path.left(slash);
    }
    return result;
}

QString childPath(const QString& folder, const QString& name)
{
    // The root already ends in a slash, so "/" and "etc" give "/etc" and not "//etc".
    return folder.endsWith(QLatin1Char('/')) ? QString(folder + name) : QString(folder + QLatin1Char('/') + name);
}

QCollator& treeCollator()
{
    // One per thread: a collator is not to be shared between threads.
    thread_local QCollator collator = FileNameOrder::collator();
    return collator;
}

} // namespace

FileNode::FileNode(const QString& path, bool isDirectory, Link link)
    : m_path(standardized(path))
    , m_isDirectory(isDirectory)
    , m_link(link)
{
}

QString FileNode::standardized(const QString& path)
{
    // This works on the text alone: "/a/./b/../c/" becomes "/a/c", and links are not resolved. A
    // relative path is taken from the current directory.
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

QString FileNode::name() const { return SyntaxLanguage::lastPathComponent(m_path); }

const std::vector<FileNode::Ptr>& FileNode::children()
{
    // A link back to a folder above gets an empty list without touching the disk; listing it would
    // let the tree descend for ever.
    if (!m_children && m_link == Link::ancestor) {
        m_children.emplace();
        m_emptyReason = EmptyReason::empty;
    }
    if (!m_children) {
        // The stamp is taken before the reading. A change made in between then leaves an older
        // stamp, which a later survey can notice; taken afterwards, the stamp would hide that
        // change.
        m_stamp = DiskStamp::forDirectory(m_path);
        Reading reading = read(m_path);
        m_children = std::move(reading.nodes);
        m_emptyReason = reading.reason;
    }
    return *m_children;
}

void FileNode::dropListing()
{
    // The three describe one reading and are dropped together, so that the next children() call
    // starts afresh. References to the old list end here.
    m_children.reset();
    m_emptyReason.reset();
    m_stamp.reset();
}

std::vector<FileNode::ListedFolder> FileNode::listedFolders() const
{
    std::vector<ListedFolder> result;
    if (!canList() || !m_children)
        return result;
    result.emplace_back(m_path, m_stamp);
    for (const Ptr& child : *m_children) {
        // This looks at the cached list and does not call children(), which would read folders
        // nobody has opened.
        if (!child->canList() || !child->m_children)
            continue;
        std::vector<ListedFolder> below = child->listedFolders();
        std::move(below.begin(), below.end(), std::back_inserter(result));
    }
    return result;
}

// Returns the nodes whose lists were replaced, each before those below it. Folders without a
// listing in the survey keep their nodes, but the folders below them are still visited.
std::vector<FileNode*> FileNode::adopt(const DiskSurvey& survey)
{
    std::vector<FileNode*> changed;
    if (!canList() || !m_children)
        return changed;
    const auto found = survey.listings.constFind(m_path);
    // A listing is applied only over the stamp it was surveyed against: a
    // folder read again since then keeps its newer reading.
    if (found != survey.listings.constEnd() && found->expected == m_stamp) {
        const DiskSurvey::Listing& listing = *found;
        m_stamp = listing.found;
        QHash<QString, Ptr> old;
        old.reserve(int(m_children->size()));
        for (const Ptr& child : *m_children) {
            // Should two children share a path, the first is the one kept.
            if (!old.contains(child->m_path))
                old.insert(child->m_path, child);
        }
        std::vector<Ptr> merged;
        merged.reserve(listing.nodes.size());
        for (const Ptr& fresh : listing.nodes) {
            const Ptr kept = old.value(fresh->m_path);
            // Keeping the old node preserves its own loaded listing and the pointers others hold
            // to it. When a file has been replaced by a folder of the same name, the kinds differ
            // and the fresh node takes its place.
            const bool sameKind = kept && kept->m_isDirectory == fresh->m_isDirectory && kept->m_link == fresh->m_link;
            merged.push_back(sameKind ? kept : fresh);
        }
        m_children = std::move(merged);
        m_emptyReason = listing.reason;
        changed.push_back(this);
    }
    for (const Ptr& child : *m_children) {
        // This runs over the merged list. Fresh folders have no listing yet and return at once, so
        // only kept ones lead further down.
        if (!child->m_isDirectory)
            continue;
        std::vector<FileNode*> below = child->adopt(survey);
        changed.insert(changed.end(), below.begin(), below.end());
    }
    return changed;
}

// Returns the chain from this node down to the target, both included, or nothing when the tree
// does not show it. Each level puts itself in front as the recursion unwinds. Folders on the way
// that were not loaded are read.
std::optional<std::vector<FileNode::Ptr>> FileNode::pathTo(const QString& path)
{
    const QString target = standardized(path);
    if (m_path == target)
        return std::vector<Ptr>{shared_from_this()};
    // The added slash stops "/a/b" from matching "/a/bc".
    const QString prefix = m_path.endsWith(QLatin1Char('/')) ? m_path : QString(m_path + QLatin1Char('/'));
    if (!m_isDirectory || !target.startsWith(prefix))
        return std::nullopt;
    for (const Ptr& child : children()) {
        if (auto chain = child->pathTo(target)) {
            chain->insert(chain->begin(), shared_from_this());
            return chain;
        }
    }
    return std::nullopt;
}

FileNode::Ptr FileNode::noteChildCreated(const QString& path, bool isDirectory)
{
    Ptr node = make(path, isDirectory);
    // An unloaded folder is left so, as its first reading will find the new entry; the node is
    // returned either way.
    if (m_children) {
        m_children->push_back(node);
        sortInTreeOrder(*m_children);
        refreshEmptyReason();
    }
    return node;
}

void FileNode::noteMoved(const QString& path)
{
    // The new path is set first because the children's paths are built from it, while each child's
    // name still comes from its old path. Moving "/a/x" to "/b/y" thus turns "/a/x/f" into
    // "/b/y/f".
    m_path = standardized(path);
    if (!m_children)
        return;
    for (const Ptr& child : *m_children)
        child->noteMoved(childPath(m_path, child->name()));
}

void FileNode::noteChildRenamed(const Ptr& child, const QString& path)
{
    child->noteMoved(path);
    // A new name can change the child's place among its siblings.
    if (m_children)
        sortInTreeOrder(*m_children);
}

void FileNode::noteChildRemoved(const FileNode* child)
{
    if (!m_children)
        return;
    std::erase_if(*m_children, [child](const Ptr& node) { return node.get() == child; });
    refreshEmptyReason();
}

void FileNode::noteChildAdopted(const Ptr& node, const QString& path)
{
    node->noteMoved(path);
    if (!m_children)
        return;
    // Erasing first keeps a node that is already in this list from appearing twice.
    std::erase_if(*m_children, [&node](const Ptr& each) { return each == node; });
    m_children->push_back(node);
    sortInTreeOrder(*m_children);
    refreshEmptyReason();
}

void FileNode::refreshEmptyReason()
{
    // A list with nodes has no empty reason. One that has just lost its last node becomes empty,
    // while a reason already held by an empty list, such as filtered, is kept. The list must be
    // loaded before this is called.
    if (!m_children->empty())
        m_emptyReason.reset();
    else if (!m_emptyReason)
        m_emptyReason = EmptyReason::empty;
}

FileNode::Reading FileNode::read(const QString& folder)
{
    const bool showsHidden = AppSettings::showHiddenFiles();
    std::vector<Entry> entries;
    if (!listEntries(folder, showsHidden, entries))
        return {{}, EmptyReason::unreadable};

    Reading reading;
    reading.nodes.reserve(entries.size());
    // Worked out at the first link to a folder and then reused, since it costs a stat() for each
    // folder above.
    std::optional<std::vector<FolderIdentity>> above;
    for (const Entry& entry : entries) {
        const QString path = childPath(folder, entry.name);
        EntryKind kind = entry.kind;
        if (kind == EntryKind::unknown) {
            const std::optional<EntryKind> onDisk = kindOnDisk(path);
            if (!onDisk)
                continue;
            kind = *onDisk;
        }
        if (kind == EntryKind::link) {
            struct stat target {};
            if (::stat(NativePath::encode(path).constData(), &target) != 0) {
                // Shown whatever its name: what it led to is unknown.
                reading.nodes.push_back(make(path, false, Link::broken));
                continue;
            }
            // In "/a/b", a link to "/a" has the identity of a folder above and is marked ancestor;
            // a link to an unrelated folder can be listed as usual. The node keeps the link's own
            // path in both cases.
            if (S_ISDIR(target.st_mode)) {
                if (!above)
                    above = foldersAbove(folder);
                const bool loops = std::find(above->begin(), above->end(), FolderIdentity{target.st_dev, target.st_ino})
                    != above->end();
                reading.nodes.push_back(make(path, true, loops ? Link::ancestor : Link::folder));
                continue;
            }
            // A link to a file goes on as an ordinary file, judged below by the link's name and
            // not its target's.
            kind = EntryKind::other;
        }
        const bool isFolder = kind == EntryKind::folder;
        if (isFolder || isDisplayableFile(entry.name))
            reading.nodes.push_back(make(path, isFolder));
    }
    if (!reading.nodes.empty()) {
        sortInTreeOrder(reading.nodes);
        return reading;
    }
    // The folder had entries, but none of them passed the tests above.
    if (!entries.empty())
        reading.reason = EmptyReason::filtered;
    else if (showsHidden)
        reading.reason = EmptyReason::empty;
    else {
        // Nothing visible: a folder of only hidden entries is filtered, not
        // empty.
        std::vector<Entry> all;
        reading.reason = listEntries(folder, true, all) && !all.empty() ? EmptyReason::filtered : EmptyReason::empty;
    }
    return reading;
}

bool FileNode::isDisplayableFile(const QString& path)
{
    return DisplayableFile::isDisplayable(path);
}

// Works only on paths and stamps and builds new nodes, leaving the merge to adopt(). The changed
// set forces a reading of folders whose stamp stayed the same.
FileNode::DiskSurvey FileNode::survey(const std::vector<ListedFolder>& folders, const QSet<QString>& changed)
{
    DiskSurvey result;
    for (const auto& [path, stamp] : folders) {
        // Taken before the reading, for the same reason as in children(). A folder without a stamp
        // both then and now counts as unchanged.
        std::optional<DiskStamp> found = DiskStamp::forDirectory(path);
        if (found == stamp && !changed.contains(path))
            continue;
        Reading reading = read(path);
        // The old stamp goes along so that adopt() can tell whether the folder was read again in
        // the meantime.
        result.listings.insert(path, DiskSurvey::Listing{stamp, std::move(found), std::move(reading.nodes), reading.reason});
    }
    return result;
}

// Folders come before files, so a folder "z" precedes a file "a"; within each group the collator
// orders the names. Sort keys are made once per node, which spares a full collation at each
// comparison.
void FileNode::sortInTreeOrder(std::vector<Ptr>& nodes)
{
    struct Keyed {
        bool isDirectory;
        QCollatorSortKey key;
        Ptr node;
    };
    QCollator& collator = treeCollator();
    std::vector<Keyed> keyed;
    keyed.reserve(nodes.size());
    // Braced initialisers run from left to right, so the name is read before the pointer is moved
    // out. The nodes vector holds null pointers from here until the last loop refills it.
    for (Ptr& node : nodes)
        keyed.push_back({node->m_isDirectory, collator.sortKey(node->name()), std::move(node)});
    // A stable sort leaves names that the collator holds equal in their earlier order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.isDirectory != b.isDirectory)
            return a.isDirectory;
        return a.key.compare(b.key) < 0;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        nodes[i] = std::move(keyed[i].node);
}

} // namespace morwick
