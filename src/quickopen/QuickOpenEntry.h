#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace morwick {

class Document;

// One file row of quick open: the file name (or an untitled document's
// title), the text beside it (the path under the window's folder, the full
// path outside it, nothing for an untitled document), both as a person reads
// them, the file's standardized path by its bytes (NativePath), and the open
// document it came from, if any.
struct QuickOpenEntry {
    QString name;
    QString detail;
    std::optional<QString> path;
    std::weak_ptr<Document> document;

    // The file score: a name match counts double plus 10, unless the detail
    // scores higher; a detail match alone counts as it is.
    static std::optional<int> score(const QString& query, const QuickOpenEntry& entry);
};

// Quick open's list of candidates: the open documents in tab order, then
// the files under the window's folder in the order the folder walk yields
// them (not sorted), each file once. Stateless; the file part may run on any
// thread.
namespace QuickOpenEntries {

// The walk's cap on files, past which it stops and says so.
constexpr qsizetype fileLimit = 5'000;

// The path of `path` under `root` ("src/app/server.js"), or the whole path
// when there is no root, the file is outside it or nothing is left.
QString relativePath(const std::optional<QString>& root, const QString& path);

// The entries of the open documents; the paths they cover join `seen`.
QList<QuickOpenEntry> fromDocuments(const std::optional<QString>& root,
                                    const QList<std::shared_ptr<Document>>& documents, QSet<QString>& seen);

// The entry of a file the walk found, unless `seen` holds it (then it joins
// `seen`).
std::optional<QuickOpenEntry> fromFile(const std::optional<QString>& root, const QString& path, QSet<QString>& seen);

struct Built {
    QList<QuickOpenEntry> entries;
    bool hitFileScanLimit = false;
};
// The whole list, walking the folder here and now.
Built build(const std::optional<QString>& root, const QList<std::shared_ptr<Document>>& documents,
            qsizetype limit);

} // namespace QuickOpenEntries

} // namespace morwick
