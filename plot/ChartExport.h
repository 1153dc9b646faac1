#pragma once
// A chart or a colour map written as an SVG or PNG picture, drawn by its
// one paint routine on the device of the format.

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

#include "plot/Chart.h"
#include "plot/ColourMap.h"

class QIODevice;

enum class ChartFormat { Svg, Png };

// By the file name's extension (".svg", ".png", in any case); none for any
// other name.
std::optional<ChartFormat> ChartFormatOf(const QString& fileName);

// Writes the picture to an open device. Returns false with the reason.
bool WriteChart(const Chart& chart, QSize size, ChartFormat format, QIODevice& device, QString& reason);
bool WriteChart(const TColourMap& map, QSize size, ChartFormat format, QIODevice& device, QString& reason);

// Writes the picture to a file, whole or not at all: an existing file is
// replaced only once the new picture is complete.
bool WriteChartFile(const Chart& chart, QSize size, ChartFormat format, const QString& fileName, QString& reason);
bool WriteChartFile(const TColourMap& map, QSize size, ChartFormat format, const QString& fileName, QString& reason);

// The picture as an image (the PNG's pixels).
QImage RenderChart(const Chart& chart, QSize size);
QImage RenderChart(const TColourMap& map, QSize size);
