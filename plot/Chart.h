#pragma once
// A chart as a value: axes, series, reference lines, marked points and
// shaded bands, and the one routine that draws it on any QPainter (a
// widget, an SVG generator, an image). Adding series, lines or marks needs
// no change to the drawing.

#include <QColor>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

#include "plot/ChartTicks.h"

class QPainter;
class QPaintDevice;

struct ChartSeries {
    QString name;                // the legend's text; empty keeps it out of the legend
    std::vector<QPointF> points; // in data units, drawn joined in this order
    QColor colour = Qt::black;
    Qt::PenStyle style = Qt::SolidLine; // so that the series still differ in print
    bool markPoints = false;            // a small circle at every point
    friend bool operator==(const ChartSeries&, const ChartSeries&) = default;
};

// A reference line across the whole plot: horizontal at y = value, or
// vertical at x = value.
struct ChartLine {
    Qt::Orientation orientation = Qt::Horizontal;
    double value = 0.0;
    QString name; // the legend's text; empty keeps it out of the legend
    QColor colour = Qt::darkGray;
    Qt::PenStyle style = Qt::DashLine;
    friend bool operator==(const ChartLine&, const ChartLine&) = default;
};

// A point drawn as a filled circle (or, hollow, as a ring around it, so that
// a dot and a ring at nearly the same place both show) with an optional
// label beside it. Labels are placed so that none covers another label or a
// mark; one moved away from its mark gets a leader line.
struct ChartMark {
    QPointF point;
    QString label;
    QColor colour = Qt::black;
    bool hollow = false;
    friend bool operator==(const ChartMark&, const ChartMark&) = default;
};

// A stretch of x from `from` to `to`, shaded across the plot's height behind
// everything else, with its name written inside it at the top: the zones of
// a line. A name is shortened to fit its band, and left out where not even
// three of its letters fit; the curves keep below the names, and a line
// marks each band's edges inside the plot, so that a band too narrow to
// show its shade still shows.
struct ChartBand {
    double from = 0.0;
    double to = 0.0;
    QString name;
    QColor colour; // light, so that curves and grid show over it; unset: ChartBandShade of its place
    friend bool operator==(const ChartBand&, const ChartBand&) = default;
};

struct ChartAxis {
    QString title; // with its unit, "Z (cm)"
    // Values the axis must cover besides the data; with exact set, the axis
    // runs from `from` to `to` and no further.
    std::optional<double> from;
    std::optional<double> to;
    bool exact = false;
    // Room added beyond the data on each side, as a fraction of its span, so
    // that no curve or line runs along the frame.
    double margin = 0.0;
    ChartTickChoice ticks = ChartTickChoice::Rounded;
    friend bool operator==(const ChartAxis&, const ChartAxis&) = default;
};

// A second scale along the top edge for the same x: shown = x * factor
// (time from distance: factor = 1 / speed). None while factor is 0.
struct ChartScale {
    QString title;
    double factor = 0.0;
    friend bool operator==(const ChartScale&, const ChartScale&) = default;
};

struct Chart {
    QString title;
    ChartAxis x;
    ChartAxis y;
    ChartScale top;
    std::vector<ChartSeries> series;
    std::vector<ChartLine> lines;
    std::vector<ChartMark> marks;
    std::vector<ChartBand> bands;
    QChar decimalSymbol = QLatin1Char('.');
    friend bool operator==(const Chart&, const Chart&) = default;
};

// Colours that stay distinct for colour-blind readers, and dash patterns
// that tell series apart without colour.
QColor ChartColour(int index);
Qt::PenStyle ChartDash(int index);
// Two light shades in turn, so that neighbouring bands differ, in grey as
// well as in hue.
QColor ChartBandShade(int index);

// The text of a tick value with the ticks' decimals and the decimal symbol.
QString TickText(double value, int decimals, QChar decimalSymbol);

// Where everything goes inside a rectangle: the plot area, the axes' ends
// and ticks, and every text with the rectangle it takes. paintChart draws
// exactly this layout.
struct ChartText {
    QRectF rect; // on the page; a vertical text reads upwards inside it
    QString text;
    bool bold = false;
    bool vertical = false;
    Qt::Alignment alignment = Qt::AlignCenter;
    QColor colour = Qt::black;
    bool backdrop = false; // on white, so that a label over a curve still reads
};
// A legend's line sample, for series (line = false) or reference line
// (line = true) number index.
struct ChartLegendSample {
    QRectF rect;
    bool line = false;
    std::size_t index = 0;
};
// A band's shading, cut to the plot, and its name's place among the texts.
struct ChartBandArea {
    QRectF rect;
    std::size_t index = 0;           // in the chart's bands
    std::optional<std::size_t> text; // in the layout's texts; none where the name does not fit
};
struct ChartLayout {
    QRectF area; // the whole picture
    QRectF plot; // the data area inside the axes
    ChartTicks x, y, top;
    std::vector<ChartText> texts;
    std::vector<ChartLegendSample> samples;
    std::vector<ChartBandArea> bands;
    std::vector<double> bandEdges; // x of the bands' edges inside the plot, each once
    std::vector<QLineF> leaders;   // from a mark to its label moved away from it
    double fontPixels = 12.0;
    QPointF ToPixel(QPointF value) const;
    QPointF ToValue(QPointF pixel) const;
};
ChartLayout layOutChart(const QRectF& rect, const Chart& chart, QPaintDevice* device = nullptr);

// A stale chart (answers of a line since changed) is drawn washed out
// under a note that says so; a picture written to a file never is.
enum class ChartState { Current, Stale };

void paintChart(QPainter& painter, QRectF rect, const Chart& chart, ChartState state = ChartState::Current);
