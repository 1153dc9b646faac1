/*
 * Draws a TColourMap into a rectangle on any QPainter, with the painter's state saved and restored
 * around the work. If either axis has no values, only the map's note is written, centred.
 * Otherwise the cells go in a plot inset from the rectangle, leaving room for the title, the tick
 * labels and the scale. CellEdges turns the axes' centres into cell edges, and MapGeometry maps
 * those values to pixels for both PaintCells and PaintAxes. RangeOf finds the span of the finite
 * values, which PaintCells and PaintScale share, and the scale is drawn only when some value is
 * finite.
 */
#include "plot/ColourMap.h"

#include "plot/Chart.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The edges of the cells around each value: halfway to the neighbours, the
// ends as far out as the nearest neighbour is; one value alone gets a cell
// of its own size (or 1 around zero).
std::vector<double> CellEdges(const std::vector<double>& centres)
{
    // Always one more edge than centres, or none; PaintCells relies on this when it reads edge i +
    // 1 and j + 1.
    std::vector<double> edges;
    if (centres.empty())
        return edges;
    if (centres.size() == 1) {
        // A lone centre of 20 gets edges 19 and 21, a tenth of its size; a lone zero gets -0.5 and
        // 0.5.
        const double half = centres[0] != 0.0 ? std::fabs(centres[0]) * 0.05 : 0.5;
        return {centres[0] - half, centres[0] + half};
    }
    // For centres 1, 2 and 4 the edges are 0.5, 1.5, 3 and 5.
    edges.push_back(centres[0] - (centres[1] - centres[0]) / 2);
    for (std::size_t k = 0; k + 1 < centres.size(); ++k)
        edges.push_back((centres[k] + centres[k + 1]) / 2);
    edges.push_back(centres.back() + (centres.back() - centres[centres.size() - 2]) / 2);
    return edges;
}

void DrawText(QPainter& painter, const QRectF& rect, Qt::Alignment alignment, const QString& text,
              bool vertical = false)
{
    if (!vertical) {
        painter.drawText(rect, static_cast<int>(alignment), text);
        return;
    }
    // Turns the text to read bottom to top about the rectangle's centre, swapping width and height
    // so that the text fills the same area once turned.
    painter.save();
    painter.translate(rect.center());
    painter.rotate(-90);
    painter.drawText(QRectF(-rect.height() / 2, -rect.width() / 2, rect.height(), rect.width()),
                     static_cast<int>(alignment), text);
    painter.restore();
}

// The values' range that the scale spans; none where no cell has a value.
// A single value gets a span of 1 above it.
struct ValueRange {
    // Starts inverted so that any finite value replaces both ends, and any stays false when no
    // value is finite.
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    bool any = false;
    double Fraction(double value) const { return (value - low) / (high - low); }
};

ValueRange RangeOf(const std::vector<double>& values)
{
    ValueRange range;
    for (const double value : values)
        if (std::isfinite(value)) {
            range.low = std::min(range.low, value);
            range.high = std::max(range.high, value);
        }
    range.any = range.low <= range.high;
    // All values equal, say 5, gives 5 to 6, so Fraction never divides by zero and gives 0 for
    // each.
    if (range.any && !(range.high > range.low))
        range.high = range.low + 1;
    return range;
}

// Where the cells lie: the plot, and the cells' edges in the axes' values.
struct MapGeometry {
    QRectF plot;
    std::vector<double> xEdges;
    std::vector<double> yEdges;
    double XPixel(double x) const
    {
        // The first edge falls on the plot's left side and the last on its right, in a straight
        // line between them.
        return plot.left() + (x - xEdges.front()) / (xEdges.back() - xEdges.front()) * plot.width();
    }
    double YPixel(double y) const
    {
        // Inverted, so the lowest edge sits at the plot's bottom.
        return plot.bottom() - (y - yEdges.front()) / (yEdges.back() - yEdges.front()) * plot.height();
    }
};

void PaintCells(QPainter& painter, const TColourMap& map, const MapGeometry& geometry, const ValueRange& range)
{
    for (std::size_t i = 0; i < map.X.size(); ++i)
        for (std::size_t j = 0; j < map.Y.size(); ++j) {
            // Values must hold X.size() * Y.size() entries with x varying slowest; with three y
            // values, cell (1, 2) is entry 5.
            const double value = map.Values[i * map.Y.size() + j];
            // The upper edge j + 1 gives the smaller pixel y, so it forms the top-left corner.
            const QRectF cell(QPointF(geometry.XPixel(geometry.xEdges[i]), geometry.YPixel(geometry.yEdges[j + 1])),
                              QPointF(geometry.XPixel(geometry.xEdges[i + 1]), geometry.YPixel(geometry.yEdges[j])));
            // A cell without an answer (refused, or not yet run) is hatched.
            if (std::isfinite(value))
                painter.fillRect(cell, MapColour(range.Fraction(value)));
            else
                painter.fillRect(cell, QBrush(Qt::lightGray, Qt::BDiagPattern));
        }
}

