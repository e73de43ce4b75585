#include "app/OpenRouting.h"

#include <gtest/gtest.h>

using namespace morwick;

namespace {

TEST(CommandLineArguments, ANameThatIsNoTextIsToldNotOpenedAsAnotherFile)
{
    const OpenRouting::Arguments opening = OpenRouting::fromCommandLine(
        {QByteArray("notes.txt"), QByteArray(), QByteArray("caf\xe9.txt"), QByteArray("/abs/../b/\xc3\xa9t\xc3\xa9.md")},
        QStringLiteral("/work/here"));
    EXPECT_EQ(opening.paths, (QStringList{QStringLiteral("/work/here/notes.txt"), QString::fromUtf8("/b/été.md")}));
    ASSERT_EQ(opening.unnamable.size(), 1);
    EXPECT_TRUE(opening.unnamable.front().startsWith(QStringLiteral("caf")));
}

} // namespace
