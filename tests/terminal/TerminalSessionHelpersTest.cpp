/*
 * Checks the TerminalSessionHelpers functions one at a time, by plain input and expected output,
 * with no shell started. They cover the text shown for a session (titles and how its shell ended),
 * the folder a shell reports, the choice of shell, and the environment lists. Titles and folder
 * reports run from tables whose row names become test names. The environment, where a function
 * needs one, is passed in as a map, so the tests needn't change the process's own.
 */
#include "terminal/TerminalSessionHelpers.h"

#include "platform/NativePath.h"

#include <QDir>
#include <QSet>

#include <gtest/gtest.h>

using namespace morwick;
namespace H = morwick::TerminalSessionHelpers;

namespace {

struct TitleRow {
    // Becomes part of the test's name, so it must be unique in its table and hold only letters,
    // digits and underscores.
    const char* name;
    QString input;
    QString expected;
};

class ShortTitle : public testing::TestWithParam<TitleRow> {};

TEST_P(ShortTitle, ShortensAsATabShowsIt)
{
    EXPECT_EQ(H::shortDisplayTitle(GetParam().input), GetParam().expected);
}

// The text after the colon is taken first, then the last part of a path, but only when there is no
// blank: "user@host:~/work" gives "work", while a blank after the colon keeps " ~/work" whole. The
// limit is 128 characters with the ellipsis counted in, so 129 letters become 127 and the
// ellipsis.
INSTANTIATE_TEST_SUITE_P(Titles, ShortTitle,
    testing::Values(TitleRow{"prompt_keeps_directory", "user@host:~/work", "work"},
        TitleRow{"text_after_colon_is_not_trimmed_again", "user@host: ~/work", " ~/work"},
        TitleRow{"command_with_blank_kept", "vim notes.txt", "vim notes.txt"},
        TitleRow{"relative_path_last_component", "src/app/main.c", "main.c"},
        TitleRow{"path_with_blank_kept", "make -C src/app", "make -C src/app"},
        TitleRow{"empty_after_colon", "user@host:", ""},
        TitleRow{"blanks_only", "   ", ""},
        TitleRow{"absolute_path", "/usr/local/bin", "bin"},
        TitleRow{"length_128_kept", QString(128, QLatin1Char('a')), QString(128, QLatin1Char('a'))},
        TitleRow{"length_129_cut", QString(129, QLatin1Char('a')), QString(127, QLatin1Char('a')) + QChar(0x2026)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShortTitle, TildeIsTheHomeFoldersName)
{
    // The home folder differs between machines, so the expected name is worked out here instead of
    // standing in the table.
    EXPECT_EQ(H::shortDisplayTitle(QStringLiteral("~")), QDir(QDir::homePath()).dirName());
}

struct ReportRow {
    const char* name;
    // Without a value the shell has reported nothing, which is not the same as a blank report,
    // though both must give no folder.
    std::optional<QString> report;
    std::optional<QString> expected;
};

class DirectoryReport : public testing::TestWithParam<ReportRow> {};

TEST_P(DirectoryReport, GivesTheLocalPathOrNone)
{
    // "box" is this machine's own name; the row with "Box.local." shows that case, the ".local"
    // ending and a final dot don't matter when hosts are compared.
    EXPECT_EQ(H::directoryFromHostReport(GetParam().report, QStringLiteral("box")), GetParam().expected);
}

// Paths from another host or scheme give none, because they wouldn't name a folder on this
// machine. A lone E9 byte is not valid UTF-8, so that row's expected value goes through
// NativePath::decode, which must yield the same string as the helper.
INSTANTIATE_TEST_SUITE_P(Reports, DirectoryReport,
    testing::Values(ReportRow{"no_host", QStringLiteral("file:///Users/me/src"), QStringLiteral("/Users/me/src")},
        ReportRow{"localhost", QStringLiteral("file://localhost/tmp"), QStringLiteral("/tmp")},
        ReportRow{"own_name_local_dot", QStringLiteral("file://Box.local./tmp"), QStringLiteral("/tmp")},
        ReportRow{"other_host", QStringLiteral("file://other/tmp"), std::nullopt},
        ReportRow{"other_scheme", QStringLiteral("ssh://localhost/tmp"), std::nullopt},
        ReportRow{"no_scheme", QStringLiteral("/tmp"), std::nullopt},
        ReportRow{"empty_path", QStringLiteral("file://localhost"), std::nullopt},
        ReportRow{"percent_decoded", QStringLiteral("file:///a%20b"), QStringLiteral("/a b")},
        ReportRow{"utf8_decoded", QStringLiteral("file:///caf%C3%A9"), QStringLiteral("/caf\u00e9")},
        // A folder whose name is not UTF-8 keeps its bytes.
        ReportRow{"bytes_kept", QStringLiteral("file:///p%E9n"), NativePath::decode("/p\xe9n")},
        ReportRow{"blank", QStringLiteral("  "), std::nullopt},
        ReportRow{"absent", std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The numbers are raw wait statuses: the exit code is in the second byte and the signal in the low
// seven bits. So 256 is exit code 1 and 9 is SIGKILL. In 127 all seven bits are set, which marks
// no killing signal, and its second byte is 0. Signal 30 means different things on different
// systems and keeps its number.
TEST(ExitDescription, TellsHowTheShellEnded)
{
    EXPECT_EQ(H::exitDescription(0), QStringLiteral("exit 0"));
    EXPECT_EQ(H::exitDescription(256), QStringLiteral("exit 1"));
    EXPECT_EQ(H::exitDescription(9), QStringLiteral("killed SIGKILL"));
    EXPECT_EQ(H::exitDescription(11), QStringLiteral("killed SIGSEGV"));
    EXPECT_EQ(H::exitDescription(30), QStringLiteral("killed signal 30"));
    EXPECT_EQ(H::exitDescription(127), QStringLiteral("exit 0"));
    EXPECT_EQ(H::exitDescription(std::nullopt), QStringLiteral("exit ?"));
}

// 0 and 1 both give the bare name, and a number appears from 2 on. Without a shell path the name
// falls back to "shell".
TEST(SessionTitle, NumbersFromTheSecondSession)
{
    EXPECT_EQ(H::defaultSessionTitle(QStringLiteral("/bin/zsh"), std::nullopt, 0), QStringLiteral("zsh"));
    EXPECT_EQ(H::defaultSessionTitle(QStringLiteral("/bin/zsh"), QStringLiteral("work"), 1), QStringLiteral("zsh"));
    EXPECT_EQ(H::defaultSessionTitle(QStringLiteral("/bin/zsh"), std::nullopt, 2), QStringLiteral("zsh 2"));
    EXPECT_EQ(H::defaultSessionTitle(QString(), std::nullopt, 1), QStringLiteral("shell"));
}

TEST(CustomTitle, CollapsesBlanksAndEmptyMeansNone)
{
    EXPECT_EQ(H::normalizedCustomTitle(QStringLiteral("  build   logs  ")), QStringLiteral("build logs"));
    // Blanks alone give no title at all rather than an empty one, so callers have a single case to
    // test for.
    EXPECT_EQ(H::normalizedCustomTitle(QStringLiteral("   ")), std::nullopt);
    EXPECT_EQ(H::normalizedCustomTitle(std::nullopt), std::nullopt);
}

TEST(DefaultShell, ComesFromShellThenTheSystem)
{
    EXPECT_EQ(H::defaultShell({{QStringLiteral("SHELL"), QStringLiteral("/usr/local/bin/fish")}}),
        QStringLiteral("/usr/local/bin/fish"));
    // A SHELL of blanks counts as not set. What comes instead depends on the system, so only an
    // absolute path is asked for.
    const QString fallback = H::defaultShell({{QStringLiteral("SHELL"), QStringLiteral("   ")}});
    EXPECT_TRUE(fallback.startsWith(QLatin1Char('/')));
    EXPECT_FALSE(fallback.trimmed().isEmpty());
}

TEST(SessionEnvironment, UpsertsInPlaceAndAppends)
{
    const QStringList base{QStringLiteral("TERM=xterm-256color"), QStringLiteral("LANG=en_US.UTF-8"),
        QStringLiteral("HOME=/home/me")};
    // LANG is replaced where it stands, keeping the order of the base list. The empty
    // SSH_AUTH_SOCK adds no entry, and the program's name and version go to the end.
    const QStringList result = H::sessionEnvironment(base,
        {{QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8")}, {QStringLiteral("SSH_AUTH_SOCK"), QString()}},
        QStringLiteral("1.2"));
    EXPECT_EQ(result,
        (QStringList{QStringLiteral("TERM=xterm-256color"), QStringLiteral("LANG=de_DE.UTF-8"),
            QStringLiteral("HOME=/home/me"), QStringLiteral("TERM_PROGRAM=Morwick"),
            QStringLiteral("TERM_PROGRAM_VERSION=1.2")}));
    // An empty LANG leaves the base entry; no version, no version entry.
    const QStringList plain = H::sessionEnvironment(base, {{QStringLiteral("LANG"), QString()}}, std::nullopt);
    EXPECT_EQ(plain, base + QStringList{QStringLiteral("TERM_PROGRAM=Morwick")});
}

TEST(BaseEnvironment, HoldsTheTerminalAndTheUsersSessionOnly)
{
    const QStringList result = H::baseEnvironment(QStringLiteral("xterm-256color"), true,
        {{QStringLiteral("USER"), QStringLiteral("me")}, {QStringLiteral("DISPLAY"), QStringLiteral(":1")},
            {QStringLiteral("SECRET_TOKEN"), QStringLiteral("x")}, {QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("/run/user/1")}});
    // value() gives an empty string past the end, so a list that is too short fails the comparison
    // instead of stopping the run.
    EXPECT_EQ(result.value(0), QStringLiteral("TERM=xterm-256color"));
    EXPECT_EQ(result.value(1), QStringLiteral("COLORTERM=truecolor"));
    // Which of the two locales is used may vary, so either will do.
    EXPECT_TRUE(result.value(2) == QStringLiteral("LANG=en_US.UTF-8") || result.value(2) == QStringLiteral("LANG=C.UTF-8"));
    EXPECT_TRUE(result.contains(QStringLiteral("USER=me")));
    EXPECT_TRUE(result.contains(QStringLiteral("DISPLAY=:1")));
    EXPECT_TRUE(result.contains(QStringLiteral("XDG_RUNTIME_DIR=/run/user/1")));
    // Joining the entries finds the name anywhere in the list, whatever its value.
    EXPECT_FALSE(result.join(QLatin1Char(' ')).contains(QStringLiteral("SECRET_TOKEN")));
}

TEST(InheritedEnvironment, KeepsTheEditorsAndSetsTheTerminalsOwnOverIt)
{
    const QMap<QString, QString> editor{{QStringLiteral("PATH"), QStringLiteral("/usr/bin")},
        {QStringLiteral("EDITOR"), QStringLiteral("vi")}, {QStringLiteral("LC_TIME"), QStringLiteral("de_DE.UTF-8")},
        {QStringLiteral("TERM"), QStringLiteral("vt100")}, {QStringLiteral("COLORTERM"), QStringLiteral("24bit")},
        {QStringLiteral("TERM_PROGRAM_VERSION"), QStringLiteral("9")}, {QStringLiteral("COLUMNS"), QStringLiteral("7")},
        {QStringLiteral("LINES"), QStringLiteral("3")}, {QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("id")},
        {QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("token")}};
    const QStringList own{QStringLiteral("TERM=xterm-256color"), QStringLiteral("TERM_PROGRAM=Morwick")};
    // The editor's TERM gives way to the terminal's own. COLORTERM, TERM_PROGRAM_VERSION, the
    // window size and the startup tokens are left out even though own has no entry for them, as
    // they describe the editor's surroundings and not this terminal.
    const QStringList result = H::inheritedEnvironment(own, editor);
    EXPECT_EQ(result.mid(0, 2), own);
    // Compared as a set, since the order of the inherited entries doesn't matter; only the
    // terminal's own must come first.
    EXPECT_EQ(QSet<QString>(result.begin() + 2, result.end()),
        (QSet<QString>{QStringLiteral("PATH=/usr/bin"), QStringLiteral("EDITOR=vi"), QStringLiteral("LC_TIME=de_DE.UTF-8")}));
}

} // namespace
