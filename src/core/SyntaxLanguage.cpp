/*
 * Works out a document's syntax language from its path, or failing that from the interpreter named
 * in its first line. One table of rows feeds both the list of languages and three hash tables,
 * which are built on first use and map file names, extensions and interpreters to identifiers.
 * identifier() tries the whole file name, then the extension, then the shebang line, and stops at
 * the first match.
 */
#include "core/SyntaxLanguage.h"

#include <vector>

namespace morwick {

namespace {

// Keys in the three lists have to be lower case, because the lookups lower-case what they search
// for and the tables store the keys as written.
struct Row {
    const char* identifier;
    const char* displayName;
    std::vector<const char*> extensions;
    std::vector<const char*> fileNames;
    std::vector<const char*> interpreters;
};

// One row per language, in menu order.
const std::vector<Row>& rows()
{
    static const std::vector<Row> table{
        {"c", "C", {"c", "h"}, {}, {}},
        {"csharp", "C#", {"cs"}, {}, {}},
        {"cpp", "C++", {"cpp", "cc", "cxx", "hpp", "hh"}, {}, {}},
        {"clojure", "Clojure", {"clj", "cljs", "cljc", "edn"}, {}, {"clojure", "bb"}},
        {"css", "CSS", {"css"}, {}, {}},
        {"dart", "Dart", {"dart"}, {}, {"dart"}},
        {"diff", "Diff", {"diff", "patch"}, {}, {}},
        {"go", "Go", {"go"}, {}, {}},
        {"graphql", "GraphQL", {"graphql", "gql"}, {}, {}},
        {"haskell", "Haskell", {"hs"}, {}, {"runhaskell", "runghc"}},
        {"xml", "HTML / XML", {"html", "htm", "xml", "svg", "plist"}, {}, {}},
        {"ini", "INI / TOML", {"ini", "toml", "cfg"}, {}, {}},
        {"java", "Java", {"java"}, {}, {}},
        {"javascript", "JavaScript", {"js", "jsx", "mjs", "cjs"}, {}, {"node", "deno", "bun"}},
        {"json", "JSON", {"json"}, {}, {}},
        {"kotlin", "Kotlin", {"kt", "kts"}, {}, {}},
        {"less", "Less", {"less"}, {}, {}},
        {"lua", "Lua", {"lua", "lua_"}, {}, {"lua"}},
        {"makefile", "Makefile", {"makefile", "mk"}, {"makefile"}, {"make", "gmake"}},
        {"markdown", "Markdown", {"md", "markdown", "mdown", "mkd"}, {}, {}},
        {"objectivec", "Objective-C", {"m", "mm"}, {}, {}},
        {"perl", "Perl", {"pl", "pm"}, {}, {"perl"}},
        {"php", "PHP", {"php"}, {}, {"php"}},
        {"python", "Python", {"py", "pyw"}, {}, {"python"}},
        {"r", "R", {"r"}, {}, {"rscript"}},
        {"ruby", "Ruby", {"rb", "ruby", "gemfile", "rake"}, {"gemfile", "rakefile", "podfile"}, {"ruby"}},
        {"rust", "Rust", {"rs"}, {}, {}},
        {"scala", "Scala", {"scala", "sc", "sbt"}, {}, {"scala", "scala-cli"}},
        {"scss", "SCSS", {"scss"}, {}, {}},
        {"bash", "Shell", {"sh", "bash", "zsh", "command"}, {"dockerfile", ".bashrc", ".zshrc", ".profile"},
            {"sh", "bash", "zsh", "ksh", "dash", "fish"}},
        {"sql", "SQL", {"sql"}, {}, {}},
        {"swift", "Swift", {"swift"}, {}, {"swift"}},
        {"typescript", "TypeScript", {"ts", "tsx", "mts"}, {}, {}},
        {"yaml", "YAML", {"yml", "yaml"}, {}, {}},
        {"zig", "Zig", {"zig", "zon"}, {}, {}},
    };
    return table;
}

enum class Column { extensions, fileNames, interpreters };

QHash<QString, QString> tableOf(Column column)
{
    QHash<QString, QString> table;
    for (const Row& row : rows()) {
        const auto& keys = column == Column::extensions ? row.extensions
            : column == Column::fileNames              ? row.fileNames
                                                       : row.interpreters;
        // A key listed in two rows would go to the later one, as insert() replaces the earlier
        // value.
        for (const char* key : keys)
            table.insert(QString::fromLatin1(key), QString::fromLatin1(row.identifier));
    }
    return table;
}

// Carriage return has to be among these: in a file with "\r\n" line ends it would otherwise stick
// to the last word of the shebang line and spoil the interpreter lookup.
bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

QString lastComponentLowered(QStringView word)
{
    // Without a slash the index is -1, so the word is taken from position 0, whole.
    const qsizetype slash = word.lastIndexOf(u'/');
    return word.mid(slash + 1).toString().toLower();
}

} // namespace

const std::vector<SyntaxLanguage::Language>& SyntaxLanguage::all()
{
    static const std::vector<Language> languages = [] {
        std::vector<Language> result;
        for (const Row& row : rows())
            result.push_back({QString::fromLatin1(row.identifier), QString::fromUtf8(row.displayName)});
        return result;
    }();
    return languages;
}

const QHash<QString, QString>& SyntaxLanguage::byFilename()
{
    static const QHash<QString, QString> table = tableOf(Column::fileNames);
    return table;
}

const QHash<QString, QString>& SyntaxLanguage::byExtension()
{
    static const QHash<QString, QString> table = tableOf(Column::extensions);
    return table;
}

const QHash<QString, QString>& SyntaxLanguage::byInterpreter()
{
    static const QHash<QString, QString> table = tableOf(Column::interpreters);
    return table;
}

std::optional<QString> SyntaxLanguage::identifier(
    const std::optional<QString>& path, const std::optional<QString>& text)
{
    if (path) {
        // The full name goes first because some names have no extension to go by: "Dockerfile"
        // gives "bash", and so does ".bashrc", whose leading dot pathExtension() does not count.
        if (const auto hit = byFilename().constFind(lastPathComponent(*path).toLower()); hit != byFilename().cend())
            return *hit;
        const QString extension = pathExtension(*path).toLower();
        if (!extension.isEmpty()) {
            if (const auto hit = byExtension().constFind(extension); hit != byExtension().cend())
                return *hit;
        }
    }
    // Reached without a path as well as with one that matched nothing, so a script saved without
    // an extension is still recognised by its text.
    if (!text)
        return std::nullopt;
    return identifierForShebang(*text);
}

// "#!/usr/bin/env -S python3.12 -u" splits into four words. The first ends in "env", "-S" is
// skipped as an option, and "python3.12" is not in the table, so its version is cut off and
// "python" matches.
std::optional<QString> SyntaxLanguage::identifierForShebang(QStringView text)
{
    if (!text.startsWith(u"#!"))
        return std::nullopt;
    qsizetype end = 2;
    while (end < text.size() && !isLineBreak(text[end]))
        ++end;
    const QStringView line = text.mid(2, end - 2);

    // Words are separated by spaces and tabs only.
    std::vector<QStringView> words;
    qsizetype start = 0;
    // Runs one step past the end so that the last word is closed like the others. The `i > start`
    // test drops the empty words between repeated blanks.
    for (qsizetype i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == u' ' || line[i] == u'\t') {
            if (i > start)
                words.push_back(line.mid(start, i - start));
            start = i + 1;
        }
    }
    if (words.empty())
        return std::nullopt;

