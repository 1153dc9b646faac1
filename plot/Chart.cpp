#include "plot/Chart.h"

#include "platform/NumberText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

QFont ChartFont(double pixels, bool bold = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
    font.setBold(bold);
    return font;
}

struct Range {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    void Add(double value)
    {
        if (std::isfinite(value)) {
            low = std::min(low, value);
            high = std::max(high, value);
        }
    }
    bool Empty() const { return !(low <= high); }
};

Range DataRange(const Chart& chart, bool horizontal)
{
    Range range;
    const ChartAxis& axis = horizontal ? chart.x : chart.y;
    if (axis.exact && axis.from && axis.to) {
        range.Add(*axis.from);
        range.Add(*axis.to);
        return range;
    }
    for (const ChartSeries& series : chart.series)
        for (const QPointF& point : series.points)
            range.Add(horizontal ? point.x() : point.y());
    for (const ChartLine& line : chart.lines)
        if ((line.orientation == Qt::Vertical) == horizontal)
            range.Add(line.value);
    for (const ChartMark& mark : chart.marks)
        range.Add(horizontal ? mark.point.x() : mark.point.y());
    if (horizontal)
        for (const ChartBand& band : chart.bands) {
            range.Add(band.from);
            range.Add(band.to);
        }
    if (!range.Empty() && axis.margin > 0) {
        const double room = (range.high - range.low) * axis.margin;
        range.low -= room;
        range.high += room;
    }
    if (axis.from)
        range.Add(*axis.from);
    if (axis.to)
        range.Add(*axis.to);
    if (range.Empty()) {
        range.low = 0;
        range.high = 1;
    }
    return range;
}

// Whether any of the segments runs through the rectangle.
bool CrossesCurves(const QRectF& rect, const std::vector<QLineF>& segments)
{
    const QLineF edges[] = {{rect.topLeft(), rect.topRight()},
                            {rect.topRight(), rect.bottomRight()},
                            {rect.bottomRight(), rect.bottomLeft()},
                            {rect.bottomLeft(), rect.topLeft()}};
    for (const QLineF& segment : segments) {
        if (!QRectF(segment.p1(), segment.p2()).normalized().adjusted(-1, -1, 1, 1).intersects(rect))
            continue;
        if (rect.contains(segment.p1()) || rect.contains(segment.p2()))
            return true;
        for (const QLineF& edge : edges)
            if (segment.intersects(edge) == QLineF::BoundedIntersection)
                return true;
    }
    return false;
}

QString Elided(const QFontMetricsF& metrics, const QString& text, double width)
{
    return metrics.elidedText(text, Qt::ElideRight, std::max(0.0, width));
}

} // namespace

QColor ChartColour(int index)
{
    static const QColor colours[] = {QColor(0x00, 0x72, 0xB2), QColor(0xD5, 0x5E, 0x00), QColor(0x00, 0x9E, 0x73),
                                     QColor(0xCC, 0x79, 0xA7), QColor(0xE6, 0x9F, 0x00), QColor(0x56, 0xB4, 0xE9)};
    return colours[static_cast<std::size_t>(index) % std::size(colours)];
}

QColor ChartBandShade(int index) { return index % 2 == 0 ? QColor(0xE6, 0xEE, 0xF7) : QColor(0xF8, 0xF4, 0xEA); }

Qt::PenStyle ChartDash(int index)
{
    static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                          Qt::DashDotDotLine};
    return styles[static_cast<std::size_t>(index) % std::size(styles)];
}

QString TickText(double value, int decimals, QChar decimalSymbol)
{
    return QString::fromStdString(DecimalText(value, decimals, decimalSymbol.toLatin1()));
}

QPointF ChartLayout::ToPixel(QPointF value) const
{
    const double xSpan = x.high - x.low;
    const double ySpan = y.high - y.low;
    return {plot.left() + (value.x() - x.low) / xSpan * plot.width(),
            plot.bottom() - (value.y() - y.low) / ySpan * plot.height()};
}

