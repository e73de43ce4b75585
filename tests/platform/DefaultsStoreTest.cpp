#include "platform/DefaultsStore.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <memory>

using namespace morwick;

TEST(DefaultsStore, StandardStoreIsMorwickConfInTheConfigFolderOfTheEnvironment)
{
    // The test main gives the process its own config folder, so the usual
    // path is private here and the user's own settings are never touched.
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    ASSERT_FALSE(config.isEmpty());
    EXPECT_EQ(DefaultsStore::configFolder(), config + QStringLiteral("/Morwick"));
    EXPECT_EQ(DefaultsStore::standard().filePath(), config + QStringLiteral("/Morwick/Morwick.conf"));
    EXPECT_EQ(DefaultsStore::standard().suiteName(), QStringLiteral("Morwick"));
    EXPECT_TRUE(config.startsWith(QDir::tempPath() + QLatin1Char('/'))) << config.toStdString();
}

TEST(DefaultsStore, ValuesSurviveAReopenWithTheirTypes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("suite.conf"));
    QJsonObject dict{{QStringLiteral("a"), 1}, {QStringLiteral("b"), QJsonArray{QStringLiteral("x")}}};
    {
        DefaultsStore store(path);
        store.setBool(QStringLiteral("MorwickFlag"), true);
        store.setBool(QStringLiteral("MorwickOff"), false);
        store.setInteger(QStringLiteral("MorwickCount"), -7);
        store.setDouble(QStringLiteral("MorwickSize"), 13.5);
        store.setString(QStringLiteral("MorwickName"), QStringLiteral("a, b = c"));
        store.setStringList(QStringLiteral("MorwickMany"), {QStringLiteral("/x, y"), QStringLiteral("z")});
        store.setStringList(QStringLiteral("MorwickOne"), {QStringLiteral("only")});
        store.setStringList(QStringLiteral("MorwickNone"), {});
        store.setDictionary(QStringLiteral("MorwickDict"), dict);
        store.sync();
    }
    DefaultsStore store(path);
    EXPECT_TRUE(store.boolValue(QStringLiteral("MorwickFlag")));
    EXPECT_FALSE(store.boolValue(QStringLiteral("MorwickOff"), true));
    EXPECT_EQ(store.integerValue(QStringLiteral("MorwickCount")), -7);
    EXPECT_DOUBLE_EQ(store.doubleValue(QStringLiteral("MorwickSize")), 13.5);
    EXPECT_EQ(store.stringValue(QStringLiteral("MorwickName")), QStringLiteral("a, b = c"));
    EXPECT_EQ(store.stringListValue(QStringLiteral("MorwickMany")), (QStringList{"/x, y", "z"}));
    EXPECT_EQ(store.stringListValue(QStringLiteral("MorwickOne")), QStringList{"only"});
    // An emptied list stays empty rather than falling back to a default.
    EXPECT_TRUE(store.contains(QStringLiteral("MorwickNone")));
    EXPECT_EQ(store.stringListValue(QStringLiteral("MorwickNone"), {QStringLiteral("default")}), QStringList{});
    EXPECT_EQ(store.dictionaryValue(QStringLiteral("MorwickDict")), dict);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("MorwickFlag=true")) << text.constData();
    EXPECT_TRUE(text.contains("MorwickOff=false")) << text.constData();
}

TEST(DefaultsStore, MissingOrMistypedValuesGiveTheFallback)
{
    QTemporaryDir dir;
    DefaultsStore store(dir.filePath(QStringLiteral("suite.conf")));
    EXPECT_TRUE(store.boolValue(QStringLiteral("Absent"), true));
    EXPECT_EQ(store.integerValue(QStringLiteral("Absent"), 5), 5);
    store.setString(QStringLiteral("Word"), QStringLiteral("hello"));
    EXPECT_EQ(store.integerValue(QStringLiteral("Word"), 9), 9);
    EXPECT_DOUBLE_EQ(store.doubleValue(QStringLiteral("Word"), 1.5), 1.5);
    EXPECT_TRUE(store.boolValue(QStringLiteral("Word"), true));
    EXPECT_EQ(store.dictionaryValue(QStringLiteral("Word")), QJsonObject{});

    store.remove(QStringLiteral("Word"));
    EXPECT_FALSE(store.contains(QStringLiteral("Word")));
}
