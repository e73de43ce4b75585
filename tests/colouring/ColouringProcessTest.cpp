// Colouring in a process of its own: the messages between the editor and
// the process, the process's answers, and a real process colouring exactly
// as the engine in this process does.
#include "colouring/ColouringProcess.h"
#include "colouring/ColouringServer.h"
#include "colouring/ColouringWire.h"
#include "colouring/SyntaxHighlighter.h"
#include "colouring/SyntaxTokenPrinting.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cerrno>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace morwick {
namespace {

using K = SyntaxKind;

// A text question whole, as the editor sends it in two parts.
QByteArray textQuestion(QStringView language, QStringView text)
{
    // The head is built from the text as well as the language, so both parts must be given the
    // same text.
    return ColouringWire::textQuestionHead(language, text) + ColouringWire::textBytes(text);
}
using Chunk = IncrementalColouring::Chunk;
using Checkpoint = IncrementalColouring::Checkpoint;

// Flattens a chunk into one string so that two can be compared, and both shown, by a single
// EXPECT_EQ. The last round-trip case below reads "coloured read ahead stop 300/290/local:1/12
// (1,2,…)", ending in its kind's number. A field left out here could be lost on the wire without a
// test noticing.
std::string describeChunk(const std::optional<Chunk>& chunk)
{
    if (!chunk)
        return "none";
    std::string out = chunk->uncoloured ? "uncoloured" : "coloured";
    if (chunk->readAhead)
        out += " read ahead";
    // A missing stop prints nothing, which keeps it distinct from a stop whose numbers are all
    // zero.
    if (chunk->stop)
        out += " stop " + std::to_string(chunk->stop->offset) + "/" + std::to_string(chunk->stop->emitStart) + "/"
               + chunk->stop->state.toStdString() + "/" + std::to_string(chunk->stop->steps);
    for (const SyntaxToken& token : chunk->tokens)
        out += " (" + std::to_string(token.location) + "," + std::to_string(token.length) + ","
               + std::to_string(int(token.kind)) + ")";
    return out;
}

TEST(ColouringWire, ChunkAnswersComeBackAsTheyWent)
{
    const std::optional<Chunk> cases[] = {
        std::nullopt,
        Chunk{{}, std::nullopt, true},
        Chunk{{{0, 6, K::keyword}, {7, 1, K::number}}, std::nullopt, false},
        Chunk{{{3, 2, K::attribute}}, Checkpoint{4096, 4090, QStringLiteral("[\"cpp\",[[4],[0]],[],0]"), 880}, false},
        Chunk{{}, Checkpoint{10, 10, QString(), 0}, false},
        Chunk{{{1, 2, K::type}}, Checkpoint{300, 290, QStringLiteral("local:1"), 12}, false, true},
    };
    for (const std::optional<Chunk>& chunk : cases) {
        // The result is an optional inside an optional: the outer one says whether the bytes could
        // be read, the inner one whether there is a chunk. The first case must therefore come back
        // as a value that holds none.
        const auto read = ColouringWire::readChunkAnswer(ColouringWire::chunkAnswer(chunk));
        ASSERT_TRUE(read.has_value()) << describeChunk(chunk);
        EXPECT_EQ(describeChunk(*read), describeChunk(chunk));
    }
}

TEST(ColouringWire, AnAnswerThatIsNotAChunkIsRefused)
{
    // One run and no stop, so that the run's fields sit at the very end of the bytes, where the
    // cases below change them. Each copy detaches from this one when it is written to.
    const QByteArray good = ColouringWire::chunkAnswer(Chunk{{{0, 6, K::keyword}}, std::nullopt, false});
    QByteArray badKind = good;
    // The last byte is the run's kind. This relies on `attribute` being the highest kind that can
    // be read; a kind added after it has to be used here instead.
    badKind[badKind.size() - 1] = char(quint8(K::attribute) + 1);
    QByteArray emptyRun = good;
    // The four bytes before the kind are the run's length, so this turns a run of 6 into a run of
    // 0.
    std::fill(emptyRun.end() - 5, emptyRun.end() - 1, '\0');
    QByteArray tooMany = good;
    // The count, after the four flags and the stop's numbers and empty state.
    const qint32 many = 1 << 30;
    // The count starts at byte 20, past 4 bytes of flags and 16 for the stop. It now claims
    // 1073741824 runs where the bytes of one follow.
    std::memcpy(tooMany.data() + 4 + 16, &many, sizeof many);
    // An answer has to be used up exactly: one byte too few and one too many are both refused. The
    // two zero bytes are given with their length, since without it the array would end at the
    // first zero and repeat the empty case.
    const struct {
        const char* name;
        QByteArray answer;
    } cases[] = {
        {"nothing", QByteArray()},
        {"an unknown first byte", QByteArray(1, '\2')},
        {"none with more after it", QByteArray("\0\0", 2)},
        {"cut short", good.left(good.size() - 1)},
        {"with more after it", good + '\0'},
        {"an unknown kind", badKind},
        {"an empty run", emptyRun},
        {"more runs than bytes", tooMany},
    };
    for (const auto& bad : cases)
        EXPECT_FALSE(ColouringWire::readChunkAnswer(bad.answer).has_value()) << bad.name;
}

// A real source file of the checkout, and its language.
struct Source {
    // Starts with a slash because it is appended directly to the source directory.
    const char* path;
    const char* language;
};
constexpr Source sources[] = {
    {"/src/colouring/SyntaxHighlighter.cpp", "cpp"},
    {"/resources/highlight/resumable-highlight.js", "javascript"},
    {"/scripts/check-batches", "bash"},
};

QString readSource(const Source& source)
{
    QFile file(QStringLiteral(MORWICK_SOURCE_DIR) + QLatin1String(source.path));
    // ASSERT_TRUE needs a function that returns void, so a file that cannot be opened is recorded
    // as a failure and the test goes on with an empty text.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << source.path;
    return QString::fromUtf8(file.readAll());
}

// The runs of a text, a stretch at a time, from its `colourChunk`, as the
// editor colours it.
std::optional<QList<SyntaxToken>> colourInStretches(const QString& text,
                                                    const IncrementalColouring::ColourChunk& colourChunk)
{
    return IncrementalColouring::colourFromStart(text, int(text.size()), colourChunk);
}

TEST(ColouringServer, AnswersAsTheHighlighterDoesAndRefusesWhatItCannotRead)
{
    const SyntaxHighlighter highlighter(SyntaxHighlighter::bundledScriptPath());
    ColouringServer server(highlighter);
    EXPECT_EQ(server.answer(ColouringWire::supportsQuestion(u"cpp")), QByteArray(1, '\1'));
    EXPECT_EQ(server.answer(ColouringWire::supportsQuestion(u"no-such-language")), QByteArray(1, '\0'));
    // A stretch before any text has none.
    EXPECT_EQ(server.answer(ColouringWire::chunkQuestion(Checkpoint(), 100)), ColouringWire::chunkAnswer(std::nullopt));

    for (const Source& source : sources) {
        const QString text = readSource(source);
        const QString language = QLatin1String(source.language);
        // The same server takes each text in turn, so a later one must replace the earlier text
        // and its language. If it were refused, the questions below would be about the wrong text.
        ASSERT_EQ(server.answer(textQuestion(language, text)), QByteArray(1, '\1'));
        const auto answered = colourInStretches(text, [&server](const Checkpoint& from, int stopAt) {
            const auto chunk = ColouringWire::readChunkAnswer(server.answer(ColouringWire::chunkQuestion(from, stopAt)));
            // Bytes that cannot be read and a readable answer of none both become none here.
            return chunk ? *chunk : std::nullopt;
        });
        ASSERT_TRUE(answered.has_value()) << source.path;
        EXPECT_EQ(describe(*answered, text), describe(highlighter.tokensInOneCall(text, language), text))
            << source.path;
        // A state no context can make again is none (the editor then
        // colours from the start).
        for (const char* key : {"[\"cpp\",[[99999]],[],0]", "local:1>2", "not a key"})
            EXPECT_EQ(server.answer(ColouringWire::chunkQuestion(Checkpoint{0, 0, QString::fromUtf8(key), 0}, 100)),
                      ColouringWire::chunkAnswer(std::nullopt))
                << key;
        // A place outside the text is none.
        EXPECT_EQ(server.answer(ColouringWire::chunkQuestion(Checkpoint{int(text.size()) + 1, 0, QString(), 0}, 100)),
                  ColouringWire::chunkAnswer(std::nullopt));
    }

    // How far back a place can matter: never after it; without a text, or
    // outside it, the text's start.
    const QString code = QStringLiteral("int a = 1;\nint b = 2;\n");
    ASSERT_EQ(server.answer(textQuestion(u"cpp", code)), QByteArray(1, '\1'));
    // The first line takes places 0 to 10, its line break included, and the second starts at 11.
    // Place 15 is the `b`, so the answer has to lie from 11 to 15.
    const std::optional<int> reach = ColouringWire::readReachAnswer(server.answer(ColouringWire::reachQuestion(15)));
    ASSERT_TRUE(reach);
    EXPECT_LE(*reach, 15);
    EXPECT_GT(*reach, 10) << "nothing on the first line reads into the second";
    EXPECT_EQ(server.answer(ColouringWire::reachQuestion(int(code.size()) + 1)), ColouringWire::reachAnswer(0));
    // A new server, because the one above still holds a text.
    EXPECT_EQ(ColouringServer(highlighter).answer(ColouringWire::reachQuestion(3)), ColouringWire::reachAnswer(0));

    const QByteArray cut = textQuestion(u"cpp", u"int x;");
    // A refused question gets no bytes at all, which differs from the single zero byte that means
    // no and from a chunk answer of none.
    EXPECT_TRUE(server.answer(cut.left(cut.size() - 1)).isEmpty());
    EXPECT_TRUE(server.answer(QByteArray(1, '\x7f')).isEmpty());
    EXPECT_TRUE(server.answer(QByteArray()).isEmpty());
}

TEST(ColouringProcess, ColoursRealFilesExactlyAsTheEngineHereDoes)
{
    QString error;
    const std::unique_ptr<ColouringProcess> process = ColouringProcess::start(ColouringProcess::besideThisProgram(), {}, &error);
    ASSERT_TRUE(process) << error.toStdString();
    // None would mean that the question failed; false is a proper answer from the process.
    EXPECT_EQ(process->supports(QStringLiteral("cpp")), std::optional<bool>(true));
    EXPECT_EQ(process->supports(QStringLiteral("no-such-language")), std::optional<bool>(false));
    for (const Source& source : sources) {
        const QString text = readSource(source);
        const QString language = QLatin1String(source.language);
        const IncrementalColouring::Colourers colourers = process->colourers(text, language);
        const auto coloured = colourInStretches(text, colourers.colourChunk);
        ASSERT_TRUE(coloured.has_value()) << source.path;
        EXPECT_EQ(describe(*coloured, text),
                  describe(SyntaxHighlighter::shared().tokensInOneCall(text, language), text))
            << source.path;
        // How far back a place can matter, as the engine here says.
        const IncrementalColouring::Colourers here = SyntaxHighlighter::shared().colourers(text, language);
        for (const int at : {0, int(text.size()) / 3, int(text.size()) / 2, int(text.size())}) {
            const std::optional<int> reach = colourers.findReach(at);
            ASSERT_TRUE(reach) << source.path;
            // Checked apart from the comparison below, which would also pass if both engines gave
            // the same place after `at`.
            EXPECT_LE(*reach, at);
            EXPECT_EQ(reach, here.findReach(at)) << source.path << " at " << at;
        }
    }
    // Being told that a language is not supported must not count as a failure either.
    EXPECT_FALSE(process->failed());
}

TEST(ColouringProcess, AnInterruptedOrEndedProcessFailsItsQuestionsAndIsReaped)
{
    QString error;
    std::unique_ptr<ColouringProcess> process = ColouringProcess::start(ColouringProcess::besideThisProgram(), {}, &error);
    ASSERT_TRUE(process) << error.toStdString();
    // An answer first, so that the failure after the interrupt can be put down to the interrupt.
    ASSERT_EQ(process->supports(QStringLiteral("cpp")), std::optional<bool>(true));
    ColouringProcess::interrupt(process->socket());
    EXPECT_EQ(process->supports(QStringLiteral("cpp")), std::nullopt);
    EXPECT_TRUE(process->failed());
    const QString text = QStringLiteral("int x;");
    EXPECT_EQ(process->chunkColourer(text, QStringLiteral("cpp"))(Checkpoint(), 100), std::nullopt);
    // Taken before the reset, which destroys the object that knows it.
    const pid_t id = process->processId();
    process.reset();
    // Signal 0 sends nothing and just checks that the id exists. A process that has ended but has
    // not been waited for still exists, so ESRCH shows that it was reaped, not merely killed.
    EXPECT_TRUE(::kill(id, 0) != 0 && errno == ESRCH);

    // One that ended on its own fails the next question, with no signal
    // to the editor for writing to it.
    process = ColouringProcess::start(ColouringProcess::besideThisProgram(), {}, &error);
    ASSERT_TRUE(process) << error.toStdString();
    ASSERT_EQ(::kill(process->processId(), SIGKILL), 0);
    // Writing to a socket whose other end has closed raises SIGPIPE by default, which would end
    // this test program; the question has to come back as none instead.
    EXPECT_EQ(process->chunkColourer(QString(100000, u'x'), QStringLiteral("cpp"))(Checkpoint(), 100), std::nullopt);
    EXPECT_TRUE(process->failed());
}

TEST(ColouringProcess, AProgramThatCannotStartSaysWhy)
{
    QString error;
    // The failure has to be known by the time `start` returns, as a null pointer, rather than at
    // the first question.
    EXPECT_EQ(ColouringProcess::start("/nonexistent/morwick-colouring", {}, &error), nullptr);
    EXPECT_TRUE(error.contains(QLatin1String("/nonexistent/morwick-colouring"))) << error.toStdString();
    // The system's own message for a missing file must be in the error along with the path.
    EXPECT_TRUE(error.contains(QString::fromLocal8Bit(std::strerror(ENOENT)))) << error.toStdString();
}

} // namespace
} // namespace morwick
