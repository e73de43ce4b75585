#pragma once

#include <QString>

namespace morwick {

// The system's words for an errno value ("No such file or directory"),
// safe to ask from any thread.
QString systemErrorText(int error);

} // namespace morwick
