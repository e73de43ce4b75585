/*
 * Runs DefaultsStore on real settings files in temporary folders and checks what it reads back,
 * what reaches the disk and when. Values go in through the typed setters, and a write follows when
 * posted events run, at a sync, at the release of held writes or when the store is destroyed.
 * Stores of one process share what they hold of a file, so tests that care about the disk read a
 * copy or the raw text instead of a second store. Other tests put a link at the settings path and
 * check that what it leads to is either updated in place or left alone, with the store then
 * working from memory.
 */
#include "platform/DefaultsStore.h"
#include "platform/NativePath.h"
#include "support/FifoWatch.h"
#include "support/FullDisk.h"
#include "support/LinkedFile.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace morwick;

TEST(DefaultsStore, StandardStoreIsMorwickConfInTheConfigFolderOfTheEnvironment)
{
    // The test main gives the process its own config folder, so the usual
    // path is private here and the user's own settings are never touched.
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // With an empty variable the expected paths below would start at the root folder, so the test
    // stops here.
    ASSERT_FALSE(config.isEmpty());
    EXPECT_EQ(DefaultsStore::configFolder(), config + QStringLiteral("/Morwick"));
    EXPECT_EQ(DefaultsStore::standard().filePath(), config + QStringLiteral("/Morwick/Morwick.conf"));
    EXPECT_EQ(DefaultsStore::standard().suiteName(), QStringLiteral("Morwick"));
    // The slash keeps a folder that merely starts with the same letters, such as /tmpother beside
    // /tmp, from passing.
    EXPECT_TRUE(config.startsWith(QDir::tempPath() + QLatin1Char('/'))) << config.toStdString();
}

TEST(DefaultsStore, ValuesSurviveAReopenWithTheirTypes)
{
    // Declared before the stores, so it is removed after them: a store may still write when it is
    // destroyed and needs the folder then.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("suite.conf"));
    QJsonObject dict{{QStringLiteral("a"), 1}, {QStringLiteral("b"), QJsonArray{QStringLiteral("x")}}};
    {
        DefaultsStore store(path);
        store.setBool(QStringLiteral("MorwickFlag"), true);
        store.setBool(QStringLiteral("MorwickOff"), false);
        store.setInteger(QStringLiteral("MorwickCount"), -7);
        store.setDouble(QStringLiteral("MorwickSize"), 13.5);
        // The comma, the spaces and the equals sign all have a meaning in a settings file, so this
        // value survives only if it is quoted or escaped.
        store.setString(QStringLiteral("MorwickName"), QStringLiteral("a, b = c"));
        // The first entry holds a comma of its own. Reading back must give two entries, not three.
        store.setStringList(QStringLiteral("MorwickMany"), {QStringLiteral("/x, y"), QStringLiteral("z")});
        // A list of one entry comes back from the settings file as a plain string, and
        // stringListValue() has to make a list of it again.
        store.setStringList(QStringLiteral("MorwickOne"), {QStringLiteral("only")});
        store.setStringList(QStringLiteral("MorwickNone"), {});
        store.setDictionary(QStringLiteral("MorwickDict"), dict);
        store.sync();
    }
    DefaultsStore store(path);
    EXPECT_TRUE(store.boolValue(QStringLiteral("MorwickFlag")));
    // The fallback is the opposite of the stored value, so a result of false can only come from
    // the file.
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
    // Booleans must be stored as these words, not as 1 and 0, so the raw text of the file is
    // checked.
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
    // The key exists but its text is no number. A plain conversion would give 0, so 9 shows that
    // the failed conversion was noticed.
    EXPECT_EQ(store.integerValue(QStringLiteral("Word"), 9), 9);
    EXPECT_DOUBLE_EQ(store.doubleValue(QStringLiteral("Word"), 1.5), 1.5);
    EXPECT_TRUE(store.boolValue(QStringLiteral("Word"), true));
    // No fallback is passed here: text that is not a dictionary reads as an empty one.
    EXPECT_EQ(store.dictionaryValue(QStringLiteral("Word")), QJsonObject{});

    store.remove(QStringLiteral("Word"));
    EXPECT_FALSE(store.contains(QStringLiteral("Word")));
}

// ---- Lists of paths

