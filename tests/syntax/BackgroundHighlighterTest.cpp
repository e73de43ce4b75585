// Colouring off the GUI thread: results arrive on the main thread, only for
// a living requester whose text has not changed since the snapshot.
#include "syntax/BackgroundHighlighter.h"
#include "colouring/SyntaxHighlighter.h"
#include "colouring/SyntaxTokenPrinting.h"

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

// The worker's colouring process, and how long requests pause before it ends.
struct BackgroundHighlighterTestAccess {
    static pid_t processId()
    {
        return BackgroundHighlighter::shared().m_colouring.processId();
    }
    static void setIdleEnd(int milliseconds)
    {
        BackgroundHighlighter& worker = BackgroundHighlighter::shared();
        QMutexLocker lock(&worker.m_mutex);
        worker.m_idleEnd = milliseconds;
        worker.m_wake.wakeAll();
    }
};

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

// A stand-in for an editor view: an edit counter and the runs it last got.
struct Requester {
    QObject object;
    int generation = 0;
    int deliveries = 0;
    QList<SyntaxToken> tokens;
    QThread* deliveredOn = nullptr;

    void request(const QString& text, const QString& language)
    {
        const int snapshot = generation;
        BackgroundHighlighter::shared().highlight(
            &object, text, language, [this, snapshot] { return generation == snapshot; },
            [this](QList<SyntaxToken> result) {
                tokens = std::move(result);
                deliveredOn = QThread::currentThread();
                ++deliveries;
            });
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
    // The pass after the edit kept colours from far before it.
    ASSERT_NE(describe(view.tokens, text), oneCall);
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
        ~Restore() { BackgroundHighlighterTestAccess::setIdleEnd(5000); }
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

} // namespace
} // namespace morwick
