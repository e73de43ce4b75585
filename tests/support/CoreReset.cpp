// The core's part of a clean test start: fonts cached for the settings of
// the test before are dropped (emptying the store posts no change), and so
// are the cached categories of file names; the spell checker forgets the
// words of the test before and reads the new data folder's word list.
#include "core/FontCache.h"
#include "platform/SpellChecker.h"
#include "support/TestReset.h"

namespace {

const bool registered = morwick::test::addResetStep([] {
    morwick::FontCache::clear();
    morwick::SpellChecker::shared().reload();
});

} // namespace
