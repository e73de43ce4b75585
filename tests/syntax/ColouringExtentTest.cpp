// How much of a text a colouring pass reads and keeps.
#include "syntax/BackgroundHighlighter.h"
#include "syntax/ColouringExtent.h"
#include "colouring/SyntaxHighlighter.h"
#include "colouring/SyntaxTokenPrinting.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace morwick {
namespace {

using ColouringExtent::lookahead;
using ColouringExtent::Pass;

// `lines` lines of 20 units each, line breaks included.
QString linesOf20(int lines)
{
    QString text;
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("int v%1 = 1;").arg(i % 1000, 3, 10, QChar(u'0')) + QString(6, u' ') + u'\n';
    return text;
}

struct PassCase {
    const char* name;
    int lines;
    int wanted;
    Pass expected;
};

class ColouringPass : public testing::TestWithParam<PassCase> {};

TEST_P(ColouringPass, reads_past_the_wanted_end_to_a_line_end_and_keeps_up_to_it)
{
    const PassCase& c = GetParam();
    const QString text = linesOf20(c.lines);
    EXPECT_EQ(ColouringExtent::pass(text, c.wanted), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ColouringPass,
    testing::Values(
        // 20,000 units: the pass reads `lookahead` past the wanted end, to the
        // end of that line (4096 + 1000 = 5096 lies in the line ending at 5100).
        PassCase{"prefix", 1000, 1000, Pass{5100, 1000}},
        PassCase{"into_the_next_line", 1000, 1004, Pass{5120, 1004}},
        PassCase{"nothing_shown", 1000, 0, Pass{4100, 0}},
        // What would be left unread is shorter than two lookaheads: all of it.
        PassCase{"short_text", 100, 0, Pass{2000, 2000}},
        PassCase{"near_the_end", 1000, 20000 - 2 * lookahead, Pass{20000, 20000}},
        PassCase{"past_the_end", 1000, 25000, Pass{20000, 20000}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ColouringExtent, a_text_of_one_long_line_is_read_whole)
{
    const QString line(100000, u'x');
    EXPECT_EQ(ColouringExtent::pass(line, 0), (Pass{100000, 100000}));
}

TEST(ColouringExtent, colours_what_is_shown_and_a_window_more_and_never_less_than_before)
{
    using ColouringExtent::minimumReadAhead;
    EXPECT_EQ(ColouringExtent::wantedEnd(3000, 3000, 0), 3000 + minimumReadAhead);
    EXPECT_EQ(ColouringExtent::wantedEnd(50000, 20000, 0), 70000);
    EXPECT_EQ(ColouringExtent::wantedEnd(3000, 3000, 90000), 90000);
}

TEST(ColouringExtent, colours_further_as_the_window_nears_the_end_at_least_doubling)
{
    using ColouringExtent::minimumReadAhead;
    EXPECT_FALSE(ColouringExtent::needsMore(3000, 3000, 3000 + minimumReadAhead));
    EXPECT_TRUE(ColouringExtent::needsMore(10000, 3000, 3000 + minimumReadAhead));
    EXPECT_EQ(ColouringExtent::extendedEnd(10000, 3000, 11000), 22000);
    EXPECT_EQ(ColouringExtent::extendedEnd(90000, 3000, 11000), 90000 + minimumReadAhead);
}

// ---- A pass's runs against the whole text's

bool waitForColours(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(180000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QList<SyntaxToken> colourOnWorker(const QString& text, const QString& language, std::optional<Pass> pass)
{
    QObject requester;
    std::optional<QList<SyntaxToken>> result;
    BackgroundHighlighter::shared().highlight(
        &requester, text, language, {}, [&result](QList<SyntaxToken> tokens) { result = std::move(tokens); }, pass);
    EXPECT_TRUE(waitForColours([&] { return result.has_value(); }));
    return result.value_or(QList<SyntaxToken>());
}

// The whole text's runs cut at `end`.
QList<SyntaxToken> cutAt(QList<SyntaxToken> tokens, qsizetype end)
{
    QList<SyntaxToken> kept;
    for (SyntaxToken token : tokens) {
        if (token.location >= end)
            break;
        token.length = std::min(token.end(), end) - token.location;
        kept.append(token);
    }
    return kept;
}

// C++ whose constructs a prefix's end may cut: a block comment and a raw
// string over many lines, a function whose name is told by the "(" on the
// next line, and long identifiers.
QString cutProneCpp()
{
    QString text;
    for (int block = 0; block < 30; ++block) {
        text += QStringLiteral("/* block %1\n").arg(block);
        for (int i = 0; i < 20; ++i)
            text += QStringLiteral("   still inside the comment, line %1 */ not yet\n").arg(i);
        text += QStringLiteral("*/\nconst char* s%1 = R\"x(\n").arg(block);
        for (int i = 0; i < 20; ++i)
            text += QStringLiteral("raw \"%1\" text // not a comment\n").arg(i);
        text += QStringLiteral(")x\";\nstatic unsigned long long computeTheVeryLongNamedValue%1\n"
                               "    (int argumentNumberOne, double second) { return 0x%1 + 1.5e3; }\n")
                    .arg(block);
    }
    return text;
}

class PrefixColours : public testing::TestWithParam<int> {};

TEST_P(PrefixColours, are_the_whole_texts_colours_up_to_the_kept_end)
{
    const QString text = cutProneCpp();
    static const QList<SyntaxToken> whole = colourOnWorker(text, QStringLiteral("cpp"), std::nullopt);
    ASSERT_FALSE(whole.isEmpty());
    const int wanted = int(text.size()) * GetParam() / 100;
    const Pass pass = ColouringExtent::pass(text, wanted);
    ASSERT_LT(pass.readEnd, text.size());
    const QList<SyntaxToken> prefix = colourOnWorker(text, QStringLiteral("cpp"), pass);
    EXPECT_EQ(describe(prefix, text), describe(cutAt(whole, pass.keptEnd), text));
    EXPECT_LE(prefix.last().end(), wanted);
}

// Wanted ends all through the text, so that some fall inside the comments,
// the raw strings and the split function headers.
INSTANTIATE_TEST_SUITE_P(Percent, PrefixColours, testing::Values(3, 11, 17, 29, 42, 58, 63, 77, 81));

} // namespace
} // namespace morwick
