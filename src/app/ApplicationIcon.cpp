#include "app/ApplicationIcon.h"

#include <QImage>
#include <QPixmap>
#include <QResource>

#include <cstring>

namespace morwick {

QList<int> ApplicationIcon::sides()
{
    // The sizes the window system is given when an icon has no sizes of its
    // own (a drawing), rendered by the build (resources/CMakeLists.txt).
    return {16, 32, 64, 128};
}

QIcon ApplicationIcon::window()
{
    QIcon icon;
    for (const int side : sides()) {
        const QResource resource(QStringLiteral(":/resources/icon/icon-%1.argb").arg(side));
        const QByteArray pixels = resource.uncompressedData();
        if (pixels.size() != qsizetype(side) * side * 4)
            return QIcon(QStringLiteral(":/resources/morwick.svg"));
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        std::memcpy(image.bits(), pixels.constData(), size_t(pixels.size()));
        icon.addPixmap(QPixmap::fromImage(std::move(image)));
    }
    return icon;
}

} // namespace morwick
