#include "terminal/TerminalSessionHelpers.h"

#include "core/TerminalDrawerHeight.h"

#include <QDir>

namespace morwick {

double TerminalSessionHelpers::defaultDrawerHeight()
{
    return TerminalDrawerHeight::defaultHeight();
}

double TerminalSessionHelpers::minimumDrawerHeight()
{
    return TerminalDrawerHeight::minimumHeight();
}

QString TerminalSessionHelpers::defaultWorkingDirectory(const std::optional<QString>& vaultRoot)
{
    if (vaultRoot && !vaultRoot->isEmpty())
        return QDir::cleanPath(*vaultRoot);
    return QDir::homePath();
}

} // namespace morwick
