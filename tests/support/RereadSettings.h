#pragma once

// What a later launch reads: the standard settings store taken again from
// its file. The store keeps what it wrote in memory, where a value the file
// cannot hold (a lone surrogate of a path, say) would outlive the write; a
// file changed by another process is read afresh at the store's next sync,
// so the file is put back as such a process would leave it.

#include "platform/DefaultsStore.h"

#include <QByteArray>
#include <QFile>

namespace morwick::test {

// False when the file could not be read or written back.
inline bool rereadSettings()
{
    DefaultsStore& store = DefaultsStore::standard();
    store.sync();
    QFile file(store.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray written = file.readAll();
    file.close();
    // Emptied first, so the store sees a file of another size come back.
    store.clear();
    store.sync();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(written) != written.size()
        || !file.flush())
        return false;
    file.close();
    store.sync();
    return true;
}

} // namespace morwick::test