QPointF ChartLayout::ToValue(QPointF pixel) const
{
    return {x.low + (pixel.x() - plot.left()) / plot.width() * (x.high - x.low),
            y.low + (plot.bottom() - pixel.y()) / plot.height() * (y.high - y.low)};
}

namespace {

// The text's measures and the spacing taken from them, the same for every
// part of the layout.
struct Measures {
    QFontMetricsF metrics;
    QFontMetricsF titleMetrics;
    double line;     // a line of text
    double pad;      // inside the picture's edge
    double labelGap; // between the plot and its tick labels
    double gap;      // between a legend's sample and its text, and around a band's name
    QRectF inner;    // the picture short of its padding
    double width;    // the inner rectangle's, never negative
};

Measures MeasuresOf(const QRectF& rect, double fontPixels, QPaintDevice* device)
{
    const QFont font = ChartFont(fontPixels);
    const QFont titleFont = ChartFont(fontPixels * 1.2, true);
    const QFontMetricsF metrics = device ? QFontMetricsF(font, device) : QFontMetricsF(font);
    const QFontMetricsF titleMetrics = device ? QFontMetricsF(titleFont, device) : QFontMetricsF(titleFont);
    const double line = metrics.height();
    const double pad = line * 0.6;
    // Labels sit further from the plot than half a line, so that the y
    // labels, centred on their ticks, never meet the x labels at a corner.
    const double labelGap = line * 0.6;
    const QRectF inner = rect.adjusted(pad, pad, -pad, -pad);
    return {metrics, titleMetrics, line, pad, labelGap, line * 0.4, inner, std::max(0.0, inner.width())};
}

bool HasTopScale(const ChartScale& scale) { return scale.factor != 0 && std::isfinite(scale.factor); }

double WidestTickLabel(const QFontMetricsF& metrics, const ChartTicks& ticks, QChar decimalSymbol)
{
    double widest = 0;
    for (double value : ticks.values)
        widest = std::max(widest, metrics.horizontalAdvance(TickText(value, ticks.decimals, decimalSymbol)));
    return widest;
}

// The left edge of a label centred on its tick, kept inside the picture.
double LabelLeft(const Measures& m, double centre, double labelWidth)
{
    return std::clamp(centre - labelWidth / 2, m.inner.left(), std::max(m.inner.left(), m.inner.right() - labelWidth));
}

// The title and the legend, from the top down: each returns the top of
// what follows it.
double LayOutTitle(ChartLayout& layout, const Chart& chart, const Measures& m, double top)
{
    if (chart.title.isEmpty())
        return top;
    layout.texts.push_back({QRectF(m.inner.left(), top, m.width, m.titleMetrics.height()),
                            Elided(m.titleMetrics, chart.title, m.width), true});
    return top + (m.titleMetrics.height() + m.pad * 0.5);
}

// The legend: entries flow left to right, wrapping into more rows.
double LayOutLegend(ChartLayout& layout, const Chart& chart, const Measures& m, double top)
{
    const double sampleWidth = m.line * 2.5;
    double x = m.inner.left();
    bool rowUsed = false;
    auto addEntry = [&](const QString& name, bool isLine, std::size_t index) {
        if (name.isEmpty())
            return;
        const QString text = Elided(m.metrics, name, m.width - sampleWidth - m.gap);
        const double entryWidth = sampleWidth + m.gap + m.metrics.horizontalAdvance(text);
        if (rowUsed && x + entryWidth > m.inner.right()) {
            x = m.inner.left();
            top += m.line;
        }
        layout.samples.push_back({QRectF(x, top, sampleWidth, m.line), isLine, index});
        layout.texts.push_back({QRectF(x + sampleWidth + m.gap, top, entryWidth - sampleWidth - m.gap, m.line), text,
                                false, false, Qt::AlignLeft | Qt::AlignVCenter});
        x += entryWidth + m.line * 1.2;
        rowUsed = true;
    };
    for (std::size_t index = 0; index < chart.series.size(); ++index)
        addEntry(chart.series[index].name, false, index);
    for (std::size_t index = 0; index < chart.lines.size(); ++index)
        addEntry(chart.lines[index].name, true, index);
    if (rowUsed)
        top += m.line + m.pad * 0.5;
    return top;
}

// The band names' strip along the plot's top, which the data keep clear of.
double NameStrip(const Chart& chart, const Measures& m, double plotHeight)
{
    const bool bandNames =
        std::any_of(chart.bands.begin(), chart.bands.end(), [](const ChartBand& band) { return !band.name.isEmpty(); });
    return bandNames ? std::min(m.line * 1.5, plotHeight / 3) : 0.0;
}

// The y ticks on the plot's height short of the names' strip: the axis
// reaches above the highest tick by as much.
ChartTicks YTicks(const Chart& chart, const Measures& m, double plotHeight, double nameStrip)
{
    const Range range = DataRange(chart, false);
    ChartTicks ticks = AxisTicks(range.low, range.high, chart.y.exact, plotHeight - nameStrip, chart.y.ticks,
                                 [&](const ChartTicks&) { return m.line; });
    if (nameStrip > 0)
        ticks.high += (ticks.high - ticks.low) * nameStrip / (plotHeight - nameStrip);
    return ticks;
}

// The plot's rectangle and the ticks of x and y, in what the titles, the
// legend, the top scale and the axes' labels leave. Returns the names' strip.
double LayOutPlot(ChartLayout& layout, const Chart& chart, const Measures& m, double top)
{
    if (HasTopScale(chart.top))
        top += m.line + m.line + m.labelGap; // its title, its labels, the gap to the plot
    else
        top += m.line * 0.5; // the top y label reaches half a line above the plot
    const double bottom = m.inner.bottom() - m.line - m.line - m.labelGap; // the x title, the labels, the gap
    const double plotHeight = std::max(1.0, bottom - top);
    const double nameStrip = NameStrip(chart, m, plotHeight);
    layout.y = YTicks(chart, m, plotHeight, nameStrip);
    const double yLabelWidth = WidestTickLabel(m.metrics, layout.y, chart.decimalSymbol);
    const double left = m.inner.left() + m.line + m.pad * 0.5 + yLabelWidth + m.labelGap;
    // Room on the right for half the last label, centred on its tick.
    const double right = m.inner.right() - m.metrics.horizontalAdvance(QStringLiteral("0000")) / 2;
    const double plotWidth = std::max(1.0, right - left);
    const Range range = DataRange(chart, true);
    layout.x = AxisTicks(range.low, range.high, chart.x.exact, plotWidth, chart.x.ticks, [&](const ChartTicks& ticks) {
        return WidestTickLabel(m.metrics, ticks, chart.decimalSymbol);
    });
    layout.plot = QRectF(left, top, plotWidth, plotHeight);
    return nameStrip;
}

// The x labels below the plot and the y labels left of it, each kept inside
// the picture, then the two axes' titles.
void LayOutAxes(ChartLayout& layout, const Chart& chart, const Measures& m)
{
    const QRectF& plot = layout.plot;
    for (double value : layout.x.values) {
        const QString text = TickText(value, layout.x.decimals, chart.decimalSymbol);
        const double labelWidth = m.metrics.horizontalAdvance(text);
        const double centre = layout.ToPixel({value, layout.y.low}).x();
        layout.texts.push_back(
            {QRectF(LabelLeft(m, centre, labelWidth), plot.bottom() + m.labelGap, labelWidth, m.line), text});
    }
    for (double value : layout.y.values) {
        const QString text = TickText(value, layout.y.decimals, chart.decimalSymbol);
        const double labelWidth = m.metrics.horizontalAdvance(text);
        const double centre = layout.ToPixel({layout.x.low, value}).y();
        const double labelTop =
            std::clamp(centre - m.line / 2, m.inner.top(), std::max(m.inner.top(), m.inner.bottom() - m.line));
        layout.texts.push_back({QRectF(plot.left() - m.labelGap - labelWidth, labelTop, labelWidth, m.line), text,
                                false, false, Qt::AlignRight | Qt::AlignVCenter});
    }
    layout.texts.push_back({QRectF(plot.left(), m.inner.bottom() - m.line, plot.width(), m.line),
                            Elided(m.metrics, chart.x.title, plot.width())});
    layout.texts.push_back({QRectF(m.inner.left(), plot.top(), m.line, plot.height()),
                            Elided(m.metrics, chart.y.title, plot.height()), false, true});
}

// The second scale along the top, its labels and its title above them.
void LayOutTopScale(ChartLayout& layout, const Chart& chart, const Measures& m)
{
    if (!HasTopScale(chart.top))
        return;
    const QRectF& plot = layout.plot;
    const double factor = chart.top.factor;
    const double a = layout.x.low * factor;
    const double b = layout.x.high * factor;
    layout.top =
        AxisTicks(std::min(a, b), std::max(a, b), true, plot.width(), chart.x.ticks,
                  [&](const ChartTicks& ticks) { return WidestTickLabel(m.metrics, ticks, chart.decimalSymbol); });
    for (double value : layout.top.values) {
        const QString text = TickText(value, layout.top.decimals, chart.decimalSymbol);
        const double labelWidth = m.metrics.horizontalAdvance(text);
        const double centre = layout.ToPixel({value / factor, layout.y.low}).x();
        layout.texts.push_back(
            {QRectF(LabelLeft(m, centre, labelWidth), plot.top() - m.labelGap - m.line, labelWidth, m.line), text});
    }
    layout.texts.push_back({QRectF(plot.left(), plot.top() - m.labelGap - 2 * m.line, plot.width(), m.line),
                            Elided(m.metrics, chart.top.title, plot.width())});
}

bool Overlaps(const std::vector<QRectF>& taken, const QRectF& place)
{
    return std::any_of(taken.begin(), taken.end(), [&](const QRectF& other) { return other.intersects(place); });
}

// A band's name centred in it at the top, shortened to the band's width
// short of a margin on either side, so that neighbours' names never meet;
// none where it would cover another name.
void LayOutBandName(ChartLayout& layout, ChartBandArea& area, double bandLeft, double bandRight, const QString& name,
                    const Measures& m, double nameStrip, std::vector<QRectF>& taken)
{
    const double room = bandRight - bandLeft - 2 * m.gap;
    const QString text = name.isEmpty() ? QString() : Elided(m.metrics, name, room - 1);
    // A name cut to a letter or two and an ellipsis only clutters the band:
    // its first three letters at least, or none.
    if (text.isEmpty() || (text != name && text.size() <= 3))
        return;
    const double textWidth = m.metrics.horizontalAdvance(text) + 1;
    const QRectF place((bandLeft + bandRight - textWidth) / 2, layout.plot.top() + (nameStrip - m.line) / 2, textWidth,
                       m.line);
    if (Overlaps(taken, place))
        return;
    taken.push_back(place);
    area.text = layout.texts.size();
    layout.texts.push_back({place, text, false, false, Qt::AlignCenter, QColor(0x33, 0x33, 0x33)});
}

// Each band's shading cut to the plot, its name and its edges inside the
// plot (each once). Returns the rectangles the names take.
std::vector<QRectF> LayOutBands(ChartLayout& layout, const Chart& chart, const Measures& m, double nameStrip)
{
    const QRectF& plot = layout.plot;
    std::vector<QRectF> taken;
    for (std::size_t index = 0; index < chart.bands.size(); ++index) {
        const ChartBand& band = chart.bands[index];
        const double a = layout.ToPixel({band.from, 0}).x();
        const double b = layout.ToPixel({band.to, 0}).x();
        const double bandLeft = std::max(plot.left(), std::min(a, b));
        const double bandRight = std::min(plot.right(), std::max(a, b));
        if (!(bandRight > bandLeft))
            continue; // outside the plot
        ChartBandArea area{QRectF(bandLeft, plot.top(), bandRight - bandLeft, plot.height()), index, {}};
        LayOutBandName(layout, area, bandLeft, bandRight, band.name, m, nameStrip, taken);
        layout.bands.push_back(area);
        for (const double edge : {bandLeft, bandRight})
            if (edge > plot.left() + 0.5 && edge < plot.right() - 0.5 &&
                std::none_of(layout.bandEdges.begin(), layout.bandEdges.end(),
                             [&](double other) { return std::fabs(other - edge) < 0.01; }))
                layout.bandEdges.push_back(edge);
    }
    return taken;
}

// The curves on the page, for the marks' labels to keep clear of; none
// while no mark has a label.
std::vector<QLineF> CurveSegments(const ChartLayout& layout, const Chart& chart)
{
    std::vector<QLineF> segments;
    if (std::any_of(chart.marks.begin(), chart.marks.end(), [](const ChartMark& m) { return !m.label.isEmpty(); }))
        for (const ChartSeries& series : chart.series)
            for (std::size_t index = 1; index < series.points.size(); ++index)
                segments.emplace_back(layout.ToPixel(series.points[index - 1]), layout.ToPixel(series.points[index]));
    return segments;
}

// The places a label may take, best first: beside the mark, then on rings
// of growing distance; each kept inside the plot.
std::vector<QRectF> LabelCandidates(const QRectF& plot, QPointF at, double labelWidth, double line)
{
    auto placed = [&](double dx, double dy) {
        // dx, dy: the label's nearest corner from the mark, in lines.
        const double labelLeft = dx >= 0 ? at.x() + dx * line : at.x() + dx * line - labelWidth;
        const double labelTop = dy >= 0 ? at.y() + dy * line : at.y() + dy * line - line;
        return QRectF(std::clamp(labelLeft, plot.left(), std::max(plot.left(), plot.right() - labelWidth)),
                      std::clamp(labelTop, plot.top(), std::max(plot.top(), plot.bottom() - line)), labelWidth, line);
    };
    std::vector<QRectF> candidates{placed(0.4, -0.3)};
    for (int ring = 1; ring <= 8; ++ring)
        for (const QPointF direction : {QPointF(0.4, -1.0), QPointF(-0.4, 1.0), QPointF(-0.4, -1.0), QPointF(0.4, 1.0)})
            candidates.push_back(placed(direction.x(), direction.y() * (ring * 1.1 - 0.6)));
    return candidates;
}

// The first candidate where no curve runs and no other label or mark is;
// else the first where no label or mark is; else the first.
QRectF FreePlace(const std::vector<QRectF>& candidates, const std::vector<QRectF>& taken,
                 const std::vector<QLineF>& curves)
{
    for (const bool clearOfCurves : {true, false})
        for (const QRectF& candidate : candidates)
            if (!Overlaps(taken, candidate) && (!clearOfCurves || !CrossesCurves(candidate, curves)))
                return candidate;
    return candidates.front();
}

// Mark labels: beside the mark where that is free, else in the first free
// place further out, with a leader line back to it. taken: the places of
// the band names; the marks and the labels join them.
void LayOutMarkLabels(ChartLayout& layout, const Chart& chart, const Measures& m, std::vector<QRectF> taken)
{
    const double markRadius = layout.fontPixels * 0.25 * 1.6;
    const std::vector<QLineF> curves = CurveSegments(layout, chart);
    for (const ChartMark& mark : chart.marks) {
        const QPointF at = layout.ToPixel(mark.point);
        taken.emplace_back(at.x() - markRadius, at.y() - markRadius, 2 * markRadius, 2 * markRadius);
    }
    const double line = m.line;
    for (const ChartMark& mark : chart.marks) {
        if (mark.label.isEmpty())
            continue;
        const QPointF at = layout.ToPixel(mark.point);
        const QString text = Elided(m.metrics, mark.label, layout.plot.width());
        const double labelWidth = m.metrics.horizontalAdvance(text) + 2;
        const std::vector<QRectF> candidates = LabelCandidates(layout.plot, at, labelWidth, line);
        const QRectF chosen = FreePlace(candidates, taken, curves);
        const bool moved = chosen != candidates.front();
        taken.push_back(chosen);
        if (moved || !chosen.adjusted(-line, -line, line, line).contains(at)) {
            const QPointF end(std::clamp(at.x(), chosen.left(), chosen.right()),
                              at.y() < chosen.top() ? chosen.top() : chosen.bottom());
            layout.leaders.emplace_back(at, end);
        }
        layout.texts.push_back(
            {chosen, text, false, false, Qt::AlignLeft | Qt::AlignVCenter, mark.colour.darker(130), true});
    }
}

} // namespace

