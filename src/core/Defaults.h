#pragma once

#include "platform/DefaultsStore.h"

namespace morwick {

// The one user-defaults store of the process, which holds every setting,
// list and key binding: the standard store of the user's config folder.
class Defaults {
public:
    static DefaultsStore& store();
};

} // namespace morwick
