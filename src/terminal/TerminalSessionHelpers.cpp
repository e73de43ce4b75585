/*
 * Turns raw process and shell data into what a terminal tab needs: a shell path, titles, a
 * directory, an exit text and an environment. Both kinds of title, those set by programs and those
 * typed by the user, end in limitedTitle(), so they share one length rule. The environment is made
 * of "NAME=value" lists that build on each other: baseEnvironment() starts one,
 * sessionEnvironment() overrides or adds entries in a given list, and inheritedEnvironment() fills
 * in the application's remaining variables without replacing entries already there. Nothing is
 * kept between calls except a constant list of withheld names.
 */
#include "terminal/TerminalSessionHelpers.h"

#include "core/TerminalDrawerHeight.h"
#include "platform/NativePath.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QUrl>

#include <clocale>
#include <locale.h>
#include <pwd.h>
#include <unistd.h>

namespace morwick {

namespace {

// Trailing slashes are dropped first, so "/usr/bin/" gives "bin". The size check keeps one
// character, so "/" and "///" both give "/". An empty path stays empty, which
// defaultSessionTitle() relies on for its "shell" fallback.
QString lastPathComponent(const QString& path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    if (trimmed == QLatin1String("/"))
        return trimmed;
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? trimmed : trimmed.mid(slash + 1);
}

// The text cut to `limit` user-perceived characters: 127 and an ellipsis when
// it is longer than 128.
QString limitedTitle(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype cut = -1;
    while (finder.toNextBoundary() >= 0) {
        ++count;
        // The cut is noted at character 127, but used only if a 129th turns up: 128 characters
        // come back whole, 129 become 127 and the ellipsis. Counting graphemes keeps an emoji or
        // an accented letter made of several code units from being split.
        if (count == TerminalSessionHelpers::maximumTitleLength - 1)
            cut = finder.position();
        if (count > TerminalSessionHelpers::maximumTitleLength)
            return text.left(cut) + QChar(0x2026);
    }
    return text;
}

bool isLocalHost(const QString& host, const QString& localHostName)
{
    if (host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const auto normalized = [](QString name) {
        name = name.toLower();
        while (name.endsWith(QLatin1Char('.')))
            name.chop(1);
        if (name.endsWith(QLatin1String(".local")))
            name.chop(6);
        return name;
    };
    return normalized(host) == normalized(localHostName);
}

QString signalName(int number)
{
    // The numbers named here mean the same on Linux and macOS. Others do not: 10 is SIGUSR1 on
    // Linux and SIGBUS on macOS, and it is shown by its number.
    switch (number) {
    case 1: return QStringLiteral("SIGHUP");
    case 2: return QStringLiteral("SIGINT");
    case 3: return QStringLiteral("SIGQUIT");
    case 4: return QStringLiteral("SIGILL");
    case 6: return QStringLiteral("SIGABRT");
    case 8: return QStringLiteral("SIGFPE");
    case 9: return QStringLiteral("SIGKILL");
    case 11: return QStringLiteral("SIGSEGV");
    case 13: return QStringLiteral("SIGPIPE");
    case 14: return QStringLiteral("SIGALRM");
    case 15: return QStringLiteral("SIGTERM");
    default: return QStringLiteral("signal %1").arg(number);
    }
}

void upsert(QStringList& entries, const QString& name, const QString& value)
{
    // The "=" is part of the prefix so that "LANG" does not match an entry for "LANGUAGE". The
    // first match is replaced where it stands; a name not found goes to the end.
    const QString prefix = name + QLatin1Char('=');
    for (QString& entry : entries) {
        if (entry.startsWith(prefix)) {
            entry = prefix + value;
            return;
        }
    }
    entries.append(prefix + value);
}

bool localeIsInstalled(const char* name)
{
    // newlocale() returns null for a locale that is not installed and, unlike setlocale(), leaves
    // the process's own locale as it is. The object made for the test has to be freed.
    locale_t locale = newlocale(LC_ALL_MASK, name, locale_t(nullptr));
    if (!locale)
        return false;
    freelocale(locale);
    return true;
}

} // namespace

QString TerminalSessionHelpers::defaultShell(const QMap<QString, QString>& environment)
{
    const QString fromEnvironment = environment.value(QStringLiteral("SHELL")).trimmed();
    // $SHELL is taken as it is, with no check that the program exists; that check is made for the
    // password database entry alone.
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    // The user's login shell from the password database, when it names a
    // program that exists; /bin/sh is on every system.
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_shell && *entry->pw_shell) {
        if (::access(entry->pw_shell, X_OK) == 0)
            return NativePath::decode(entry->pw_shell);
    }
    return QStringLiteral("/bin/sh");
}

QString TerminalSessionHelpers::defaultShell()
{
    return defaultShell(processEnvironment());
}

QString TerminalSessionHelpers::defaultWorkingDirectory(const std::optional<QString>& vaultRoot)
{
    if (vaultRoot && !vaultRoot->isEmpty())
        return QDir::cleanPath(*vaultRoot);
    return QDir::homePath();
}

QString TerminalSessionHelpers::defaultSessionTitle(const QString& shell, const std::optional<QString>&, int sessionIndex)
{
    QString name = lastPathComponent(shell);
    if (name.isEmpty())
        name = QStringLiteral("shell");
    // The first session carries no number, so counting becomes visible at "zsh 2".
    if (sessionIndex < 2)
        return name;
    return name + QLatin1Char(' ') + QString::number(sessionIndex);
}

QString TerminalSessionHelpers::shortDisplayTitle(const QString& title)
{
    QString text = title.trimmed();
    if (text.isEmpty())
        return text;
    // Drops a prompt-style prefix: "me@host:~/src" becomes "~/src". The colon is looked for after
    // the "@", so a title without an "@", such as "note: done", keeps its start.
    if (const qsizetype at = text.indexOf(QLatin1Char('@')); at >= 0) {
        if (const qsizetype colon = text.indexOf(QLatin1Char(':'), at); colon >= 0)
            text = text.mid(colon + 1);
    }
    QString result = text;
    if (text.startsWith(QLatin1Char('/')) || text.startsWith(QLatin1Char('~'))) {
        QString expanded = text;
        // The tilde is expanded so that a bare "~" is shown as the name of the home folder.
        if (expanded.startsWith(QLatin1Char('~')))
            expanded = QDir::homePath() + expanded.mid(1);
        result = lastPathComponent(expanded);
    } else if (text.contains(QLatin1Char('/')) && !text.contains(QLatin1Char(' '))) {
        result = lastPathComponent(text);
    }
    if (result.isEmpty())
        result = text;
    return limitedTitle(result);
}

std::optional<QString> TerminalSessionHelpers::directoryFromHostReport(const std::optional<QString>& report,
    const QString& localHostName)
{
    if (!report)
        return std::nullopt;
    const QString trimmed = report->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Strict mode makes a malformed URL invalid instead of letting QUrl repair it into a path that
    // the shell did not report.
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("file"))
        return std::nullopt;
    if (!isLocalHost(url.host(), localHostName))
        return std::nullopt;
    // The path by its bytes: a folder whose name is not UTF-8 is reported
    // percent-encoded, byte by byte.
    const QString path = NativePath::decode(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
    // A URL such as "file:tmp" gets this far with a relative path, which would have no known
    // starting point.
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    return path;
}

QString TerminalSessionHelpers::exitDescription(std::optional<int> waitStatus)
{
    if (!waitStatus)
        return QStringLiteral("exit ?");
    const int status = *waitStatus;
    // The low seven bits of a wait status hold the signal, 0 meaning a normal exit, with the exit
    // code in the next byte. So 9 gives "killed SIGKILL", 256 gives "exit 1", and 139 is 128 + 11:
    // the core-dump bit is masked off and "killed SIGSEGV" remains.
    const int signal = status & 127;
    if (signal >= 1 && signal <= 126)
        return QStringLiteral("killed ") + signalName(signal);
    return QStringLiteral("exit %1").arg((status >> 8) & 255);
}

std::optional<QString> TerminalSessionHelpers::normalizedCustomTitle(const std::optional<QString>& text)
{
    // simplified() trims the ends and turns inner runs of white space, line breaks included, into
    // one space, so a pasted name of several lines fits on a tab.
    const QString joined = text.value_or(QString()).simplified();
    if (joined.isEmpty())
        return std::nullopt;
    return limitedTitle(joined);
}

QStringList TerminalSessionHelpers::sessionEnvironment(const QStringList& base,
    const QMap<QString, QString>& appEnvironment, const std::optional<QString>& appVersion)
{
    // Works on a copy and replaces entries by name, so the application's LANG wins over the one in
    // the base list. An empty or missing value leaves the base entry alone.
    QStringList entries = base;
    for (const char* name : {"LANG", "SSH_AUTH_SOCK", "TMPDIR"}) {
        const QString value = appEnvironment.value(QLatin1String(name));
        if (!value.isEmpty())
            upsert(entries, QLatin1String(name), value);
    }
    upsert(entries, QStringLiteral("TERM_PROGRAM"), QStringLiteral("Morwick"));
    if (appVersion && !appVersion->isEmpty())
        upsert(entries, QStringLiteral("TERM_PROGRAM_VERSION"), *appVersion);
    return entries;
}

QStringList TerminalSessionHelpers::baseEnvironment(const QString& terminalType, bool trueColor,
    const QMap<QString, QString>& appEnvironment)
{
    QStringList entries;
    entries.append(QStringLiteral("TERM=") + terminalType);
    if (trueColor)
        entries.append(QStringLiteral("COLORTERM=truecolor"));
    entries.append(localeIsInstalled("en_US.UTF-8") ? QStringLiteral("LANG=en_US.UTF-8")
                                                    : QStringLiteral("LANG=C.UTF-8"));
    // Who the user is, and what a shell needs to start graphical programs
    // of the desktop session.
    for (const char* name : {"LOGNAME", "USER", "HOME", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR",
             "DBUS_SESSION_BUS_ADDRESS"}) {
        // Looks for presence, not content: a variable set to an empty string is passed on as
        // "NAME=", while sessionEnvironment() skips empty values.
        const auto found = appEnvironment.constFind(QLatin1String(name));
        if (found != appEnvironment.constEnd())
            entries.append(QLatin1String(name) + QLatin1Char('=') + found.value());
    }
    return entries;
}

QStringList TerminalSessionHelpers::inheritedEnvironment(const QStringList& terminalEntries,
    const QMap<QString, QString>& appEnvironment)
{
    // The editor's own terminal variables when it was started from another
    // terminal, that terminal's size (which programs prefer to asking the
    // terminal they run on), and the tokens the desktop gave the editor for
    // its first window, which a program started in the shell would claim.
    static const QStringList withheld{QStringLiteral("TERM"), QStringLiteral("COLORTERM"),
        QStringLiteral("TERM_PROGRAM"), QStringLiteral("TERM_PROGRAM_VERSION"), QStringLiteral("LINES"),
        QStringLiteral("COLUMNS"), QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("XDG_ACTIVATION_TOKEN")};
    // The withheld names are checked against the application's variables alone, so a TERM among
    // the terminal's entries stays.
    QStringList entries = terminalEntries;
    QSet<QString> named;
    // Everything up to the first "=" is the name, so a value that contains "=" itself does no harm
    // here.
    for (const QString& entry : terminalEntries)
        named.insert(entry.section(QLatin1Char('='), 0, 0));
    for (auto variable = appEnvironment.constBegin(); variable != appEnvironment.constEnd(); ++variable) {
        if (!named.contains(variable.key()) && !withheld.contains(variable.key()))
            entries.append(variable.key() + QLatin1Char('=') + variable.value());
    }
    return entries;
}

QMap<QString, QString> TerminalSessionHelpers::processEnvironment()
{
    QMap<QString, QString> result;
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& key : environment.keys())
        result.insert(key, environment.value(key));
    return result;
}

double TerminalSessionHelpers::defaultDrawerHeight()
{
    return TerminalDrawerHeight::defaultHeight();
}

double TerminalSessionHelpers::minimumDrawerHeight()
{
    return TerminalDrawerHeight::minimumHeight();
}

} // namespace morwick