// The ticks, their labels and the titles of x below the cells and of y to
// their left.
void PaintAxes(QPainter& painter, QRectF rect, const TColourMap& map, const MapGeometry& geometry, double line)
{
    const QRectF& plot = geometry.plot;
    // Exact, so the ticks stay inside the cells' outer edges rather than running past them.
    const ChartTicks xTicks = NiceTicks(geometry.xEdges.front(), geometry.xEdges.back(), 6, true);
    for (const double x : xTicks.values) {
        const double px = geometry.XPixel(x);
        painter.drawLine(QPointF(px, plot.bottom()), QPointF(px, plot.bottom() + 4));
        // A label box 100 px wide, centred on its tick and just below the tick mark.
        DrawText(painter, QRectF(px - 50, plot.bottom() + 5, 100, line), Qt::AlignHCenter | Qt::AlignTop,
                 TickText(x, xTicks.decimals, map.DecimalSymbol));
    }
    DrawText(painter, QRectF(plot.left(), plot.bottom() + line * 1.4, plot.width(), line * 1.4), Qt::AlignCenter,
             map.XTitle);
    const ChartTicks yTicks = NiceTicks(geometry.yEdges.front(), geometry.yEdges.back(), 6, true);
    for (const double y : yTicks.values) {
        const double py = geometry.YPixel(y);
        painter.drawLine(QPointF(plot.left() - 4, py), QPointF(plot.left(), py));
        // Right-aligned so that each label ends 6 px left of the plot, in the room the left margin
        // leaves.
        DrawText(painter, QRectF(rect.left(), py - line / 2, plot.left() - rect.left() - 6, line),
                 Qt::AlignRight | Qt::AlignVCenter, TickText(y, yTicks.decimals, map.DecimalSymbol));
    }
    DrawText(painter, QRectF(rect.left(), plot.top(), line * 1.4, plot.height()), Qt::AlignCenter, map.YTitle, true);
}

// The scale: a bar of the colours right of the cells, the values beside it
// and its title at the right edge.
void PaintScale(QPainter& painter, QRectF rect, const TColourMap& map, const QRectF& plot, const ValueRange& range,
                double line)
{
    const QRectF bar(plot.right() + line, plot.top(), line, plot.height());
    // One slice per pixel of height, at least two; each slice is coloured at its midpoint, so with
    // 200 slices the first takes fraction 0.0025.
    const int steps = std::max(2, static_cast<int>(bar.height()));
    for (int k = 0; k < steps; ++k) {
        const double fraction = (k + 0.5) / steps;
        painter.fillRect(
            QRectF(bar.left(), bar.bottom() - bar.height() * (k + 1) / steps, bar.width(), bar.height() / steps + 0.5),
            MapColour(fraction));
    }
    painter.drawRect(bar);
    const ChartTicks valueTicks = NiceTicks(range.low, range.high, 5, true);
    for (const double value : valueTicks.values) {
        // Placed by the same Fraction as the cells' colours, so that each label stands level with
        // its colour.
        const double py = bar.bottom() - range.Fraction(value) * bar.height();
        painter.drawLine(QPointF(bar.right(), py), QPointF(bar.right() + 4, py));
        DrawText(painter, QRectF(bar.right() + 6, py - line / 2, rect.right() - bar.right() - 6 - line * 1.5, line),
                 Qt::AlignLeft | Qt::AlignVCenter, TickText(value, valueTicks.decimals, map.DecimalSymbol));
    }
    DrawText(painter, QRectF(rect.right() - line * 1.4, plot.top(), line * 1.4, plot.height()), Qt::AlignCenter,
             map.ValueTitle, true);
}

} // namespace

QColor MapColour(double fraction)
{
    // Stops of a perceptually even scale from dark blue through green to yellow.
    static const QColor stops[] = {QColor(68, 1, 84), QColor(59, 82, 139), QColor(33, 145, 140), QColor(94, 201, 98),
                                   QColor(253, 231, 37)};
    // Five stops span four intervals; a non-finite fraction counts as 0. Fraction 0.6 gives 2.4,
    // which mixes stops 2 and 3 at 0.4.
    const double at = std::clamp(std::isfinite(fraction) ? fraction : 0.0, 0.0, 1.0) * (std::size(stops) - 1);
    // Capped at the last pair, so that fraction 1 gives index 3 with t = 1, which is exactly the
    // last stop.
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
        painter.drawText(rect, Qt::AlignCenter, map.Note);
        painter.restore();
        return;
    }
    // The left margin holds the y title and labels as wide as "-00000.0", and the right margin the
    // bar and its labels. There are two lines at the top for the title and three at the bottom for
    // the x labels and title.
    const QRectF plot = rect.adjusted(line * 2 + metrics.horizontalAdvance(QStringLiteral("-00000.0")), line * 2,
                                      -(line * 3 + metrics.horizontalAdvance(QStringLiteral("-0000.00"))), -line * 3);
    // When the plot would be under 10 px, only the white fill is left.
    if (plot.width() < 10 || plot.height() < 10) {
        painter.restore();
        return;
    }
    const MapGeometry geometry{plot, CellEdges(map.X), CellEdges(map.Y)};
    const ValueRange range = RangeOf(map.Values);
    PaintCells(painter, map, geometry, range);
    painter.setPen(Qt::black);
    painter.drawRect(plot);
    DrawText(painter, QRectF(rect.left(), rect.top(), rect.width(), line * 1.6), Qt::AlignCenter, map.Title);
    PaintAxes(painter, rect, map, geometry, line);
    if (range.any)
        PaintScale(painter, rect, map, plot, range, line);
    painter.restore();
}
