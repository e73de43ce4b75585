// The core's part of a clean test start: fonts cached for the settings of
// the test before are dropped (emptying the store posts no change), and so
// are the cached categories of file names.
#include "core/FontCache.h"
#include "support/TestReset.h"

namespace {

const bool registered = morwick::test::addResetStep([] { morwick::FontCache::clear(); });

} // namespace