ChartLayout layOutChart(const QRectF& rect, const Chart& chart, QPaintDevice* device)
{
    ChartLayout layout;
    layout.area = rect;
    const double size = std::min(rect.width(), rect.height() * 4 / 3);
    layout.fontPixels = std::clamp(size / 55, 10.0, 18.0);
    const Measures measures = MeasuresOf(rect, layout.fontPixels, device);
    double top = LayOutTitle(layout, chart, measures, measures.inner.top());
    top = LayOutLegend(layout, chart, measures, top);
    const double nameStrip = LayOutPlot(layout, chart, measures, top);
    LayOutAxes(layout, chart, measures);
    LayOutTopScale(layout, chart, measures);
    LayOutMarkLabels(layout, chart, measures, LayOutBands(layout, chart, measures, nameStrip));
    return layout;
}

namespace {

// The widths of lines and the sizes of markers grow with the font.
double Unit(const ChartLayout& layout) { return layout.fontPixels / 12; }
double MarkerRadius(const ChartLayout& layout) { return layout.fontPixels * 0.25; }

QPen SeriesPen(const QColor& colour, Qt::PenStyle style, double width, double unit)
{
    QPen pen(colour, width * unit);
    pen.setStyle(style);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void PaintBands(QPainter& painter, const ChartLayout& layout, const Chart& chart)
{
    for (const ChartBandArea& area : layout.bands) {
        const QColor& colour = chart.bands[area.index].colour;
        painter.fillRect(area.rect, colour.isValid() ? colour : ChartBandShade(static_cast<int>(area.index)));
    }
}

void PaintGrid(QPainter& painter, const ChartLayout& layout)
{
    const double unit = Unit(layout);
    const QRectF& plot = layout.plot;
    painter.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), unit));
    for (double value : layout.x.values) {
        const double px = layout.ToPixel({value, 0}).x();
        painter.drawLine(QPointF(px, plot.top()), QPointF(px, plot.bottom()));
    }
    for (double value : layout.y.values) {
        const double py = layout.ToPixel({0, value}).y();
        painter.drawLine(QPointF(plot.left(), py), QPointF(plot.right(), py));
    }
    // Over the grid, so that a zone too short to show its shade still shows
    // where it lies.
    if (!layout.bandEdges.empty()) {
        painter.setPen(QPen(QColor(0x9A, 0xA0, 0xA6), unit));
        for (const double px : layout.bandEdges)
            painter.drawLine(QPointF(px, plot.top()), QPointF(px, plot.bottom()));
    }
}

