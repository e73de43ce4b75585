// Colouring a changing text chunk by chunk, going on from the last colouring.
#include "syntax/ColouringChunks.h"
#include "syntax/IncrementalColouring.h"
#include "syntax/SyntaxTokenPrinting.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <vector>

namespace morwick {
namespace {

using ColouringChunks::chunkLength;
using Chunk = IncrementalColouring::Chunk;

// ---- Where chunks end

struct ChunkEndCase {
    const char* name;
    int start;
    int lineBreakAt; // the one line break after the start, or -1
    int length;
    int expectedEnd;
    bool atLineBreak;
};

class ChunkEnd : public testing::TestWithParam<ChunkEndCase> {};

// Apart from at most one line break the text is a single repeated letter, so the expected end
// depends only on where that break lies relative to start + chunkLength. Ends are exclusive, and a
// break that closes a chunk belongs to that chunk.
TEST_P(ChunkEnd, is_past_the_first_line_break_a_chunk_length_on_or_the_text_end)
{
    const ChunkEndCase& c = GetParam();
    QString text(c.length, u'x');
    if (c.lineBreakAt >= 0)
        text[c.lineBreakAt] = u'\n';
    const int end = ColouringChunks::chunkEnd(text, c.start);
    EXPECT_EQ(end, c.expectedEnd);
    EXPECT_EQ(ColouringChunks::endsAtLineBreak(text, c.start, end), c.atLineBreak);
}

// A break counts from unit start + chunkLength - 1 on, since the chunk then has its full length
// with the break included. At chunkLength - 2 the chunk would be one unit short, so that break is
// passed over and the chunk takes the rest of the text. With start 100 and the break at
// chunkLength + 500, the end is chunkLength + 501. A break that is the text's last unit still
// makes this a line-break end.
INSTANTIATE_TEST_SUITE_P(
    Table, ChunkEnd,
    testing::Values(ChunkEndCase{"short_text", 0, 10, 100, 100, false},
                    ChunkEndCase{"line_break_too_early", 0, chunkLength - 2, 3 * chunkLength, 3 * chunkLength, false},
                    ChunkEndCase{"line_break_just_in_time", 0, chunkLength - 1, 3 * chunkLength, chunkLength, true},
                    ChunkEndCase{"line_break_later", 100, chunkLength + 500, 3 * chunkLength, chunkLength + 501, true},
                    ChunkEndCase{"line_break_last_unit", 0, 2 * chunkLength - 1, 2 * chunkLength, 2 * chunkLength, true},
                    ChunkEndCase{"no_line_break", 0, -1, 3 * chunkLength, 3 * chunkLength, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- A toy script: "/*" to "*/" is a comment, which goes on into the next
// chunks; a run of digits is a number. Its state is 1 inside a comment.
// It counts the units it is given.
class ToyScript {
public:
    // The tokens and the state returned depend on the chunk's text and the incoming state alone. A
    // chunk for which both are unchanged therefore gives the same result again, which is what
    // makes it correct to reuse earlier chunks.
    std::optional<Chunk> operator()(QStringView chunk, int state)
    {
        read += int(chunk.size());
        // With a negative failAfter the && stops early, so no call fails and calls stays as it is.
        // Otherwise that many calls succeed and the later ones fail; 0 fails on the first chunk.
        if (failAfter >= 0 && calls++ >= failAfter)
            return std::nullopt;
        // Token locations count from the start of the chunk, as the script is not told where in
        // the text the chunk lies.
        Chunk out;
        bool inComment = state == 1;
        qsizetype i = 0;
        while (i < chunk.size()) {
            if (inComment) {
                // This branch is reached only for a comment carried over from the chunk before.
                // The search starts at i itself, because the closing pair may be the chunk's first
                // two units.
                const qsizetype close = chunk.indexOf(u"*/", i);
                const qsizetype end = close < 0 ? chunk.size() : close + 2;
                out.tokens.append(SyntaxToken{i, end - i, SyntaxKind::comment});
                inComment = close < 0;
                i = end;
            } else if (chunk.sliced(i).startsWith(u"/*")) {
                inComment = true;
                const qsizetype close = chunk.indexOf(u"*/", i + 2);
                const qsizetype end = close < 0 ? chunk.size() : close + 2;
                out.tokens.append(SyntaxToken{i, end - i, SyntaxKind::comment});
                inComment = close < 0;
                i = end;
            } else if (chunk[i].isDigit()) {
                qsizetype end = i;
                while (end < chunk.size() && chunk[end].isDigit())
                    ++end;
                out.tokens.append(SyntaxToken{i, end - i, SyntaxKind::number});
                i = end;
            } else {
                ++i;
            }
        }
        out.state = inComment ? 1 : IncrementalColouring::startState;
        return out;
    }

    int read = 0;
    int failAfter = -1;
    int calls = 0;
};

IncrementalColouring::ColourChunk script(ToyScript& toy)
{
    // The function refers to the caller's toy instead of copying it, so its counters advance
    // there, and the toy must outlive the function.
    return [&toy](QStringView chunk, int state) { return toy(chunk, state); };
}

QList<SyntaxToken> fromStart(const QString& text, int wanted)
{
    // This is the reference result: a fresh toy and no earlier pass to build on. If a chunk
    // failed, value() would throw and the test with it.
    ToyScript toy;
    return IncrementalColouring::colourFromStart(text, wanted, script(toy)).value();
}

// Lines of code with a number on every line and a comment of a few lines
// now and then: about 40 chunks.
QString program()
{
    QString text;
    // A comment opens where i % 37 is 0 and closes three lines later. The last one opens at i =
    // 1998 (37 * 54), so the text ends with that comment still open.
    for (int i = 0; i < 2000; ++i) {
        text += QStringLiteral("let v = %1;").arg(i) + QString(20, u' ');
        if (i % 37 == 0)
            text += QStringLiteral("/* a note");
        if (i % 37 == 3)
            text += QStringLiteral("end */");
        text += u'\n';
    }
    return text;
}

TEST(IncrementalColouring, every_edit_gives_the_colours_of_a_colouring_from_the_start)
{
    // The fixed seed repeats the same edits on each run, so a reported step number can be reached
    // again.
    QRandomGenerator random(1234);
    const QStringList pieces{QStringLiteral("/*"), QStringLiteral("*/"), QStringLiteral("42"), QStringLiteral("\n"),
                             QStringLiteral("x"), QStringLiteral("\n\n*/ 7 /*"), QString(300, u'y') + u'\n'};
    QString text = program();
    // One object goes through all the steps, so each pass builds on what the earlier edits left
    // behind.
    IncrementalColouring colouring;
    ToyScript toy;
    for (int step = 0; step < 400; ++step) {
        // The + 1 allows an edit at the very end of the text. The upper bounds of the lengths
        // below are exclusive: up to 399 units are removed, and up to 3 replaced.
        const int at = int(random.bounded(text.size() + 1));
        switch (random.bounded(3)) {
        case 0: text.insert(at, pieces[random.bounded(pieces.size())]); break;
        case 1: text.remove(at, random.bounded(1, 400)); break;
        default:
            text.replace(at, random.bounded(1, 4), pieces[random.bounded(pieces.size())]);
            break;
        }
        // Now and then only a prefix is wanted, as for a window at the top.
        const int wanted = random.bounded(4) == 0 ? int(random.bounded(text.size() + 1)) : int(text.size());
        const std::optional<QList<SyntaxToken>> tokens = colouring.colour(text, wanted, script(toy));
        ASSERT_TRUE(tokens);
        ASSERT_EQ(*tokens, fromStart(text, wanted)) << "step " << step;
    }
}

struct LocalEdit {
    const char* name;
    const char* typed;
    // Where it is typed, as a share of the text's length.
    double at;
    // At most how many chunks the pass after it reads.
    int chunksRead;
};

class IncrementalColouringReads : public testing::TestWithParam<LocalEdit> {};

TEST_P(IncrementalColouringReads, only_what_the_edit_changed)
{
    const LocalEdit& edit = GetParam();
    QString text = program();
    IncrementalColouring colouring;
    ToyScript toy;
    ASSERT_TRUE(colouring.colour(text, int(text.size()), script(toy)));
    // The first pass has nothing to go on from and reads the whole text. This is the baseline that
    // makes the small length below a sign of reuse.
    ASSERT_EQ(colouring.lastReadLength(), text.size());

    text.insert(int(text.size() * edit.at), QString::fromUtf8(edit.typed));
    const std::optional<QList<SyntaxToken>> tokens = colouring.colour(text, int(text.size()), script(toy));
    ASSERT_TRUE(tokens);
    EXPECT_EQ(*tokens, fromStart(text, int(text.size())));
    // A chunk is at most a chunk length and the rest of a line.
    EXPECT_LE(colouring.lastReadLength(), edit.chunksRead * (chunkLength + 40)) << edit.name;
}

// Edits that leave the comment state after them unchanged may cost two chunks. Behind 0.95 of
// about 40 chunks lie about two more, so a limit of four leaves room for reading on to the end.
INSTANTIATE_TEST_SUITE_P(
    Edits, IncrementalColouringReads,
    testing::Values(LocalEdit{"a_letter_at_the_end", "x", 1.0, 2}, LocalEdit{"a_letter_at_the_start", "x", 0.0, 2},
                    LocalEdit{"a_number_in_the_middle", "7", 0.5, 2},
                    LocalEdit{"a_closed_comment_in_the_middle", "/* */", 0.5, 2},
                    LocalEdit{"a_line_break_in_the_middle", "\n", 0.5, 2},
                    // A comment left open changes every colour after it.
                    LocalEdit{"an_open_comment_near_the_end", "/*", 0.95, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IncrementalColouring, an_open_comment_recolours_to_the_end_and_closing_it_again_does_too)
{
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += QStringLiteral("let v = %1;\n").arg(i);
    IncrementalColouring colouring;
    ToyScript toy;
    ASSERT_TRUE(colouring.colour(text, int(text.size()), script(toy)));
    const int at = int(text.indexOf(QStringLiteral("let v = 1000;")));
    text.insert(at, QStringLiteral("/*"));
    // An empty optional equals no list, so this comparison also catches a pass that failed.
    ASSERT_EQ(colouring.colour(text, int(text.size()), script(toy)), fromStart(text, int(text.size())));
    EXPECT_GE(colouring.lastReadLength(), text.size() - at - chunkLength - 40);
    text.remove(at, 2);
    ASSERT_EQ(colouring.colour(text, int(text.size()), script(toy)), fromStart(text, int(text.size())));
}

TEST(IncrementalColouring, a_pass_that_fails_gives_nothing_and_the_next_goes_on_from_the_one_before)
{
    QString text = program();
    IncrementalColouring colouring;
    ToyScript toy;
    ASSERT_TRUE(colouring.colour(text, int(text.size()), script(toy)));

    text.insert(text.indexOf(QStringLiteral("let v = 1010;")), QStringLiteral("/*"));
    ToyScript failing;
    failing.failAfter = 0;
    EXPECT_FALSE(colouring.colour(text, int(text.size()), script(failing)));

    text.insert(text.size() / 4, QStringLiteral("12"));
    EXPECT_EQ(colouring.colour(text, int(text.size()), script(toy)), fromStart(text, int(text.size())));
}

TEST(IncrementalColouring, a_prefix_is_cut_at_the_wanted_end_and_later_passes_colour_further)
{
    const QString text = program();
    IncrementalColouring colouring;
    ToyScript toy;
    const int wanted = 5000;
    const std::optional<QList<SyntaxToken>> prefix = colouring.colour(text, wanted, script(toy));
    ASSERT_TRUE(prefix);
    EXPECT_EQ(*prefix, fromStart(text, wanted));
    ASSERT_FALSE(prefix->isEmpty());
    EXPECT_LE(prefix->last().end(), wanted);
    EXPECT_LE(colouring.lastReadLength(), wanted + chunkLength + 40);

    // The same text, further: the chunks read already are not read again.
    const std::optional<QList<SyntaxToken>> more = colouring.colour(text, 20000, script(toy));
    EXPECT_EQ(*more, fromStart(text, 20000));
    // The first pass covered at least 5000 units, which leaves 15000 to read plus at most one
    // chunk that overshoots the new end.
    EXPECT_LE(colouring.lastReadLength(), 20000 - wanted + chunkLength + 40);
}

} // namespace
} // namespace morwick
