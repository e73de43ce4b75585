// The update feed's signature library, opened the first time a feed is
// checked (or its version is shown among the acknowledgements).
#include "platform/DeferredLibrary.h"

#include <sodium.h>

namespace {

morwick::DeferredLibrary& sodiumLibrary()
{
    static morwick::DeferredLibrary library(MORWICK_SODIUM_LIBRARY);
    return library;
}

} // namespace

extern "C" {

// Without the library nothing can be verified: set-up fails, and so does a
// signature.
MORWICK_DEFERRED_FUNCTION(sodiumLibrary(), int, sodium_init, (void), (), -1)
MORWICK_DEFERRED_FUNCTION(sodiumLibrary(), int, crypto_sign_verify_detached,
                          (const unsigned char* sig, const unsigned char* m, unsigned long long mlen,
                           const unsigned char* pk),
                          (sig, m, mlen, pk), -1)
MORWICK_DEFERRED_FUNCTION(sodiumLibrary(), const char*, sodium_version_string, (void), (), "")

} // extern "C"
