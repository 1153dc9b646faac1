/*
 * Turns a run's result, read from a result file or taken from a calculated table, into
 * ResultCurves, and turns those into charts: the cooling (or heating) curves along the path, one
 * row's radial profile, and the march-minus-exact deviations. CurvesOf fills the per-row columns
 * (z, axis, surface, mean, profile) and each profile point's node and radius. CoolingChart,
 * ProfileChart and RowDescription then read these by 1-based row number and check the row against
 * the number of rows before indexing. One colour scheme runs through every chart: index 0 is the
 * axis, 1 the surface, 2 the mean and 3 the target, and the exact solution is a darker shade of
 * its quantity's colour. Time along the top axis and in a row's description comes from
 * SecondsPerCentimetre of the speed.
 */
#include "plot/ResultCharts.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "line/Units.h"
#include "platform/NumberText.h"
#include "run/AnswerText.h"
#include "report/ResultCsv.h"

namespace {

const QString Celsius = QStringLiteral("\u2103");

QString Number(double value, int decimals, QChar decimalSymbol) { return TickText(value, decimals, decimalSymbol); }

QString Text(const std::string& text) { return QString::fromStdString(text); }

// QChar::toLatin1 gives 0 for a symbol outside Latin-1, and that 0 is what the text helpers then
// receive.
char Latin(QChar decimalSymbol) { return decimalSymbol.toLatin1(); }

// The horizontal reference at the surroundings' temperature, labelled with it to one decimal. The
// cooling chart uses it, and so does the profile chart when it covers the whole run.
ChartLine Surroundings(const ResultCurves& curves, QChar decimalSymbol)
{
    ChartLine line;
    line.orientation = Qt::Horizontal;
    line.value = curves.outerTemperature;
    line.name = QStringLiteral("Surroundings %1 %2").arg(Number(curves.outerTemperature, 1, decimalSymbol), Celsius);
    line.colour = QColor(0x55, 0x55, 0x55);
    line.style = Qt::DashDotLine;
    return line;
}

// The colour index of each quantity's curve in the cooling chart.
int ColourIndex(TargetQuantity quantity)
{
    switch (quantity) {
    case TargetQuantity::Axis:
        return 0;
    case TargetQuantity::Surface:
        return 1;
    case TargetQuantity::Mean:
        return 2;
    }
    // Reached only for a value outside the enum, which then takes the mean's colour.
    return 2;
}

// Darker rather than lighter: the exact curves lie on top of the march's over
// most of the path and must still show against white.
QColor ExactShade(int colourIndex) { return ChartColour(colourIndex).darker(150); }

// Pairs x and y index by index and stops at the shorter, so 41 z values against 40 temperatures
// give 40 points. style picks both the colour and the dash, so 0, 1 and 2 give the axis, surface
// and mean look that every chart here expects.
ChartSeries Series(const QString& name, const std::vector<double>& x, const std::vector<double>& y, int style)
{
    ChartSeries series;
    series.name = name;
    series.colour = ChartColour(style);
    series.style = ChartDash(style);
    const std::size_t count = std::min(x.size(), y.size());
    series.points.reserve(count);
    for (std::size_t index = 0; index < count; ++index)
        series.points.emplace_back(x[index], y[index]);
    return series;
}

} // namespace

ResultCurves CurvesOf(const TResultFileContents& contents)
{
    ResultCurves curves;
    const TInputConditions& c = contents.Conditions;
    curves.outerTemperature = c.OuterTemperature;
    curves.initialTemperature = c.InitialTemperature;
    curves.speed = c.Speed;
    curves.layers = c.Layers;
    // Fewer than ten layers show some nodes in several columns: one point each.
    std::vector<int> columns;
    // Columns is read 1-based, 1 to 11. A column is kept only when its node differs from the
    // column just before it, so repeats are only caught when they are adjacent. columns records
    // which were kept, so each row's profile takes the same columns as nodes and radius.
    for (int k = 1; k <= 11; ++k) {
        if (k > 1 && contents.Columns[k] == contents.Columns[k - 1])
            continue;
        columns.push_back(k);
        curves.nodes.push_back(contents.Columns[k]);
        curves.radius.push_back(NodeRadius(c.Diameter, c.Layers, contents.Columns[k]));
    }
    for (const TResultRow& row : contents.Rows) {
        curves.z.push_back(row.Z);
        // The axis and the surface always come from columns 1 and 11, whether or not any columns
        // were dropped.
        curves.axis.push_back(row.T[1]);
        curves.surface.push_back(row.T[11]);
        curves.mean.push_back(row.TAV);
        std::vector<double> profile;
        for (int k : columns)
            profile.push_back(row.T[k]);
        curves.profiles.push_back(std::move(profile));
    }
    return curves;
}

