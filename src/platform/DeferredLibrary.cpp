#include "platform/DeferredLibrary.h"

#include <cstdio>

#include <dlfcn.h>

namespace morwick {

DeferredLibrary::DeferredLibrary(const char* fileName) : m_fileName(fileName) {}

void* DeferredLibrary::symbol(const char* name)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_tried) {
        m_tried = true;
        // Its own names stay its own: a library opened later must not change
        // what the libraries already loaded call.
        m_handle = dlopen(m_fileName, RTLD_LAZY | RTLD_LOCAL);
        if (!m_handle) {
            const char* error = dlerror();
            std::fprintf(stderr, "Morwick: cannot open %s: %s\n", m_fileName, error ? error : "unknown error");
        }
    }
    return m_handle ? dlsym(m_handle, name) : nullptr;
}

bool DeferredLibrary::isOpen()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_handle != nullptr;
}

} // namespace morwick
