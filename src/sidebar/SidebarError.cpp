/*
 * Fills in the code and both texts before noteDescription() runs in the constructor's body.
 */
#include "sidebar/SidebarError.h"

namespace morwick {

SidebarError::SidebarError(Code code, const QString& description, const QString& suggestion)
    : m_code(code)
    , m_description(description)
    , m_suggestion(suggestion)
{
    noteDescription();
}

} // namespace morwick
