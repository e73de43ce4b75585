#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>

namespace morwick::test {

// An empty file.
inline void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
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
