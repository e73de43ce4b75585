// Colouring off the GUI thread: results arrive on the main thread, only for
// a living requester whose text has not changed since the snapshot.
#include "syntax/BackgroundHighlighter.h"
#include "colouring/SyntaxHighlighter.h"
#include "colouring/SyntaxTokenPrinting.h"
#include "support/ColouringProgramAccess.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

#include <memory>

#include <cerrno>
#include <signal.h>

namespace morwick {

namespace {

using K = SyntaxKind;

// Runs the event loop until `done` holds or a generous bound passes.
template <typename Condition>
bool waitFor(Condition done, int milliseconds = 180000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A stand-in for an editor view: an edit counter, the runs it last got and
// the failures it heard of.
struct Requester {
    QObject object;
    int generation = 0;
    int deliveries = 0;
    QList<SyntaxToken> tokens;
    // Every colouring delivered, in order.
    std::vector<QList<SyntaxToken>> delivered;
    QThread* deliveredOn = nullptr;
    std::vector<BackgroundHighlighter::Failure> failures;

    ~Requester() { BackgroundHighlighter::forget(&object); }

    void request(const QString& text, const QString& language)
    {
        const int snapshot = generation;
        BackgroundHighlighter::shared().highlight(
            &object, text, language, [this, snapshot] { return generation == snapshot; },
            [this](QList<SyntaxToken> result) {
                tokens = std::move(result);
                delivered.push_back(tokens);
                deliveredOn = QThread::currentThread();
                ++deliveries;
            },
            std::nullopt, [this](const BackgroundHighlighter::Failure& failure) { failures.push_back(failure); });
    }
};

// Collects the log messages while it lives.
struct CapturedMessages {
    QStringList lines;
    QtMessageHandler previous = nullptr;
    CapturedMessages()
    {
        sink() = &lines;
        previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& message) { sink()->append(message); });
    }
    ~CapturedMessages()
    {
        qInstallMessageHandler(previous);
        sink() = nullptr;
    }
    static QStringList*& sink()
    {
        static QStringList* current = nullptr;
        return current;
    }
};

TEST(BackgroundHighlighter, delivers_the_same_runs_as_the_synchronous_call_on_the_main_thread)
{
    const QString text = QStringLiteral("int main() { return 0x10; } // done\n");
    Requester view;
    view.request(text, QStringLiteral("cpp"));
    ASSERT_TRUE(waitFor([&] { return view.deliveries == 1; }));
    EXPECT_EQ(view.deliveredOn, QCoreApplication::instance()->thread());
    EXPECT_EQ(describe(view.tokens, text),
              describe(SyntaxHighlighter::shared().tokens(text, QStringLiteral("cpp")), text));
    EXPECT_FALSE(view.tokens.isEmpty());
}

// A return type whose parenthesis comes more than a kilobyte later: once
// edits pause, the worker hands the requester colours equal to one call's
// over the edited text, though the pass after the edit coloured again only
// a short way before it.
TEST(BackgroundHighlighter, after_a_pause_the_colours_of_a_far_reaching_edit_are_those_of_one_call)
{
    QString text = QStringLiteral("int filler = 1;\n").repeated(400) + QStringLiteral("Foo<\n");
    for (int i = 0; i < 100; ++i)
        text += QStringLiteral("    SomeType%1, // note %1\n").arg(i);
    text += QStringLiteral("    Last> lookup = 1;\nint after = 2;\n");
    const QString language = QStringLiteral("cpp");
    Requester view;
    view.request(text, language);
    ASSERT_TRUE(waitFor([&] { return view.deliveries == 1; }));

    text.replace(text.lastIndexOf(QStringLiteral(" = 1;")), 5, QStringLiteral("(int key) {\n  return key;\n}"));
    ++view.generation;
    view.request(text, language);
    const std::vector<std::string> oneCall = describe(SyntaxHighlighter::shared().tokens(text, language), text);
    ASSERT_TRUE(waitFor([&] { return view.deliveries >= 2; }));
    // The pass after the edit kept colours from far before it (read from
    // what it delivered: the confirmation may already have come too).
    ASSERT_NE(describe(view.delivered.at(1), text), oneCall);
    ASSERT_TRUE(waitFor([&] { return describe(view.tokens, text) == oneCall; }, 30000))
        << view.deliveries << " deliveries, the last unlike one call's";
    // The confirmation was the only pass after the edit's.
    EXPECT_EQ(view.deliveries, 3);
}

TEST(BackgroundHighlighter, drops_the_result_when_the_text_changed_since_the_snapshot)
{
    Requester view;
    view.request(QStringLiteral("int x;"), QStringLiteral("cpp"));
    ++view.generation; // an edit before the result is back
    // The worker answers in order: once a later request is delivered, the
    // earlier one has been dropped.
    Requester later;
    later.request(QStringLiteral("int y;"), QStringLiteral("cpp"));
    ASSERT_TRUE(waitFor([&] { return later.deliveries == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(view.deliveries, 0);
}

TEST(BackgroundHighlighter, drops_the_result_of_a_requester_that_is_gone)
{
    auto view = std::make_unique<Requester>();
    int calls = 0;
    BackgroundHighlighter::shared().highlight(&view->object, QStringLiteral("int x;"), QStringLiteral("cpp"), {},
                                              [&calls](QList<SyntaxToken>) { ++calls; });
    view.reset();
    Requester later;
    later.request(QStringLiteral("int y;"), QStringLiteral("cpp"));
    ASSERT_TRUE(waitFor([&] { return later.deliveries == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

TEST(BackgroundHighlighter, a_waiting_request_is_replaced_by_the_newer_one_of_the_same_requester)
{
    // Keep the worker busy with a large text so that the next two requests wait.
    QString large;
    while (large.size() < 200000)
        large += QStringLiteral("int value = 42; // comment\n");
    Requester busy;
    busy.request(large, QStringLiteral("cpp"));

    Requester view;
    int firstCalls = 0;
    BackgroundHighlighter::shared().highlight(&view.object, QStringLiteral("int x;"), QStringLiteral("cpp"), {},
                                              [&firstCalls](QList<SyntaxToken>) { ++firstCalls; });
    const QString newer = QStringLiteral("return 1;");
    view.request(newer, QStringLiteral("cpp"));

    ASSERT_TRUE(waitFor([&] { return view.deliveries == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(firstCalls, 0);
    EXPECT_EQ(describe(view.tokens, newer), (std::vector<std::string>{"(0,6) keyword 'return'", "(7,1) number '1'"}));
    EXPECT_EQ(busy.deliveries, 1);
}

TEST(BackgroundHighlighter, the_main_thread_stays_free_while_the_worker_colours)
{
    QString large;
    while (large.size() < 60000)
        large += QStringLiteral("for (int i = 0; i < 10; ++i) { total += i; } // sum\n");
    int turns = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&turns] { ++turns; });
    ticker.start(1);
    Requester view;
    view.request(large, QStringLiteral("cpp"));
    // The request returns at once; the main thread keeps turning its event
    // loop (a typed key would be handled here) until the worker is done.
    EXPECT_EQ(view.deliveries, 0);
    int turnsAtDelivery = -1;
    ASSERT_TRUE(waitFor([&] {
        if (view.deliveries == 1 && turnsAtDelivery < 0)
            turnsAtDelivery = turns;
        return view.deliveries == 1;
    }));
    EXPECT_GE(turnsAtDelivery, 5);
    EXPECT_FALSE(view.tokens.isEmpty());
    EXPECT_LE(view.tokens.last().end(), large.size());
}

TEST(BackgroundHighlighter, a_forgotten_receiver_gets_nothing_and_the_worker_colours_on)
{
    const CapturedMessages messages;

    QString large = QStringLiteral("[");
    while (large.size() < SyntaxHighlighter::maximumLength - 64)
        large += QStringLiteral("{\"id\":1,\"name\":\"item\",\"tags\":[\"a\",\"b\"]},");
    auto closing = std::make_unique<Requester>();
    closing->request(large, QStringLiteral("json"));
    Requester next;
    next.request(QStringLiteral("return 1;"), QStringLiteral("cpp"));
    // The pass in flight (or still waiting) is abandoned; the script's
    // context stays usable for the next request.
    BackgroundHighlighter::forget(&closing->object);
    ASSERT_TRUE(waitFor([&] { return next.deliveries == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(closing->deliveries, 0);
    EXPECT_EQ(describe(next.tokens, QStringLiteral("return 1;")),
              (std::vector<std::string>{"(0,6) keyword 'return'", "(7,1) number '1'"}));

    EXPECT_TRUE(messages.lines.isEmpty()) << messages.lines.join(u'\n').toStdString();
}

// Whether `process` is gone, reaped: no process, not even a zombie, has its id.
bool reaped(pid_t process)
{
    return ::kill(process, 0) != 0 && errno == ESRCH;
}

// Whether `process` has ended and waits to be reaped.
bool dead(pid_t process)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(process));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray fields = stat.readAll();
    const qsizetype afterName = fields.lastIndexOf(')');
    return afterName > 0 && fields.mid(afterName + 2, 1) == "Z";
}

TEST(BackgroundHighlighter, the_colouring_process_ends_once_requests_pause_and_a_new_one_goes_on_from_its_states)
{
    const CapturedMessages messages;
    struct Restore {
        ~Restore() { BackgroundHighlighterTestAccess::setIdleEnd(BackgroundHighlighterTestAccess::defaultIdleEnd()); }
    } restore;
    // The process lives until the test has looked at it.
    BackgroundHighlighterTestAccess::setIdleEnd(600000);

    // Many stretches, most of them stopping inside a comment or a raw
    // string that spans them.
    QString text;
    for (int block = 0; text.size() < 60000; ++block)
        text += QStringLiteral("int f%1(int x) { return x * 0x%1; } /* note %1\n   goes on */\n"
                               "const char* s%1 = R\"(raw %1\n still raw)\";\n")
                    .arg(block);
    const QString language = QStringLiteral("cpp");
    Requester view;
    view.request(text, language);
    ASSERT_TRUE(waitFor([&] { return view.deliveries == 1; }));
    const pid_t first = BackgroundHighlighterTestAccess::processId();
    ASSERT_NE(first, 0);
    EXPECT_EQ(describe(view.tokens, text), describe(SyntaxHighlighter::shared().tokens(text, language), text));

    BackgroundHighlighterTestAccess::setIdleEnd(50);
    ASSERT_TRUE(waitFor([] { return BackgroundHighlighterTestAccess::processId() == 0; }));
    EXPECT_TRUE(waitFor([&] { return reaped(first); }));

    // An edit after the pause is coloured in a new process, which goes on
    // from the states the ended one stopped in.
    for (const int at : {int(text.size()) - 20, int(text.size()) / 2}) {
        ++view.generation;
        text.insert(at, QStringLiteral("/* x */ 42 \"y\""));
        const int deliveries = view.deliveries;
        view.request(text, language);
        ASSERT_TRUE(waitFor([&] { return view.deliveries == deliveries + 1; }));
        EXPECT_EQ(describe(view.tokens, text), describe(SyntaxHighlighter::shared().tokens(text, language), text))
            << "an edit at " << at;
        ASSERT_TRUE(waitFor([] { return BackgroundHighlighterTestAccess::processId() == 0; }));
    }
    const QString python = QStringLiteral("def f(x):\n    return 'a' # note\n");
    Requester other;
    other.request(python, QStringLiteral("python"));
    ASSERT_TRUE(waitFor([&] { return other.deliveries == 1; }));
    EXPECT_EQ(describe(other.tokens, python),
              describe(SyntaxHighlighter::shared().tokens(python, QStringLiteral("python")), python));
    EXPECT_FALSE(other.tokens.isEmpty());

    EXPECT_TRUE(messages.lines.isEmpty()) << messages.lines.join(u'\n').toStdString();
}

TEST(BackgroundHighlighter, a_process_that_died_is_replaced_and_the_pass_coloured_in_the_new_one)
{
    const QString cpp = QStringLiteral("int main() { return 0x10; } // done\n");
    Requester view;
    view.request(cpp, QStringLiteral("cpp"));
    ASSERT_TRUE(waitFor([&] { return view.deliveries == 1; }));
    const QList<SyntaxToken> before = view.tokens;
    ASSERT_FALSE(before.isEmpty());

    // The process dies between two passes; the worker finds out only when
    // the next pass asks it.
    const pid_t first = BackgroundHighlighterTestAccess::processId();
    ASSERT_NE(first, 0);
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    ASSERT_TRUE(waitFor([&] { return dead(first); }));
    ++view.generation;
    view.tokens.clear();
    view.request(cpp, QStringLiteral("cpp"));
    ASSERT_TRUE(waitFor([&] { return view.deliveries == 2; }));
    EXPECT_EQ(describe(view.tokens, cpp), describe(before, cpp));
    EXPECT_TRUE(waitFor([&] { return reaped(first); }));
    EXPECT_NE(BackgroundHighlighterTestAccess::processId(), first);
}

TEST(BackgroundHighlighter, unsupported_language_and_overlong_text_give_no_runs_without_a_message)
{
    const CapturedMessages messages;

    Requester unknown;
    unknown.tokens = {{0, 1, K::keyword}};
    unknown.request(QStringLiteral("int x;"), QStringLiteral("no-such-language"));
    ASSERT_TRUE(waitFor([&] { return unknown.deliveries == 1; }));
    EXPECT_TRUE(unknown.tokens.isEmpty());
    // Asked again after an edit: still answered, still without calling the script.
    ++unknown.generation;
    unknown.request(QStringLiteral("int y;"), QStringLiteral("no-such-language"));
    ASSERT_TRUE(waitFor([&] { return unknown.deliveries == 2; }));

    Requester overlong;
    overlong.tokens = {{0, 1, K::keyword}};
    overlong.request(QString(SyntaxHighlighter::maximumLength + 1, u'x'), QStringLiteral("cpp"));
    ASSERT_TRUE(waitFor([&] { return overlong.deliveries == 1; }));
    EXPECT_TRUE(overlong.tokens.isEmpty());

    EXPECT_TRUE(messages.lines.isEmpty()) << messages.lines.join(u'\n').toStdString();
}

// ---- Bounds of the colouring program

using Kind = BackgroundHighlighter::Failure::Kind;

// Limits quick enough for a test and generous enough for a loaded machine
// (a process of the sanitized build holds about 50 MB once it has coloured
// a short text).
ColouringProcess::Limits testLimits()
{
    ColouringProcess::Limits limits;
    limits.questionMilliseconds = 1500;
    limits.memoryBytes = qint64(256) << 20;
    return limits;
}

// The real program within test limits while it lives.
struct RealProgramWithin {
    explicit RealProgramWithin(const ColouringProcess::Limits& limits)
    {
        BackgroundHighlighterTestAccess::useProgram(ColouringProcess::besideThisProgram(), limits);
    }
    ~RealProgramWithin()
    {
        BackgroundHighlighterTestAccess::useProgram(ColouringProcess::besideThisProgram(), ColouringProcess::Limits());
    }
};

const QString cppText = QStringLiteral("int main() { return 0x10; } // done\n");

// The runs of cppText, as the synchronous call gives them.
std::vector<std::string> cppRuns()
{
    return describe(SyntaxHighlighter::shared().tokens(cppText, QStringLiteral("cpp")), cppText);
}

TEST(BackgroundHighlighter, a_stopped_process_fails_its_pass_at_the_deadline_and_a_new_one_colours_the_rest)
{
    const RealProgramWithin program(testLimits());
    Requester first;
    first.request(QStringLiteral("int x;"), QStringLiteral("cpp"));
    ASSERT_TRUE(waitFor([&] { return first.deliveries == 1; }));
    const pid_t stopped = BackgroundHighlighterTestAccess::processId();
    ASSERT_NE(stopped, 0);
    ASSERT_EQ(::kill(stopped, SIGSTOP), 0);

    Requester caught;
    caught.request(cppText, QStringLiteral("cpp"));
    ASSERT_TRUE(waitFor([&] { return !caught.failures.empty(); }));
    EXPECT_EQ(caught.failures.front().kind, Kind::tooSlow);
    EXPECT_EQ(caught.deliveries, 0);
    // The stopped process was ended, and no trace of it is left.
    EXPECT_TRUE(waitFor([&] { return reaped(stopped); }));

    Requester next;
    next.request(cppText, QStringLiteral("cpp"));
    ASSERT_TRUE(waitFor([&] { return next.deliveries == 1; }));
    EXPECT_EQ(describe(next.tokens, cppText), cppRuns());
    // The text that was caught is tried again once it changes.
    ++caught.generation;
    caught.request(cppText + QStringLiteral("int y;"), QStringLiteral("cpp"));
    ASSERT_TRUE(waitFor([&] { return caught.deliveries == 1; }));
    EXPECT_EQ(caught.failures.size(), 1u);
}

struct ProgramFault {
    const char* mode;
    Kind kind;
};

class ColouringProgramFaults : public ::testing::TestWithParam<ProgramFault> {};

// The program fails on the first stretch of a marked text: the requester
// hears how, a text that is the program's trouble is given up after a
// bounded number of tries, and another text is coloured meanwhile.
TEST_P(ColouringProgramFaults, are_told_once_bounded_and_leave_other_texts_coloured)
{
    const ProgramFault& fault = GetParam();
    ColouringProcess::Limits limits = testLimits();
    // Only the silent row is about the deadline: the others keep a long one,
    // so that a loaded machine (slow to answer, slow to hand a swelling
    // process its memory) fails them only the way their row says.
    if (fault.kind != Kind::tooSlow)
        limits.questionMilliseconds = 60000;
    const test::FaultyColouringProgram program(QString::fromLatin1(fault.mode), limits);
    const QString marked = QStringLiteral("int x; // MORWICK-FAULT\n");
    Requester faulty;
    faulty.request(marked, QStringLiteral("cpp"));
    ASSERT_TRUE(waitFor([&] { return !faulty.failures.empty(); }));
    EXPECT_EQ(faulty.failures.front().kind, fault.kind);
    if (fault.kind == Kind::unavailable) {
        EXPECT_EQ(faulty.failures.front().problem, QStringLiteral("keeps failing"));
    }

    Requester other;
    other.request(cppText, QStringLiteral("cpp"));
    ASSERT_TRUE(waitFor([&] { return other.deliveries == 1; }));
    EXPECT_EQ(describe(other.tokens, cppText), cppRuns());

    if (fault.kind == Kind::unavailable) {
        // Tried again later, a bounded number of times, each after a wait.
        ASSERT_TRUE(waitFor([&] { return int(faulty.failures.size()) == BackgroundHighlighter::mostAttempts; }));
        ASSERT_TRUE(waitFor([] { return BackgroundHighlighterTestAccess::waiting() == 0; }));
    } else {
        // Once more after an edit, then no more: the program is not
        // started for it again.
        ++faulty.generation;
        faulty.request(marked + QStringLiteral("int y;"), QStringLiteral("cpp"));
        ASSERT_TRUE(waitFor([&] { return faulty.failures.size() == 2; }));
        const int starts = program.starts();
        ++faulty.generation;
        faulty.request(marked + QStringLiteral("int z;"), QStringLiteral("cpp"));
        ASSERT_TRUE(waitFor([&] { return faulty.failures.size() == 3; }));
        EXPECT_EQ(faulty.failures.back().kind, fault.kind);
        EXPECT_EQ(program.starts(), starts);
    }
    EXPECT_EQ(faulty.deliveries, 0);
    EXPECT_LE(program.starts(), 2 * BackgroundHighlighter::mostAttempts + 2);
}

INSTANTIATE_TEST_SUITE_P(Table, ColouringProgramFaults,
                         ::testing::Values(ProgramFault{"silent", Kind::tooSlow}, ProgramFault{"swells", Kind::tooBig},
                                           ProgramFault{"exits", Kind::unavailable},
                                           ProgramFault{"garbage", Kind::unavailable}),
                         [](const auto& info) { return std::string(info.param.mode); });

TEST(BackgroundHighlighter, a_missing_program_is_told_once_with_why_and_not_tried_in_a_loop)
{
    const CapturedMessages messages;
    BackgroundHighlighterTestAccess::useProgram("/nonexistent/morwick-colouring", testLimits());
    struct Restore {
        ~Restore()
        {
            BackgroundHighlighterTestAccess::useProgram(ColouringProcess::besideThisProgram(), ColouringProcess::Limits());
        }
    } restore;
    Requester view;
    view.request(cppText, QStringLiteral("cpp"));
    ASSERT_TRUE(waitFor([&] { return !view.failures.empty(); }));
    EXPECT_EQ(view.failures.front().kind, Kind::unavailable);
    EXPECT_TRUE(view.failures.front().problem.startsWith(QStringLiteral("could not be started (/nonexistent/morwick-colouring")))
        << view.failures.front().problem.toStdString();
    ASSERT_TRUE(waitFor([&] { return int(view.failures.size()) == BackgroundHighlighter::mostAttempts; }));
    ASSERT_TRUE(waitFor([] { return BackgroundHighlighterTestAccess::waiting() == 0; }));
    EXPECT_EQ(view.deliveries, 0);
    // Logged once, however often it failed.
    EXPECT_EQ(messages.lines.filter(QStringLiteral("could not start the colouring program")).size(), 1)
        << messages.lines.join(u'\n').toStdString();
}

} // namespace
} // namespace morwick
