/*
 * Sorts files into asset kinds by name alone and words the caption of a preview. The extension
 * helper serves both paths: kind() lower-cases its result for the table lookup, caption()
 * upper-cases it for display. No file is opened here; the caption formats the metrics it is handed
 * and leaves the byte count to fileSizeText().
 */
#include "core/AssetFile.h"

#include <QFileInfo>
#include <QLocale>
#include <QStringList>

#include <cmath>

namespace morwick {

const QHash<QString, AssetFile::Kind>& AssetFile::byExtension()
{
    // Filled on the first call and then shared. Keys have to be lower-case, since kind()
    // lower-cases the extension before looking it up.
    static const QHash<QString, Kind> table = [] {
        QHash<QString, Kind> t;
        for (const char* e : {"png", "jpg", "jpeg", "gif", "heic", "heif", "webp", "tiff", "tif", "bmp"})
            t.insert(QString::fromLatin1(e), Kind::image);
        for (const char* e : {"mp4", "mov", "m4v"})
            t.insert(QString::fromLatin1(e), Kind::video);
        for (const char* e : {"mp3", "m4a", "wav", "aiff", "flac"})
            t.insert(QString::fromLatin1(e), Kind::audio);
        t.insert(QStringLiteral("pdf"), Kind::pdf);
        return t;
    }();
    return table;
}

namespace {

// The text after the last dot of the file name; empty when there is none.
// A leading dot (".bashrc") names a file without an extension.
QString pathExtension(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // No dot gives -1 and a leading dot 0. Only the last dot counts: "a.tar.gz" yields "gz".
    if (dot <= 0)
        return {};
    return name.mid(dot + 1);
}

} // namespace

std::optional<AssetFile::Kind> AssetFile::kind(const QString& path)
{
    const auto& table = byExtension();
    const auto it = table.constFind(pathExtension(path).toLower());
    if (it == table.constEnd())
        return std::nullopt;
    return *it;
}

QString AssetFile::fileSizeText(qint64 bytes)
{
    // A fixed locale, because the zero trimming below looks for '.' as the decimal separator.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    if (bytes == 0)
        return QStringLiteral("Zero bytes");
    if (std::llabs(bytes) < 1000)
        return bytes == 1 ? QStringLiteral("1 byte") : english.toString(bytes) + QStringLiteral(" bytes");
    // KB without a fraction, MB with one digit, GB with two; a value that
    // rounds up to 1000 of a unit is written in the next unit.
    struct Unit { const char* name; double divisor; int digits; };
    static constexpr Unit units[] = {{"KB", 1e3, 0}, {"MB", 1e6, 1}, {"GB", 1e9, 2}};
    // 999,600 bytes round to 1000 KB, so the loop moves on and gives "1 MB". GB is the last unit
    // and keeps values of 1000 and more.
    for (size_t i = 0; i < std::size(units); ++i) {
        const Unit& unit = units[i];
        const double scale = std::pow(10.0, unit.digits);
        const double value = std::round(double(bytes) / unit.divisor * scale) / scale;
        if (std::abs(value) >= 1000 && i + 1 < std::size(units))
            continue;
        QString text = english.toString(value, 'f', unit.digits);
        // Zeros go only after a decimal point: "2.00" becomes "2", while the "500" of 500 KB stays
        // whole.
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
        return text + QLatin1Char(' ') + QLatin1String(unit.name);
    }
    return {};
}

QString AssetFile::caption(const QString& path, const std::optional<Metrics>& metrics)
{
    QStringList parts{pathExtension(path).toUpper()};
    if (metrics) {
        if (metrics->pixelSize) {
            // The sizes are floating-point; the cast drops any fraction so that whole pixels are
            // shown.
            parts << QString::number(qint64(metrics->pixelSize->width())) + QStringLiteral(" × ")
                    + QString::number(qint64(metrics->pixelSize->height()));
        }
        if (metrics->frameCount >= 2)
            parts << QString::number(metrics->frameCount) + QStringLiteral(" frames");
        parts << fileSizeText(metrics->fileSize);
    }
    return parts.join(QStringLiteral(" · "));
}

} // namespace morwick
