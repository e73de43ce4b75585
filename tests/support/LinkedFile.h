#pragma once

// A file of the user's kept with their other configuration files and
// reached through a link, as dotfile managers set it up: the real file in
// a folder of its own, with a second hard link beside it (a backup, a
// checkout) and mode 644, and a symbolic link at the path the editor uses.
// After a write through the link, the file must still be that file: same
// inode, both names, same mode and owner, the link still a link, and the
// second name showing the new bytes.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace morwick::test {

class LinkedFile {
public:
    // Makes `folder`/dotfiles/`name` holding `bytes`, its second name
    // `folder`/dotfiles/`name`.backup, and the link `linkPath` to it.
    LinkedFile(const QString& folder, const QString& name, const QString& linkPath, const QByteArray& bytes)
        : m_file(QFile::encodeName(folder + QStringLiteral("/dotfiles/") + name))
        , m_secondName(m_file + ".backup")
        , m_link(QFile::encodeName(linkPath))
    {
        ::mkdir(QFile::encodeName(folder + QStringLiteral("/dotfiles")).constData(), 0700);
        QFile file(QFile::decodeName(m_file));
        m_valid = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        file.close();
        m_valid = m_valid && ::chmod(m_file.constData(), 0644) == 0 && ::link(m_file.constData(), m_secondName.constData()) == 0
            && ::symlink(m_file.constData(), m_link.constData()) == 0 && ::stat(m_file.constData(), &m_before) == 0;
    }

    bool isValid() const { return m_valid; }
    QString link() const { return QFile::decodeName(m_link); }
    QString file() const { return QFile::decodeName(m_file); }

    // What the second name holds.
    QByteArray secondNameBytes() const
    {
        QFile file(QFile::decodeName(m_secondName));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Still the same file, reached the same way.
    void expectSameFile() const
    {
        struct stat link {};
        ASSERT_EQ(::lstat(m_link.constData(), &link), 0);
        EXPECT_TRUE(S_ISLNK(link.st_mode)) << "the link was replaced";
        struct stat now {};
        ASSERT_EQ(::stat(m_file.constData(), &now), 0);
        EXPECT_EQ(now.st_ino, m_before.st_ino) << "the file was replaced by another";
        EXPECT_EQ(now.st_nlink, m_before.st_nlink) << "a name of the file lost it";
        EXPECT_EQ(now.st_mode & 07777, mode_t(0644));
        EXPECT_EQ(now.st_uid, m_before.st_uid);
        EXPECT_EQ(now.st_gid, m_before.st_gid);
        struct stat second {};
        ASSERT_EQ(::stat(m_secondName.constData(), &second), 0);
        EXPECT_EQ(second.st_ino, m_before.st_ino);
    }

private:
    QByteArray m_file;
    QByteArray m_secondName;
    QByteArray m_link;
    struct stat m_before {};
    bool m_valid = false;
};

} // namespace morwick::test
