#pragma once

#include "app/SessionRecord.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace morwick {

class TextStorage;

// The session's files: "session.json" and the folder "scratch", one UTF-8
// text file per unsaved text the session holds, in the session folder
// ~/.local/share/Morwick. Every file is replaced atomically, so a reader
// sees the old or the new file whole, and a write that fails (a full disk,
// a folder that refuses it) leaves the old file as it was. A failure is
// logged as one line and remembered (writeFailure) until a whole save goes
// through, so that closing and quitting know the session cannot keep the
// texts it is handed. A scratch file is deleted only when its text was
// discarded (see discardScratch) and only after a saved "session.json" no
// longer names it, so the file on disk never names a scratch file that is
// gone and a text that no record names is never deleted for that alone.
//
// The autosave's save runs in the background (saveInBackground): its texts
// are converted on the main thread a slice per turn and its files written on
// one worker thread. Every other operation first waits for the save being
// written, and every one that writes also withdraws the save still being
// converted or waiting (and has the autosave retried), so that no sweep can
// delete a scratch file written after its record was taken. The store
// remembers which version of a live text each scratch file holds, and a
// text still on disk as it stands is not written again.
// Main thread only.
namespace SessionStore {

// Scratch identifier -> unsaved text.
using ScratchTexts = QHash<QString, QString>;

// The unsaved texts of an autosave as the capture finds them.
struct SaveTexts {
    // Scratch identifier (the document's own, the same in every capture) ->
    // the storage of a live document, whose text is read where it lies.
    QHash<QString, const TextStorage*> live;
    // Scratch identifier -> a text that never changes under its identifier
    // (a closed tab's, written when the tab closed).
    ScratchTexts fixed;
};

// The session folder: the usual one as first worked out, unless
// useDirectory() chose another. Creates nothing.
QString directory();
// The usual session folder as the environment names it now: "Morwick" in
// the user's data folder ($XDG_DATA_HOME, else ~/.local/share).
QString usualDirectory();
// From now on the session lives in `folder`: the launch's choice when the
// usual folder cannot be used. Before any other operation.
void useDirectory(const QString& folder);
// The path of "session.json".
QString sessionFilePath();
// The path of the scratch file of an identifier: "/" and "." become "_".
QString scratchFilePath(const QString& scratchID);

// Writes the scratch texts, then "session.json", then deletes the scratch
// files of the discarded texts the record does not name. The first failure
// ends the save. True when all of it was written.
bool save(const SessionRecord& record, const ScratchTexts& scratch);
// The same for a capture of the windows, written now: a text whose scratch
// file holds it as it stands is left as it is. Withdraws a background save.
bool saveCapture(const SessionRecord& record, const SaveTexts& texts);
// The same in the background: the record and the texts up to a slice long
// are taken now, longer live texts are converted a slice per event-loop
// turn, then the files are written on the worker thread. A save still being
// converted is withdrawn for this one. When a live text is edited or its
// document closed before it is converted, or a scratch file left as it was
// is gone when the save is written, the save is given up and `retry` is
// called (on the main thread), as it is when an operation withdraws it.
void saveInBackground(const SessionRecord& record, const SaveTexts& texts, std::function<void()> retry);
// Gives up the background save still being converted or waiting, calling
// nothing, and waits for the one being written.
void withdrawBackgroundSave();
// A background save is being converted on the main thread.
bool isConvertingInBackground();
// UTF-16 units of its long texts converted so far.
qsizetype convertedInBackground();
// A background save is being converted, waits or is being written.
bool isSavingInBackground();

// Writes scratch files only; nothing with no texts. A text written here is
// taken to stay the same under its identifier (a closed tab's or window's).
// True when every text is on disk; the first failure ends the writing.
bool writeScratch(const ScratchTexts& scratch);
// Writes the texts whose scratch files do not hold them as they stand, as
// the autosave would: a live text already on disk at its edit count is not
// written again. True when every text is on disk.
bool keepTexts(const SaveTexts& texts);
// Why the last write of the session failed; none when the last save went
// through whole (or nothing has failed yet). An unsaved text that could not
// be written gives the system's reason alone ("No space left on device"):
// the question a close asks names its own text, never another's file.
std::optional<QString> writeFailure();

// What a save of the session that failed could not keep.
struct WriteProblem {
    QString reason;
    // The unsaved text it could not write; none when the session file or
    // its folder failed.
    std::optional<QString> scratchID;
};
// `observer` hears, on the main thread, of a save that fails where the last
// one went through: once, until a save goes through whole again. Null: no
// one hears. A save that failed before this call is not told to `observer`.
void setProblemObserver(std::function<void(const WriteProblem&)> observer);
// The text kept under `scratchID` was discarded: closed with Don't Save,
// saved to its file, or taken over by a newer scratch text of its document.
// The next save that does not name it deletes its file; a save that names
// it takes it back into use.
void discardScratch(const QString& scratchID);
// Deletes "session.json" and the scratch folder, and forgets every discarded
// text, every failure and every text set aside.
void clear();

// The scratch file of `scratchID` holds the text of a live document at edit
// count `editCount` (the document was just made from it): saves leave the
// file as it is until the text changes.
void noteKept(const QString& scratchID, quint64 editCount);

// Reads a scratch file through the documents' safe reader (a regular file);
// none when it cannot be read. Bytes that are not UTF-8 are replaced, never
// dropped with the rest of the text. Every text the editor can hold from a
// file comes back: the limit is the UTF-8 of the longest such text, three
// times the opening limit. A scratch file over it is set aside (see
// setAside), so that no sweep deletes the text it holds, and its new path is
// listed for takeSetAsideTexts.
std::optional<QString> readScratch(const QString& scratchID);
// The paths of the scratch texts set aside by readScratch since the last
// call (the scratch file's own path when it could not be moved).
QStringList takeSetAsideTexts();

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

// When the session folder holds no "session.json" yet, copies the session
// kept in `folder` (the usual folder, which the launch found it cannot
// write) into it: the scratch texts it lacks, then "session.json", so that
// the launch brings back what that folder holds. `folder` is only read.
// The paths of the files there that could not be copied.
QStringList bringOver(const QString& folder);

// Removes what the writes of a run that died left half done in the session
// folder and its scratch folder: the private files of replacements of
// "session.json" and of scratch texts that never took their file's place
// (see FileReplacement::sweepLeftovers). Nothing else there is touched. At
// launch, once the session folder is this run's, before anything is
// written. The names removed.
QStringList sweepInterruptedWrites();

// Takes the unsaved texts that the session kept in `folder` (the fallback
// folder, where an earlier run lived while this folder could not be used)
// into this session, once: each text file of its scratch folder comes into
// this scratch folder (under a new name where its own is taken by another
// text; not at all where the same text is already here), where no record
// names it, so the launch brings it back as an untitled text; then the file
// there is removed, and once every text is over, its "session.json" too.
// Only while this run holds the lock of `folder`. The paths of the files
// there that could not be taken over, which stay where they are.
QStringList takeOverTexts(const QString& folder);
// The names of the text files the scratch folder of `folder` holds.
QStringList textsKeptIn(const QString& folder);

// The identifiers of the scratch texts in the scratch folder, as the naming
// rule spells their files ("<identifier>.txt"). A text file whose name the
// rule does not make ("my.notes.txt") is first renamed to a new identifier's
// name, so that it comes back once and then lives on under that identifier.
QStringList scratchIDsOnDisk();

} // namespace SessionStore

} // namespace morwick
