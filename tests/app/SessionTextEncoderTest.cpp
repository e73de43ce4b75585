/*
 * Checks that slicing a UTF-16 text for conversion never parts a surrogate pair, and that encode
 * gives the same bytes as QString::toUtf8, also for short and empty texts.
 */
#include "app/SessionTextEncoder.h"

#include <gtest/gtest.h>

#include <QString>

using namespace morwick;

namespace {

constexpr qsizetype Slice = SessionTextEncoder::sliceLength;

// A long text with a pair outside the basic plane starting at `pairAt`.
QString textWithPairAt(qsizetype pairAt, qsizetype length)
{
    QString text(length, QLatin1Char('a'));
    text.replace(pairAt, 2, QStringLiteral("\U0001F600"));
    return text;
}

class PairAtASliceEnd : public testing::TestWithParam<qsizetype> {};

TEST_P(PairAtASliceEnd, IsNeverCutAndConvertsAsAWhole)
{
    const QString text = textWithPairAt(GetParam(), 3 * Slice + 17);
    for (qsizetype from = 0; from < text.size();) {
        const qsizetype end = SessionTextEncoder::sliceEnd(text, from, Slice);
        // A slice that made no progress would loop here for good, so it ends the test.
        ASSERT_GT(end, from);
        ASSERT_FALSE(end < text.size() && text.at(end).isLowSurrogate()) << "cut at " << end;
        from = end;
    }
    EXPECT_TRUE(SessionTextEncoder::encode(text) == text.toUtf8());
}

// A pair at Slice - 1 has its low half at index Slice, where a plain cut would fall; at 3 * Slice
// + 15 it is the last two units of the text.
INSTANTIATE_TEST_SUITE_P(SessionTextEncoder, PairAtASliceEnd,
                         testing::Values(Slice - 2, Slice - 1, Slice, 2 * Slice - 1, 3 * Slice + 15));

TEST(SessionTextEncoder, AShortTextAndAnEmptyOneConvertAsToUtf8Does)
{
    EXPECT_TRUE(SessionTextEncoder::encode(QStringLiteral("é\U0001F600x")) == QStringLiteral("é\U0001F600x").toUtf8());
    EXPECT_TRUE(SessionTextEncoder::encode(QString()).isEmpty());
}

} // namespace
