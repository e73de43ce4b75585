#pragma once

// Files whose names are bytes that are not UTF-8: Qt's own file names cannot
// spell them, so tests read them through a descriptor and list folders with
// readdir.

#include <QByteArray>
#include <QFile>
#include <QList>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morwick::test {

inline QByteArray readNamed(const QByteArray& name)
{
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return {};
    return file.readAll();
}

// Makes the file `name` (bytes) holding `contents`; whether it was written
// whole.
inline bool writeNamed(const QByteArray& name, const QByteArray& contents = "text\n")
{
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    return file.write(contents) == contents.size() && file.flush();
}

// The names in `folder`, sorted, without "." and "..".
inline QList<QByteArray> namesIn(const QByteArray& folder)
{
    QList<QByteArray> names;
    if (DIR* dir = ::opendir(folder.constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                names << name;
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Removes everything inside `folder` by its bytes: QTemporaryDir removes by
// Qt's file names, which cannot spell some of them.
inline void removeContents(const QByteArray& folder)
{
    for (const QByteArray& name : namesIn(folder)) {
        const QByteArray path = folder + '/' + name;
        struct stat info {};
        if (::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode)) {
            removeContents(path);
            ::rmdir(path.constData());
        } else {
            ::unlink(path.constData());
        }
    }
}

// Empties the folder when it goes out of scope, however the test ended.
struct EmptiedAtEnd {
    QByteArray folder;
    ~EmptiedAtEnd() { removeContents(folder); }
};

} // namespace morwick::test