// The ticks outside the plot: below, to the left, and along the top for the
// second scale.
void PaintTicks(QPainter& painter, const ChartLayout& layout, const Chart& chart)
{
    const QRectF& plot = layout.plot;
    const double tick = layout.fontPixels * 0.35;
    painter.setPen(QPen(Qt::black, Unit(layout)));
    for (double value : layout.x.values) {
        const double px = layout.ToPixel({value, 0}).x();
        painter.drawLine(QPointF(px, plot.bottom()), QPointF(px, plot.bottom() + tick));
    }
    for (double value : layout.y.values) {
        const double py = layout.ToPixel({0, value}).y();
        painter.drawLine(QPointF(plot.left() - tick, py), QPointF(plot.left(), py));
    }
    if (HasTopScale(chart.top))
        for (double value : layout.top.values) {
            const double px = layout.ToPixel({value / chart.top.factor, 0}).x();
            painter.drawLine(QPointF(px, plot.top() - tick), QPointF(px, plot.top()));
        }
}

void PaintReferenceLines(QPainter& painter, const ChartLayout& layout, const Chart& chart)
{
    const QRectF& plot = layout.plot;
    for (const ChartLine& line : chart.lines) {
        painter.setPen(SeriesPen(line.colour, line.style, 1.5, Unit(layout)));
        if (line.orientation == Qt::Horizontal) {
            const double py = layout.ToPixel({0, line.value}).y();
            painter.drawLine(QPointF(plot.left(), py), QPointF(plot.right(), py));
        } else {
            const double px = layout.ToPixel({line.value, 0}).x();
            painter.drawLine(QPointF(px, plot.top()), QPointF(px, plot.bottom()));
        }
    }
}

