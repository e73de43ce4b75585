#include "sidebar/VaultLocation.h"

namespace morwick {

QString VaultLocation::display(const QString& path, const QString& home)
{
    QString prefix = home;
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    if (home.isEmpty() || home == QLatin1String("/") || !path.startsWith(prefix))
        return path;
    return QStringLiteral("~/") + path.mid(prefix.size());
}

} // namespace morwick
