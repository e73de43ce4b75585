/*
 * Walks a folder tree depth first over a stack of open directory handles, judging entries by kind
 * and name without opening any file. Each handle remembers its position, so a parent resumes after
 * the subfolder it had just entered once that level is popped. A deep tree therefore costs one
 * open descriptor per level, not call stack.
 */
#include "search/FileScanFilter.h"

#include "core/AssetFile.h"
#include "core/DisplayableFile.h"
#include "platform/NativePath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <memory>
#include <vector>

namespace morwick::FileScanFilter {

const QSet<QString>& skippedDirectories()
{
    static const QSet<QString> names{
        QStringLiteral(".git"),          QStringLiteral(".svn"),         QStringLiteral(".hg"),
        QStringLiteral("node_modules"),  QStringLiteral("bower_components"), QStringLiteral("vendor"),
        QStringLiteral("Pods"),          QStringLiteral("Carthage"),     QStringLiteral("build"),
        QStringLiteral(".build"),        QStringLiteral("DerivedData"),  QStringLiteral("dist"),
        QStringLiteral("out"),           QStringLiteral("target"),       QStringLiteral(".next"),
        QStringLiteral(".nuxt"),         QStringLiteral(".parcel-cache"), QStringLiteral(".turbo"),
        QStringLiteral(".cache"),        QStringLiteral("_site"),        QStringLiteral("__pycache__"),
        QStringLiteral(".venv"),         QStringLiteral("venv"),         QStringLiteral(".tox"),
        QStringLiteral(".mypy_cache"),   QStringLiteral(".pytest_cache"), QStringLiteral(".gradle"),
        QStringLiteral(".idea"),         QStringLiteral(".vscode"),      QStringLiteral("coverage"),
        QStringLiteral(".terraform"),    QStringLiteral(".yarn"),        QStringLiteral(".pnpm-store"),
        QStringLiteral(".Trash"),
    };
    return names;
}

const QSet<QString>& skippedNames()
{
    // Entries must be lower case, since isWorthWalking lowers the name before the lookup. The last
    // one ends in a carriage return, as the macOS custom icon file does.
    static const QSet<QString> names{QStringLiteral(".ds_store"), QStringLiteral(".localized"),
                                     QStringLiteral("icon\r")};
    return names;
}

const QStringList& skippedSuffixes()
{
    static const QStringList suffixes{QStringLiteral(".min.js"), QStringLiteral(".min.css"),
                                      QStringLiteral(".min.mjs"), QStringLiteral(".js.map"),
                                      QStringLiteral(".css.map")};
    return suffixes;
}

namespace {

// The per-file name test every walk applies.
bool isWorthWalking(const QString& name)
{
    const QString lower = name.toLower();
    if (skippedNames().contains(lower))
        return false;
    // Compared with the end of the whole name, because pathExtension sees only the last part:
    // "app.min.js" has the extension "js" and would pass.
    for (const QString& suffix : skippedSuffixes()) {
        if (lower.endsWith(suffix))
            return false;
    }
    return DisplayableFile::isDisplayable(name);
}

bool isWorthReporting(const QString& name, Contents contents)
{
    // Asset extensions have to be refused here, since isDisplayable accepts them.
    if (contents == Contents::textOnly) {
        const QStringView extension = DisplayableFile::pathExtension(name);
        if (!extension.isEmpty() && AssetFile::byExtension().contains(extension.toString().toLower()))
            return false;
    }
    return isWorthWalking(name);
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

struct Level {
    DirHandle dir;
    // Empty for the file system's root, so that adding "/" and a name gives "/usr" and not
    // "//usr".
    QByteArray path; // ends without "/"
};

enum class EntryKind { directory, regularFile, other, unreadable };

EntryKind kindOf(DIR* dir, const dirent* entry)
{
    switch (entry->d_type) {
    case DT_DIR:
        return EntryKind::directory;
    case DT_REG:
        return EntryKind::regularFile;
    case DT_UNKNOWN:
        break;
    // Links land here, along with sockets, pipes and devices.
    default:
        return EntryKind::other;
    }
    // Some file systems do not fill in the type: ask for the entry's own
    // status, without following a link.
    struct stat status {};
    if (fstatat(dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return EntryKind::unreadable;
    if (S_ISDIR(status.st_mode))
        return EntryKind::directory;
    if (S_ISREG(status.st_mode))
        return EntryKind::regularFile;
    return EntryKind::other;
}

} // namespace

bool enumerateFiles(const QString& root, qsizetype limit, Contents contents,
                    const std::function<bool(const QString& path)>& body)
{
    QByteArray rootPath = NativePath::encode(root);
    // "/src//" becomes "/src", while "/" alone is kept.
    while (rootPath.size() > 1 && rootPath.endsWith('/'))
        rootPath.chop(1);
    DirHandle rootDir(opendir(rootPath.constData()));
    if (!rootDir)
        return false;
    std::vector<Level> stack;
    stack.push_back({std::move(rootDir), rootPath == "/" ? QByteArray() : rootPath});
    qsizetype reported = 0;
    while (!stack.empty()) {
        // This reference dies when push_back below moves the vector's storage, so nothing may use
        // it after a child is pushed.
        Level& level = stack.back();
        errno = 0;
        const dirent* entry = readdir(level.dir.get());
        // Null ends this level, whether the listing is finished or a read failed; popping it
        // closes the handle.
        if (!entry) {
            stack.pop_back();
            continue;
        }
        const char* rawName = entry->d_name;
        // Skips "." and "..", which would lead the walk back into this folder or out of it. Other
        // names with a leading dot go on.
        if (rawName[0] == '.' && (rawName[1] == '\0' || (rawName[1] == '.' && rawName[2] == '\0')))
            continue;
        const EntryKind kind = kindOf(level.dir.get(), entry);
        if (kind == EntryKind::unreadable || kind == EntryKind::other)
            continue;
        const QString name = NativePath::decode(rawName);
        // Built from the raw bytes, not from the decoded name, so that opendir gets the name
        // exactly as it is on disk.
        QByteArray path = level.path + '/' + rawName;
        if (kind == EntryKind::directory) {
            if (skippedDirectories().contains(name))
                continue;
            // A folder that cannot be listed is passed over like an entry
            // whose values cannot be read.
            DirHandle child(opendir(path.constData()));
            if (child)
                stack.push_back({std::move(child), std::move(path)});
            continue;
        }
        if (!isWorthReporting(name, contents))
            continue;
        // Counted before the call: with a limit of 2 the third reportable file makes this 3 and
        // ends the walk without reaching the body. A limit of 0 thus answers whether there is any
        // such file.
        if (++reported > limit)
            return true;
        if (!body(NativePath::decode(path)))
            return false;
    }
    return false;
}

} // namespace morwick::FileScanFilter