void PaintSeries(QPainter& painter, const ChartLayout& layout, const Chart& chart)
{
    const double unit = Unit(layout);
    const double markerRadius = MarkerRadius(layout);
    for (const ChartSeries& series : chart.series) {
        QPainterPath path;
        for (std::size_t index = 0; index < series.points.size(); ++index) {
            const QPointF pixel = layout.ToPixel(series.points[index]);
            index == 0 ? path.moveTo(pixel) : path.lineTo(pixel);
        }
        painter.setPen(SeriesPen(series.colour, series.style, 2.2, unit));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        if (series.markPoints) {
            painter.setPen(QPen(series.colour, unit));
            painter.setBrush(Qt::white);
            for (const QPointF& point : series.points)
                painter.drawEllipse(layout.ToPixel(point), markerRadius, markerRadius);
        }
    }
}

// Filled marks first, rings over them, so that one at nearly the same place
// as another still shows.
void PaintMarks(QPainter& painter, const ChartLayout& layout, const Chart& chart)
{
    const double unit = Unit(layout);
    const double markerRadius = MarkerRadius(layout);
    for (const bool hollow : {false, true})
        for (const ChartMark& mark : chart.marks) {
            if (mark.hollow != hollow)
                continue;
            if (hollow) {
                painter.setPen(QPen(mark.colour, unit * 2));
                painter.setBrush(Qt::NoBrush);
                painter.drawEllipse(layout.ToPixel(mark.point), markerRadius * 2, markerRadius * 2);
            } else {
                painter.setPen(QPen(Qt::black, unit));
                painter.setBrush(mark.colour);
                painter.drawEllipse(layout.ToPixel(mark.point), markerRadius * 1.3, markerRadius * 1.3);
            }
        }
}

