#pragma once

#include "core/KeyBinding.h"

#include <ostream>

namespace morwick {

// Bindings print in their stored form in test failures.
inline void PrintTo(const KeyBinding& binding, std::ostream* out)
{
    *out << '"' << binding.storageString().toStdString() << '"';
}

} // namespace morwick
