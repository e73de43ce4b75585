#pragma once

namespace morwick {

// The shared libraries mapped into this process, as the dynamic loader
// lists them.
class LoadedLibraries final {
public:
    // How many of them have a file name that contains `part`.
    static int count(const char* part);
};

} // namespace morwick