// What lies on the data: cut to the plot, short of the markers that reach
// past its edge.
void PaintData(QPainter& painter, const ChartLayout& layout, const Chart& chart)
{
    const double markerRadius = MarkerRadius(layout);
    painter.save();
    painter.setClipRect(layout.plot.adjusted(-markerRadius, -markerRadius, markerRadius, markerRadius));
    PaintReferenceLines(painter, layout, chart);
    PaintSeries(painter, layout, chart);
    PaintMarks(painter, layout, chart);
    painter.restore();
}

void PaintLegendSamples(QPainter& painter, const ChartLayout& layout, const Chart& chart)
{
    const double unit = Unit(layout);
    for (const ChartLegendSample& sample : layout.samples) {
        const double py = sample.rect.center().y();
        if (sample.line) {
            const ChartLine& line = chart.lines[sample.index];
            painter.setPen(SeriesPen(line.colour, line.style, 1.5, unit));
        } else {
            const ChartSeries& series = chart.series[sample.index];
            painter.setPen(SeriesPen(series.colour, series.style, 2.2, unit));
        }
        painter.drawLine(QPointF(sample.rect.left(), py), QPointF(sample.rect.right(), py));
        if (!sample.line && chart.series[sample.index].markPoints) {
            painter.setPen(QPen(chart.series[sample.index].colour, unit));
            painter.setBrush(Qt::white);
            painter.drawEllipse(sample.rect.center(), MarkerRadius(layout), MarkerRadius(layout));
            painter.setBrush(Qt::NoBrush);
        }
    }
}

