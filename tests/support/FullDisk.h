#pragma once

// A folder on a disk that a test can make full, so that a write meets the
// refusal a full disk gives. Where the test may mount a file system (as an
// administrator), the folder is a tmpfs of a few pages of its own and
// fill() writes until the kernel says "No space left on device". Elsewhere
// the folder is a temporary one and fill() lowers the process's file-size
// limit to nothing, so that every further byte written to a file is refused
// by the kernel ("File too large") the same way, at write() or at the
// flush; the limit is restored when the object goes. Either way the refusal
// comes from the kernel on the real write path, not from a stand-in writer.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace morwick::test {

class FullDisk {
public:
    enum class Kind { mountedFileSystem, fileSizeLimit };

    explicit FullDisk(Kind wanted = Kind::mountedFileSystem)
    {
        const QByteArray path = QFile::encodeName(m_folder.path());
        if (wanted == Kind::mountedFileSystem
            && ::mount("tmpfs", path.constData(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=64k,mode=0700") == 0) {
            m_kind = Kind::mountedFileSystem;
            m_mounted = true;
        }
    }

    ~FullDisk()
    {
        release();
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder.path()).constData(), MNT_DETACH);
    }

    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    Kind kind() const { return m_kind; }
    bool isValid() const { return m_folder.isValid(); }
    QString path() const { return m_folder.path(); }

    // From now on the disk takes no more bytes.
    void fill()
    {
        if (m_kind == Kind::mountedFileSystem) {
            const QByteArray filler = QFile::encodeName(m_folder.path() + QStringLiteral("/filler"));
            const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
            if (fd < 0)
                return;
            const QByteArray page(4096, 'f');
            while (::write(fd, page.constData(), size_t(page.size())) > 0) {
            }
            // The last pages a partial write left.
            while (::write(fd, "f", 1) > 0) {
            }
            ::close(fd);
            return;
        }
        if (m_limited)
            return;
        ::getrlimit(RLIMIT_FSIZE, &m_previousLimit);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = m_previousLimit;
        none.rlim_cur = 0;
        m_limited = ::setrlimit(RLIMIT_FSIZE, &none) == 0;
    }

    // The disk takes bytes again (the file-size limit is lifted; a full
    // file system frees what fill() took).
    void release()
    {
        if (m_limited) {
            ::setrlimit(RLIMIT_FSIZE, &m_previousLimit);
            std::signal(SIGXFSZ, m_previousHandler);
            m_limited = false;
        }
        if (m_mounted)
            QFile::remove(m_folder.path() + QStringLiteral("/filler"));
    }

    // The reason a write gives on this disk once it is full.
    QString refusal() const
    {
        return m_kind == Kind::mountedFileSystem ? QStringLiteral("No space left on device")
                                                 : QStringLiteral("File too large");
    }

private:
    QTemporaryDir m_folder;
    Kind m_kind = Kind::fileSizeLimit;
    bool m_mounted = false;
    bool m_limited = false;
    rlimit m_previousLimit {};
    void (*m_previousHandler)(int) = SIG_DFL;
};

} // namespace morwick::test
