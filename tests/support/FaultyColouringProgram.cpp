// A colouring program for tests of how the editor bounds its colouring
// program: it answers on its socket 3 as the real one does, but for a text
// that holds the marker "MORWICK-FAULT", whose first stretch it answers the
// way the end of its own name says:
// - "silent": never, and reads no more questions;
// - "exits": it ends at once;
// - "swells": it takes ever more memory (up to 2 GB) until it is ended;
// - "garbage": with bytes that are no answer.
// A name that ends otherwise colours every text. The editor starts it by a
// link of that name; each start adds a line to the file of that name and
// ".starts".
#include "colouring/ColouringServer.h"
#include "colouring/ColouringWire.h"
#include "colouring/SyntaxHighlighter.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int socket = 3;

// Whether a text question's text holds the marker.
bool marked(const QByteArray& question)
{
    morwick::ColouringWire::Reader reader(question);
    const std::optional<quint8> kind = reader.byte();
    if (!kind || *kind != quint8(morwick::ColouringWire::Question::text))
        return false;
    reader.string();
    const std::optional<QString> text = reader.string();
    return text && text->contains(QLatin1String("MORWICK-FAULT"));
}

bool isChunkQuestion(const QByteArray& question)
{
    return !question.isEmpty() && quint8(question.at(0)) == quint8(morwick::ColouringWire::Question::chunk);
}

[[noreturn]] void fault(QByteArrayView name)
{
    if (name.endsWith("exits"))
        ::_exit(3);
    if (name.endsWith("swells")) {
        // Up to a bound far past the editor's, so that a test that fails
        // does not take the machine's memory with it.
        std::vector<char*> held;
        constexpr size_t block = size_t(8) << 20;
        for (int blocks = 0; blocks < 256; ++blocks) {
            char* more = new char[block];
            std::memset(more, 1, block);
            held.push_back(more);
        }
    }
    if (name.endsWith("garbage")) {
        morwick::ColouringWire::send(socket, QByteArrayView("\x07nonsense"));
        // Whatever comes next is no longer answered.
    }
    for (;;)
        ::pause();
}

} // namespace

int main(int, char** argv)
{
    const QByteArrayView name(argv[0]);
    const QByteArray starts = QByteArray(argv[0]) + ".starts";
    const int log = ::open(starts.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (log >= 0) {
        if (::write(log, "started\n", 8) != 8)
            ::_exit(4);
        ::close(log);
    }
    const morwick::SyntaxHighlighter highlighter(morwick::SyntaxHighlighter::bundledScriptPath());
    morwick::ColouringServer server(highlighter);
    bool faulty = false;
    while (const std::optional<QByteArray> question = morwick::ColouringWire::receive(socket)) {
        if (question->size() > 0 && quint8(question->at(0)) == quint8(morwick::ColouringWire::Question::text))
            faulty = marked(*question);
        if (faulty && isChunkQuestion(*question))
            fault(name);
        const QByteArray reply = server.answer(*question);
        if (reply.isEmpty() || !morwick::ColouringWire::send(socket, reply))
            break;
    }
    ::_exit(0);
}
