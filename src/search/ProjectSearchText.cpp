/*
 * Turns the counts and errors of a folder search or replace into sentences. Each function builds
 * its text from its arguments alone, and the nouns that must agree with a number mostly go through
 * counted(), which puts the number in front of the form that fits it.
 */
#include "search/ProjectSearchText.h"

#include "search/SearchQuery.h"

#include <QStringList>

namespace morwick::ProjectSearchText {

namespace {

QString counted(qsizetype count, const char* one, const char* many)
{
    return QString::number(count) + u' ' + QString::fromUtf8(count == 1 ? one : many);
}

} // namespace

// The first state that applies wins: a running search hides the totals found so far, and without a
// standing search the line stays empty instead of claiming "No results".
QString summary(const SummaryState& state)
{
    if (state.isSearching) {
        if (state.scanned <= 0)
            return QStringLiteral("Searching…");
        return QStringLiteral("Searching… (%1 files)").arg(state.scanned);
    }
    if (!state.hasRanQuery)
        return QString();
    if (state.totalMatches == 0)
        return QStringLiteral("No results");
    const QString noun = QString::fromUtf8(state.totalMatches == 1 ? "match" : "matches");
    const QString files = counted(state.fileCount, "file", "files");
    // The total stands in both %1 places, so 5000 matches in 12 files give "5000+ matches in 12
    // files — showing the first 5000".
    if (state.hitLimit)
        return QStringLiteral("%1+ %2 in %3 — showing the first %1").arg(state.totalMatches).arg(noun, files);
    return QStringLiteral("%1 %2 in %3").arg(state.totalMatches).arg(noun, files);
}

QString message(const std::exception& error)
{
    if (const auto* failure = dynamic_cast<const SearchQuery::Failure*>(&error)) {
        // The prefix is added here because errorDescription() gives just the bare reason for an
        // invalid pattern.
        if (failure->kind() == SearchQuery::Failure::Kind::invalidPattern)
            return QStringLiteral("Invalid pattern — ") + failure->reason();
        return failure->errorDescription();
    }
    if (const auto* localized = dynamic_cast<const LocalizedError*>(&error))
        return localized->errorDescription();
    return QString::fromUtf8(error.what());
}

QString confirmation(int occurrences, qsizetype files)
{
    return QStringLiteral("Replace %1 in %2 files?").arg(counted(occurrences, "occurrence", "occurrences")).arg(files);
}

QString replaced(int occurrences, int files)
{
    return QStringLiteral("Replaced %1 in %2")
        .arg(counted(occurrences, "occurrence", "occurrences"), counted(files, "file", "files"));
}

std::pair<QString, QString> skipped(const QList<std::pair<QString, QString>>& files)
{
    const QString message = counted(files.size(), "file was skipped", "files were skipped");
    QStringList lines;
    for (qsizetype i = 0; i < files.size() && i < 5; ++i)
        lines << files[i].first + QStringLiteral(" — ") + files[i].second;
    // Six files give five lines and "…and 1 more".
    if (files.size() > 5)
        lines << QStringLiteral("…and %1 more").arg(files.size() - 5);
    return {message, lines.join(u'\n')};
}

} // namespace morwick::ProjectSearchText
