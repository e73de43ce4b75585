#include "core/AppVersion.h"

#include <gtest/gtest.h>

using namespace morwick;

// The build hands the project's version and build number to the program, and
// the version text everywhere has one form.
TEST(AppVersion, ComesFromTheBuild)
{
    EXPECT_EQ(AppVersion::shortVersion(), QStringLiteral("0.1.0"));
    EXPECT_EQ(AppVersion::buildNumber(), QStringLiteral("1"));
    EXPECT_EQ(AppVersion::displayText(), QStringLiteral("0.1.0 (1)"));
}
