/*
 * Holds the default validate(), which enables an item without looking at it.
 */
#include "platform/commands/Responder.h"

namespace morwick {

bool Responder::validate(MenuItem*)
{
    return true;
}

} // namespace morwick
