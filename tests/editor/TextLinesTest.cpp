#include "editor/TextLines.h"
#include "textmodel/TextStorage.h"

#include <gtest/gtest.h>

using namespace morwick;

// The paragraph-table look-up gives the line the text scan gives, at every
// offset, with every kind of line break and an empty last line.
TEST(TextLinesRules, StorageLookUpAgreesWithTheScan)
{
    // Lines shorter and longer than the blocks the scan reads at once.
    const QString text = QStringLiteral("ab\r\ncd\ref\u2028\u2029g\u0085h\n\n") + QString(100, u'x')
        + QStringLiteral("\u2028") + QString(64, u'y') + QStringLiteral("\r\n") + QString(31, u'z') + QStringLiteral("\u0085")
        + QString(97, u'w');
    TextStorage storage;
    storage.setString(text);
    for (int p = -1; p <= int(text.size()) + 1; ++p) {
        EXPECT_EQ(TextLines::lineAt(storage, p), TextLines::lineAt(text, p)) << "offset " << p;
        EXPECT_EQ(TextLines::lineStart(text, p), TextLines::lineAt(text, p).start) << "offset " << p;
    }
}