namespace {

// A path whose name holds the byte 0xE9, which is not UTF-8 there.
const QString bytePath = QStringLiteral("/tmp/caf") + QChar(char16_t(0xDCE9)) + QStringLiteral(".txt");
// In bytePath the byte 0xE9 travels as the lone surrogate 0xDCE9, which is 0xDC00 + 0xE9. As text
// it turns into U+FFFD, from which the byte cannot be recovered.
const QString byteShown = QStringLiteral("/tmp/caf\uFFFD.txt");
// The raw bytes in base64, which is plain ASCII and so passes through a settings file unchanged.
// The hex escape ends at the dot, since a dot is no hex digit.
const QString byteBase64 = QString::fromLatin1(QByteArray("/tmp/caf\xe9.txt").toBase64());

TEST(DefaultsStorePaths, EveryPathKeepsItsBytesThroughTheFileAndReadersOfStringsReadText)
{
    QTemporaryDir dir;
    const QString written = dir.filePath(QStringLiteral("written.conf"));
    const QString key = QStringLiteral("MorwickPaths");
    // The last two look alike but are different files: the first has the single byte 0xE9 in its
    // name, the other the UTF-8 pair 0xC3 0xA9. Both must come back as they were, in the same
    // order.
    const QStringList paths{QStringLiteral("/tmp/a, b.txt"), bytePath, QStringLiteral("/tmp/caf\u00e9.txt")};
    {
        DefaultsStore store(written);
        store.setPathList(key, paths);
        store.setPathList(QStringLiteral("MorwickText"), {QStringLiteral("/tmp/plain.txt")});
        // This list gets a bytes entry now, so that the rewrite with plain text at the end of the
        // test has one to remove.
        store.setPathList(QStringLiteral("MorwickOne"), {bytePath});
        store.sync();
    }
    // A store of this process on the same file would answer from memory:
    // a copy is read from the file alone, as a later launch reads it.
    const QString copy = dir.filePath(QStringLiteral("copy.conf"));
    ASSERT_TRUE(QFile::copy(written, copy));
    DefaultsStore store(copy);
    EXPECT_EQ(store.pathListValue(key), paths);
    EXPECT_EQ(store.pathListValue(QStringLiteral("MorwickOne")), QStringList{bytePath});
    EXPECT_EQ(store.pathListValue(QStringLiteral("MorwickText")), QStringList{QStringLiteral("/tmp/plain.txt")});
    // A reader of strings (an older version) reads the text, as before.
    EXPECT_EQ(store.stringListValue(key),
              (QStringList{QStringLiteral("/tmp/a, b.txt"), byteShown, QStringLiteral("/tmp/caf\u00e9.txt")}));
    // Paths that are all text write the list alone.
    EXPECT_FALSE(store.contains(QStringLiteral("MorwickTextBytes")));

    // A path list may take two keys, the text under its own name and the bytes under the name with
    // "Bytes" added. Removing it has to clear both.
    store.removePathList(key);
    EXPECT_FALSE(store.contains(key));
    EXPECT_FALSE(store.contains(key + QStringLiteral("Bytes")));
    // Writing only text over the older list must also drop its bytes entry, or bytes of a path no
    // longer in the list would stay behind.
    store.setPathList(QStringLiteral("MorwickOne"), {QStringLiteral("/tmp/plain.txt")});
    EXPECT_FALSE(store.contains(QStringLiteral("MorwickOneBytes")));
}

// The type inside each QVariant matters as much as its value: a list, a single string, or invalid
// for a key that is not written.
struct StoredPathsRow {
    const char* name;
    QVariant shown; // under the key
    QVariant bytes; // under the key + "Bytes"; invalid for none
    QStringList expected;
};

void PrintTo(const StoredPathsRow& row, std::ostream* out)
{
    *out << row.name;
}

class DefaultsStorePathsRead : public ::testing::TestWithParam<StoredPathsRow> {};

TEST_P(DefaultsStorePathsRead, TakeTheBytesOnlyWhereTheyStillReadAsTheTextBeside)
{
    QTemporaryDir dir;
    DefaultsStore store(dir.filePath(QStringLiteral("suite.conf")));
    const QString key = QStringLiteral("MorwickPaths");
    const StoredPathsRow& row = GetParam();
    // Writes the value in the form the row gives it. A QVariant made from an empty QString is
    // still valid, so that row stores an empty string, while QVariant() stores nothing.
    if (row.shown.typeId() == QMetaType::QStringList)
        store.setStringList(key, row.shown.toStringList());
    else if (row.shown.isValid())
        store.setString(key, row.shown.toString());
    if (row.bytes.typeId() == QMetaType::QStringList)
        store.setStringList(key + QStringLiteral("Bytes"), row.bytes.toStringList());
    else if (row.bytes.isValid())
        store.setString(key + QStringLiteral("Bytes"), row.bytes.toString());
    // The list under the key decides how many paths there are. The bytes can only refine an entry
    // at the same position.
    EXPECT_EQ(store.pathListValue(key), row.expected);
}

// Bytes count only if they decode to the text shown at their position. In
// BytesOfAnotherPathInTheirPlace, position 0 shows "/x" but holds the bytes of the other path, so
// "/x" stays. Position 1 has no bytes at all, so its text stays too, replacement character
// included. An empty place, as in EmptyPlacesForText, means that the text is already exact.
INSTANTIATE_TEST_SUITE_P(
    Lists, DefaultsStorePathsRead,
    ::testing::Values(
        StoredPathsRow{"BytesBesideTheirText", QStringList{byteShown}, QStringList{byteBase64}, {bytePath}},
        // The settings file gives one-entry lists back as plain strings.
        StoredPathsRow{"OneEntryListsAsStrings", byteShown, byteBase64, {bytePath}},
        StoredPathsRow{"EmptyPlacesForText", QStringList{QStringLiteral("/x"), byteShown},
                       QStringList{QString(), byteBase64}, {QStringLiteral("/x"), bytePath}},
        // An older version rewrote the list and left the bytes as they were.
        StoredPathsRow{"BytesOfAnotherPathInTheirPlace", QStringList{QStringLiteral("/x"), byteShown},
                       QStringList{byteBase64}, {QStringLiteral("/x"), byteShown}},
        StoredPathsRow{"DamagedBytes", QStringList{byteShown}, QStringList{QStringLiteral("not base64!")}, {byteShown}},
        StoredPathsRow{"NoBytes", QStringList{byteShown}, QVariant(), {byteShown}},
        StoredPathsRow{"NoList", QVariant(), QStringList{byteBase64}, {}},
        StoredPathsRow{"AnEmptyString", QString(), QVariant(), {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

// ---- A settings file that is a link, a pipe, a device

namespace {

// lstat() describes the link itself, where stat() would follow it and report the file behind it.
bool isLink(const QByteArray& path)
{
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Gives only the file type bits, such as S_IFIFO or S_IFREG, without the permissions. Nothing at
// the path gives 0, which equals none of the kinds in the table.
mode_t kindAt(const QByteArray& path)
{
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

} // namespace

// A link into a folder of the user's configuration files keeps working: the
// file it leads to is read and written, and the link stays a link.
TEST(DefaultsStoreFile, ALinkToARegularFileOfTheUsersIsReadAndWrittenAndStaysALink)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The POSIX calls below take the path as bytes, while the Qt classes take it as a QString.
    const QByteArray folder = NativePath::encode(dir.path());
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("dotfiles"))));
    {
        QFile kept(dir.filePath(QStringLiteral("dotfiles/Morwick.conf")));
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.write("[General]\nMorwickFontSize=17\n");
    }
    // The target is relative, so it is resolved from the folder that holds the link, not from the
    // working directory.
    ASSERT_EQ(::symlink("dotfiles/Morwick.conf", QByteArray(folder + "/Morwick.conf").constData()), 0);
    {
        DefaultsStore store(dir.filePath(QStringLiteral("Morwick.conf")));
        // An empty problem means that the store accepted the file behind the link.
        EXPECT_TRUE(store.problem().isEmpty()) << store.problem().toStdString();
        EXPECT_EQ(store.integerValue(QStringLiteral("MorwickFontSize")), 17);
        store.setInteger(QStringLiteral("MorwickTabWidth"), 4);
        store.sync();
    }
    // Saving by renaming a new file over the settings path would replace the link itself. The new
    // value would then be missing from the file in dotfiles, which is read next.
    EXPECT_TRUE(isLink(folder + "/Morwick.conf"));
    QFile written(dir.filePath(QStringLiteral("dotfiles/Morwick.conf")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    // The value that was there before must survive next to the new one.
    EXPECT_TRUE(text.contains("MorwickFontSize=17")) << text.toStdString();
    EXPECT_TRUE(text.contains("MorwickTabWidth=4")) << text.toStdString();
    DefaultsStore again(dir.filePath(QStringLiteral("Morwick.conf")));
    EXPECT_EQ(again.integerValue(QStringLiteral("MorwickTabWidth")), 4);
}

// Kept with the user's other configuration files under a second name (a
// backup, a checkout) and reached through a link: a write changes that very
// file, so the other name sees the new settings, and its mode stays.
TEST(DefaultsStoreFile, ALinkedFileWithASecondNameStaysThatFileWithItsMode)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    test::LinkedFile linked(dir.path(), QStringLiteral("Morwick.conf"), dir.filePath(QStringLiteral("Morwick.conf")),
                            "[General]\nMorwickFontSize=17\n");
    ASSERT_TRUE(linked.isValid());
    {
        DefaultsStore store(linked.link());
        EXPECT_EQ(store.integerValue(QStringLiteral("MorwickFontSize")), 17);
        store.setInteger(QStringLiteral("MorwickTabWidth"), 4);
        store.sync();
        // Replacing the file by a rename would give a new file and leave the second name with the
        // old contents. This is checked after the sync and again after the store is gone, since
        // both write.
        linked.expectSameFile();
        // No sync follows, so the value 6 reaches the file only if the destructor writes it.
        store.setInteger(QStringLiteral("MorwickTabWidth"), 6);
    }
    linked.expectSameFile();
    const QByteArray text = linked.secondNameBytes();
    EXPECT_TRUE(text.contains("MorwickFontSize=17")) << text.toStdString();
    EXPECT_TRUE(text.contains("MorwickTabWidth=6")) << text.toStdString();
}

// One kind of thing a settings path can lead to that the store must not use.
struct UnusableSettingsRow {
    const char* name;
    // Makes what the settings path (a link) leads to; false: the test is
    // skipped with `why`.
    bool (*make)(const QByteArray& target, std::string* why);
    mode_t kind; // what must still be there afterwards
};

void PrintTo(const UnusableSettingsRow& row, std::ostream* out) { *out << row.name; }

class UnusableSettingsFile : public ::testing::TestWithParam<UnusableSettingsRow> {};

// Whatever the link leads to is never opened, waited on or replaced: the
// store runs on the defaults, keeps what is set in memory, and says why.
TEST_P(UnusableSettingsFile, IsNeverReadNorReplacedAndTheStoreRunsOnTheDefaults)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray folder = NativePath::encode(dir.path());
    const QByteArray target = folder + "/target";
    std::string why;
    std::unique_ptr<test::FifoWatch> fifo;
    // The watch creates the pipe itself and later tells whether anybody opened it, so the make
    // function of this row is not called.
    if (GetParam().kind == S_IFIFO) {
        fifo = std::make_unique<test::FifoWatch>(target);
        ASSERT_TRUE(fifo->isValid());
    } else if (!GetParam().make(target, &why)) {
        // Making a device or giving a file away needs root, so those rows are skipped for an
        // ordinary user instead of failing.
        GTEST_SKIP() << why;
    }
    ASSERT_EQ(::symlink(target.constData(), QByteArray(folder + "/Morwick.conf").constData()), 0);
    {
        DefaultsStore store(dir.filePath(QStringLiteral("Morwick.conf")));
        // The message starts with the path the link leads to, not with the link, followed by a
        // colon and the reason.
        EXPECT_TRUE(store.problem().startsWith(NativePath::decode(target) + QStringLiteral(": "))) << store.problem().toStdString();
        EXPECT_FALSE(store.contains(QStringLiteral("MorwickFontSize")));
        // From here on the values live in memory only, yet reading, listing and removing must work
        // as usual.
        store.setInteger(QStringLiteral("MorwickFontSize"), 20);
        EXPECT_EQ(store.integerValue(QStringLiteral("MorwickFontSize")), 20);
        EXPECT_EQ(store.allKeys(), QStringList{QStringLiteral("MorwickFontSize")});
        store.remove(QStringLiteral("MorwickFontSize"));
        EXPECT_FALSE(store.contains(QStringLiteral("MorwickFontSize")));
        // Leaves a change pending, so that both the sync and the destructor have something they
        // must not write to the target.
        store.setString(QStringLiteral("MorwickTheme"), QStringLiteral("dark"));
        store.sync();
    }
    EXPECT_TRUE(isLink(folder + "/Morwick.conf"));
    EXPECT_EQ(kindAt(target), GetParam().kind) << "what the link leads to was replaced";
    if (fifo) {
        EXPECT_FALSE(fifo->wasOpened()) << "the pipe was opened";
    }
    // Nothing else may be left in the folder, such as a temporary or lock file. QDir::System is
    // needed because Qt leaves pipes and devices out of a listing without it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("Morwick.conf"), QStringLiteral("target")}));
}

// Only fills the slot in the row of the pipe, which is created by its watch.
bool makeNothing(const QByteArray&, std::string*) { return true; }

bool makeDevice(const QByteArray& target, std::string* why)
{
    // The same device as /dev/null.
    if (::mknod(target.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        return true;
    *why = "only root may make a device node here";
    return false;
}

bool makeFolder(const QByteArray& target, std::string*) { return ::mkdir(target.constData(), 0700) == 0; }

bool makeOthersFile(const QByteArray& target, std::string* why)
{
    QFile file(NativePath::decode(target));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A readable file with a real setting: if the store read it despite the owner, MorwickFontSize
    // would be found and the check for its absence would fail.
    file.write("[General]\nMorwickFontSize=30\n");
    file.close();
    // Another user's: "nobody".
    if (::chown(target.constData(), 65534, 65534) == 0)
        return true;
    *why = "only root may give a file to another user";
    return false;
}

// The kind also steers the test: S_IFIFO takes the branch with the watch, and the others call
// their make function.
INSTANTIATE_TEST_SUITE_P(
    Table, UnusableSettingsFile,
    ::testing::Values(UnusableSettingsRow{"a_pipe", makeNothing, S_IFIFO},
                      UnusableSettingsRow{"a_device", makeDevice, S_IFCHR},
                      UnusableSettingsRow{"a_folder", makeFolder, S_IFDIR},
                      UnusableSettingsRow{"another_users_file", makeOthersFile, S_IFREG}),
    [](const ::testing::TestParamInfo<UnusableSettingsRow>& info) { return std::string(info.param.name); });

namespace {

// The line of the file that holds `key`, read from the disk (settings
// objects of one process share what they hold of a file, written or not).
QString storedOnDisk(const QString& path, const QString& key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : file.readAll().split('\n')) {
        // The equals sign is part of the match, so MorwickName does not also find a longer key
        // such as MorwickNameOld. For "MorwickName=first" the key has 11 characters, and the value
        // starts at 12. That count is in bytes of the line, which fits as long as the key is
        // ASCII. The value is returned as it stands in the file, with quotes or escapes left in.
        if (line.startsWith(QByteArray(key.toUtf8() + '=')))
            return QString::fromUtf8(line.mid(key.size() + 1));
    }
    return {};
}

TEST(DefaultsStoreWrites, AChangeIsWrittenOnceItsEventsRun)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("suite.conf"));
    DefaultsStore store(path);
    store.setString(QStringLiteral("MorwickName"), QStringLiteral("written"));
    // Delivers the posted events without running an event loop. There is no sync in this test, so
    // the write must come from such an event.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(storedOnDisk(path, QStringLiteral("MorwickName")), QStringLiteral("written"));
}

struct HeldWriteRow {
    const char* name;
    // Takes the pointer itself by reference, so that a row can also destroy the store.
    std::function<void(std::unique_ptr<DefaultsStore>&)> write;
};

class DefaultsStoreHeldWrites : public testing::TestWithParam<HeldWriteRow> {};

TEST_P(DefaultsStoreHeldWrites, WaitForTheirMomentAndAreNeverLost)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("suite.conf"));
    auto store = std::make_unique<DefaultsStore>(path);
    store->holdWrites();
    store->setString(QStringLiteral("MorwickName"), QStringLiteral("first"));
    store->setString(QStringLiteral("MorwickOther"), QStringLiteral("second"));
    // Would write both changes if the writes were not held. The file must not even be created yet,
    // while the store already answers with the new value.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(store->stringValue(QStringLiteral("MorwickName")), QStringLiteral("first"));

    // The store may be gone after this call, so the checks below read only the disk. Both values
    // must be there, not just the last one set.
    GetParam().write(store);
    EXPECT_EQ(storedOnDisk(path, QStringLiteral("MorwickName")), QStringLiteral("first"));
    EXPECT_EQ(storedOnDisk(path, QStringLiteral("MorwickOther")), QStringLiteral("second"));
}

INSTANTIATE_TEST_SUITE_P(
    Moments, DefaultsStoreHeldWrites,
    testing::Values(HeldWriteRow{"AtTheRelease", [](std::unique_ptr<DefaultsStore>& s) { s->releaseWrites(); }},
                    HeldWriteRow{"AtASync", [](std::unique_ptr<DefaultsStore>& s) { s->sync(); }},
                    HeldWriteRow{"WhenTheStoreGoes", [](std::unique_ptr<DefaultsStore>& s) { s.reset(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Another program (the user's editor, a dotfile manager) changes the file
// while the store runs: its values stay, and only the keys this process
// changed are written over them.
TEST(DefaultsStoreWrites, ChangesOfAnotherProgramStayWhereThisProcessChangedNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("suite.conf"));
    DefaultsStore store(path);
    store.setString(QStringLiteral("MorwickOurs"), QStringLiteral("first"));
    store.setString(QStringLiteral("MorwickShared"), QStringLiteral("ours"));
    // Puts both values on disk and leaves no change pending, so what follows starts from a known
    // state.
    store.sync();
    {
        QFile file(path);
        // Rewrites the whole file behind the store's back: one value as it was, one changed and
        // one new.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[General]\nMorwickOurs=first\nMorwickShared=theirs\nMorwickTheirs=added by hand\n");
    }
    // The only key changed here since the last sync, and so the only one this process may
    // overwrite.
    store.setString(QStringLiteral("MorwickOurs"), QStringLiteral("second"));
    store.sync();
    EXPECT_EQ(storedOnDisk(path, QStringLiteral("MorwickOurs")), QStringLiteral("second"));
    // The store wrote "ours" earlier, but that change is no longer pending, so the value of the
    // other program wins.
    EXPECT_EQ(storedOnDisk(path, QStringLiteral("MorwickShared")), QStringLiteral("theirs"));
    EXPECT_EQ(storedOnDisk(path, QStringLiteral("MorwickTheirs")), QStringLiteral("added by hand"));
    // The sync works in both directions: the store also takes in a key it never set.
    EXPECT_EQ(store.stringValue(QStringLiteral("MorwickTheirs")), QStringLiteral("added by hand"));
}

// A write the disk refuses leaves the file as it was and keeps the change,
// which the next write that can puts on disk.
TEST(DefaultsStoreWrites, ARefusedWriteLeavesTheFileAndKeepsTheChangeForTheNext)
{
    test::FullDisk disk(test::FullDisk::Kind::fileSizeLimit);
    ASSERT_TRUE(disk.isValid());
    const QString path = disk.path() + QStringLiteral("/suite.conf");
    DefaultsStore store(path);
    store.setString(QStringLiteral("MorwickName"), QStringLiteral("before"));
    store.sync();
    // The first value is already on disk by now, so the refused write has something it could
    // damage.
    disk.fill();
    store.setString(QStringLiteral("MorwickName"), QStringLiteral("after"));
    store.sync();
    disk.release();
    // Lifting the limit writes nothing by itself. The disk still has "before", while the store
    // answers "after" and reports a problem.
    EXPECT_EQ(storedOnDisk(path, QStringLiteral("MorwickName")), QStringLiteral("before"));
    EXPECT_FALSE(store.problem().isEmpty());
    EXPECT_EQ(store.stringValue(QStringLiteral("MorwickName")), QStringLiteral("after"));
    // Nothing is set again before this call: the change kept from the refused write must be
    // enough. Its success also clears the problem.
    store.sync();
    EXPECT_EQ(storedOnDisk(path, QStringLiteral("MorwickName")), QStringLiteral("after"));
    EXPECT_TRUE(store.problem().isEmpty());
}

TEST(DefaultsStoreWrites, ChangesAfterTheReleaseAreWrittenAsBefore)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("suite.conf"));
    DefaultsStore store(path);
    store.holdWrites();
    // With no change waiting, the release has nothing to write and must not leave an empty file
    // behind.
    store.releaseWrites();
    EXPECT_FALSE(QFile::exists(path));
    store.setString(QStringLiteral("MorwickName"), QStringLiteral("later"));
    // Holding is over, so a posted event is again enough to write the change, without a sync or a
    // second release.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(storedOnDisk(path, QStringLiteral("MorwickName")), QStringLiteral("later"));
}

} // namespace
