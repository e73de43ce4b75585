/*
 * Counts loaded shared objects by walking the dynamic loader's list and testing each name for a
 * substring.
 */
#include "platform/LoadedLibraries.h"

#include <link.h>

#include <cstring>

namespace morwick {

int LoadedLibraries::count(const char* part)
{
    struct Search {
        const char* part;
        int count;
    } search{part, 0};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* search = static_cast<Search*>(data);
            if (info->dlpi_name && std::strstr(info->dlpi_name, search->part))
                ++search->count;
            // Zero keeps the walk going; any other value would end it early.
            return 0;
        },
        &search);
    return search.count;
}

} // namespace morwick
