/*
 * Runs one shell in a terminal view and turns what the view reports into a title, a directory and
 * an exit state. The constructor wires and styles the view but launches nothing; ensureStarted()
 * launches the shell once the view has a usable size and is visible. From then on the view calls
 * back into the session as its delegate. Three flags carry the state: started and terminated are
 * set once and stay set, while running is cleared by either the shell's exit or terminate().
 * Directory and foreground queries ask the kernel about the live process on every call.
 */
#include "terminal/TerminalSession.h"

#include "core/AccentColor.h"
#include "core/AppSettings.h"
#include "core/AppVersion.h"
#include "core/Theme.h"
#include "platform/NativePath.h"
#include "terminal/TerminalSessionHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <QPointer>

#include <climits>
#include <cmath>
#include <termios.h>
#include <unistd.h>

namespace morwick {

namespace {

// Reads the working directory of `pid` from the kernel, so it works even when the shell reports
// nothing. Empty when the process is gone or its link can't be read.
std::optional<QString> processDirectory(pid_t pid)
{
    if (pid <= 0)
        return std::nullopt;
    // The link's own bytes: a folder whose name is not UTF-8 stays that folder.
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/cwd";
    QByteArray target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(link.constData(), target.data(), size_t(target.size()));
    // readlink() adds no terminator and cuts a long target silently, so a result that fills the
    // whole buffer may be incomplete and is refused.
    if (length <= 0 || length >= target.size() || target[0] != '/')
        return std::nullopt;
    target.truncate(length);
    return NativePath::decode(target);
}

} // namespace

// m_title copies m_fallbackTitle, so the class has to declare the fallback first: members are
// initialised in the order of their declaration.
TerminalSession::TerminalSession(const QString& shell, const QString& workingDirectory,
    const std::optional<QString>& workspaceName, int sessionIndex)
    : m_id(QUuid::createUuid())
    , m_fallbackTitle(TerminalSessionHelpers::defaultSessionTitle(shell, workspaceName, sessionIndex))
    , m_title(m_fallbackTitle)
    , m_terminalView(new MorwickTerminalView)
    , m_shell(shell)
    , m_workingDirectory(workingDirectory)
{
    m_terminalView->setDelegate(this);
    m_terminalView->setScrollbackLines(scrollbackLines);
    // The view keeps this callback and may outlive the session, so it holds a guarded pointer and
    // answers false once the session is gone.
    QPointer<TerminalSession> self(this);
    m_terminalView->isShellIdle = [self] {
        if (!self || !self->isRunning())
            return false;
        return !self->hasForegroundChildProcess();
    };
    applyTheme();
    applyFont();
}

TerminalSession::~TerminalSession()
{
    // Detached before terminate(), so that nothing the view does while ending the process calls
    // into a session being destroyed.
    if (m_terminalView) {
        m_terminalView->setDelegate(nullptr);
        m_terminalView->isShellIdle = nullptr;
    }
    terminate();
    // A view no pane took is the session's own.
    if (m_terminalView && !m_terminalView->parentWidget())
        delete m_terminalView;
}

void TerminalSession::ensureStarted()
{
    // The early returns for a view that is too small or hidden leave m_hasStarted unset, so a
    // later call can still start the shell.
    if (m_hasStarted || m_isTerminated || !m_terminalView)
        return;
    const QSize size = m_terminalView->size();
    if (size.width() < MorwickTerminalView::minimumWidth || size.height() < MorwickTerminalView::minimumHeight)
        return;
    if (!m_terminalView->window() || !m_terminalView->isVisible())
        return;
    // Set before the launch, so a failed start is not tried again; m_isRunning then stays false.
    m_hasStarted = true;
    // The grid takes the view's size before the shell learns it; a slide
    // under way keeps holding the size until it ends.
    const bool frozen = m_terminalView->freezePTYSize;
    m_terminalView->settlePTYToCurrentSize();
    m_terminalView->freezePTYSize = frozen;
    // By Unix convention a dash before the name asks for a login shell: /bin/bash is started as
    // "-bash".
    const QString argumentZero = QLatin1Char('-') + QFileInfo(m_shell).fileName();
    const QMap<QString, QString> appEnvironment = TerminalSessionHelpers::processEnvironment();
    const QStringList environment = TerminalSessionHelpers::inheritedEnvironment(
        TerminalSessionHelpers::sessionEnvironment(
            TerminalSessionHelpers::baseEnvironment(QStringLiteral("xterm-256color"), true, appEnvironment),
            appEnvironment, AppVersion::shortVersion()),
        appEnvironment);
    if (!m_terminalView->startProcess(m_shell, shellArguments, environment, argumentZero, m_workingDirectory)) {
        m_terminalView->feed(QByteArrayLiteral("The terminal could not be started.\r\n"));
        return;
    }
    m_isRunning = true;
}

bool TerminalSession::hasForegroundChildProcess() const
{
    if (!m_isRunning || !m_hasStarted || m_isTerminated || !m_terminalView)
        return false;
    const pid_t pid = m_terminalView->processID();
    const int descriptor = m_terminalView->primaryDescriptor();
    if (pid <= 0 || descriptor < 0)
        return false;
    // A shell with job control gives each job its own process group. With shell 500 at its prompt
    // the foreground group is 500 and the answer is false; while a job in group 612 runs in front
    // it is true.
    const pid_t group = ::tcgetpgrp(descriptor);
    if (group <= 0)
        return false;
    return group != pid;
}

std::optional<QString> TerminalSession::currentDirectory() const
{
    const pid_t pid = m_terminalView ? m_terminalView->processID() : 0;
    if (pid > 0) {
        // The program in the foreground decides where the user is.
        const int descriptor = m_terminalView->primaryDescriptor();
        const pid_t group = descriptor >= 0 ? ::tcgetpgrp(descriptor) : -1;
        if (group > 0) {
            // A group's id is the pid of its leader. If the leader has already exited, the lookup
            // fails and the shell's own directory is used.
            if (std::optional<QString> directory = processDirectory(group))
                return directory;
        }
        if (std::optional<QString> directory = processDirectory(pid))
            return directory;
    }
    return m_reportedDirectory;
}

void TerminalSession::terminate()
{
    m_isTerminated = true;
    // Read before the flag is cleared, so a second call, or one after the shell's exit, leaves the
    // process alone.
    const bool wasRunning = m_hasStarted && m_isRunning;
    m_isRunning = false;
    if (wasRunning && m_terminalView)
        m_terminalView->terminateProcess();
}

void TerminalSession::applyTheme()
{
    if (!m_terminalView)
        return;
    const ColorScheme scheme = Theme::colorScheme();
    const QColor background = Theme::editorSurface().resolved(scheme);
    const QColor foreground = Theme::editorTextPair().chosen(Theme::increasesContrast()).resolved(scheme);
    const QColor accent = AccentColor::control();
    QColor selection = accent;
    selection.setAlphaF(0.16f);
    // The selection is drawn over the text: a light wash of the accent.
    m_terminalView->setColors({foreground, background, accent, selection, foreground},
        [&] {
            std::vector<QColor> palette;
            for (const QColor& color : Theme::Terminal::ansiPalette()) {
                const QRgba64 channels = terminalColor(color);
                palette.push_back(QColor::fromRgba64(channels.red(), channels.green(), channels.blue()));
            }
            return palette;
        }());
}

void TerminalSession::applyFont()
{
    if (m_terminalView)
        m_terminalView->setTerminalFont(AppSettings::font(AppSettings::FontCategory::code, AppSettings::terminalFontSize()));
}

void TerminalSession::titleDidChange(const QString& title)
{
    const QString trimmed = title.trimmed();
    m_title = trimmed.isEmpty() ? m_fallbackTitle : TerminalSessionHelpers::shortDisplayTitle(trimmed);
    // A title that shortens to nothing ("user@host:") falls back too.
    if (m_title.isEmpty())
        m_title = m_fallbackTitle;
    if (onTitleChange)
        onTitleChange(this);
}

void TerminalSession::directoryWasReported(const std::optional<QString>& report)
{
    // Replaces the earlier report whatever the result; currentDirectory() falls back on it only
    // when no process directory can be read.
    m_reportedDirectory = TerminalSessionHelpers::directoryFromHostReport(report, QSysInfo::machineHostName());
}

void TerminalSession::shellDidExit(std::optional<int> waitStatus)
{
    m_isRunning = false;
    m_lastExitCode = waitStatus;
    m_title = m_fallbackTitle + QStringLiteral(" (") + TerminalSessionHelpers::exitDescription(waitStatus)
        + QLatin1Char(')');
    // The title callback may delete this session, so onExit is looked up only if the session is
    // still there.
    QPointer<TerminalSession> self(this);
    if (onTitleChange)
        onTitleChange(this);
    if (self && onExit)
        onExit(this);
}

QRgba64 TerminalSession::terminalColor(const QColor& color)
{
    QColor rgb = color.convertTo(QColor::ExtendedRgb);
    if (!rgb.isValid())
        rgb = color;
    const auto channel = [](float value) {
        return quint16(std::clamp(std::lround(double(value) * 65535.0), 0L, 65535L));
    };
    return QRgba64::fromRgba64(channel(rgb.redF()), channel(rgb.greenF()), channel(rgb.blueF()), 65535);
}

} // namespace morwick
