#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace morwick {

// Which files under a folder are worth looking at, and the walk that lists
// them. Whole subtrees of version-control, dependency, build and cache
// folders are cut off at their folder; single files are judged by name.
// Symbolic links are judged as the links they are, never followed: a link
// is neither a folder nor a regular file, so it is not reported.
//
// The tables are built once and never change; the walk keeps no state
// between calls, so any thread may call in.
namespace FileScanFilter {

enum class Contents {
    // Image, video, audio and PDF files are left out before any other test.
    textOnly = 0,
    // Asset files are reported like any other displayable file.
    textAndAssets = 1,
};

// Folder names (exact, case-sensitive) that are never descended into.
const QSet<QString>& skippedDirectories();
// Lower-case file names that are never reported.
const QSet<QString>& skippedNames();
// Lower-case name endings that are never reported, in the order tested.
const QStringList& skippedSuffixes();

// Calls `body` with the absolute path of each reported file under `root`
// (NativePath: a name that is not UTF-8 keeps its bytes), in the order the
// directory listing yields them (a folder's files and subfolders before its
// next sibling; no sorting). `body` returns false to
// stop. True only when a further reportable file was found after `limit`
// files had been reported (that file is not handed over); false when the
// walk ran to its end, when `body` stopped it, or when `root` cannot be
// listed.
bool enumerateFiles(const QString& root, qsizetype limit, Contents contents,
                    const std::function<bool(const QString& path)>& body);

} // namespace FileScanFilter

} // namespace morwick
