/*
 * Supplies the version line and assembles the notice text from a table of components. Each entry
 * joins a name, version and source address with a licence text read from the application's
 * resources. The table is built on the first call of entries() and kept, and noticeText() formats
 * it without changing it.
 */
#include "settings/Acknowledgements.h"

#include "core/AppVersion.h"

#include <QFile>
#include <QStringList>

#include <sodium.h>
#include <unicode/uvernum.h>

namespace morwick::Acknowledgements {

QString shortVersion()
{
    return AppVersion::shortVersion();
}

QString buildNumber()
{
    return AppVersion::buildNumber();
}

QString versionLine()
{
    // Version 0.1.0 with build 1 reads "Version 0.1.0 (1)".
    return QStringLiteral("Version ") + shortVersion() + QStringLiteral(" (") + buildNumber() + QLatin1Char(')');
}

namespace {

// Reads one licence by its file's base name. A resource that cannot be opened gives an empty text,
// so the entry still appears, with nothing below its source.
QString licence(const char* name)
{
    QFile file(QStringLiteral(":/resources/licenses/") + QLatin1String(name) + QStringLiteral(".txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    // Trailing line breaks are cut so that only the separators in noticeText decide the space
    // between entries.
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

} // namespace

const QList<Entry>& entries()
{
    // A function-local static is initialised once, even with concurrent first calls, so the
    // licence files are read a single time. The libsodium and Qt versions are asked of the
    // libraries loaded at run time; the others are fixed at compile time, so a replaced shared
    // library does not change them. The order here is the order of the notice.
    static const QList<Entry> table = {
        {QStringLiteral("highlight.js"), QStringLiteral(MORWICK_HIGHLIGHTJS_VERSION),
         QStringLiteral("https://github.com/highlightjs/highlight.js"), licence("highlightjs")},
        {QStringLiteral("highlightjs-zig"), QStringLiteral(MORWICK_HIGHLIGHTJS_ZIG_VERSION),
         QStringLiteral("https://notabug.org/Ash/highlightjs-zig"), licence("highlightjs-zig")},
        {QStringLiteral("Symbols Nerd Font (pure-nerd-font)"), QStringLiteral(MORWICK_NERD_FONT_VERSION),
         QStringLiteral("https://github.com/azurity/pure-nerd-font"), licence("nerd-fonts")},
        {QStringLiteral("libvterm"), QStringLiteral(MORWICK_VTERM_VERSION),
         QStringLiteral("https://www.leonerd.org.uk/code/libvterm/"), licence("libvterm")},
        {QStringLiteral("libsodium"), QString::fromLatin1(sodium_version_string()),
         QStringLiteral("https://github.com/jedisct1/libsodium"), licence("libsodium")},
        {QStringLiteral("Qt"), QString::fromLatin1(qVersion()), QStringLiteral("https://code.qt.io/"), licence("qt")},
        {QStringLiteral("ICU"), QStringLiteral(U_ICU_VERSION), QStringLiteral("https://github.com/unicode-org/icu"),
         licence("icu")},
        {QStringLiteral("JavaScriptCore (WebKitGTK)"), QStringLiteral(MORWICK_JSC_VERSION),
         QStringLiteral("https://webkitgtk.org/"), licence("javascriptcore")},
        {QStringLiteral("cmark-gfm"), QStringLiteral(MORWICK_CMARKGFM_VERSION),
         QStringLiteral("https://github.com/github/cmark-gfm"), licence("cmark-gfm")},
    };
    return table;
}

QString noticeText(const QList<Entry>& list)
{
    QStringList rows;
    rows.reserve(list.size());
    for (const Entry& entry : list)
        rows << entry.name + QLatin1Char(' ') + entry.version + QLatin1Char('\n') + entry.source + QStringLiteral("\n\n")
                + entry.licence;
    // join puts the separator between entries only, so the text does not end in blank lines and an
    // empty list gives an empty text.
    return rows.join(QStringLiteral("\n\n\n"));
}

QString noticeText()
{
    return noticeText(entries());
}

} // namespace morwick::Acknowledgements
