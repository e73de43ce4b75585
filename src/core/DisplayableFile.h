#pragma once

#include <QString>
#include <QStringView>

namespace morwick {

// Whether a file is one the editor lists and searches at all, judged from
// its name alone (nothing is read from disk): a file without an extension,
// with an extension of a known language or asset, with an extension the
// system's type database does not know, or whose type is text. The folder
// tree and find in folder both decide by it. Safe on any thread.
namespace DisplayableFile {

// The extension of a file name as written: what follows its last dot, empty
// when there is no dot or the only dot begins the name (".gitignore").
QStringView pathExtension(QStringView fileName);

// `name` is a file name or a path; only its last component counts.
bool isDisplayable(const QString& name);

} // namespace DisplayableFile

} // namespace morwick
