#include "core/AssetFile.h"

// Apart from the rest of the class: reading an image's header needs the
// image library, which a program that only asks for a file's kind (a folder
// walk, say) then does not load.

#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

namespace morwick {

std::optional<AssetFile::Metrics> AssetFile::metrics(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isReadable() || info.isDir())
        return std::nullopt;
    Metrics metrics;
    metrics.fileSize = info.size();
    if (kind(path) != Kind::image)
        return metrics;
    // The reader parses the header only: no pixel is decoded for size() and
    // imageCount().
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return metrics;
    metrics.pixelSize = QSizeF(size);
    metrics.frameCount = std::max(1, reader.imageCount());
    return metrics;
}

} // namespace morwick
