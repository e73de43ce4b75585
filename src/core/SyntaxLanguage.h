#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace morwick {

// Which language a file is written in, as a lower-case highlight.js language
// identifier ("python", "bash"), and the languages a user can choose. The
// answer comes from the file's whole name, then its extension, then the
// interpreter named on a "#!" first line; nothing else of the text is looked
// at. Constant tables built once; every function is pure and thread-safe.
class SyntaxLanguage {
public:
    struct Language {
        QString identifier;
        QString displayName;
    };

    // A language the user chose for a document: an identifier, or plain text
    // (no colouring).
    class Choice {
    public:
        static Choice language(const QString& identifier) { return Choice(identifier); }
        static Choice plainText() { return Choice(std::nullopt); }

        bool isPlainText() const { return !m_identifier; }
        // The identifier of a language choice; nothing for plain text.
        std::optional<QString> identifier() const { return m_identifier; }

        bool operator==(const Choice&) const = default;

    private:
        explicit Choice(std::optional<QString> identifier)
            : m_identifier(std::move(identifier))
        {
        }
        std::optional<QString> m_identifier;
    };

    // The 35 languages in menu order.
    static const std::vector<Language>& all();
    // Lower-cased whole file name -> identifier.
    static const QHash<QString, QString>& byFilename();
    // Lower-cased extension (no dot) -> identifier.
    static const QHash<QString, QString>& byExtension();
    // Lower-cased interpreter name -> identifier.
    static const QHash<QString, QString>& byInterpreter();

    // The language of a file (path or bare file name) and, when the name
    // does not tell, of its text's "#!" line. Without a path and a text
    // there is none.
    static std::optional<QString> identifier(const std::optional<QString>& path,
        const std::optional<QString>& text = std::nullopt);
    // The language named by the interpreter of a "#!" first line.
    static std::optional<QString> identifierForShebang(QStringView text);

    // "Plain Text" for none, the display name of a known identifier, any
    // other identifier as it is.
    static QString displayName(const std::optional<QString>& identifier);

    // The last component of a path ("/a/b.txt" and "/a/b.txt/" give
    // "b.txt").
    static QString lastPathComponent(const QString& path);
    // The text after the last dot of the last component, as written; empty
    // when there is none or the only dot leads the name (".zshrc").
    static QString pathExtension(const QString& path);
};

} // namespace morwick
