#include "sidebar/ShelfIcon.h"

#include "core/Defaults.h"
#include "platform/DefaultsStore.h"
#include "sidebar/VaultLocation.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QIcon>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace morwick {

namespace {

constexpr QLatin1String CustomIconKey{"metadata::custom-icon"};

// Runs gio with the arguments (never through a shell); its output, or none
// when it did not run or failed.
std::optional<QByteArray> runGio(const QStringList& arguments)
{
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(gio, arguments);
    if (!process.waitForFinished(10'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(1000);
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

} // namespace

ShelfIcon::Outcome ShelfIcon::applyIfNeeded() const
{
    const std::optional<QString> shelfPath = VaultLocation::shelf(documents);
    if (!shelfPath)
        return Outcome::noShelf;
    const QString shelf = QDir::cleanPath(*shelfPath);
    const std::optional<QString> marker = readMarker ? readMarker() : std::nullopt;
    const bool appliedHere = marker && *marker == shelf;
    if (!QFileInfo(shelf).isDir()) {
        // The folder the icon once went to is gone: it is not made again.
        if (appliedHere)
            return Outcome::declined;
        if (!VaultLocation::createShelf(documents))
            return Outcome::noShelf;
    }
    if (hasCustomIcon && hasCustomIcon(shelf))
        return Outcome::alreadyIconed;
    if (appliedHere)
        return Outcome::declined;
    const std::optional<QString> image = artwork ? artwork() : std::nullopt;
    if (!image)
        return Outcome::noArtwork;
    if (!setIcon || !setIcon(*image, shelf))
        return Outcome::failed;
    if (writeMarker)
        writeMarker(shelf);
    return Outcome::applied;
}

QString ShelfIcon::outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::applied:
        return QStringLiteral("applied");
    case Outcome::noShelf:
        return QStringLiteral("noShelf");
    case Outcome::alreadyIconed:
        return QStringLiteral("alreadyIconed");
    case Outcome::declined:
        return QStringLiteral("declined");
    case Outcome::noArtwork:
        return QStringLiteral("noArtwork");
    case Outcome::failed:
        return QStringLiteral("failed");
    }
    return {};
}

void ShelfIcon::applySoon()
{
    if (DefaultsStore::hostsTests() || QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty())
        return;
    QTimer::singleShot(0, qApp, [] {
        // The marker and the drawing stay on the main thread; the desktop's
        // answers come from a worker.
        const QString stored = Defaults::store().stringValue(markerKey);
        const std::optional<QString> marker = stored.isEmpty() ? std::nullopt : std::optional<QString>(stored);
        const std::optional<QString> iconFile = composedIconFile();
        struct Result {
            Outcome outcome = Outcome::failed;
            std::optional<QString> applied;
        };
        auto* watcher = new QFutureWatcher<Result>(qApp);
        QObject::connect(watcher, &QFutureWatcher<Result>::finished, qApp, [watcher] {
            const Result result = watcher->result();
            watcher->deleteLater();
            if (result.applied)
                Defaults::store().setString(markerKey, *result.applied);
            if (result.outcome == Outcome::noArtwork || result.outcome == Outcome::failed)
                qWarning("Morwick: could not put the app icon on the vault shelf (%s)",
                         qPrintable(outcomeName(result.outcome)));
        });
        watcher->setFuture(QtConcurrent::run([documents = VaultLocation::documentsFolder(), marker, iconFile] {
            Result result;
            ShelfIcon icon;
            icon.documents = documents;
            icon.readMarker = [marker] { return marker; };
            icon.writeMarker = [&result](const QString& path) { result.applied = path; };
            icon.artwork = [iconFile] { return iconFile; };
            icon.setIcon = &gioSetIcon;
            icon.hasCustomIcon = &gioHasCustomIcon;
            result.outcome = icon.applyIfNeeded();
            return result;
        }));
    });
}

QImage ShelfIcon::composed(const QImage& logo, const QImage& folder, int size)
{
    QImage result(size, size, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, size, size), folder);
    // The logo square, centred across and with its centre 44 % up from the
    // bottom edge (the y axis points down here).
    const double side = size * 0.5 / 0.8046875;
    const double x = (size - side) * 0.5;
    const double y = size - (size * 0.44 + side * 0.5);
    painter.drawImage(QRectF(x, y, side, side), logo);
    return result;
}

std::optional<QString> ShelfIcon::composedIconFile()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return std::nullopt;
    const QString path = folder + QStringLiteral("/vault-shelf-icon.png");
    if (QFileInfo(path).isFile())
        return path;
    const int size = 512;
    const QImage logo = QIcon(QStringLiteral(":/resources/morwick.svg")).pixmap(size, size).toImage();
    const QImage folderIcon = QIcon::fromTheme(QStringLiteral("folder")).pixmap(size, size).toImage();
    if (logo.isNull())
        return std::nullopt;
    if (!composed(logo, folderIcon, size).save(path, "PNG"))
        return std::nullopt;
    return path;
}

bool ShelfIcon::gioHasCustomIcon(const QString& folder)
{
    const std::optional<QByteArray> output =
        runGio({QStringLiteral("info"), QStringLiteral("--attributes=") + CustomIconKey, QStringLiteral("--"), folder});
    return output && output->contains(QByteArray(CustomIconKey.data(), CustomIconKey.size()).append(':'));
}

bool ShelfIcon::gioSetIcon(const QString& iconFile, const QString& folder)
{
    return runGio({QStringLiteral("set"), QStringLiteral("--"), folder, CustomIconKey,
                   QUrl::fromLocalFile(iconFile).toString()})
        .has_value();
}

} // namespace morwick
