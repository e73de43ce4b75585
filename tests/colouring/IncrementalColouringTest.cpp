// Colouring a changing text chunk by chunk, going on from the last colouring.
#include "colouring/ColouringChunks.h"
#include "colouring/IncrementalColouring.h"
#include "colouring/SyntaxTokenPrinting.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <vector>

namespace morwick {
namespace {

using Chunk = IncrementalColouring::Chunk;

// ---- Where chunks end

// Lines of 1 to 80 units, some empty, some the same as others.
QString randomLines(QRandomGenerator& random, int count)
{
    QString text;
    for (int i = 0; i < count; ++i) {
        const int length = random.bounded(4) == 0 ? 0 : int(random.bounded(1, 80));
        for (int j = 0; j < length; ++j)
            text += QChar(u'a' + random.bounded(3));
        text += u'\n';
    }
    return text;
}

TEST(ColouringChunks, a_chunk_ends_at_a_line_end_decided_by_its_own_text)
{
    QRandomGenerator random(7);
    const QString text = randomLines(random, 3000);
    int chunks = 0;
    for (int start = 0; start < text.size(); ++chunks) {
        const int end = ColouringChunks::chunkEnd(text, start);
        ASSERT_GT(end, start);
        if (end < text.size()) {
            EXPECT_EQ(text[end - 1], u'\n');
            EXPECT_GE(end - start, ColouringChunks::minimumLength);
            EXPECT_LT(end - start, ColouringChunks::maximumLength + 80);
            EXPECT_TRUE(ColouringChunks::endsByItsOwnText(text, start, end));
        }
        // Whatever follows its end, the chunk ends there.
        if (ColouringChunks::endsByItsOwnText(text, start, end)) {
            const QString changed = text.first(end) + QStringLiteral("anything\nelse");
            EXPECT_EQ(ColouringChunks::chunkEnd(changed, start), end);
        }
        start = end;
    }
    // About a line in sixteen ends a chunk, once the chunk is long enough.
    EXPECT_GT(chunks, int(text.size()) / 2000);
    EXPECT_LT(chunks, int(text.size()) / ColouringChunks::minimumLength);
}

struct ChunkEndCase {
    const char* name;
    QString text;
    int expectedEnd;
    bool byItsOwnText;
};

class ChunkEnd : public testing::TestWithParam<ChunkEndCase> {};

TEST_P(ChunkEnd, of_a_text_from_its_start)
{
    const ChunkEndCase& c = GetParam();
    const int end = ColouringChunks::chunkEnd(c.text, 0);
    EXPECT_EQ(end, c.expectedEnd);
    EXPECT_EQ(ColouringChunks::endsByItsOwnText(c.text, 0, end), c.byItsOwnText);
}

const int longLine = ColouringChunks::maximumLength + 10;

INSTANTIATE_TEST_SUITE_P(
    Table, ChunkEnd,
    testing::Values(ChunkEndCase{"empty", QString(), 0, false},
                    ChunkEndCase{"short_lines", QStringLiteral("a\nb\n"), 4, false},
                    ChunkEndCase{"one_long_line", QString(longLine, u'x'), longLine, false},
                    ChunkEndCase{"one_long_line_and_a_break", QString(longLine, u'x') + QStringLiteral("\nz"),
                                 longLine + 1, true},
                    // The same line over and over: it ends a chunk, or none
                    // does before the longest a chunk may be.
                    ChunkEndCase{"the_same_empty_line", QString(3 * ColouringChunks::maximumLength, u'\n'),
                                 ColouringChunks::maximumLength, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- A toy script that reads the whole text and stops where it is told:
// "/*" to "*/" is a comment; a run of digits is a number; a word is a
// keyword when "(" follows it. It gives out a word only once it has read
// all of it, so it may stop with a word read but not yet coloured. Its state
// is "comment" inside a comment. It counts the units it goes through.
class ToyScript {
public:
    std::optional<Chunk> operator()(QStringView text, const IncrementalColouring::Checkpoint& from, int stopAt)
    {
        if (failAfter >= 0 && calls++ >= failAfter)
            return std::nullopt;
        Chunk out;
        bool inComment = from.state == u"comment";
        int wordStart = from.emitStart;
        int i = from.offset;
        const int size = int(text.size());
        const auto add = [&](int start, int end, SyntaxKind kind) {
            out.tokens.append(SyntaxToken{start - from.emitStart, end - start, kind});
        };
        while (i < size) {
            if (i >= stopAt && i > from.offset) {
                out.stop = IncrementalColouring::Checkpoint{i, wordStart, inComment ? QStringLiteral("comment") : QString(), 0};
                break;
            }
            const QChar unit = text[i];
            if (unit.isLetter()) {
                ++i;
                if (i == size || !text[i].isLetter()) {
                    if (i < size && text[i] == u'(')
                        add(wordStart, i, SyntaxKind::keyword);
                    wordStart = i;
                }
                continue;
            }
            if (inComment) {
                const bool closes = text.sliced(i).startsWith(u"*/");
                add(i, i + (closes ? 2 : 1), SyntaxKind::comment);
                i += closes ? 2 : 1;
                inComment = !closes;
            } else if (text.sliced(i).startsWith(u"/*")) {
                add(i, i + 2, SyntaxKind::comment);
                i += 2;
                inComment = true;
            } else if (unit.isDigit()) {
                int end = i;
                while (end < size && text[end].isDigit())
                    ++end;
                add(i, end, SyntaxKind::number);
                i = end;
            } else {
                ++i;
            }
            wordStart = i;
        }
        read += (out.stop ? out.stop->offset : size) - from.offset;
        out.readAhead = text.sliced(from.offset, (out.stop ? out.stop->offset : size) - from.offset).contains(readsAhead);
        return out;
    }

    int read = 0;
    int failAfter = -1;
    int calls = 0;
    // A stretch that reads this unit says it read ahead, as a grammar that
    // reads the text itself does.
    QChar readsAhead = u'@';
};

IncrementalColouring::ColourChunk script(ToyScript& toy, const QString& text)
{
    return [&toy, text](const IncrementalColouring::Checkpoint& from, int stopAt) { return toy(text, from, stopAt); };
}

// The toy's colours of the whole text in one go, up to `wanted`.
std::vector<int> fromStart(const QString& text, int wanted)
{
    ToyScript toy;
    const std::optional<Chunk> whole = toy(text, IncrementalColouring::Checkpoint{}, int(text.size()) + 1);
    return kindsPerUnit(whole->tokens, wanted);
}

std::vector<int> kindsUpTo(const std::optional<QList<SyntaxToken>>& tokens, int wanted)
{
    return tokens ? kindsPerUnit(*tokens, wanted) : std::vector<int>{};
}

// Lines of code with a number on every line and a comment of a few lines
// now and then: about 40 chunks.
QString program()
{
    QString text;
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
    QRandomGenerator random(1234);
    const QStringList pieces{QStringLiteral("/*"), QStringLiteral("*/"), QStringLiteral("42"), QStringLiteral("\n"),
                             QStringLiteral("x"), QStringLiteral("\n\n*/ 7 /*"), QString(300, u'y') + u'\n'};
    QString text = program();
    IncrementalColouring colouring;
    ToyScript toy;
    for (int step = 0; step < 400; ++step) {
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
        const std::optional<QList<SyntaxToken>> tokens = colouring.colour(text, wanted, script(toy, text));
        ASSERT_TRUE(tokens);
        ASSERT_LE(tokens->isEmpty() ? 0 : tokens->last().end(), wanted);
        ASSERT_EQ(kindsPerUnit(*tokens, wanted), fromStart(text, wanted)) << "step " << step;
    }
}

struct LocalEdit {
    const char* name;
    const char* typed;
    // Where it is typed, as a share of the text's length.
    double at;
    // At most how many units the pass after it reads.
    int mostRead;
};

class IncrementalColouringReads : public testing::TestWithParam<LocalEdit> {};

TEST_P(IncrementalColouringReads, only_what_the_edit_changed)
{
    const LocalEdit& edit = GetParam();
    QString text = program();
    IncrementalColouring colouring;
    ToyScript toy;
    ASSERT_TRUE(colouring.colour(text, int(text.size()), script(toy, text)));
    ASSERT_EQ(colouring.lastReadLength(), text.size());

    text.insert(int(text.size() * edit.at), QString::fromUtf8(edit.typed));
    const std::optional<QList<SyntaxToken>> tokens = colouring.colour(text, int(text.size()), script(toy, text));
    ASSERT_TRUE(tokens);
    EXPECT_EQ(kindsPerUnit(*tokens, text.size()), fromStart(text, int(text.size())));
    EXPECT_LE(colouring.lastReadLength(), edit.mostRead) << edit.name;
}

INSTANTIATE_TEST_SUITE_P(
    Edits, IncrementalColouringReads,
    // The text is about 70,000 units, its chunks about 800; a pass goes on
    // from a stop at least IncrementalColouring::editLookahead before the
    // edit.
    testing::Values(LocalEdit{"a_letter_at_the_end", "x", 1.0, 4000},
                    LocalEdit{"a_letter_at_the_start", "x", 0.0, 4000},
                    LocalEdit{"a_number_in_the_middle", "7", 0.5, 4000},
                    LocalEdit{"a_closed_comment_in_the_middle", "/* */", 0.5, 5000},
                    LocalEdit{"a_line_break_in_the_middle", "\n", 0.5, 4000},
                    // A comment left open changes every colour after it.
                    LocalEdit{"an_open_comment_near_the_end", "/*", 0.95, 8000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IncrementalColouring, an_open_comment_recolours_to_the_end_and_closing_it_again_does_too)
{
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += QStringLiteral("let v = %1;\n").arg(i);
    IncrementalColouring colouring;
    ToyScript toy;
    ASSERT_TRUE(colouring.colour(text, int(text.size()), script(toy, text)));
    const int at = int(text.indexOf(QStringLiteral("let v = 1000;")));
    text.insert(at, QStringLiteral("/*"));
    ASSERT_EQ(kindsUpTo(colouring.colour(text, int(text.size()), script(toy, text)), int(text.size())),
              fromStart(text, int(text.size())));
    EXPECT_GE(colouring.lastReadLength(), text.size() - at);
    text.remove(at, 2);
    ASSERT_EQ(kindsUpTo(colouring.colour(text, int(text.size()), script(toy, text)), int(text.size())),
              fromStart(text, int(text.size())));
}

TEST(IncrementalColouring, a_pass_that_fails_gives_nothing_and_the_next_goes_on_from_the_one_before)
{
    QString text = program();
    IncrementalColouring colouring;
    ToyScript toy;
    ASSERT_TRUE(colouring.colour(text, int(text.size()), script(toy, text)));

    text.insert(text.indexOf(QStringLiteral("let v = 1010;")), QStringLiteral("/*"));
    ToyScript failing;
    failing.failAfter = 0;
    EXPECT_FALSE(colouring.colour(text, int(text.size()), script(failing, text)));

    text.insert(text.size() / 4, QStringLiteral("12"));
    EXPECT_EQ(kindsUpTo(colouring.colour(text, int(text.size()), script(toy, text)), int(text.size())),
              fromStart(text, int(text.size())));
}

// How far back an edit can matter, as the script says: a pass starts at
// the stretch holding that place when it is nearer the edit than the pass
// would start anyway (and is then exact at once); otherwise it starts where
// it would, and what lies before is left to confirm, from that stretch on.
struct Reach {
    const char* name;
    // Where the script says a search could have started and read up to
    // the edit, before the edit.
    int before;
    // Whether the pass leaves anything to confirm.
    bool leavesSome;
};

class IncrementalColouringReach : public testing::TestWithParam<Reach> {};

TEST_P(IncrementalColouringReach, decides_where_the_pass_and_the_confirmation_start)
{
    const Reach& reach = GetParam();
    QString text = program();
    IncrementalColouring colouring;
    ToyScript toy;
    ASSERT_TRUE(colouring.colour(text, int(text.size()), script(toy, text)));
    const int at = int(text.size()) / 2;
    int asked = -1;
    const IncrementalColouring::FindReach findReach = [&](int place) {
        asked = place;
        return std::optional<int>(std::max(0, place - reach.before));
    };
    text.insert(at, u'7');
    const std::optional<QList<SyntaxToken>> tokens = colouring.colour(text, int(text.size()), script(toy, text), findReach);
    ASSERT_TRUE(tokens);
    EXPECT_EQ(asked, at);
    EXPECT_EQ(kindsPerUnit(*tokens, text.size()), fromStart(text, int(text.size())));
    EXPECT_EQ(colouring.needsConfirming(), reach.leavesSome);
    if (!reach.leavesSome) {
        // From the stretch that holds the place: less than a stretch or two
        // before the edit.
        EXPECT_LE(colouring.lastReadLength(), reach.before + 2 * ColouringChunks::maximumLength);
        return;
    }
    const int start = colouring.confirmationStart();
    const int reached = std::max(0, at - reach.before);
    EXPECT_LE(start, reached);
    EXPECT_GT(start, reached - ColouringChunks::maximumLength - 80);
    EXPECT_FALSE(colouring.confirm(script(toy, text))) << "the toy's colours do not reach back";
    EXPECT_FALSE(colouring.needsConfirming());
    EXPECT_LT(colouring.lastReadLength(), at - start + 2 * ColouringChunks::maximumLength);
}

INSTANTIATE_TEST_SUITE_P(
    Places, IncrementalColouringReach,
    testing::Values(Reach{"in_the_edited_line", 3, false}, Reach{"a_few_lines_before", 300, false},
                    Reach{"far_before", 20000, true}, Reach{"at_the_start", 1000000, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IncrementalColouring, a_stretch_that_read_ahead_before_an_edit_is_left_to_confirm)
{
    QString text = program();
    const int marked = int(text.size()) / 4;
    text.insert(marked, u'@');
    IncrementalColouring colouring;
    ToyScript toy;
    ASSERT_TRUE(colouring.colour(text, int(text.size()), script(toy, text)));
    const IncrementalColouring::FindReach nearby = [](int place) { return std::optional<int>(place - 1); };

    // An edit before the stretch that read ahead leaves nothing to confirm.
    text.insert(marked / 2, u'7');
    ASSERT_TRUE(colouring.colour(text, int(text.size()), script(toy, text), nearby));
    EXPECT_FALSE(colouring.needsConfirming());
    // One after it does, from that stretch on.
    text.insert(int(text.size()) * 3 / 4, u'7');
    ASSERT_TRUE(colouring.colour(text, int(text.size()), script(toy, text), nearby));
    ASSERT_TRUE(colouring.needsConfirming());
    EXPECT_LE(colouring.confirmationStart(), marked + 1);
    EXPECT_GT(colouring.confirmationStart(), marked - ColouringChunks::maximumLength - 80);
}

TEST(IncrementalColouring, a_prefix_is_cut_at_the_wanted_end_and_later_passes_colour_further)
{
    const QString text = program();
    IncrementalColouring colouring;
    ToyScript toy;
    const int wanted = 5000;
    const std::optional<QList<SyntaxToken>> prefix = colouring.colour(text, wanted, script(toy, text));
    ASSERT_TRUE(prefix);
    EXPECT_EQ(kindsPerUnit(*prefix, wanted), fromStart(text, wanted));
    ASSERT_FALSE(prefix->isEmpty());
    EXPECT_LE(prefix->last().end(), wanted);
    EXPECT_LE(colouring.lastReadLength(), wanted + ColouringChunks::maximumLength + 40);

    // The same text, further: the chunks read already are not read again.
    const std::optional<QList<SyntaxToken>> more = colouring.colour(text, 20000, script(toy, text));
    EXPECT_EQ(kindsPerUnit(*more, 20000), fromStart(text, 20000));
    EXPECT_LE(colouring.lastReadLength(), 20000 - wanted + ColouringChunks::maximumLength + 40);
}

} // namespace
} // namespace morwick
