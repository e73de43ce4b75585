#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

namespace morwick::test {

// Replaces what the file holds with the text in UTF-8.
inline void writeText(const QString& path, const QString& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QByteArray bytes = text.toUtf8();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

} // namespace morwick::test
