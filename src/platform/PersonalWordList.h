#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace morwick {

// The file of the words a user taught the spelling checker: UTF-8, one word
// a line. The path may be a link (a list kept with the user's other
// configuration files), which stays a link: the file it leads to is read
// and written. Only a regular file of the user's is read, never more than
// sizeLimit bytes of it, and never by a call that can block; anything else
// (a pipe, a device, a folder, a file of another user, a larger file, a
// file whose lines are not words) is skipped, and then never written
// either, since writing it would lose what it holds.
namespace PersonalWordList {

// Far more than anyone teaches a checker by hand.
constexpr qint64 sizeLimit = 1024 * 1024;

struct Contents {
    enum class State {
        missing, // no file yet: it is made at the first word learned
        read,    // words holds its words
        skipped, // reason says why
    };
    State state = State::missing;
    // The file that is read and written: the path, or where its links lead.
    QString file;
    QStringList words;
    // The file's bytes as read, kept as they are when a word is added.
    QByteArray bytes;
    QString reason;
};

// Reads the list at `path` (a path as NativePath holds it).
Contents read(const QString& path);

// Adds `word` at the end of the list at `path`, which is read again first so
// that words another program added meanwhile stay. None when it worked;
// else why not. A list that is skipped is left as it is.
std::optional<QString> append(const QString& path, const QString& word);

} // namespace PersonalWordList

} // namespace morwick
