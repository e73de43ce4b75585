// 100 MB of `seq` output through a terminal session and its view, in a shown
// window: the CPU time of this process (the shell and seq are not counted)
// and the longest time the GUI thread went without turning its event loop.

#include "terminal/ChildReaper.h"
#include "terminal/TerminalFindBar.h"
#include "terminal/TerminalSession.h"

#include <QApplication>
#include <QDir>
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

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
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
