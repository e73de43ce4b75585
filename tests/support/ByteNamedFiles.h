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

namespace morwick::test {

inline QByteArray readNamed(const QByteArray& name)
{
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return {};
    return file.readAll();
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

} // namespace morwick::test
