#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace morwick {

// Pure helpers of terminal sessions: the shell and start directory of a new
// session, session titles, the shortening of titles that programs set, the
// parsing of a shell's current-directory report, the text that tells how a
// shell ended, a user's tab name, the shell's environment, and the drawer's
// default and minimum heights (twelve and eight terminal rows plus the
// drawer's chrome, at the terminal font size and interface scale of the
// moment). Stateless; all but the heights are deterministic in their
// arguments.
namespace TerminalSessionHelpers {

// The longest title shown; longer ones keep 127 characters and an ellipsis.
inline constexpr int maximumTitleLength = 128;

// The shell of a new session: $SHELL (trimmed) when set; else the user's
// shell from the password database when that file exists; else /bin/sh.
QString defaultShell(const QMap<QString, QString>& environment);
// The shell from $SHELL and the password database as they are now.
QString defaultShell();
// The folder's cleaned path, else the user's home directory.
QString defaultWorkingDirectory(const std::optional<QString>& vaultRoot);
// "zsh" for /bin/zsh with index 0 or 1, "zsh 2" with index 2; "shell" for an
// empty path. The workspace name takes no part.
QString defaultSessionTitle(const QString& shell, const std::optional<QString>& workspaceName, int sessionIndex);
// A title set by a program, shortened to what a tab shows.
QString shortDisplayTitle(const QString& title);
// The absolute local path of a current-directory report ("file://host/path"),
// or none for a missing, malformed or foreign report.
std::optional<QString> directoryFromHostReport(const std::optional<QString>& report, const QString& localHostName);
// "exit 0", "killed SIGKILL", "killed signal 30", "exit ?".
QString exitDescription(std::optional<int> waitStatus);
// A tab name typed by the user, blanks collapsed; none when nothing is left.
std::optional<QString> normalizedCustomTitle(const std::optional<QString>& text);
// The shell's environment: `base` with LANG, SSH_AUTH_SOCK and TMPDIR copied
// from the application's environment when set there, TERM_PROGRAM and
// TERM_PROGRAM_VERSION (when a version is given).
QStringList sessionEnvironment(const QStringList& base, const QMap<QString, QString>& appEnvironment,
    const std::optional<QString>& appVersion);
// The terminal's own part of the environment: TERM, COLORTERM (with true
// colour), LANG (en_US.UTF-8, or C.UTF-8 when that locale is missing) and the
// user's identity and desktop-session variables present in `appEnvironment`.
QStringList baseEnvironment(const QString& terminalType, bool trueColor, const QMap<QString, QString>& appEnvironment);
// What a shell starts with: the application's environment, less what would
// mislead the terminal's programs (the terminal variables the entries leave
// unset, another terminal's size, the editor's own start-up tokens), with
// `terminalEntries` ("NAME=value") set over it.
QStringList inheritedEnvironment(const QStringList& terminalEntries, const QMap<QString, QString>& appEnvironment);
// The application's environment as a map.
QMap<QString, QString> processEnvironment();

double defaultDrawerHeight();
double minimumDrawerHeight();

} // namespace TerminalSessionHelpers

} // namespace morwick
