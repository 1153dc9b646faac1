#include "plot/LineChart.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "line/NamedTemperatures.h"
#include "line/Section.h"
#include "line/Units.h"
#include "platform/NumberText.h"
#include "plot/MeasuredPoints.h"
#include "run/AnswerText.h"

namespace {

// The line's own spelling of the degree, as its file and answers write it.
const QString Celsius = QString::fromUtf8(Units::CelsiusText);

QString Text(const std::string& text) { return QString::fromStdString(text); }

char Latin(QChar decimalSymbol) { return decimalSymbol.toLatin1(); }

// The colours of the cooling chart's curves: axis, surface, mean.
int ColourIndex(TLineQuantity quantity) { return static_cast<int>(quantity); }

QString CurveName(TLineQuantity quantity)
{
    QString name = QString::fromLatin1(LineQuantityName(quantity));
    name[0] = name[0].toUpper();
    return name;
}

// More points than a picture has pixels across only weigh down an SVG: every
// stride-th step is kept, each zone's first and last, where the curves turn,
// and every row of the table, so that the curves pass through its values.
constexpr std::size_t MostCurvePoints = 3000;

std::vector<std::size_t> KeptSteps(const TLinePath& path, const std::vector<TLineRow>& rows)
{
    const std::size_t count = path.Z.size();
    const std::size_t stride = std::max<std::size_t>(1, (count + MostCurvePoints - 1) / MostCurvePoints);
    std::vector<std::size_t> kept;
    std::size_t row = 0;
    for (std::size_t index = 0; index < count; ++index) {
        while (row < rows.size() && rows[row].Z < path.Z[index])
            ++row;
        const bool atRow = row < rows.size() && rows[row].Z == path.Z[index];
        const bool zoneTurn = (index > 0 && path.Zone[index] != path.Zone[index - 1]) ||
                              (index + 1 < count && path.Zone[index] != path.Zone[index + 1]);
        if (index % stride == 0 || atRow || zoneTurn || index + 1 == count)
            kept.push_back(index);
    }
    return kept;
}

ChartSeries Curve(const QString& name, int colour)
{
    ChartSeries series;
    series.name = name;
    series.colour = ChartColour(colour);
    series.style = ChartDash(colour);
    return series;
}

// Each zone's ambient over its length, as steps at the zones' ends.
ChartSeries AmbientSteps(const TLine& line)
{
    ChartSeries series;
    series.name = QStringLiteral("Ambient");
    series.colour = QColor(0x55, 0x55, 0x55);
    series.style = Qt::DashDotLine;
    const std::vector<double> ends = ZoneEnds(line);
    double start = 0.0;
    for (std::size_t zone = 0; zone < line.Zones.size() && zone < ends.size(); ++zone) {
        const double ambient = ValueIn(line.Zones[zone].AmbientTemperature, NumberUnit(TQuantityKind::Temperature));
        series.points.emplace_back(start, ambient);
        series.points.emplace_back(ends[zone], ambient);
        start = ends[zone];
    }
    return series;
}

// The section's layers as the charts name them: a section of one material
// has its wall; none for a line SectionOf refuses.
std::vector<TSectionLayer> NamedLayers(const TLine& line)
{
    const auto section = SectionOf(line);
    const auto* made = std::get_if<TSection>(&section);
    if (!made)
        return {};
    std::vector<TSectionLayer> layers = made->Layers;
    for (TSectionLayer& layer : layers)
        if (layer.Name.empty())
            layer.Name = "wall";
    return layers;
}

bool Hollow(const std::vector<TSectionLayer>& layers) { return !layers.empty() && layers.front().Inner > 0.0; }

// A hollow or layered section's curves: each named temperature beyond the
// innermost, the surface and the mean (each interface, both of its sides
// where a contact conductance parts them, and each layer's mean), under the
// names the answers give them, from every kept step of the path; their
// colours after the axis, surface and mean.
void AddSectionCurves(const TLine& line, const TLineResult& result, std::vector<ChartSeries>& series)
{
    int face = 3; // each interface's face a dash of its own, after the axis, surface and mean's
    for (const TNamedTemperature& named : NamedTemperatures(line)) {
        if (named.Kind == TNamedKind::Innermost || named.Kind == TNamedKind::Surface || named.Kind == TNamedKind::Mean)
            continue;
        const bool layerMean = named.Kind == TNamedKind::LayerMean;
        ChartSeries curve = Curve(Text(named.Name), layerMean ? ColourIndex(TLineQuantity::Mean) : face++);
        // The colour measured points of this temperature are drawn in too.
        curve.colour = NamedCurveColour(line, named.Name).value_or(curve.colour);
        // Each layer's mean in a shade of the mean's, so that they read as
        // one family beside the interfaces.
        if (layerMean)
            curve.style = Qt::DashDotDotLine;
        const std::vector<double>& path = NamedPath(result.Path, named);
        if (!result.Path.Z.empty() && path.size() == result.Path.Z.size()) {
            for (const std::size_t index : KeptSteps(result.Path, result.Rows))
                curve.points.emplace_back(result.Path.Z[index], path[index]);
        } else {
            for (const TLineRow& row : result.Rows)
                curve.points.emplace_back(row.Z, NamedValue(result, row, named));
        }
        series.push_back(std::move(curve));
    }
}

// The exact series beside the march's, where it has two points or more.
void AddExactCurves(const TLineChartExtras& extras, std::vector<ChartSeries>& curves)
{
    const struct {
        TLineQuantity quantity;
        const std::vector<std::pair<double, double>>& points;
    } exactCurves[] = {{TLineQuantity::Axis, extras.ExactAxis},
                       {TLineQuantity::Surface, extras.ExactSurface},
                       {TLineQuantity::Mean, extras.ExactMean}};
    for (const auto& [quantity, exact] : exactCurves) {
        if (exact.size() < 2)
            continue; // a point alone draws no curve
        ChartSeries series = Curve(QStringLiteral("Exact %1").arg(QString::fromLatin1(LineQuantityName(quantity))),
                                   ColourIndex(quantity));
        // Darker rather than lighter: the exact curves lie on the march's
        // over most of the line and must still show against the bands.
        series.colour = ChartColour(ColourIndex(quantity)).darker(150);
        series.style = Qt::DashDotDotLine;
        for (const auto& [z, temperature] : exact)
            series.points.emplace_back(z, temperature);
        curves.push_back(std::move(series));
    }
}

} // namespace

