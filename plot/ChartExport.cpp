#include "plot/ChartExport.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSvgGenerator>

#include <functional>

namespace {

// How an SVG gives its size: the generator's millimetres at its resolution,
// or the pixels asked for.
enum class SvgSize { Millimetres, Pixels };

// What the writers draw: the title an SVG carries and the one paint call.
struct Picture {
    QString title;
    std::function<void(QPainter&, QRectF)> paint;
    SvgSize svgSize;
};

Picture PictureOf(const Chart& chart)
{
    return {chart.title, [&chart](QPainter& painter, QRectF rect) { paintChart(painter, rect, chart); },
            SvgSize::Pixels};
}

// The map's SVG has always given the generator's millimetres, and is kept
// as it was.
Picture PictureOf(const TColourMap& map)
{
    return {map.Title, [&map](QPainter& painter, QRectF rect) { paintColourMap(painter, rect, map); },
            SvgSize::Millimetres};
}

QImage Render(const Picture& picture, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    picture.paint(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}

// The generator gives the size in millimetres at its resolution, which
// readers turn back into pixels at their own.
QByteArray InPixels(const QByteArray& svg, QSize size)
{
    static const QRegularExpression sizeAttributes(QStringLiteral("<svg width=\"[^\"]*\" height=\"[^\"]*\""));
    const QString text = QString::fromUtf8(svg);
    const QRegularExpressionMatch match = sizeAttributes.match(text);
    if (!match.hasMatch())
        return svg;
    return (text.left(match.capturedStart()) +
            QStringLiteral("<svg width=\"%1\" height=\"%2\"").arg(size.width()).arg(size.height()) +
            text.mid(match.capturedEnd()))
        .toUtf8();
}

bool WriteSvg(const Picture& picture, QSize size, QIODevice& device, QString& reason)
{
    // Rendered into memory first: the generator does not report failed writes.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setTitle(picture.title);
    QPainter painter;
    if (!painter.begin(&generator)) {
        reason = QStringLiteral("Cannot draw the picture");
        return false;
    }
    picture.paint(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    const QByteArray bytes = picture.svgSize == SvgSize::Pixels ? InPixels(buffer.data(), size) : buffer.data();
    if (device.write(bytes) != bytes.size()) {
        reason = device.errorString();
        return false;
    }
    return true;
}

bool Write(const Picture& picture, QSize size, ChartFormat format, QIODevice& device, QString& reason)
{
    if (format == ChartFormat::Svg)
        return WriteSvg(picture, size, device, reason);
    QImageWriter writer(&device, "png");
    if (!writer.write(Render(picture, size))) {
        reason = writer.errorString();
        return false;
    }
    return true;
}

bool WriteFile(const Picture& picture, QSize size, ChartFormat format, const QString& fileName, QString& reason)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        reason = file.errorString();
        return false;
    }
    if (!Write(picture, size, format, file, reason)) {
        file.cancelWriting();
        return false;
    }
    // commit() does not report a write that fails only when the buffer is
    // flushed (a full disk, a size limit): flush first, and keep the old file.
    if (!file.flush()) {
        reason = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        reason = file.errorString();
        return false;
    }
    return true;
}

} // namespace

std::optional<ChartFormat> ChartFormatOf(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("svg"))
        return ChartFormat::Svg;
    if (suffix == QLatin1String("png"))
        return ChartFormat::Png;
    return std::nullopt;
}

QImage RenderChart(const Chart& chart, QSize size) { return Render(PictureOf(chart), size); }
QImage RenderChart(const TColourMap& map, QSize size) { return Render(PictureOf(map), size); }

bool WriteChart(const Chart& chart, QSize size, ChartFormat format, QIODevice& device, QString& reason)
{
    return Write(PictureOf(chart), size, format, device, reason);
}

bool WriteChart(const TColourMap& map, QSize size, ChartFormat format, QIODevice& device, QString& reason)
{
    return Write(PictureOf(map), size, format, device, reason);
}

bool WriteChartFile(const Chart& chart, QSize size, ChartFormat format, const QString& fileName, QString& reason)
{
    return WriteFile(PictureOf(chart), size, format, fileName, reason);
}

bool WriteChartFile(const TColourMap& map, QSize size, ChartFormat format, const QString& fileName, QString& reason)
{
    return WriteFile(PictureOf(map), size, format, fileName, reason);
}
