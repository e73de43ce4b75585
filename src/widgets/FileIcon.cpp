/*
 * Turns a file name into a glyph and colour by trying ever looser matches, then paints the result.
 * The last path component, lower-cased to suit the table keys, is looked up as a whole name, by
 * its suffixes, through the language detector and by the part before its first dot; the first hit
 * wins. A style keeps its colour unresolved until draw() asks for the current one, and the kind of
 * mark it holds picks the symbol or the font path there.
 */
#include "widgets/FileIcon.h"

#include "core/ChromeMetrics.h"
#include "core/SyntaxLanguage.h"
#include "core/SystemSymbols.h"
#include "core/Theme.h"
#include "widgets/IconFont.h"
#include "widgets/IconGlyphs.h"

#include <QHash>
#include <QRectF>

namespace morwick {

namespace {

FileIcon::Style styleOf(const IconGlyphs::Mark& mark) { return {mark.glyph, mark.color}; }

// The languages whose identifiers are not keys of the extension table
// themselves, with the extension the table lists them under.
const QHash<QString, QString>& extensionByLanguage()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("clojure"), QStringLiteral("clj")},
        {QStringLiteral("csharp"), QStringLiteral("cs")},
        {QStringLiteral("haskell"), QStringLiteral("hs")},
        {QStringLiteral("javascript"), QStringLiteral("js")},
        {QStringLiteral("kotlin"), QStringLiteral("kt")},
        {QStringLiteral("objectivec"), QStringLiteral("m")},
        {QStringLiteral("perl"), QStringLiteral("pl")},
        {QStringLiteral("python"), QStringLiteral("py")},
        {QStringLiteral("ruby"), QStringLiteral("rb")},
        {QStringLiteral("rust"), QStringLiteral("rs")},
        {QStringLiteral("typescript"), QStringLiteral("ts")},
    };
    return table;
}

// The extension-table mark of the language the detector names for a file
// name (its whole name, then its extension; never its text).
const IconGlyphs::Mark* markOfLanguage(const QString& name)
{
    const std::optional<QString> language = SyntaxLanguage::identifier(name);
    if (!language)
        return nullptr;
    // A language without an entry is its own key, so only identifiers that differ from the table's
    // extension need listing.
    const QString key = extensionByLanguage().value(*language, *language);
    const auto found = IconGlyphs::byExtension().constFind(key);
    // The pointer leads into a table that lives as long as the process and is not modified, so
    // callers may hold it without owning it.
    return found == IconGlyphs::byExtension().constEnd() ? nullptr : &*found;
}

} // namespace

FileIcon::Style FileIcon::style(const QString& path)
{
    const QString name = SyntaxLanguage::lastPathComponent(path).toLower();
    const QHash<QString, IconGlyphs::Mark>& byFilename = IconGlyphs::byFilename();
    const QHash<QString, IconGlyphs::Mark>& byExtension = IconGlyphs::byExtension();
    if (const auto found = byFilename.constFind(name); found != byFilename.constEnd())
        return styleOf(*found);

    // The longest suffix first: "button.test.tsx" is a test before it is tsx.
    const QStringList parts = name.split(QLatin1Char('.'));
    // Starts at 1 because the whole name has been tried above: "button.test.tsx" gives "test.tsx",
    // then "tsx". A name without a dot has one part and skips the loop.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString suffix = parts.mid(i).join(QLatin1Char('.'));
        if (const auto found = byExtension.constFind(suffix); found != byExtension.constEnd())
            return styleOf(*found);
    }
    if (const IconGlyphs::Mark* mark = markOfLanguage(name))
        return styleOf(*mark);
    // Without a dot, the first part is the whole name, which has already failed both lookups.
    if (parts.size() >= 2) {
        // "dockerfile.dev", "podfile.orig": the name before the first dot.
        if (const auto found = byFilename.constFind(parts.first()); found != byFilename.constEnd())
            return styleOf(*found);
        if (const IconGlyphs::Mark* mark = markOfLanguage(parts.first()))
            return styleOf(*mark);
    }
    return unknown();
}

const FileIcon::Style& FileIcon::folder()
{
    static const Style style{Symbol{QStringLiteral("folder.fill")}, Theme::systemSecondaryLabel()};
    return style;
}

const FileIcon::Style& FileIcon::unknown()
{
    static const Style style = styleOf(IconGlyphs::unknown());
    return style;
}

void FileIcon::draw(QPainter& painter, const QRectF& box, const Style& style, double size, const QString& description)
{
    const QColor color = style.color.current();
    if (const auto* symbol = std::get_if<Symbol>(&style.mark)) {
        // Symbols are scaled for the interface here, while the glyph branch passes the unscaled
        // size on, since IconFont::image() does the scaling itself. Scaling before the branch
        // would enlarge glyphs twice.
        const double side = Chrome::size(size, 9);
        const QRectF symbolBox(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
        SystemSymbols::draw(painter, symbol->name, symbolBox, color, 1);
        return;
    }
    if (const std::optional<IconFont::Image> image = IconFont::image(std::get<char32_t>(style.mark), size, description))
        IconFont::draw(painter, *image, box, color);
}

} // namespace morwick
