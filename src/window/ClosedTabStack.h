#pragma once

#include "window/WindowServices.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace morwick {

// The tabs closed in one window, oldest first, so that the latest can be
// reopened: the file at its old caret, or the unsaved text the tab held.
// An entry has the fields of a session tab record, so the session writes the
// stack as it is; a kept text lives in memory under the entry's scratch
// identifier and in a scratch file of the session folder.
//
// Invariants: the stack holds at most one entry per file that carries no
// text; an entry that carries unsaved text is never dropped to make room or
// to make way for a later entry of the same file (only reopening takes it
// off); entries without text beyond `limit` are dropped oldest first.
class ClosedTabStack {
public:
    struct Entry {
        QString documentID;
        std::optional<QString> path;      // none for an untitled document
        std::optional<QString> scratchID; // the entry carries a kept text
        qint64 selectionLocation = 0;
        qint64 selectionLength = 0;
        double scrollX = 0;
        double scrollY = 0;
        bool isPreviewing = false;
        bool operator==(const Entry&) const = default;
    };

    static constexpr int limit = 50;

    // Kept texts go to `scratchStore` on disk and come back from it (the
    // session store's scratch files); without one they are kept in memory
    // only.
    explicit ClosedTabStack(WindowServices::ScratchStore scratchStore = {});

    const QList<Entry>& entries() const { return m_entries; }
    const QHash<QString, QString>& scratch() const { return m_scratch; }
    bool isEmpty() const { return m_entries.isEmpty(); }
    // Replaces the stack (a restored session's closed tabs), texts to be
    // read from their scratch files.
    void setEntries(const QList<Entry>& entries);
    void clear();
    // Moves the entries and kept texts of `older` under this stack's own
    // entries (a closed window's tabs going to a window still open);
    // `older` is left empty.
    void takeOlderEntries(ClosedTabStack& older);

    // Pushes the entry of a closing tab. With `keptText` the entry carries
    // it: held here and written to its scratch file at once, under
    // `scratchID` when it carries on an earlier entry's text. False when
    // the text could not be written: it is then held in memory only.
    bool push(const std::optional<QString>& path, qint64 selectionLocation, qint64 selectionLength,
              const std::optional<QString>& keptText, const std::optional<QString>& scratchID = std::nullopt);

    // Takes the top entry off the stack.
    std::optional<Entry> pop();
    // The text an entry carries: held in memory (taken out), else read from
    // its scratch file; none without a scratch identifier or when the read
    // fails.
    std::optional<QString> takeKeptText(const Entry& entry);

    // Rewrites the path of the entries of a moved file or folder.
    void noteFileMoved(const QString& from, const QString& to);

private:
    void trim();

    WindowServices::ScratchStore m_scratchStore;
    QList<Entry> m_entries;
    QHash<QString, QString> m_scratch;
};

} // namespace morwick
