// The application's part of a clean test start: no autosave is counting down
// (its window list belongs to the test before) and the next counts on Qt's
// clock, the session lives in the usual folder of this test's own HOME,
// which does not exist yet, and the windows' open panels hand their choice
// to no application.
#include "app/Session.h"
#include "app/SessionStore.h"
#include "platform/QtOneShotTimer.h"
#include "support/TestReset.h"

#include <QDir>

namespace {

const bool registered = morwick::test::addResetStep([] {
    morwick::Session::useTimers(morwick::QtOneShotTimer::make);
    morwick::SessionStore::clear(); // and the texts marked discarded
    morwick::SessionStore::useDirectory(morwick::SessionStore::usualDirectory());
    QDir(morwick::SessionStore::directory()).removeRecursively();
});

} // namespace
