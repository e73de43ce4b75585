#pragma once

#include "platform/SaveJournal.h"

#include <QByteArray>

#include <vector>

namespace morwick {

// The launch's work on the saves that processes left unfinished when they
// died: every entry of the journal that no running save holds is handled as
// SaveRecovery decides. Temporary files of rename saves and copies whose
// document is whole are removed with their entries; an in-place save whose
// document may be part new and part old is handed back, its copy and entry
// kept until the caller has given the user both versions.
class InterruptedSaves {
public:
    // An in-place save that did not finish: the document as it is on disk
    // may be mixed, and `copy` holds the complete text that was being saved.
    struct Unfinished {
        QByteArray document;
        QByteArray copy;
        bool documentExists = false;
        SaveJournal::Entry entry;

        // The copy's text is safe elsewhere: the copy and the entry go.
        void settle();
        // The copy and the entry stay for the next launch.
        void keep();
    };

    explicit InterruptedSaves(SaveJournal journal);

    std::vector<Unfinished> recover();

    // Whether the files at the two paths hold the same bytes.
    static bool sameBytes(const QByteArray& first, const QByteArray& second);

private:
    SaveJournal m_journal;
};

} // namespace morwick
