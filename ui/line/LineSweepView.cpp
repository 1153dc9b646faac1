#include "ui/line/LineSweepView.h"

#include "ui/common/WholeFile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/NumberText.h"

namespace {

const QString Celsius = QStringLiteral("\u00B0C");

QString AxisTitle(const TLineSweepAxis& axis)
{
    const TQuantity& first = axis.Values.front();
    return QStringLiteral("%1 (%2)").arg(QString::fromStdString(axis.Key),
                                         QString::fromUtf8(first.Unit ? first.Unit->Spelling : ""));
}

// The edges of the cells around each value: halfway to the neighbours, the
// ends as far out as the nearest neighbour is; one value alone gets a cell
// of its own size (or 1 around zero).
std::vector<double> CellEdges(const std::vector<double>& centres)
{
    std::vector<double> edges;
    if (centres.empty())
        return edges;
    if (centres.size() == 1) {
        const double half = centres[0] != 0.0 ? std::fabs(centres[0]) * 0.05 : 0.5;
        return {centres[0] - half, centres[0] + half};
    }
    edges.push_back(centres[0] - (centres[1] - centres[0]) / 2);
    for (std::size_t k = 0; k + 1 < centres.size(); ++k)
        edges.push_back((centres[k] + centres[k + 1]) / 2);
    edges.push_back(centres.back() + (centres.back() - centres[centres.size() - 2]) / 2);
    return edges;
}

void DrawText(QPainter& painter, const QRectF& rect, Qt::Alignment alignment, const QString& text, bool vertical = false)
{
    if (!vertical) {
        painter.drawText(rect, static_cast<int>(alignment), text);
        return;
    }
    painter.save();
    painter.translate(rect.center());
    painter.rotate(-90);
    painter.drawText(QRectF(-rect.height() / 2, -rect.width() / 2, rect.height(), rect.width()),
                     static_cast<int>(alignment), text);
    painter.restore();
}

} // namespace

Chart LineSweepChart(const TLineSweepOutcome& outcome)
{
    Chart chart;
    const TLineSweepRequest& request = outcome.Request;
    if (request.Axes.empty())
        return chart;
    chart.title = QStringLiteral("Exit temperatures against %1").arg(QString::fromStdString(request.Axes.front().Key));
    chart.x.title = AxisTitle(request.Axes.front());
    chart.y.title = QStringLiteral("Exit temperature (%1)").arg(Celsius);
    chart.x.margin = 0.02;
    chart.y.margin = 0.05;
    const struct {
        const char* name;
        double TLineSweepPoint::*value;
        int colour;
    } curves[] = {{"Axis", &TLineSweepPoint::Axis, 0},
                  {"Surface", &TLineSweepPoint::Surface, 1},
                  {"Mean", &TLineSweepPoint::Mean, 2}};
    for (const auto& curve : curves) {
        ChartSeries series;
        series.name = QString::fromLatin1(curve.name);
        series.colour = ChartColour(curve.colour);
        series.style = ChartDash(curve.colour);
        series.markPoints = true;
        for (std::size_t index = 0; index < outcome.Points.size(); ++index) {
            const std::optional<TLineSweepPoint>& point = outcome.Points[index];
            if (!point || point->Refused)
                continue;
            series.points.emplace_back(LineSweepValues(request, index).front().Number, (*point).*curve.value);
        }
        chart.series.push_back(std::move(series));
    }
    return chart;
}

TColourMap LineSweepMap(const TLineSweepOutcome& outcome)
{
    TColourMap map;
    const TLineSweepRequest& request = outcome.Request;
    if (request.Axes.size() < 2)
        return map;
    map.Title = QStringLiteral("Exit mean temperature");
    map.XTitle = AxisTitle(request.Axes[0]);
    map.YTitle = AxisTitle(request.Axes[1]);
    map.ValueTitle = QStringLiteral("Mean (%1)").arg(Celsius);
    for (const TQuantity& value : request.Axes[0].Values)
        map.X.push_back(value.Number);
    for (const TQuantity& value : request.Axes[1].Values)
        map.Y.push_back(value.Number);
    map.Values.assign(map.X.size() * map.Y.size(), std::numeric_limits<double>::quiet_NaN());
    for (std::size_t index = 0; index < outcome.Points.size() && index < map.Values.size(); ++index)
        if (const std::optional<TLineSweepPoint>& point = outcome.Points[index]; point && !point->Refused)
            map.Values[index] = point->Mean;
    return map;
}

