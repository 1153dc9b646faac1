// Build-time tool: renders the scalable icon into the fixed sizes of the
// icon theme, one PNG per size under <folder>/<N>x<N>/apps/<name>.png.

#include <cstdio>
#include <cstdlib>
#include <string>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

// Reads the SVG named first, then renders it into a transparent square of each given side and
// saves each as a PNG. It stops with exit code 1 at an unreadable icon, a bad size or an
// unwritable file, and any files already written stay.
int main(int argc, char* argv[])
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s icon.svg folder name size...\n", argv[0]);
        return 1;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString name = QString::fromLocal8Bit(argv[3]);
    for (int index = 4; index < argc; ++index) {
        char* end = nullptr;
        const long size = std::strtol(argv[index], &end, 10);
        // The whole argument must be a decimal from 1 to 4096, so "32px" or "0" is refused.
        if (*end != '\0' || size < 1 || size > 4096) {
            std::fprintf(stderr, "%s: bad size %s\n", argv[0], argv[index]);
            return 1;
        }
        const int side = static_cast<int>(size);
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            renderer.render(&painter, QRectF(0, 0, side, side));
        }
        const QString sizeFolder = folder + QString("/%1x%1/apps").arg(side);
        const QString file = sizeFolder + "/" + name + ".png";
        if (!QDir().mkpath(sizeFolder) || !image.save(file, "PNG")) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], file.toLocal8Bit().constData());
            return 1;
        }
    }
    return 0;
}
