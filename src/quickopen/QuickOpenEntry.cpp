/*
 * Turns open documents and walked files into rows, and scores a row against a query. build() lists
 * the documents first, so that the paths they leave in `seen` make fromFile() drop those files
 * when the walk meets them. Paths are compared as exact strings, so a document's path must already
 * be in standardized form.
 */
#include "quickopen/QuickOpenEntry.h"

#include "core/Document.h"
#include "core/FuzzyMatcher.h"
#include "platform/NativePath.h"
#include "search/FileScanFilter.h"

#include <QFileInfo>

#include <algorithm>

namespace morwick {

std::optional<int> QuickOpenEntry::score(const QString& query, const QuickOpenEntry& entry)
{
    const std::optional<int> detail = FuzzyMatcher::score(query, entry.detail);
    if (const std::optional<int> name = FuzzyMatcher::score(query, entry.name)) {
        // With a name score of 30 this is 70: a detail score of 60 leaves 70, one of 80 wins with
        // 80.
        const int fromName = 2 * *name + 10;
        return detail ? std::max(fromName, *detail) : fromName;
    }
    return detail;
}

namespace QuickOpenEntries {

QString relativePath(const std::optional<QString>& root, const QString& path)
{
    if (!root)
        return path;
    QString prefix = *root;
    // The closing slash keeps a root "/a/src" from claiming "/a/srcold/x"; a root of "/" already
    // has it.
    if (!prefix.endsWith(u'/'))
        prefix += u'/';
    if (path.startsWith(prefix) && path.size() > prefix.size())
        return path.mid(prefix.size());
    return path;
}

QList<QuickOpenEntry> fromDocuments(const std::optional<QString>& root,
                                    const QList<std::shared_ptr<Document>>& documents, QSet<QString>& seen)
{
    QList<QuickOpenEntry> entries;
    entries.reserve(documents.size());
    for (const std::shared_ptr<Document>& document : documents) {
        if (!document)
            continue;
        const std::optional<QString>& path = document->filePath();
        // Without a path there is nothing to put in `seen`, so every untitled document gets its
        // own row.
        if (!path) {
            entries.append({document->untitledTitle().value_or(document->untitledName()), QString(), std::nullopt,
                            document});
            continue;
        }
        seen.insert(*path);
        entries.append({NativePath::displayed(QFileInfo(*path).fileName()),
                        NativePath::displayed(relativePath(root, *path)), *path, document});
    }
    return entries;
}

std::optional<QuickOpenEntry> fromFile(const std::optional<QString>& root, const QString& path, QSet<QString>& seen)
{
    const QString standardized = Document::standardizedPath(path);
    if (seen.contains(standardized))
        return std::nullopt;
    seen.insert(standardized);
    return QuickOpenEntry{NativePath::displayed(QFileInfo(standardized).fileName()),
                          NativePath::displayed(relativePath(root, standardized)), standardized, {}};
}

Built build(const std::optional<QString>& root, const QList<std::shared_ptr<Document>>& documents,
            qsizetype limit)
{
    // fromFile() cuts the root off standardized paths, so the root must have the same form or the
    // prefix would not match.
    const std::optional<QString> rootPath =
        root ? std::optional<QString>(Document::standardizedPath(*root)) : std::nullopt;
    QSet<QString> seen;
    Built built;
    built.entries = fromDocuments(rootPath, documents, seen);
    if (!rootPath)
        return built;
    built.hitFileScanLimit =
        FileScanFilter::enumerateFiles(*rootPath, limit, FileScanFilter::Contents::textAndAssets, [&](const QString& path) {
            if (std::optional<QuickOpenEntry> entry = fromFile(rootPath, path, seen))
                built.entries.append(std::move(*entry));
            // True asks for the next file, also after a duplicate that added no row.
            return true;
        });
    return built;
}

} // namespace QuickOpenEntries

} // namespace morwick
