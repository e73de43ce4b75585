/*
 * Looks errno values up in the standard library's generic category.
 */
#include "platform/SystemError.h"

#include <system_error>

namespace morwick {

QString systemErrorText(int error)
{
    return QString::fromStdString(std::generic_category().message(error));
}

} // namespace morwick