    QString name = lastComponentLowered(words.front());
    if (name == QLatin1String("env")) {
        // The first word that is neither an option nor an assignment; option
        // arguments are not told apart from the interpreter.
        std::optional<QString> found;
        for (size_t i = 1; i < words.size(); ++i) {
            if (words[i].startsWith(u'-') || words[i].contains(u'='))
                continue;
            found = lastComponentLowered(words[i]);
            break;
        }
        // A line with "env" but no program after it names no interpreter.
        if (!found)
            return std::nullopt;
        name = *found;
    }

    // The full name is tried before any digits are cut, so an entry that ends in a digit would
    // still match.
    if (const auto hit = byInterpreter().constFind(name); hit != byInterpreter().cend())
        return *hit;
    // "python3.12", "perl5", "ruby2.7": strip a trailing version.
    qsizetype length = name.size();
    while (length > 0 && (name[length - 1].isNumber() || name[length - 1] == u'.'))
        --length;
    // Nothing was cut off, so a second lookup would only repeat the first.
    if (length == name.size())
        return std::nullopt;
    if (const auto hit = byInterpreter().constFind(name.left(length)); hit != byInterpreter().cend())
        return *hit;
    return std::nullopt;
}

// No identifier means plain text. One that is not in the table is shown as it is, so a caller
// always has something to display.
QString SyntaxLanguage::displayName(const std::optional<QString>& identifier)
{
    if (!identifier)
        return QStringLiteral("Plain Text");
    for (const Language& language : all()) {
        if (language.identifier == *identifier)
            return language.displayName;
    }
    return *identifier;
}

QString SyntaxLanguage::lastPathComponent(const QString& path)
{
    qsizetype end = path.size();
    // Slashes at the end are ignored: for "src/core//" `end` moves back from 10 to 8, the slash
    // before it is at 3, and the result is the four characters "core". Stopping at 1 leaves "/"
    // alone, which gives an empty name, as an empty path does.
    while (end > 1 && path[end - 1] == u'/')
        --end;
    const qsizetype slash = path.lastIndexOf(u'/', end - 1);
    return path.mid(slash + 1, end - slash - 1);
}

QString SyntaxLanguage::pathExtension(const QString& path)
{
    const QString name = lastPathComponent(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot at position 0 marks a hidden file, not an extension, so ".profile" has none. Only the
    // last dot counts: "a.tar.gz" gives "gz". A name ending in a dot gives an empty extension,
    // which identifier() does not look up.
    if (dot <= 0)
        return {};
    return name.mid(dot + 1);
}

} // namespace morwick
