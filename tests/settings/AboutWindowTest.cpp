/*
 * Checks the version line, the list of third-party components with their licences, and the window
 * that shows name and version. The text checks compare against AppVersion and the entries
 * themselves, so a new version needs no change here. The window tests show a controller's window
 * first, then read its widgets or send it a command.
 */
#include "settings/AboutWindowController.h"

#include "core/AppVersion.h"
#include "platform/commands/CommandRouter.h"
#include "settings/Acknowledgements.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

using namespace morwick;

TEST(Acknowledgements, VersionsComeFromTheBuild)
{
    EXPECT_EQ(Acknowledgements::shortVersion(), AppVersion::shortVersion());
    EXPECT_EQ(Acknowledgements::buildNumber(), AppVersion::buildNumber());
    // For version 1.2 and build 34 the line reads "Version 1.2 (34)".
    EXPECT_EQ(Acknowledgements::versionLine(), QStringLiteral("Version ") + AppVersion::shortVersion()
                                                    + QStringLiteral(" (") + AppVersion::buildNumber() + QLatin1Char(')'));
}

TEST(Acknowledgements, EveryComponentHasItsVersionSourceAndLicence)
{
    const QList<Acknowledgements::Entry>& entries = Acknowledgements::entries();
    QStringList names;
    for (const Acknowledgements::Entry& entry : entries) {
        names << entry.name;
        EXPECT_FALSE(entry.version.isEmpty()) << qPrintable(entry.name);
        EXPECT_TRUE(entry.source.startsWith(QStringLiteral("https://"))) << qPrintable(entry.name);
        // A bare licence name or a link would be shorter than this, so the entry has to carry a
        // longer text.
        EXPECT_GT(entry.licence.size(), 200) << qPrintable(entry.name);
        // The notice adds its own line breaks between entries; one at the end of a licence would
        // widen the gap.
        EXPECT_FALSE(entry.licence.endsWith(QLatin1Char('\n'))) << qPrintable(entry.name);
    }
    // The names are joined and searched for a part, so an entry may have a longer name than the
    // one listed here. The "|" keeps two neighbouring names from forming a match together.
    for (const char* used : {"Qt", "ICU", "JavaScriptCore", "highlight.js", "highlightjs-zig", "Nerd Font", "libvterm",
                             "cmark-gfm", "libsodium"})
        EXPECT_TRUE(names.join(QLatin1Char('|')).contains(QLatin1String(used))) << used;
}

TEST(Acknowledgements, TheNoticeJoinsTheEntriesInTheirFourFieldForm)
{
    const QList<Acknowledgements::Entry> two = {
        {QStringLiteral("A"), QStringLiteral("1.0"), QStringLiteral("https://a.example"), QStringLiteral("Licence A")},
        {QStringLiteral("B"), QStringLiteral("2.0"), QStringLiteral("https://b.example"), QStringLiteral("Licence B")}};
    // One blank line separates the source from the licence, and two separate the entries. Nothing
    // follows the last licence.
    EXPECT_EQ(Acknowledgements::noticeText(two),
              QStringLiteral("A 1.0\nhttps://a.example\n\nLicence A\n\n\nB 2.0\nhttps://b.example\n\nLicence B"));
    // Without an argument the notice is built from entries(), so it starts and ends with the first
    // and last of them.
    const QString notice = Acknowledgements::noticeText();
    EXPECT_TRUE(notice.startsWith(Acknowledgements::entries().first().name + QLatin1Char(' ')));
    EXPECT_TRUE(notice.endsWith(Acknowledgements::entries().last().licence));
}

TEST(AboutWindow, ShowsTheNameAndVersionAtItsContentsSize)
{
    AboutWindowController about;
    about.showWindow();
    QWidget* window = about.window();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("About Morwick"));
    EXPECT_EQ(about.nameLabel()->text(), QStringLiteral("Morwick"));
    EXPECT_EQ(about.versionLabel()->text(), Acknowledgements::versionLine());
    EXPECT_EQ(about.iconView()->size(), QSize(64, 64));
    EXPECT_FALSE(about.iconView()->pixmap().isNull());
    EXPECT_GE(window->width(), 280);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    // Adds up the column from top to bottom: margin, icon, gap, name, gap, version, margin. With
    // label heights of 20 and 16 that is 28 + 64 + 16 + 20 + 4 + 16 + 28 = 176. The size hints are
    // read at run time because they depend on the font.
    const int expectedHeight = 28 + 64 + 16 + about.nameLabel()->sizeHint().height() + 4
        + about.versionLabel()->sizeHint().height() + 28;
    EXPECT_EQ(window->height(), expectedHeight);
    EXPECT_NE(window->height(), 200);
}

TEST(AboutWindow, CloseTabClosesTheWindow)
{
    AboutWindowController about;
    about.showWindow();
    ASSERT_TRUE(about.window()->isVisible());
    // The result tells that something took the command; without it, the next check would say
    // little about the route.
    ASSERT_TRUE(CommandRouter::send(QStringLiteral("closeTab:"), nullptr, about.window()));
    // The controller still has to hand out the window after closing, since it is asked for its
    // visibility here.
    EXPECT_FALSE(about.window()->isVisible());
}
