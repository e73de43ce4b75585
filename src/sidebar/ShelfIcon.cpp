#include "sidebar/ShelfIcon.h"

#include "core/Defaults.h"
#include "core/SystemSymbols.h"
#include "platform/DrawingModule.h"
#include "sidebar/VaultLocation.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QIcon>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace morwick {

namespace {

constexpr QLatin1String CustomIconKey{"metadata::custom-icon"};
constexpr QLatin1String LogoResource{":/resources/morwick.svg"};
// Changes whenever the way the pictures are put together changes, so that
// files composed the old way are made again.
constexpr QLatin1String CompositionVersion{"shelf-icon-2"};

// A digest of everything a composed icon is made from.
QString inputsDigest(const QByteArray& logo, const QImage& folder)
{
    const QImage pixels = folder.convertToFormat(QImage::Format_ARGB32);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView(CompositionVersion.data(), CompositionVersion.size()));
    hash.addData(logo);
    hash.addData(QByteArray(QByteArray::number(pixels.width()) + 'x' + QByteArray::number(pixels.height())));
    for (int y = 0; y < pixels.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(pixels.constScanLine(y)), pixels.width() * 4));
    return QString::fromLatin1(hash.result().toHex());
}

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
    if (QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty())
        return;
    QTimer::singleShot(0, qApp, [] {
        // The marker stays on the main thread; the desktop's answers come
        // from a worker. Without a documents folder there is no shelf.
        const QString stored = Defaults::store().stringValue(markerKey);
        const std::optional<QString> marker = stored.isEmpty() ? std::nullopt : std::optional<QString>(stored);
        const QString documents = VaultLocation::documentsFolder();
        if (!VaultLocation::shelf(documents))
            return;
        // The desktop's folder icon is asked for here (its theme lookup
        // belongs to the main thread); the drawing and encoding of the
        // composed icon, which take a tenth of a second, happen on the
        // worker when the icon is due, and only while the kept file was
        // made from other pictures.
        const std::optional<QString> iconFile = composedIconPath();
        const QImage folderIcon = iconFile ? themeFolderIcon() : QImage();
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
        watcher->setFuture(QtConcurrent::run([documents, marker, iconFile, folderIcon] {
            Result result;
            ShelfIcon icon;
            icon.documents = documents;
            icon.readMarker = [marker] { return marker; };
            icon.writeMarker = [&result](const QString& path) { result.applied = path; };
            icon.artwork = [iconFile, folderIcon]() -> std::optional<QString> {
                if (!iconFile || !writeComposedIcon(*iconFile, folderIcon))
                    return std::nullopt;
                return iconFile;
            };
            icon.setIcon = &gioSetIcon;
            icon.hasCustomIcon = &gioHasCustomIcon;
            result.outcome = icon.applyIfNeeded();
            // The icon put on earlier shows the kept file: one made from
            // other pictures (without the folder, say) is made again.
            if (result.outcome == Outcome::alreadyIconed && marker && iconFile && QFileInfo(*iconFile).isFile())
                writeComposedIcon(*iconFile, folderIcon);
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

std::optional<QString> ShelfIcon::composedIconPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return std::nullopt;
    return folder + QStringLiteral("/vault-shelf-icon.png");
}

QImage ShelfIcon::themeFolderIcon()
{
    return QIcon::fromTheme(QStringLiteral("folder")).pixmap(iconSize, iconSize).toImage();
}

QImage ShelfIcon::folderPicture(const QImage& themed, int size)
{
    if (!themed.isNull())
        return themed;
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    SystemSymbols::draw(painter, QStringLiteral("folder.fill"), QRectF(0, 0, size, size), QColor(0x5b, 0x9b, 0xd9));
    return picture;
}

bool ShelfIcon::writeComposedIcon(const QString& path, const QImage& folderIcon)
{
    QFile logoFile(LogoResource);
    if (!logoFile.open(QIODevice::ReadOnly))
        return false;
    const QByteArray logoSource = logoFile.readAll();
    const QImage folder = folderPicture(folderIcon);
    const QString digest = inputsDigest(logoSource, folder);
    if (QFileInfo(path).isFile() && QImageReader(path).text(inputsTextKey) == digest)
        return true;
    const std::unique_ptr<Drawing> drawing = DrawingModule::shared().read(logoSource);
    if (!drawing)
        return false;
    QImage logo(iconSize, iconSize, QImage::Format_ARGB32_Premultiplied);
    logo.fill(Qt::transparent);
    {
        QPainter painter(&logo);
        drawing->render(painter, QRectF(0, 0, iconSize, iconSize));
    }
    // Written under another name and renamed, so that a half-written file is
    // never taken for the icon.
    const QString partial = path + QStringLiteral(".part");
    QImage icon = composed(logo, folder, iconSize);
    icon.setText(inputsTextKey, digest);
    if (!icon.save(partial, "PNG")) {
        QFile::remove(partial);
        return false;
    }
    QFile::remove(path);
    return QFile::rename(partial, path);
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
