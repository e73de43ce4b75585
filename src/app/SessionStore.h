#pragma once

#include "app/SessionRecord.h"

#include <QHash>
#include <QSet>
#include <QString>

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

// Reads a scratch file; none when it cannot be read. Bytes that are not
// UTF-8 are replaced, never dropped with the rest of the text.
std::optional<QString> readScratch(const QString& scratchID);

} // namespace SessionStore

} // namespace morwick
