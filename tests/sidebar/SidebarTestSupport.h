#pragma once

#include "platform/NativePath.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morwick::test {

// An empty file; a name's bytes that are not UTF-8 stay as they are.
inline void touch(const QString& path)
{
    const int file = ::open(NativePath::encode(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(file, 0) << path.toStdString();
    ::close(file);
}

// Gives a folder a modification time of its own, so that a change made
// within one clock tick still shows in its stamp.
inline void bumpStamp(const QString& path)
{
    static time_t seconds = 1'000'000;
    ++seconds;
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

} // namespace morwick::test
