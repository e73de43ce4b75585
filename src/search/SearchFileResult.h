#pragma once

#include "search/SearchMatch.h"

#include <QList>
#include <QString>

namespace morwick {

// The matches of a folder search in one file.
struct SearchFileResult {
    // The file's standardized absolute path.
    QString path;
    // The path relative to the searched folder (no leading "/"), or the full
    // path when the file does not lie under it, as a person reads it (bytes
    // that are not text show as U+FFFD).
    QString displayPath;
    // The text searched was an open document's, not the file on disk.
    bool isOpenDocument = false;
    // That open document has changes not yet saved (its row says so).
    bool hasUnsavedChanges = false;
    // In text order, never empty.
    QList<SearchMatch> matches;

    bool operator==(const SearchFileResult&) const = default;
};

} // namespace morwick
