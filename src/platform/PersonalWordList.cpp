#include "platform/PersonalWordList.h"

#include "platform/FileSave.h"
#include "platform/NativePath.h"
#include "platform/SystemError.h"
#include "platform/UserFile.h"

#include <QStringDecoder>

#include <cerrno>
#include <sys/stat.h>

namespace morwick::PersonalWordList {

namespace {

// The words of the bytes, one a line; none when they are not such a list.
std::optional<QStringList> wordsOf(const QByteArray& bytes, QString* reason)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    if (decoder.hasError() || bytes.contains('\0')) {
        *reason = QStringLiteral("it is not UTF-8 text");
        return std::nullopt;
    }
    QStringList words;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        for (const QChar c : line) {
            if (c.isSpace() || c.category() == QChar::Other_Control) {
                *reason = QStringLiteral("its lines are not single words");
                return std::nullopt;
            }
        }
        words.append(line.toString());
    }
    return words;
}

// Makes the missing folders above `file`, by its bytes; a failure shows
// when the file is written.
void makeFolders(const QByteArray& file)
{
    for (qsizetype slash = file.indexOf('/', 1); slash > 0; slash = file.indexOf('/', slash + 1)) {
        if (::mkdir(file.left(slash).constData(), 0777) != 0 && errno != EEXIST)
            return;
    }
}

} // namespace

Contents read(const QString& path)
{
    UserFile::Contents file = UserFile::read(path, sizeLimit);
    Contents contents;
    contents.file = file.file;
    switch (file.state) {
    case UserFile::State::missing:
        return contents;
    case UserFile::State::refused:
        contents.state = Contents::State::skipped;
        contents.reason = file.reason;
        return contents;
    case UserFile::State::regular:
        break;
    }
    std::optional<QStringList> words = wordsOf(file.bytes, &contents.reason);
    if (!words) {
        contents.state = Contents::State::skipped;
        return contents;
    }
    contents.state = Contents::State::read;
    contents.words = std::move(*words);
    contents.bytes = std::move(file.bytes);
    return contents;
}

std::optional<QString> append(const QString& path, const QString& word)
{
    const Contents now = read(path);
    if (now.state == Contents::State::skipped)
        return NativePath::displayed(now.file) + QStringLiteral(" was left as it is: ") + now.reason;
    if (now.words.contains(word))
        return std::nullopt;
    QByteArray bytes = now.bytes;
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        bytes += '\n';
    bytes += word.toUtf8() + '\n';
    if (bytes.size() > sizeLimit)
        return NativePath::displayed(now.file) + QStringLiteral(" holds as many words as a list may hold");
    if (now.state == Contents::State::missing)
        makeFolders(NativePath::encode(now.file));
    // Written as a document is saved: a list reached through a link, or
    // with other names, stays the same file with its owner and mode; a new
    // one is the user's alone.
    if (const int error = FileSave::write(now.file, bytes, mode_t(0600)))
        return NativePath::displayed(now.file) + QStringLiteral(": ") + systemErrorText(error);
    return std::nullopt;
}

} // namespace morwick::PersonalWordList
