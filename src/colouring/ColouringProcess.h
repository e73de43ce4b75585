#pragma once

#include "colouring/IncrementalColouring.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QString>

#include <memory>
#include <optional>

#include <sys/types.h>

namespace morwick {

// The editor's end of a colouring process: the program "morwick-colouring"
// beside the application, which holds the colouring engine and answers
// ColouringWire's questions on a socket. Colouring in a process of its own
// keeps the engine (its large library, its heap) out of the editor: the
// process is started when texts need colouring and ended when they have
// not for a while.
//
// Each question has a deadline, and the process a bound on its memory,
// watched while it works on a question: a process that stops answering,
// takes too long, or outgrows the bound fails the question.
//
// Used on one thread; `interrupt` alone may be called from another. A
// question that fails (the process ended, was interrupted, answered
// nonsense, ran past its deadline or outgrew its memory) fails every later
// one: the owner then ends this process and starts another.
class ColouringProcess {
public:
    struct Limits {
        // How long one question may take, from asking to the whole answer;
        // the first question of a process may take `startMilliseconds`
        // more, for the program to start and load its script.
        int questionMilliseconds = 5000;
        int startMilliseconds = 20000;
        // How much memory the process may hold (resident): a few times
        // what the longest texts take (about 100 MB).
        qint64 memoryBytes = qint64(256) << 20;
    };
    // Why questions failed.
    enum class Failure {
        none,
        // It ended, was interrupted or answered nonsense.
        broken,
        // A question ran past its deadline.
        tooSlow,
        // It held more memory than its bound.
        tooBig,
    };

    // Starts `program` (a path's bytes) within `limits`; null when it
    // cannot be started, with the reason in `error`.
    static std::unique_ptr<ColouringProcess> start(const QByteArray& program, const Limits& limits, QString* error);
    // The colouring program beside the running one.
    static QByteArray besideThisProgram();

    // Ends the process at once (it keeps nothing worth a goodbye) and reaps it.
    ~ColouringProcess();
    ColouringProcess(const ColouringProcess&) = delete;
    ColouringProcess& operator=(const ColouringProcess&) = delete;

    // Whether the script has a grammar for `language`; nothing when the
    // process failed.
    std::optional<bool> supports(const QString& language);

    // Colours stretches of `text` as `language` for IncrementalColouring:
    // the text is handed over once; each stretch is a question. A stretch
    // answers nothing when the process fails.
    IncrementalColouring::ColourChunk chunkColourer(const QString& text, const QString& language);
    // The same, with how far back edits matter in the text: a question too.
    IncrementalColouring::Colourers colourers(const QString& text, const QString& language);

    // Whether a question has failed, and why.
    bool failed() const { return m_failure != Failure::none; }
    Failure failure() const { return m_failure; }

    // The process's id, and the socket the editor talks on.
    pid_t processId() const { return m_process; }
    int socket() const { return m_socket; }

    // Makes the question waiting on `socket` fail at once, and every later
    // one: safe from any thread while the process object lives.
    static void interrupt(int socket);

private:
    ColouringProcess(pid_t process, int socket, const Limits& limits)
        : m_process(process), m_socket(socket), m_limits(limits)
    {
    }
    // Sends a question (of `head` and then `tail`) and waits for its
    // answer; nothing on failure.
    std::optional<QByteArray> ask(QByteArrayView head, QByteArrayView tail = {});
    // Waits for the socket until the question's deadline, looking at the
    // process's memory now and then; false when either is past its bound.
    bool waitForSocket(int socket, short events, const QDeadlineTimer& deadline);
    // Whether the process holds more memory than its bound (looked at no
    // more often than every few milliseconds).
    bool outgrewMemory();
    void fail(Failure failure);

    pid_t m_process;
    int m_socket;
    Limits m_limits;
    Failure m_failure = Failure::none;
    bool m_asked = false;
    QElapsedTimer m_sinceMemoryLooked;
};

} // namespace morwick
