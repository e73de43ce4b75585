#pragma once

#include <QByteArray>
#include <QString>

namespace morwick {

// A file of the user's that the editor reads and writes for itself (its
// settings, the personal word list), found at a path the user may have
// turned into a link (to a file kept with their other configuration files),
// a pipe, a device or something huge. Links are followed to the file they
// lead to, which is what gets read and written, so that a link stays a
// link. Only a regular file of this user's, within a size limit, is read,
// and reading never waits: anything else is refused with the reason, and is
// then neither read nor written.
namespace UserFile {

enum class State {
    missing,  // nothing there yet (a link may lead to where it will be)
    regular,  // a regular file of the user's within the limit
    refused,  // reason says why
};

struct Found {
    State state = State::missing;
    // The path, or where its links lead: the file to read and write.
    QString file;
    // Why it is refused, as the end of a sentence ("it is a pipe, not a file").
    QString reason;
};

// Where `path` (a path as NativePath holds it) leads, and whether it may be used.
Found find(const QString& path, qint64 sizeLimit);

struct Contents : Found {
    QByteArray bytes; // when regular
};

// The same, with the bytes of a regular file read.
Contents read(const QString& path, qint64 sizeLimit);

} // namespace UserFile

} // namespace morwick
