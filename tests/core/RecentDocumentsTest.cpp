// The recent files by their bytes: a name that is not UTF-8 names that
// file after a relaunch, and noting it again moves it rather than adding
// another entry.

#include "core/Defaults.h"
#include "core/RecentDocuments.h"
#include "platform/NativePath.h"
#include "support/ByteNamedFiles.h"
#include "support/RereadSettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace morwick::test {
namespace {

TEST(RecentDocuments, ANameThatIsNotUtf8NamesItsFileAfterARelaunchAndIsListedOnce)
{
    QTemporaryDir dir;
    const QByteArray folder = NativePath::encode(QDir::cleanPath(dir.path()));
    const EmptiedAtEnd emptied{folder};
    const QString byteNamed = NativePath::decode(QByteArray(folder + "/caf\xe9.txt"));
    // The file the name's text would reach instead.
    const QString asShown = NativePath::decode(QByteArray(folder + "/caf\xef\xbf\xbd.txt"));
    const QString plain = NativePath::decode(QByteArray(folder + "/plain.txt"));
    ASSERT_TRUE(writeNamed(NativePath::encode(byteNamed)) && writeNamed(NativePath::encode(asShown)));

    RecentDocuments::note(byteNamed);
    RecentDocuments::note(plain);
    ASSERT_TRUE(rereadSettings());
    EXPECT_EQ(RecentDocuments::paths(), (QStringList{plain, byteNamed}));
    // Older versions read the list of strings as they always did.
    EXPECT_EQ(Defaults::store().stringListValue(RecentDocuments::key), (QStringList{plain, asShown}));

    RecentDocuments::note(byteNamed);
    RecentDocuments::note(asShown);
    ASSERT_TRUE(rereadSettings());
    EXPECT_EQ(RecentDocuments::paths(), (QStringList{asShown, byteNamed, plain}));

    RecentDocuments::clear();
    ASSERT_TRUE(rereadSettings());
    EXPECT_TRUE(RecentDocuments::paths().isEmpty());
    EXPECT_TRUE(Defaults::store().allKeys().filter(QString(RecentDocuments::key)).isEmpty());
}

} // namespace
} // namespace morwick::test
