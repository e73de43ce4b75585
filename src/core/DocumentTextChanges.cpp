/*
 * Creates the one shared DocumentTextChanges on the first call to shared().
 */
#include "core/DocumentTextChanges.h"

namespace morwick {

DocumentTextChanges& DocumentTextChanges::shared()
{
    static DocumentTextChanges changes;
    return changes;
}

} // namespace morwick