TLineChartExtras LineChartExtras(const TLineReply& reply)
{
    TLineChartExtras extras;
    extras.Target = reply.Target;
    extras.Crossings = reply.Crossings;
    extras.ExactAxis = reply.ExactCurves.Axis;
    extras.ExactSurface = reply.ExactCurves.Surface;
    extras.ExactMean = reply.ExactCurves.Mean;
    return extras;
}

Chart LineChart(const TLine& line, const TLineResult& result, const TLineChartExtras& extras, QChar decimalSymbol)
{
    Chart chart;
    const bool heating = result.Rows.size() >= 2 && result.Rows.back().Mean > result.Rows.front().Mean;
    chart.title = heating ? QStringLiteral("Heating along the line") : QStringLiteral("Cooling along the line");
    chart.decimalSymbol = decimalSymbol;
    chart.x.title = QStringLiteral("z (m)");
    chart.y.title = QStringLiteral("Temperature (%1)").arg(Celsius);
    // Room above and below, so that the start and the ambient never run
    // along the frame; along z the line's own ends.
    chart.y.margin = 0.04;
    // The line window draws this chart at whatever size it has.
    chart.x.ticks = chart.y.ticks = ChartTickChoice::Fitted;
    const std::vector<double> ends = ZoneEnds(line);
    chart.x.from = 0.0;
    chart.x.to = ends.empty() ? 0.0 : ends.back();
    chart.x.exact = !ends.empty() && ends.back() > 0;
    const double speed = line.Wire.Speed.Si;
    chart.top.factor = speed > 0 && std::isfinite(1 / speed) ? 1 / speed : 0.0;
    chart.top.title = QStringLiteral("Time t = z / v (s)");

    double start = 0.0;
    for (std::size_t zone = 0; zone < line.Zones.size() && zone < ends.size(); ++zone) {
        chart.bands.push_back(
            {start, ends[zone], QString::fromStdString(line.Zones[zone].Name), ChartBandShade(static_cast<int>(zone))});
        start = ends[zone];
    }

    for (const TLineQuantity quantity : {TLineQuantity::Axis, TLineQuantity::Surface, TLineQuantity::Mean}) {
        ChartSeries series = Curve(CurveName(quantity), ColourIndex(quantity));
        if (!result.Path.Z.empty()) {
            const std::vector<double>& values = PathValues(result.Path, quantity);
            for (const std::size_t index : KeptSteps(result.Path, result.Rows))
                series.points.emplace_back(result.Path.Z[index], values[index]);
        } else {
            for (const TLineRow& row : result.Rows)
                series.points.emplace_back(row.Z, ValueOf(row, quantity));
        }
        chart.series.push_back(std::move(series));
    }
    if (!result.NodeRadii.empty()) {
        const std::vector<TSectionLayer> layers = NamedLayers(line);
        if (Hollow(layers))
            chart.series[static_cast<std::size_t>(TLineQuantity::Axis)].name = QStringLiteral("Bore");
        AddSectionCurves(line, result, chart.series);
    }
    chart.series.push_back(AmbientSteps(line));

    AddExactCurves(extras, chart.series);

    if (extras.Target) {
        const double target = *extras.Target;
        ChartLine targetLine;
        targetLine.orientation = Qt::Horizontal;
        targetLine.value = target;
        targetLine.name = QStringLiteral("Target %1 %2").arg(Text(ShortestText(target, Latin(decimalSymbol))), Celsius);
        targetLine.colour = ChartColour(3);
        targetLine.style = Qt::DashLine;
        chart.lines.push_back(targetLine);
        for (const TLineQuantity quantity : LineQuantities) {
            const TLineCrossing& crossing = extras.Crossings[static_cast<std::size_t>(quantity)];
            if (crossing.Reached)
                chart.marks.push_back({QPointF(crossing.Z, target), Text(Figure(crossing.Z, Latin(decimalSymbol))),
                                       ChartColour(ColourIndex(quantity))});
        }
    }
    AddMeasuredPoints(chart, extras.Measured);
    return chart;
}