ResultCurves CurvesOf(const TInputConditions& c, const TResultTable& table)
{
    ResultCurves curves;
    curves.outerTemperature = c.OuterTemperature;
    curves.initialTemperature = c.InitialTemperature;
    curves.speed = c.Speed;
    curves.layers = c.Layers;
    // Nodes are 1-based in the table, from 1 to Layers + 1. For example, 10 layers give 11 nodes,
    // so the surface is T[r][11] and each profile holds all 11 nodes.
    const int nodes = c.Layers + 1;
    for (int m = 1; m <= nodes; ++m) {
        curves.nodes.push_back(m);
        curves.radius.push_back(NodeRadius(c.Diameter, c.Layers, m));
    }
    // The table's rows are 1-based up to RowCount, and the curves' vectors are 0-based, so row r
    // lands at index r - 1.
    for (int r = 1; r <= table.RowCount; ++r) {
        curves.z.push_back(table.Z[r]);
        curves.axis.push_back(table.T[r][1]);
        curves.surface.push_back(table.T[r][nodes]);
        curves.mean.push_back(table.TAV[r]);
        std::vector<double> profile;
        for (int m = 1; m <= nodes; ++m)
            profile.push_back(table.T[r][m]);
        curves.profiles.push_back(std::move(profile));
    }
    return curves;
}

double SecondsPerCentimetre(double speed)
{
    // The speed in m/min times 100 gives cm per minute, which Units::PerSecond turns into a
    // per-second rate; seconds per cm is its reciprocal.
    const double centimetresPerSecond = Units::PerSecond(speed * 100);
    // A rate that is zero, negative, infinite or NaN gives 0 and not a division. NaN fails the > 0
    // test, so it also gives 0.
    return centimetresPerSecond > 0 && std::isfinite(centimetresPerSecond) ? 1 / centimetresPerSecond : 0.0;
}

namespace {

void AddExactCurves(Chart& chart, const TExactPath& exact)
{
    if (exact.Z.size() < 2)
        return; // z = 0 alone draws no curve
    // Each entry refers to the path's own vectors without copying them. The colour index follows
    // ColourIndex (axis 0, surface 1, mean 2) and is then darkened and drawn dash-dot-dot.
    const struct {
        const char* name;
        const std::vector<double>& values;
        int colour;
    } curves[] = {{"Exact axis", exact.Axis, 0}, {"Exact surface", exact.Surface, 1}, {"Exact mean", exact.Mean, 2}};
    for (const auto& curve : curves) {
        ChartSeries series = Series(QString::fromLatin1(curve.name), exact.Z, curve.values, curve.colour);
        series.colour = ExactShade(curve.colour);
        series.style = Qt::DashDotDotLine;
        chart.series.push_back(std::move(series));
    }
}

void AddTarget(Chart& chart, const TTargetAnswers& answers, QChar decimalSymbol)
{
    ChartLine line;
    line.orientation = Qt::Horizontal;
    line.value = answers.Target;
    line.name = QStringLiteral("Target %1 %2").arg(Text(ShortestText(answers.Target, Latin(decimalSymbol))), Celsius);
    line.colour = ChartColour(3);
    line.style = Qt::DashLine;
    chart.lines.push_back(line);
    // Each crossing labelled with its z; the exact ones as rings, so that a
    // march and an exact crossing a hair apart both show.
    auto label = [&](const TTargetCrossing& crossing) { return Text(Figure(crossing.Z, Latin(decimalSymbol))); };
    // q indexes March and Exact in TargetQuantities' order. The colour comes from ColourIndex and
    // not from q, so each crossing matches its curve whatever that order is.
    for (std::size_t q = 0; q < TargetQuantities.size(); ++q) {
        const int colour = ColourIndex(TargetQuantities[q]);
        // Only crossings that were reached get a mark, placed at the crossing's z on the target's
        // line.
        if (answers.March[q].Reached)
            chart.marks.push_back(
                {QPointF(answers.March[q].Z, answers.Target), label(answers.March[q]), ChartColour(colour)});
        if (answers.WithExact && answers.Exact[q].Reached)
            chart.marks.push_back(
                {QPointF(answers.Exact[q].Z, answers.Target), label(answers.Exact[q]), ExactShade(colour), true});
    }
}

} // namespace

