#pragma once

#include "app/SessionRecord.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace morwick {

// The session's files: "session.json" and the folder "scratch", one UTF-8
// text file per unsaved text the session holds, in the session folder
// ~/.local/share/Morwick. Every file is replaced atomically, so a reader
// sees the old or the new file whole. Failures are logged as one line and
// never reach the caller. Scratch files are deleted only after a saved
// "session.json" stopped naming them, so the file on disk never names a
// scratch file that is gone.
//
// In a process that hosts unit tests the session folder is a folder of this
// process in the temporary folder, emptied when first used and removed when
// the process exits. Main thread only.
namespace SessionStore {

// Scratch identifier -> unsaved text.
using ScratchTexts = QHash<QString, QString>;

// The session folder; worked out once, creating nothing.
QString directory();
// The path of "session.json".
QString sessionFilePath();
// The path of the scratch file of an identifier: "/" and "." become "_".
QString scratchFilePath(const QString& scratchID);

// Writes the scratch texts, then "session.json", then deletes the scratch
// files the record does not name. The first failure ends the save.
void save(const SessionRecord& record, const ScratchTexts& scratch);
// Writes scratch files only; nothing with no texts.
void writeScratch(const ScratchTexts& scratch);
// Deletes "session.json" and the scratch folder.
void clear();

// Reads a scratch file through the documents' safe reader (a regular file
// within the size limit); none when it cannot be read. Bytes that are not
// UTF-8 are replaced, never dropped with the rest of the text. A scratch
// file over the limit is set aside (see setAside), so that no sweep deletes
// the text it holds.
std::optional<QString> readScratch(const QString& scratchID);

// "session.json" as the launch finds it, read through the documents' safe
// reader: a pipe, a device or a file over the size limit is never read.
struct SessionFile {
    enum class State { missing, read, unreadable };
    State state = State::missing;
    QByteArray bytes; // when read
    QString failure;  // when unreadable: why
};
SessionFile readSessionFile();

// Renames a session file that cannot be used to "<name>.damaged-<time>" in
// the session folder, out of the scratch folder, where no save overwrites or
// sweeps it; logs one line. The new path, or none when the rename failed.
std::optional<QString> setAside(const QString& path, const QString& reason);

// The identifiers of the scratch texts in the scratch folder, as the naming
// rule spells their files ("<identifier>.txt").
QStringList scratchIDsOnDisk();

} // namespace SessionStore

} // namespace morwick
