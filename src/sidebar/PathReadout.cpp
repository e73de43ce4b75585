/*
 * Narrows PathRelation::relativePath(): /a/b.md under root /a gives b.md, while the empty result
 * for the root itself becomes none.
 */
#include "sidebar/PathReadout.h"

#include "sidebar/PathRelation.h"

namespace morwick {

std::optional<QString> PathReadout::relative(const QString& file, const std::optional<QString>& root)
{
    if (!root)
        return std::nullopt;
    const std::optional<QString> rest = PathRelation::relativePath(file, *root);
    if (!rest || rest->isEmpty())
        return std::nullopt;
    return rest;
}

} // namespace morwick
