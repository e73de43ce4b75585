#pragma once

#include <mutex>

namespace morwick {

// A shared library opened the first time one of its functions is asked
// for, not when the process starts: a library linked to the binary is
// loaded and bound before main() runs, at every launch, whether or not the
// user ever reaches what needs it (the terminal, a Markdown preview, the
// spell checker, the update feed's signature).
//
// A library that cannot be opened is reported once on the standard error
// and gives no functions; whoever calls through it gets the answer of a
// failed call.
class DeferredLibrary {
public:
    // `fileName`: the library's file name as the dynamic loader looks it up
    // (its soname), or a path. It must outlive the object.
    explicit DeferredLibrary(const char* fileName);
    DeferredLibrary(const DeferredLibrary&) = delete;
    DeferredLibrary& operator=(const DeferredLibrary&) = delete;

    // The function `name` of the library, opening it if it is not yet
    // open; null when the library or the function is not there.
    template <typename Function>
    Function function(const char* name)
    {
        return reinterpret_cast<Function>(symbol(name));
    }

    // Whether the library has been opened (asking does not open it).
    bool isOpen();

private:
    void* symbol(const char* name);

    const char* m_fileName;
    std::mutex m_mutex;
    bool m_tried = false;
    void* m_handle = nullptr;
};

} // namespace morwick

// Defines the C function `name`, declared by the library's header, as a call
// of the library's own through `library` (an expression giving a
// DeferredLibrary&); `failed` is its answer when the library is not there.
// The parameter list and the arguments are given in parentheses.
#define MORWICK_DEFERRED_FUNCTION(library, result, name, parameters, arguments, failed)                          \
    result name parameters                                                                                       \
    {                                                                                                            \
        static const auto function = (library).function<decltype(&name)>(#name);                                 \
        if (!function)                                                                                           \
            return failed;                                                                                       \
        return function arguments;                                                                               \
    }