Chart CoolingChart(const ResultCurves& curves, QChar decimalSymbol, int markedRow, const TExactPath* exact,
                   const TTargetAnswers* target)
{
    Chart chart;
    // Equal outer and initial temperatures count as cooling.
    const bool heating = curves.outerTemperature > curves.initialTemperature;
    chart.title = heating ? QStringLiteral("Heating along the path") : QStringLiteral("Cooling along the path");
    chart.decimalSymbol = decimalSymbol;
    chart.x.title = QStringLiteral("Z (cm)");
    chart.y.title = QStringLiteral("Temperature (%1)").arg(Celsius);
    // Room above and below, so that the surroundings' line and the start
    // never run along the frame.
    chart.y.margin = 0.04;
    // The top axis shows Z times this factor. With no usable speed the factor is 0.
    chart.top.factor = SecondsPerCentimetre(curves.speed);
    chart.top.title = QStringLiteral("Time t = Z / v (s)");
    chart.series.push_back(Series(QStringLiteral("Axis T1"), curves.z, curves.axis, 0));
    chart.series.push_back(Series(QStringLiteral("Surface T11"), curves.z, curves.surface, 1));
    chart.series.push_back(Series(QStringLiteral("Mean TAV"), curves.z, curves.mean, 2));
    chart.lines.push_back(Surroundings(curves, decimalSymbol));
    // markedRow is 1-based, so 0, a negative value or one past the last row draws nothing. Row 8
    // reads index 7.
    if (markedRow >= 1 && markedRow <= static_cast<int>(curves.z.size())) {
        ChartLine row;
        row.orientation = Qt::Vertical;
        row.value = curves.z[static_cast<std::size_t>(markedRow - 1)];
        row.colour = QColor(0x99, 0x99, 0x99);
        row.style = Qt::DotLine;
        chart.lines.push_back(row);
        const auto at = static_cast<std::size_t>(markedRow - 1);
        // One mark on each march curve at the marked row, each in that curve's colour.
        chart.marks.push_back({QPointF(row.value, curves.axis[at]), QString(), ChartColour(0)});
        chart.marks.push_back({QPointF(row.value, curves.surface[at]), QString(), ChartColour(1)});
        chart.marks.push_back({QPointF(row.value, curves.mean[at]), QString(), ChartColour(2)});
    }
    if (exact)
        AddExactCurves(chart, *exact);
    if (target)
        AddTarget(chart, *target, decimalSymbol);
    return chart;
}

