/*
 * Builds the errors for text files that can't be opened, reopened or saved, and words them. Each
 * factory stores just the values its kind's texts read and calls noteDescription() last, once
 * those are in place. The two text methods then switch on the kind, and sizes are spelled by
 * byteCountText().
 */
#include "core/TextFileError.h"

#include "platform/NativePath.h"

#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace morwick {

namespace {

// Gives the last path component alone, so “/tmp/notes.txt” reads as “notes.txt” in curly quotes.
QString quotedName(const QString& path)
{
    return QStringLiteral("“") + NativePath::displayed(QFileInfo(path).fileName()) + QStringLiteral("”");
}

} // namespace

TextFileError::TextFileError(Kind kind)
    : m_kind(kind)
{
}

TextFileError TextFileError::notText(const QString& path)
{
    TextFileError error(Kind::notText);
    error.m_path = path;
    error.noteDescription();
    return error;
}

TextFileError TextFileError::tooLarge(const QString& path, qint64 size)
{
    TextFileError error(Kind::tooLarge);
    error.m_path = path;
    error.m_size = size;
    error.noteDescription();
    return error;
}

TextFileError TextFileError::unrepresentable(const TextFormat& format)
{
    TextFileError error(Kind::unrepresentable);
    error.m_format = format;
    error.noteDescription();
    return error;
}

TextFileError TextFileError::undecodable(const QString& path, const QString& optionName)
{
    TextFileError error(Kind::undecodable);
    error.m_path = path;
    error.m_optionName = optionName;
    error.noteDescription();
    return error;
}

QString TextFileError::errorDescription() const
{
    switch (m_kind) {
    case Kind::notText:
        return QStringLiteral("The file ") + quotedName(m_path) + QStringLiteral(" isn’t text.");
    case Kind::tooLarge:
        return QStringLiteral("The file ") + quotedName(m_path) + QStringLiteral(" is too large to open.");
    case Kind::unrepresentable:
        return QStringLiteral("The file can’t be saved as ") + m_format.value_or(TextFormat{}).encodingName()
            + QLatin1Char('.');
    case Kind::undecodable:
        return QStringLiteral("The file ") + quotedName(m_path) + QStringLiteral(" can’t be read as ")
            + m_optionName + QLatin1Char('.');
    }
    return {};
}

QString TextFileError::recoverySuggestion() const
{
    switch (m_kind) {
    case Kind::notText:
        return QStringLiteral(
            "Morwick opens text files. This one is binary, or is in an encoding it can’t recognize.");
    case Kind::tooLarge: {
        const QString sizeText = byteCountText(m_size);
        const QString limitText = byteCountText(TextFormat::maximumFileSize);
        // Both sizes are rounded, so a file slightly over the limit can print the same as the
        // limit; with a limit of 64 MB, one extra byte would otherwise give “It’s 64 MB” beside
        // “up to 64 MB”.
        if (sizeText == limitText)
            return QStringLiteral("It’s just past ") + limitText
                + QStringLiteral(", which is as large a file as Morwick opens.");
        return QStringLiteral("It’s ") + sizeText + QStringLiteral(". Morwick opens files up to ") + limitText
            + QLatin1Char('.');
    }
    case Kind::unrepresentable:
        return QStringLiteral("Some of the characters in it have no equivalent in that encoding.");
    case Kind::undecodable:
        return QStringLiteral("Some of its bytes spell nothing in that encoding. It’s still open as it was.");
    }
    return {};
}

QString TextFileError::byteCountText(qint64 bytes)
{
    constexpr double KB = 1024.0;
    const double value = double(std::max<qint64>(bytes, 0));
    double scaled = value / KB;
    int digits = 0;
    const char* unit = "KB";
    // The unit is picked before rounding, so 1,048,575 bytes stay in KB and come out as “1,024
    // KB”; 500 bytes round to “0 KB”.
    if (value >= KB * KB * KB) {
        scaled = value / (KB * KB * KB);
        digits = 2;
        unit = "GB";
    } else if (value >= KB * KB) {
        scaled = value / (KB * KB);
        digits = 1;
        unit = "MB";
    }
    const double factor = std::pow(10.0, digits);
    const double rounded = std::round(scaled * factor) / factor;
    // The C locale gives a plain '.' and no group separators, which the trimming and grouping
    // below count on. 100,000,000 bytes are 95.367 MB and print as “95.4”.
    QString number = QLocale::c().toString(rounded, 'f', digits);
    // Without this test a whole number would lose its own zeros, “10” becoming “1”. “64.0” loses
    // its zero and then its point.
    if (digits > 0) {
        while (number.endsWith(QLatin1Char('0')))
            number.chop(1);
        if (number.endsWith(QLatin1Char('.')))
            number.chop(1);
    }
    // Group thousands as "1,024".
    const qsizetype point = number.indexOf(QLatin1Char('.'));
    // Goes from right to left so that an inserted comma shifts no position still to come; stopping
    // above 0 keeps “512” from getting a leading comma.
    for (qsizetype i = (point < 0 ? number.size() : point) - 3; i > 0; i -= 3)
        number.insert(i, QLatin1Char(','));
    return number + QLatin1Char(' ') + QLatin1String(unit);
}

} // namespace morwick
