// 100 MB of `seq` output through a terminal session and its view, in a shown
// window: the CPU time of this process (the shell and seq are not counted)
// and the longest time the GUI thread went without turning its event loop.
// Before it, the CPU time of drawing a whole screen of plain, coloured and
// mixed text.

#include "terminal/ChildReaper.h"
#include "terminal/TerminalFindBar.h"
#include "terminal/TerminalSession.h"
#include "terminal/TerminalView.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <sys/resource.h>

using namespace morwick;

namespace {

double cpuSeconds(bool system = false)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const timeval& time = system ? usage.ru_stime : usage.ru_utime;
    return double(time.tv_sec) + double(time.tv_usec) / 1e6;
}

// CPU time of the calling thread: what it spent working, whatever the
// scheduler did meanwhile.
qint64 threadCpuMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// The CPU time of drawing a terminal view holding `text` (fed to it, no
// shell), a frame at a time, in milliseconds a frame.
double drawingMilliseconds(const QByteArray& text)
{
    TerminalView view;
    view.resize(900, 600);
    view.resizeGridToFrame(QSizeF(900, 600));
    view.feed(text);
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    const auto drawFrame = [&] {
        QPainter painter(&image);
        view.render(&painter);
    };
    drawFrame();
    constexpr int frames = 300;
    const qint64 start = threadCpuMicroseconds();
    for (int frame = 0; frame < frames; ++frame)
        drawFrame();
    return double(threadCpuMicroseconds() - start) / 1000.0 / frames;
}

// A screen's worth of rows made of `piece` repeated.
QByteArray screenOf(const QByteArray& piece)
{
    QByteArray text;
    for (int row = 0; row < 40; ++row) {
        if (row > 0)
            text += "\r\n";
        for (int repeat = 0; repeat < 6; ++repeat)
            text += piece;
    }
    return text;
}

void measureDrawing()
{
    // Plain text; the colours and renditions of a listing; text with line
    // drawing, symbols, wide characters and marks.
    const double plain = drawingMilliseconds(screenOf("lorem ipsum dolor sit "));
    const double coloured = drawingMilliseconds(screenOf("\x1b[1;34mfolder\x1b[0m \x1b[32mrun.sh\x1b[0m "
                                                          "\x1b[38;5;208mnotes\x1b[0m \x1b[7mrev\x1b[0m "));
    const double mixed = drawingMilliseconds(screenOf("\xe2\x94\x80\xe2\x94\x82 \xe2\x97\x86\xe2\x97\x86 "
                                                       "\xe6\xbc\xa2\xe5\xad\x97 e\xcc\x81 \x1b[31mred\x1b[0m "));
    std::printf("Drawing a screen: %.3f ms CPU a frame of plain text, %.3f ms of coloured text, %.3f ms of line "
                "drawing, symbols and wide characters\n",
        plain, coloured, mixed);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // With --drawing: the drawing figures alone (to count instructions
    // under callgrind, say).
    if (!app.arguments().contains(QStringLiteral("--screenshot")))
        measureDrawing();
    if (app.arguments().contains(QStringLiteral("--drawing")))
        return 0;
    QWidget window;
    window.resize(900, 600);
    TerminalSession session(QStringLiteral("/bin/bash"), QDir::homePath(), std::nullopt, 1);
    session.shellArguments = {QStringLiteral("--norc"), QStringLiteral("--noprofile")};
    session.terminalView()->setParent(&window);
    session.terminalView()->setGeometry(0, 0, 900, 600);
    window.show();
    session.ensureStarted();

    // With --screenshot PATH: a coloured listing, then a full-screen pager,
    // grabbed into PATH.
    const QStringList arguments = app.arguments();
    if (const qsizetype option = arguments.indexOf(QStringLiteral("--screenshot")); option >= 0) {
        const QString path = arguments.value(option + 1, QStringLiteral("terminal.png"));
        session.terminalView()->setFocus();
        session.terminalView()->send(QByteArrayLiteral("ls --color=always -l /usr /etc | head -30\r"));
        QTimer::singleShot(2500, [&] {
            session.terminalView()->grab().save(path + QStringLiteral(".ls.png"));
            // The find interface over the listing, one match current.
            session.terminalView()->performFindAction(TerminalView::showFindInterface);
            session.terminalView()->findBar()->searchField()->setText(QStringLiteral("root"));
            session.terminalView()->grab().save(path + QStringLiteral(".find.png"));
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(session.terminalView()->findBar()->searchField(), &escape);
            session.terminalView()->send(QByteArrayLiteral("less /etc/services\r"));
        });
        QTimer::singleShot(5000, [&] {
            session.terminalView()->grab().save(path);
            session.terminalView()->send(QByteArrayLiteral("q"));
            session.terminate();
            app.quit();
        });
        app.exec();
        return 0;
    }

    // 1..12,500,000 is 100.9 MB of text.
    const QString marker = QStringLiteral("BENCH-DONE");
    QElapsedTimer wall;
    double cpuStart = 0;
    double systemStart = 0;
    qint64 longestGap = 0;
    qint64 longestWork = 0;
    qint64 lastTickCpu = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
        const qint64 cpu = threadCpuMicroseconds();
        longestWork = std::max(longestWork, cpu - lastTickCpu);
        lastTickCpu = cpu;
    });
    QTimer::singleShot(500, [&] {
        session.terminalView()->send(QByteArrayLiteral("seq 1 12500000; echo BENCH-''DONE\r"));
        wall.start();
        cpuStart = cpuSeconds() + cpuSeconds(true);
        systemStart = cpuSeconds(true);
        sinceTick.start();
        lastTickCpu = threadCpuMicroseconds();
        ticker.start();
    });
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!wall.isValid() || !session.terminalView()->screenText().contains(marker))
            return;
        poll.stop();
        ticker.stop();
        std::printf("100.9 MB of seq output: %.2f s CPU of this process (%.2f s in the kernel), %.2f s wall; between two turns of the event "
                    "loop at most %.1f ms of GUI-thread CPU, %lld ms of wall time\n",
            cpuSeconds() + cpuSeconds(true) - cpuStart, cpuSeconds(true) - systemStart, double(wall.elapsed()) / 1000.0, double(longestWork) / 1000.0,
            static_cast<long long>(longestGap));
        session.terminate();
        QTimer::singleShot(0, &app, [&] { app.quit(); });
    });
    poll.start();
    app.exec();
    // Let the reaper collect the shell.
    QElapsedTimer waiting;
    waiting.start();
    while (ChildReaper::instance().pendingCount() > 0 && waiting.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return 0;
}
