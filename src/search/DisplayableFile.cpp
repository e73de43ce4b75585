#include "search/DisplayableFile.h"

#include "core/AssetFile.h"
#include "syntax/SyntaxLanguage.h"

#include <QMimeDatabase>
#include <QMimeType>

namespace morwick::DisplayableFile {

QStringView pathExtension(QStringView fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot <= 0 || dot + 1 >= fileName.size())
        return {};
    return fileName.mid(dot + 1);
}

bool isDisplayable(const QString& fileName)
{
    const QStringView extension = pathExtension(fileName);
    if (extension.isEmpty())
        return true;
    const QString lower = extension.toString().toLower();
    if (SyntaxLanguage::byExtension().contains(lower) || AssetFile::byExtension().contains(lower))
        return true;
    // The type database is asked by the extension as written; an extension
    // it does not know comes back as the generic binary type and is shown,
    // since nothing says it is not text.
    static const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(QStringLiteral("x.") + extension, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return true;
    return type.inherits(QStringLiteral("text/plain"));
}

} // namespace morwick::DisplayableFile
