#pragma once

#include "platform/SaveRecovery.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace morwick {

// The saves in progress: one entry file per save in a folder of the
// application's data (~/.local/share/Morwick/saves), naming the document,
// its temporary file or copy, the kind of save and how far it got. An entry
// is written and synced before the file it names is created, and removed
// once the save is over; the saving process holds an flock on it all the
// while, so an entry that nobody holds was left by a process that died
// (SaveRecovery says what the next launch does with it). The journal names
// files; it never removes one itself.
class SaveJournal {
public:
    using Kind = SaveRecovery::Kind;
    using Stage = SaveRecovery::Stage;

    struct Record {
        Kind kind = Kind::rename;
        Stage stage = Stage::writingCopy;
        QByteArray document;
        QByteArray copy;

        bool operator==(const Record&) const = default;
    };

    // One entry file held by this process: removed when destroyed, unless
    // kept for the next launch.
    class Entry {
    public:
        Entry() = default;
        Entry(Entry&& other) noexcept;
        Entry& operator=(Entry&& other) noexcept;
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
        ~Entry();

        // Records that the copy is whole and synced, and syncs the entry
        // before it returns; false (errno set) when it cannot.
        bool noteCopyComplete();
        // Removes the entry file and lets go of it.
        void remove();
        // Lets go of the entry file, leaving it for the next launch.
        void keep();
        const QByteArray& path() const { return m_path; }

    private:
        friend class SaveJournal;
        Entry(int fd, QByteArray path);

        int m_fd = -1;
        QByteArray m_path;
    };

    // A temporary file or copy made for a save, open for writing, with the
    // entry that names it (none for a rename save whose journal could not be
    // written: such a save is whole whatever happens).
    struct Temporary {
        int fd = -1; // -1: not made; `error` says why
        int error = 0;
        QByteArray path;
        std::optional<Entry> entry;
    };

    // The journal as the launch finds it.
    struct Scan {
        // Entries whose process is gone, each held while the launch handles
        // it. A record is none when the entry cannot be read.
        struct Left {
            Entry entry;
            std::optional<Record> record;
        };
        std::vector<Left> left;
        // The files named by the entries of saves still running.
        QList<QByteArray> liveCopies;
    };

    explicit SaveJournal(const QString& folder);
    // ~/.local/share/Morwick/saves, as the environment says now.
    static QString standardFolder();
    const QByteArray& folder() const { return m_folder; }

    // Writes the entry, syncs it and its folder and holds it; none (errno
    // set) when the folder cannot hold it.
    std::optional<Entry> begin(const Record& record);

    // A new file ".NAME.morwick-XXXXXX" (mode 0600) in `folder` for a save
    // of `document`, the entry naming it written first. An in-place save
    // fails without its entry; a rename save goes on without one.
    Temporary createTemporary(Kind kind, const QByteArray& folder, const QByteArray& document);

    // Every entry: those left by processes that are gone, held, and what
    // the running saves name. Entries that a dead process never finished
    // writing (they name nothing yet) are removed.
    Scan scan();

    static QByteArray encode(const Record& record);
    static std::optional<Record> decode(const QByteArray& bytes);

    // The points of a save an observer hears of, on the saving thread (a
    // test stops a save there to see what a crash leaves).
    enum class Step { temporaryWritten, copyComplete, documentPartWritten, documentWritten };
    static void setStepObserver(std::function<void(Step)> observer);
    static void noteStep(Step step);

private:
    QByteArray m_folder;
};

} // namespace morwick
