#pragma once

// A launch of the application in the test's own process, and the session
// files it reads.

#include "app/AppDelegate.h"
#include "app/SessionRecord.h"
#include "app/SessionStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <memory>

namespace morwick::test {

// The application as a launch leaves it: windows restored, ready for input.
inline std::unique_ptr<AppDelegate> launch()
{
    auto delegate = std::make_unique<AppDelegate>();
    delegate->applicationWillFinishLaunching();
    delegate->applicationDidFinishLaunching();
    return delegate;
}

// A tab of the session whose document and unsaved text share the id.
inline SessionRecord::Tab heldTab(const QString& id)
{
    SessionRecord::Tab tab;
    tab.documentID = id;
    tab.scratchID = id;
    return tab;
}

// Puts the bytes where the next launch reads its session.
inline void writeSessionFile(const QByteArray& json)
{
    QDir().mkpath(SessionStore::directory());
    QFile file(SessionStore::sessionFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(json), json.size());
}

} // namespace morwick::test
