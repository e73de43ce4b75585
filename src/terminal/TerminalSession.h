#pragma once

#include "terminal/MorwickTerminalView.h"

#include <QObject>
#include <QPointer>
#include <QRgba64>
#include <QUuid>

#include <functional>
#include <optional>

namespace morwick {

// One login shell on a pseudo-terminal with the view that shows it. The
// session decides when the shell may start (once, in a window, at 40 x 24 or
// more), builds its environment, keeps the title from what the shell
// reports, records how it ended, tells whether a program runs in the
// terminal's foreground and the shell's directory, and ends it on request.
// It owns its view until a pane takes the view into its widget tree; the
// view holds the session only as a delegate that the session clears.
class TerminalSession : public QObject, private TerminalViewDelegate {
    Q_OBJECT
public:
    TerminalSession(const QString& shell, const QString& workingDirectory,
        const std::optional<QString>& workspaceName, int sessionIndex);
    ~TerminalSession() override;

    const QUuid& id() const { return m_id; }
    const QString& fallbackTitle() const { return m_fallbackTitle; }
    const QString& title() const { return m_title; }
    MorwickTerminalView* terminalView() const { return m_terminalView; }
    bool isRunning() const { return m_isRunning; }
    // The raw wait status of the ended shell.
    std::optional<int> lastExitCode() const { return m_lastExitCode; }
    bool hasStarted() const { return m_hasStarted; }
    bool isTerminated() const { return m_isTerminated; }
    const QString& shell() const { return m_shell; }
    const QString& workingDirectory() const { return m_workingDirectory; }
    const std::optional<QString>& reportedDirectory() const { return m_reportedDirectory; }

    // Arguments after argument zero; empty for a user's shell (tests start
    // a shell without its start-up files).
    QStringList shellArguments;

    std::function<void(TerminalSession*)> onTitleChange;
    std::function<void(TerminalSession*)> onExit;

    // Starts the shell when it has not started, is not terminated, and the
    // view is in a window at 40 x 24 or more; otherwise nothing.
    void ensureStarted();
    // Whether a program other than the shell owns the terminal's foreground.
    bool hasForegroundChildProcess() const;
    // The foreground program's working directory, else the shell's, else
    // the directory the shell last reported.
    std::optional<QString> currentDirectory() const;
    // Ends the shell (when running); nothing is reported afterwards.
    void terminate();

    void applyTheme();
    void applyFont();

    void titleDidChange(const QString& title) override;
    void directoryWasReported(const std::optional<QString>& report) override;
    void shellDidExit(std::optional<int> waitStatus);

    // How many times the terminal's grid (and with a running shell its
    // pseudo-terminal) took a new size.
    int sizeChangeCount() const { return m_sizeChangeCount; }

    // A colour with 16-bit channels: sRGB, each channel rounded and clamped.
    static QRgba64 terminalColor(const QColor& color);

    static constexpr int scrollbackLines = 10000;

private:
    void processDidExit(std::optional<int> waitStatus) override { shellDidExit(waitStatus); }
    void sizeDidChange(int, int) override { ++m_sizeChangeCount; }

    QUuid m_id;
    QString m_fallbackTitle;
    QString m_title;
    QPointer<MorwickTerminalView> m_terminalView;
    bool m_isRunning = false;
    std::optional<int> m_lastExitCode;
    bool m_hasStarted = false;
    bool m_isTerminated = false;
    QString m_shell;
    QString m_workingDirectory;
    std::optional<QString> m_reportedDirectory;
    int m_sizeChangeCount = 0;
};

} // namespace morwick
