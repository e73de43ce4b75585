#include "core/DisplayableFile.h"

#include "core/AssetFile.h"
#include "core/SyntaxLanguage.h"

#include <QHash>
#include <QMimeDatabase>
#include <QMimeType>

#include <algorithm>

namespace morwick::DisplayableFile {

QStringView pathExtension(QStringView fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot <= 0 || dot + 1 >= fileName.size())
        return {};
    return fileName.mid(dot + 1);
}

bool isDisplayable(const QString& name)
{
    const QStringView fileName = QStringView(name).mid(name.lastIndexOf(u'/') + 1);
    const QStringView extension = pathExtension(fileName);
    if (extension.isEmpty())
        return true;
    const QString lower = extension.toString().toLower();
    if (SyntaxLanguage::byExtension().contains(lower) || AssetFile::byExtension().contains(lower))
        return true;
    // The MIME database stands in for the system's type registry: an
    // extension it does not know is shown, a known one only when it is text.
    // The answer depends on the extension alone; each thread keeps its own.
    thread_local QHash<QString, bool> answers;
    const QString written = extension.toString();
    if (const auto known = answers.constFind(written); known != answers.constEnd())
        return *known;
    static const QMimeDatabase database;
    const QList<QMimeType> types = database.mimeTypesForFileName(QStringLiteral("x.") + written);
    const bool shown = types.isEmpty()
        || std::any_of(types.begin(), types.end(),
            [](const QMimeType& type) { return type.inherits(QStringLiteral("text/plain")); });
    answers.insert(written, shown);
    return shown;
}

} // namespace morwick::DisplayableFile
