#pragma once

#include <QHash>
#include <QSizeF>
#include <QString>

#include <optional>

namespace morwick {

// Which files are image, video, audio or PDF assets, shown in a preview tab
// instead of as text, and what a preview's caption tells of such a file.
// Constant tables and static functions only; they read nothing but the file
// system and keep no state.
class AssetFile {
public:
    // The kind of preview; a preview document keeps it in Document::assetKind().
    enum class Kind { image, video, audio, pdf };

    // What is known of a file.
    struct Metrics {
        // Pixel dimensions of an image; none for every other file and for an
        // image whose dimensions cannot be read.
        std::optional<QSizeF> pixelSize;
        qint64 fileSize = 0;
        // Images in the file (more than one for an animated or multi-page
        // image); 1 whenever pixelSize is none.
        int frameCount = 1;
        bool operator==(const Metrics&) const = default;
    };

    // Lower-case extension (without the dot) -> kind; 19 entries, built once.
    static const QHash<QString, Kind>& byExtension();
    // The kind of a file from its lower-cased extension; none when the file
    // is not an asset.
    static std::optional<Kind> kind(const QString& path);

    // The size of the file, and for an image its pixel size and frame count
    // (read from the header, never by decoding the pixels); none when the
    // file is gone or unreadable.
    static std::optional<Metrics> metrics(const QString& path);
    // "PNG · 640 × 480 · 1.2 MB": the upper-cased extension, then with
    // metrics the pixel size, a frame count of two or more and the size.
    static QString caption(const QString& path, const std::optional<Metrics>& metrics);
    // A byte count as a file size: decimal units, bytes to GB ("532 bytes",
    // "12 KB", "1.2 MB", "3.45 GB").
    static QString fileSizeText(qint64 bytes);
};

} // namespace morwick
