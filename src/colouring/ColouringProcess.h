#pragma once

#include "colouring/IncrementalColouring.h"

#include <QByteArray>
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
// Used on one thread; `interrupt` alone may be called from another. A
// question that fails (the process ended, was interrupted or answered
// nonsense) fails every later one: the owner then ends this process and
// starts another.
class ColouringProcess {
public:
    // Starts `program` (a path's bytes); null when it cannot be started,
    // with the reason in `error`.
    static std::unique_ptr<ColouringProcess> start(const QByteArray& program, QString* error);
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

    // Whether a question has failed.
    bool failed() const { return m_failed; }

    // The process's id, and the socket the editor talks on.
    pid_t processId() const { return m_process; }
    int socket() const { return m_socket; }

    // Makes the question waiting on `socket` fail at once, and every later
    // one: safe from any thread while the process object lives.
    static void interrupt(int socket);

private:
    ColouringProcess(pid_t process, int socket) : m_process(process), m_socket(socket) {}
    // Sends a question (of `head` and then `tail`) and waits for its
    // answer; nothing on failure.
    std::optional<QByteArray> ask(QByteArrayView head, QByteArrayView tail = {});

    pid_t m_process;
    int m_socket;
    bool m_failed = false;
};

} // namespace morwick