Chart LineProfileChart(const TLine& line, const TLineRow& row, QChar decimalSymbol, std::span<const double> nodeRadii)
{
    Chart chart;
    chart.title = QStringLiteral("Radial profile");
    chart.decimalSymbol = decimalSymbol;
    chart.x.title = QStringLiteral("Radius r (mm)");
    chart.x.ticks = chart.y.ticks = ChartTickChoice::Fitted;
    chart.y.title = QStringLiteral("Temperature (%1)").arg(Celsius);
    const double radius = line.Wire.Diameter.Si / 2 * 1000.0; // mm
    chart.x.from = 0.0;
    chart.x.to = radius;
    chart.x.exact = radius > 0;
    const bool section = !nodeRadii.empty() && nodeRadii.size() == row.Nodes.size();
    if (section) {
        const std::vector<TSectionLayer> layers = NamedLayers(line);
        if (Hollow(layers))
            chart.bands.push_back(
                {0.0, layers.front().Inner * 1000.0, QStringLiteral("bore"), QColor(0xE0, 0xE0, 0xE0)});
        for (std::size_t k = 0; k < layers.size(); ++k)
            chart.bands.push_back({layers[k].Inner * 1000.0, layers[k].Outer * 1000.0, Text(layers[k].Name),
                                   ChartBandShade(static_cast<int>(k))});
    }
    if (row.Nodes.empty())
        return chart;
    // The row's own range with room around it: the axis and the surface
    // often differ by a fraction of a degree.
    const auto [lowest, highest] = std::minmax_element(row.Nodes.begin(), row.Nodes.end());
    const double span = *highest - *lowest;
    const double room = span > 0.01 ? span * 0.15 : 0.05;
    chart.y.from = *lowest - room;
    chart.y.to = *highest + room;

    const char symbol = Latin(decimalSymbol);
    QString name = QStringLiteral("z = %1 m").arg(Text(FiguresText(row.Z, 4, symbol)));
    if (line.Wire.Speed.Si > 0)
        name += QStringLiteral(", t = %1 s").arg(Text(FiguresText(row.Z / line.Wire.Speed.Si, 4, symbol)));
    if (row.Zone >= 0 && static_cast<std::size_t>(row.Zone) < line.Zones.size())
        name += QStringLiteral(", %1").arg(QString::fromStdString(line.Zones[static_cast<std::size_t>(row.Zone)].Name));
    ChartSeries series = Curve(name, 0);
    const int layers = static_cast<int>(row.Nodes.size()) - 1;
    for (std::size_t j = 0; j < row.Nodes.size(); ++j)
        series.points.emplace_back(section      ? nodeRadii[j] * 1000.0
                                   : layers > 0 ? radius * static_cast<double>(j) / layers
                                                : 0.0,
                                   row.Nodes[j]);
    // A circle at every node while they stand apart; the accurate scheme's
    // hundreds of layers would only blot the curve.
    series.markPoints = row.Nodes.size() <= 41;
    chart.series.push_back(std::move(series));
    return chart;
}