void PaintTexts(QPainter& painter, const ChartLayout& layout)
{
    const QFont font = ChartFont(layout.fontPixels);
    const QFont titleFont = ChartFont(layout.fontPixels * 1.2, true);
    for (const ChartText& text : layout.texts) {
        painter.setFont(text.bold ? titleFont : font);
        if (text.backdrop)
            painter.fillRect(text.rect, QColor(255, 255, 255, 215));
        painter.setPen(text.colour);
        if (text.vertical) {
            painter.save();
            painter.translate(text.rect.center());
            painter.rotate(-90);
            const QRectF turned(-text.rect.height() / 2, -text.rect.width() / 2, text.rect.height(), text.rect.width());
            painter.drawText(turned, static_cast<int>(Qt::AlignCenter), text.text);
            painter.restore();
        } else {
            painter.drawText(text.rect, static_cast<int>(text.alignment), text.text);
        }
    }
}

// A stale chart's curves washed out, short of the frame and the labels,
// and over everything a note in the plot, so that it never passes for a
// current one.
void WashData(QPainter& painter, const ChartLayout& layout)
{
    painter.fillRect(layout.plot, QColor(255, 255, 255, 175));
}

void PaintStaleNote(QPainter& painter, const ChartLayout& layout)
{
    const QRectF& plot = layout.plot;
    const QFont font = ChartFont(layout.fontPixels * 1.4, true);
    const QFontMetricsF metrics(font, painter.device());
    const QString note = QStringLiteral("Stale: not the line as it stands");
    const QString text = metrics.horizontalAdvance(note) <= plot.width() - 2 * metrics.height()
                             ? note
                             : metrics.elidedText(QStringLiteral("Stale"), Qt::ElideRight, plot.width());
    const QSizeF size(metrics.horizontalAdvance(text) + metrics.height(), metrics.height() * 1.4);
    const QRectF place(plot.center() - QPointF(size.width() / 2, size.height() / 2), size);
    painter.fillRect(place, QColor(255, 255, 255, 230));
    painter.setPen(QPen(QColor(0x8A, 0x8A, 0x8A), Unit(layout)));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(place);
    painter.setFont(font);
    painter.setPen(QColor(0x60, 0x60, 0x60));
    painter.drawText(place, static_cast<int>(Qt::AlignCenter), text);
}

} // namespace

void paintChart(QPainter& painter, QRectF rect, const Chart& chart, ChartState state)
{
    const ChartLayout layout = layOutChart(rect, chart, painter.device());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.fillRect(rect, Qt::white);
    PaintBands(painter, layout, chart);
    PaintGrid(painter, layout);
    PaintTicks(painter, layout, chart);
    PaintData(painter, layout, chart);
    if (state == ChartState::Stale)
        WashData(painter, layout);
    painter.setPen(QPen(Qt::black, Unit(layout)));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(layout.plot);
    PaintLegendSamples(painter, layout, chart);
    painter.setPen(QPen(QColor(0x77, 0x77, 0x77), Unit(layout)));
    for (const QLineF& leader : layout.leaders)
        painter.drawLine(leader);
    PaintTexts(painter, layout);
    if (state == ChartState::Stale)
        PaintStaleNote(painter, layout);
    painter.restore();
}
