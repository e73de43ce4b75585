// Build step: renders the application icon's drawing at the sizes the
// window icon is made of, as Qt's icon engine for drawings renders it
// (scaled to fit, premultiplied ARGB on transparency), and writes each as
// raw pixels, so that the application makes its window icon without
// parsing and rendering the drawing at every launch.
//
//   render_icon DRAWING.svg OUTPUT-FOLDER SIZE...
//
// writes OUTPUT-FOLDER/icon-SIZE.argb: SIZE × SIZE pixels of 32 bits in
// the machine's order, rows top to bottom.
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s DRAWING.svg OUTPUT-FOLDER SIZE...\n", argv[0]);
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    const QString folder = QString::fromLocal8Bit(argv[2]);
    for (int i = 3; i < argc; ++i) {
        const int side = std::atoi(argv[i]);
        QSize size = renderer.defaultSize();
        size.scale(QSize(side, side), Qt::KeepAspectRatio);
        if (size != QSize(side, side)) {
            std::fprintf(stderr, "%s: the drawing is not square\n", argv[0]);
            return 1;
        }
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(0);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        QFile out(QStringLiteral("%1/icon-%2.argb").arg(folder).arg(side));
        const auto* bits = reinterpret_cast<const char*>(image.constBits());
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || out.write(bits, image.sizeInBytes()) != image.sizeInBytes()) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(out.fileName()));
            return 1;
        }
    }
    return 0;
}