Chart ProfileChart(const ResultCurves& curves, QChar decimalSymbol, int row, bool wholeRun)
{
    Chart chart;
    chart.title = QStringLiteral("Radial profile");
    chart.decimalSymbol = decimalSymbol;
    chart.x.title = QStringLiteral("Radius r (cm)");
    chart.y.title = QStringLiteral("Temperature (%1)").arg(Celsius);
    // The radius axis runs from the first profile point to the last, node order. With no nodes the
    // axis keeps the chart's defaults.
    if (!curves.radius.empty()) {
        chart.x.from = curves.radius.front();
        chart.x.to = curves.radius.back();
    }
    const bool rowShown = row >= 1 && row <= static_cast<int>(curves.profiles.size());
    if (wholeRun || !rowShown) {
        // Every row's range and the surroundings, so that moving from row to
        // row shows the change.
        double low = curves.outerTemperature;
        double high = curves.outerTemperature;
        for (const std::vector<double>& profile : curves.profiles)
            for (double value : profile) {
                low = std::min(low, value);
                high = std::max(high, value);
            }
        chart.y.from = low;
        chart.y.to = high;
        chart.y.margin = 0.04;
        chart.lines.push_back(Surroundings(curves, decimalSymbol));
    } else {
        // The row's own range with room around it: the difference between
        // the axis and the surface is often a fraction of a degree.
        const std::vector<double>& profile = curves.profiles[static_cast<std::size_t>(row - 1)];
        const auto [lowest, highest] = std::minmax_element(profile.begin(), profile.end());
        const double span = *highest - *lowest;
        // For example, a span of 0.4 °C gives 0.06 of room on each side. A span at or under 0.01
        // °C gets a fixed 0.05, so a flat row still has an axis of nonzero height.
        const double room = span > 0.01 ? span * 0.15 : 0.05;
        chart.y.from = *lowest - room;
        chart.y.to = *highest + room;
        chart.title = QStringLiteral("Radial profile (axis fitted to the row)");
    }
    // Without a valid row the chart has only its axes and, from the branch above, the
    // surroundings' line.
    if (rowShown) {
        ChartSeries series = Series(RowDescription(curves, decimalSymbol, row), curves.radius,
                                    curves.profiles[static_cast<std::size_t>(row - 1)], 0);
        series.markPoints = true;
        chart.series.push_back(std::move(series));
    }
    return chart;
}

Chart DeviationChart(const TDeviationPath& deviations, QChar decimalSymbol, int zDecimals)
{
    Chart chart;
    chart.title = QStringLiteral("March minus exact solution");
    chart.decimalSymbol = decimalSymbol;
    chart.x.title = QStringLiteral("Z (cm)");
    chart.y.title = QStringLiteral("Deviation (%1)").arg(Celsius);
    chart.y.margin = 0.08;
    ChartLine zero;
    zero.orientation = Qt::Horizontal;
    zero.value = 0.0;
    zero.colour = QColor(0x55, 0x55, 0x55);
    zero.style = Qt::SolidLine;
    chart.lines.push_back(zero);
    // These names are taken in TargetQuantities' order, so they must follow that order: mean,
    // axis, surface.
    const char* const names[] = {"Mean TAV", "Axis T1", "Surface T11"};
    for (std::size_t q = 0; q < TargetQuantities.size(); ++q) {
        const int colour = ColourIndex(TargetQuantities[q]);
        chart.series.push_back(Series(QString::fromLatin1(names[q]), deviations.Z, deviations.Deviation[q], colour));
        const TLargestDeviation& largest = deviations.Largest[q];
        // A largest deviation whose Row is 0 gets no mark. Otherwise the mark's label is the
        // quantity's name followed by DeviationText in °C.
        if (largest.Row != 0)
            chart.marks.push_back(
                {QPointF(largest.Z, largest.Deviation),
                 QStringLiteral("%1 %2").arg(QString::fromLatin1(TargetQuantityName(TargetQuantities[q])),
                                             Text(DeviationText(largest, zDecimals, Latin(decimalSymbol), "\u2103"))),
                 ChartColour(colour)});
    }
    return chart;
}

// The braces fill TPathColumns' members in declaration order, so z, axis, surface and mean must
// match that order.
TPathColumns PathOf(const ResultCurves& curves) { return {curves.z, curves.axis, curves.surface, curves.mean}; }

QString RowDescription(const ResultCurves& curves, QChar decimalSymbol, int row)
{
    // A row out of range gives an empty string, so the profile series of a missing row has no
    // name.
    if (row < 1 || row > static_cast<int>(curves.z.size()))
        return {};
    const double z = curves.z[static_cast<std::size_t>(row - 1)];
    QString text =
        QStringLiteral("Row %1 of %2: Z = %3 cm").arg(row).arg(curves.z.size()).arg(Number(z, 1, decimalSymbol));
    const double factor = SecondsPerCentimetre(curves.speed);
    // Time is appended only with a usable speed, to three significant figures. For example, at
    // 0.01 s per cm, Z = 35.0 gives t = 0.35 s.
    if (factor > 0)
        text += QStringLiteral(", t = %1 s").arg(Text(SignificantText(z * factor, 3, Latin(decimalSymbol))));
    return text;
}
