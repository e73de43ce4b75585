#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// One "Name:   N kB" figure of /proc/self/status, in bytes (0 where /proc
// is not there).
inline qint64 processStatusBytes(const QByteArray& name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

// Resident memory of the process, in bytes.
inline qint64 residentBytes()
{
    return processStatusBytes("VmRSS:");
}

// The anonymous part of it (heaps, stacks, the script engine's pages).
inline qint64 anonymousResidentBytes()
{
    return processStatusBytes("RssAnon:");
}
