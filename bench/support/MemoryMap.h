#pragma once

// This process's memory as the kernel counts it in /proc/self/smaps: the
// proportional set size (a page shared with other processes counts as its
// share) and its split into anonymous memory (heaps, stacks, the script
// engine's heap and compiled code) and the pages of each mapped file, with
// the executable (code) pages of each file apart.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMap>

#include <algorithm>
#include <utility>

namespace morwick::bench {

class MemoryMap {
public:
    struct Pages {
        qint64 pssBytes = 0;
        qint64 codePssBytes = 0;
        qint64 residentBytes = 0;
    };

    // What /proc/self/smaps says now (all zero where it cannot be read).
    static MemoryMap ofThisProcess() { return ofFile(QStringLiteral("/proc/self/smaps")); }
    // The same of another process (empty when there is none).
    static MemoryMap ofProcess(qint64 process)
    {
        return process > 0 ? ofFile(QStringLiteral("/proc/%1/smaps").arg(process)) : MemoryMap();
    }

    static MemoryMap ofFile(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return parse(file.readAll());
    }

    // The lines of an smaps file: a header per mapping ("start-end perms
    // offset device inode [name]") followed by "Key: value kB" lines.
    static MemoryMap parse(const QByteArray& smaps)
    {
        MemoryMap map;
        Pages* current = nullptr;
        bool executable = false;
        for (const QByteArray& line : smaps.split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() >= 5 && fields[0].contains('-') && fields[3].contains(':')) {
                const QByteArray name = fields.size() >= 6 ? fields[5] : QByteArray();
                executable = fields[1].contains('x');
                current = &map.m_files[isAnonymous(name) ? QByteArray() : name];
                continue;
            }
            if (!current || fields.size() < 2)
                continue;
            const qint64 bytes = fields[1].toLongLong() * 1024;
            if (fields[0] == "Pss:") {
                current->pssBytes += bytes;
                if (executable)
                    current->codePssBytes += bytes;
            } else if (fields[0] == "Rss:") {
                current->residentBytes += bytes;
            }
        }
        return map;
    }

    qint64 pssBytes() const { return total(&Pages::pssBytes); }
    qint64 codePssBytes() const { return total(&Pages::codePssBytes); }
    qint64 residentBytes() const { return total(&Pages::residentBytes); }

    // Heaps, stacks and other mappings of no file.
    Pages anonymous() const { return m_files.value(QByteArray()); }

    // The pages of every file whose path contains `part`.
    Pages filesNamed(const char* part) const
    {
        Pages sum;
        for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
            if (!it.key().isEmpty() && it.key().contains(part)) {
                sum.pssBytes += it->pssBytes;
                sum.codePssBytes += it->codePssBytes;
                sum.residentBytes += it->residentBytes;
            }
        }
        return sum;
    }

    // The files with the most proportional pages, largest first.
    QList<std::pair<QByteArray, Pages>> largestFiles(int count) const
    {
        QList<std::pair<QByteArray, Pages>> files;
        for (auto it = m_files.cbegin(); it != m_files.cend(); ++it)
            if (!it.key().isEmpty())
                files.append({it.key(), *it});
        std::sort(files.begin(), files.end(),
                  [](const auto& a, const auto& b) { return a.second.pssBytes > b.second.pssBytes; });
        return files.mid(0, count);
    }

private:
    // One figure of every mapping's pages, summed.
    qint64 total(qint64 Pages::*figure) const
    {
        qint64 sum = 0;
        for (const Pages& pages : m_files)
            sum += pages.*figure;
        return sum;
    }

    // Private memory of no file: the kernel names it in brackets ([heap],
    // [stack], [anon:…]) or not at all; a memfd is anonymous memory too.
    static bool isAnonymous(const QByteArray& name)
    {
        return name.isEmpty() || name.startsWith('[') || name.startsWith("/memfd:");
    }

    QMap<QByteArray, Pages> m_files;
};

} // namespace morwick::bench