QColor MapColour(double fraction)
{
    // Stops of a perceptually even scale from dark blue through green to yellow.
    static const QColor stops[] = {QColor(68, 1, 84), QColor(59, 82, 139), QColor(33, 145, 140),
                                   QColor(94, 201, 98), QColor(253, 231, 37)};
    const double at = std::clamp(std::isfinite(fraction) ? fraction : 0.0, 0.0, 1.0) * (std::size(stops) - 1);
    const std::size_t low = std::min(static_cast<std::size_t>(at), std::size(stops) - 2);
    const double t = at - static_cast<double>(low);
    const QColor& a = stops[low];
    const QColor& b = stops[low + 1];
    auto mix = [t](int from, int to) { return static_cast<int>(std::lround(from + (to - from) * t)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

void paintColourMap(QPainter& painter, QRectF rect, const TColourMap& map)
{
    painter.save();
    painter.fillRect(rect, Qt::white);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QFontMetricsF metrics(painter.font());
    const double line = metrics.height();
    if (map.X.empty() || map.Y.empty()) {
        painter.setPen(Qt::darkGray);
        painter.drawText(rect, Qt::AlignCenter, QStringLiteral("Sweep two keys for a map"));
        painter.restore();
        return;
    }
    const QRectF plot = rect.adjusted(line * 2 + metrics.horizontalAdvance(QStringLiteral("-00000.0")), line * 2,
                                      -(line * 3 + metrics.horizontalAdvance(QStringLiteral("-0000.00"))), -line * 3);
    if (plot.width() < 10 || plot.height() < 10) {
        painter.restore();
        return;
    }
    const std::vector<double> xEdges = CellEdges(map.X), yEdges = CellEdges(map.Y);
    double low = std::numeric_limits<double>::infinity(), high = -low;
    for (const double value : map.Values)
        if (std::isfinite(value)) {
            low = std::min(low, value);
            high = std::max(high, value);
        }
    const bool anyValue = low <= high;
    if (anyValue && !(high > low))
        high = low + 1;
    auto xPixel = [&](double x) { return plot.left() + (x - xEdges.front()) / (xEdges.back() - xEdges.front()) * plot.width(); };
    auto yPixel = [&](double y) { return plot.bottom() - (y - yEdges.front()) / (yEdges.back() - yEdges.front()) * plot.height(); };
    for (std::size_t i = 0; i < map.X.size(); ++i)
        for (std::size_t j = 0; j < map.Y.size(); ++j) {
            const double value = map.Values[i * map.Y.size() + j];
            const QRectF cell(QPointF(xPixel(xEdges[i]), yPixel(yEdges[j + 1])),
                              QPointF(xPixel(xEdges[i + 1]), yPixel(yEdges[j])));
            // A cell without an answer (refused, or not yet run) is hatched.
            if (std::isfinite(value))
                painter.fillRect(cell, MapColour((value - low) / (high - low)));
            else
                painter.fillRect(cell, QBrush(Qt::lightGray, Qt::BDiagPattern));
        }
    painter.setPen(Qt::black);
    painter.drawRect(plot);
    DrawText(painter, QRectF(rect.left(), rect.top(), rect.width(), line * 1.6), Qt::AlignCenter, map.Title);

    const QChar symbol = QLatin1Char('.');
    const ChartTicks xTicks = NiceTicks(xEdges.front(), xEdges.back(), 6, true);
    for (const double x : xTicks.values) {
        const double px = xPixel(x);
        painter.drawLine(QPointF(px, plot.bottom()), QPointF(px, plot.bottom() + 4));
        DrawText(painter, QRectF(px - 50, plot.bottom() + 5, 100, line), Qt::AlignHCenter | Qt::AlignTop,
                 TickText(x, xTicks.decimals, symbol));
    }
    DrawText(painter, QRectF(plot.left(), plot.bottom() + line * 1.4, plot.width(), line * 1.4), Qt::AlignCenter,
             map.XTitle);
    const ChartTicks yTicks = NiceTicks(yEdges.front(), yEdges.back(), 6, true);
    for (const double y : yTicks.values) {
        const double py = yPixel(y);
        painter.drawLine(QPointF(plot.left() - 4, py), QPointF(plot.left(), py));
        DrawText(painter, QRectF(rect.left(), py - line / 2, plot.left() - rect.left() - 6, line),
                 Qt::AlignRight | Qt::AlignVCenter, TickText(y, yTicks.decimals, symbol));
    }
    DrawText(painter, QRectF(rect.left(), plot.top(), line * 1.4, plot.height()), Qt::AlignCenter, map.YTitle, true);

    // The scale: a bar of the colours with the values beside it.
    if (anyValue) {
        const QRectF bar(plot.right() + line, plot.top(), line, plot.height());
        const int steps = std::max(2, static_cast<int>(bar.height()));
        for (int k = 0; k < steps; ++k) {
            const double fraction = (k + 0.5) / steps;
            painter.fillRect(QRectF(bar.left(), bar.bottom() - bar.height() * (k + 1) / steps, bar.width(),
                                    bar.height() / steps + 0.5),
                             MapColour(fraction));
        }
        painter.drawRect(bar);
        const ChartTicks valueTicks = NiceTicks(low, high, 5, true);
        for (const double value : valueTicks.values) {
            const double py = bar.bottom() - (value - low) / (high - low) * bar.height();
            painter.drawLine(QPointF(bar.right(), py), QPointF(bar.right() + 4, py));
            DrawText(painter, QRectF(bar.right() + 6, py - line / 2, rect.right() - bar.right() - 6 - line * 1.5, line),
                     Qt::AlignLeft | Qt::AlignVCenter, TickText(value, valueTicks.decimals, symbol));
        }
        DrawText(painter, QRectF(rect.right() - line * 1.4, plot.top(), line * 1.4, plot.height()), Qt::AlignCenter,
                 map.ValueTitle, true);
    }
    painter.restore();
}

TColourMapView::TColourMapView(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(360, 200);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TColourMapView::SetMap(TColourMap map)
{
    map_ = std::move(map);
    update();
}

void TColourMapView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintColourMap(painter, QRectF(rect()), map_);
}

bool WriteColourMapFile(const TColourMap& map, QSize size, const QString& fileName, QString& reason)
{
    const bool svg = QFileInfo(fileName).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0;
    QByteArray bytes;
    if (svg) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setSize(size);
        generator.setViewBox(QRect(QPoint(0, 0), size));
        generator.setTitle(map.Title);
        QPainter painter(&generator);
        paintColourMap(painter, QRectF(QPointF(0, 0), QSizeF(size)), map);
    } else {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            paintColourMap(painter, QRectF(QPointF(0, 0), QSizeF(size)), map);
        }
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.write(image)) {
            reason = writer.errorString();
            return false;
        }
    }
    return WriteWholeFile(fileName, bytes, reason);
}

std::vector<std::string> LineSweepCsv(const TLineSweepOutcome& outcome)
{
    std::vector<std::string> lines{LineSweepCsvHeader(outcome.Request)};
    for (std::size_t index = 0; index < outcome.Points.size(); ++index)
        if (outcome.Points[index]) // a cancelled sweep's points not run are left out
            lines.push_back(LineSweepCsvRow(outcome.Request, index, *outcome.Points[index]));
    return lines;
}
