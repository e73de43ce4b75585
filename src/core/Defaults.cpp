/*
 * Forwards to the platform layer's standard store and keeps no state.
 */
#include "core/Defaults.h"

namespace morwick {

DefaultsStore& Defaults::store()
{
    return DefaultsStore::standard();
}

} // namespace morwick
