#pragma once

#include <QList>
#include <QString>

#include <exception>
#include <utility>

namespace morwick {

// The texts find in folder shows: the panel's summary line, the message of
// a query that cannot be built, and what replacing in a folder asks and
// reports. Pure functions of counts.
namespace ProjectSearchText {

struct SummaryState {
    bool isSearching = false;
    int scanned = 0;
    // A search stands (its results are shown).
    bool hasRanQuery = false;
    int totalMatches = 0;
    qsizetype fileCount = 0;
    bool hitLimit = false;
};

// "Searching… (3 files)", "12 matches in 3 files", "No results", or empty.
QString summary(const SummaryState& state);
// "Invalid pattern — unclosed [", or the error's own description.
QString message(const std::exception& error);
// "Replace 12 occurrences in 3 files?"
QString confirmation(int occurrences, qsizetype files);
// "Replaced 1 occurrence in 1 file"
QString replaced(int occurrences, int files);
// "3 files were skipped" and one line per file for the first five, then
// "…and 2 more". Each skipped entry is (file name, reason).
std::pair<QString, QString> skipped(const QList<std::pair<QString, QString>>& files);

} // namespace ProjectSearchText

} // namespace morwick
