#include "plot/ResultCharts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "report/ResultCsv.h"

namespace {

const QString Celsius = QStringLiteral("\u2103");

QString Number(double value, int decimals, QChar decimalSymbol) { return TickText(value, decimals, decimalSymbol); }

using Extended = long double;

// Significant digits for a time, whatever its size.
QString Seconds(double value, QChar decimalSymbol)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 3);
    QString shown = QString::fromLatin1(text, static_cast<qsizetype>(result.ptr - text));
    shown.replace(QLatin1Char('.'), decimalSymbol);
    return shown;
}

// The shortest text that reads back as the value: a typed target as typed.
QString Shortest(double value, QChar decimalSymbol)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    QString shown = QString::fromLatin1(text, static_cast<qsizetype>(result.ptr - text));
    shown.replace(QLatin1Char('.'), decimalSymbol);
    return shown;
}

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
    return 2;
}

// Darker rather than lighter: the exact curves lie on top of the march's over
// most of the path and must still show against white.
QColor ExactShade(int colourIndex) { return ChartColour(colourIndex).darker(150); }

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
    for (int k = 1; k <= 11; ++k) {
        if (k > 1 && contents.Columns[k] == contents.Columns[k - 1])
            continue;
        columns.push_back(k);
        curves.nodes.push_back(contents.Columns[k]);
        curves.radius.push_back(NodeRadius(c.Diameter, c.Layers, contents.Columns[k]));
    }
    for (const TResultRow& row : contents.Rows) {
        curves.z.push_back(row.Z);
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
    const int nodes = c.Layers + 1;
    for (int m = 1; m <= nodes; ++m) {
        curves.nodes.push_back(m);
        curves.radius.push_back(NodeRadius(c.Diameter, c.Layers, m));
    }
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
    const double centimetresPerSecond = speed * 100 / 60;
    return centimetresPerSecond > 0 && std::isfinite(centimetresPerSecond) ? 1 / centimetresPerSecond : 0.0;
}

Chart CoolingChart(const ResultCurves& curves, QChar decimalSymbol, int markedRow)
{
    Chart chart;
    const bool heating = curves.outerTemperature > curves.initialTemperature;
    chart.title = heating ? QStringLiteral("Heating along the path") : QStringLiteral("Cooling along the path");
    chart.decimalSymbol = decimalSymbol;
    chart.x.title = QStringLiteral("Z (cm)");
    chart.y.title = QStringLiteral("Temperature (%1)").arg(Celsius);
    chart.top.factor = SecondsPerCentimetre(curves.speed);
    chart.top.title = QStringLiteral("Time t = Z / v (s)");
    chart.series.push_back(Series(QStringLiteral("Axis T1"), curves.z, curves.axis, 0));
    chart.series.push_back(Series(QStringLiteral("Surface T11"), curves.z, curves.surface, 1));
    chart.series.push_back(Series(QStringLiteral("Mean TAV"), curves.z, curves.mean, 2));
    chart.lines.push_back(Surroundings(curves, decimalSymbol));
    if (markedRow >= 1 && markedRow <= static_cast<int>(curves.z.size())) {
        ChartLine row;
        row.orientation = Qt::Vertical;
        row.value = curves.z[static_cast<std::size_t>(markedRow - 1)];
        row.colour = QColor(0x99, 0x99, 0x99);
        row.style = Qt::DotLine;
        chart.lines.push_back(row);
        const auto at = static_cast<std::size_t>(markedRow - 1);
        chart.marks.push_back({QPointF(row.value, curves.axis[at]), QString(), ChartColour(0)});
        chart.marks.push_back({QPointF(row.value, curves.surface[at]), QString(), ChartColour(1)});
        chart.marks.push_back({QPointF(row.value, curves.mean[at]), QString(), ChartColour(2)});
    }
    return chart;
}

Chart ProfileChart(const ResultCurves& curves, QChar decimalSymbol, int row)
{
    Chart chart;
    chart.title = QStringLiteral("Radial profile");
    chart.decimalSymbol = decimalSymbol;
    chart.x.title = QStringLiteral("Radius r (cm)");
    chart.y.title = QStringLiteral("Temperature (%1)").arg(Celsius);
    double low = curves.outerTemperature;
    double high = curves.outerTemperature;
    for (const std::vector<double>& profile : curves.profiles)
        for (double value : profile) {
            low = std::min(low, value);
            high = std::max(high, value);
        }
    chart.y.from = low;
    chart.y.to = high;
    if (!curves.radius.empty()) {
        chart.x.from = curves.radius.front();
        chart.x.to = curves.radius.back();
    }
    if (row >= 1 && row <= static_cast<int>(curves.profiles.size())) {
        ChartSeries series = Series(RowDescription(curves, decimalSymbol, row), curves.radius,
                                    curves.profiles[static_cast<std::size_t>(row - 1)], 0);
        series.markPoints = true;
        chart.series.push_back(std::move(series));
    }
    chart.lines.push_back(Surroundings(curves, decimalSymbol));
    return chart;
}

QString RowDescription(const ResultCurves& curves, QChar decimalSymbol, int row)
{
    if (row < 1 || row > static_cast<int>(curves.z.size()))
        return {};
    const double z = curves.z[static_cast<std::size_t>(row - 1)];
    QString text = QStringLiteral("Row %1 of %2: Z = %3 cm").arg(row).arg(curves.z.size()).arg(Number(z, 1, decimalSymbol));
    const double factor = SecondsPerCentimetre(curves.speed);
    if (factor > 0)
        text += QStringLiteral(", t = %1 s").arg(Seconds(z * factor, decimalSymbol));
    return text;
}

ExactCurves ExactCurvesOf(const std::vector<double>& z, TExactSolution& exact)
{
    // From the far end towards z = 0: a sum needs more terms the smaller z
    // is, so once one does not settle none nearer does, and the costly sums
    // that would fail are not tried (a whole table of them takes seconds).
    std::vector<std::pair<double, TExactValues>> settled;
    for (auto position = z.rbegin(); position != z.rend(); ++position) {
        if (*position == 0.0)
            continue;
        const TExactValues values = exact.At(*position);
        if (!values.Converged)
            break;
        settled.emplace_back(*position, values);
    }
    // z = 0 is the initial temperature by definition, however close the
    // unsettled rows come.
    if (std::find(z.begin(), z.end(), 0.0) != z.end())
        settled.emplace_back(0.0, exact.At(0.0));
    ExactCurves curves;
    for (auto row = settled.rbegin(); row != settled.rend(); ++row) {
        curves.z.push_back(row->first);
        curves.axis.push_back(row->second.Axis);
        curves.surface.push_back(row->second.Surface);
        curves.mean.push_back(row->second.Mean);
    }
    return curves;
}

void AddExactCurves(Chart& chart, const ExactCurves& exact)
{
    if (exact.z.size() < 2)
        return; // z = 0 alone draws no curve
    const struct {
        const char* name;
        const std::vector<double>& values;
        int colour;
    } curves[] = {{"Exact axis", exact.axis, 0}, {"Exact surface", exact.surface, 1}, {"Exact mean", exact.mean, 2}};
    for (const auto& curve : curves) {
        ChartSeries series = Series(QString::fromLatin1(curve.name), exact.z, curve.values, curve.colour);
        series.colour = ExactShade(curve.colour);
        series.style = Qt::DashDotDotLine;
        chart.series.push_back(std::move(series));
    }
}

TargetCrossings CrossingsOf(const ResultCurves& curves, const TInputConditions& conditions, double target,
                            TExactSolution* exact)
{
    TargetCrossings crossings;
    crossings.target = target;
    const auto rows = static_cast<std::int32_t>(std::min<std::size_t>(curves.z.size(), MaxRows));
    OneBasedArray<double, MaxRows> z{};
    for (std::int32_t i = 1; i <= rows; ++i)
        z[i] = curves.z[static_cast<std::size_t>(i - 1)];
    for (std::size_t q = 0; q < TargetQuantities.size(); ++q) {
        const TargetQuantity quantity = TargetQuantities[q];
        const std::vector<double>& source = quantity == TargetQuantity::Axis      ? curves.axis
                                            : quantity == TargetQuantity::Surface ? curves.surface
                                                                                  : curves.mean;
        OneBasedArray<double, MaxRows> values{};
        for (std::int32_t i = 1; i <= rows && static_cast<std::size_t>(i) <= source.size(); ++i)
            values[i] = source[static_cast<std::size_t>(i - 1)];
        TTargetCrossing crossing =
            FirstCrossing(z, values, rows, conditions.InitialTemperature, conditions.OuterTemperature, target);
        if (crossing.Reached)
            crossing.Time = static_cast<double>(Extended(crossing.Z) / TravelSpeed(conditions));
        crossings.march[q] = crossing;
        if (exact) {
            bool converged = true;
            crossings.exact[q] = exact->Crossing(quantity, target, &converged);
            crossings.exactConverged[q] = converged;
        }
    }
    crossings.withExact = exact != nullptr;
    return crossings;
}

void AddTarget(Chart& chart, const TargetCrossings& crossings, QChar decimalSymbol)
{
    ChartLine line;
    line.orientation = Qt::Horizontal;
    line.value = crossings.target;
    line.name = QStringLiteral("Target %1 %2").arg(Shortest(crossings.target, decimalSymbol), Celsius);
    line.colour = ChartColour(3);
    line.style = Qt::DashLine;
    chart.lines.push_back(line);
    for (std::size_t q = 0; q < TargetQuantities.size(); ++q) {
        const int colour = ColourIndex(TargetQuantities[q]);
        if (crossings.march[q].Reached)
            chart.marks.push_back({QPointF(crossings.march[q].Z, crossings.target), QString(), ChartColour(colour)});
        if (crossings.withExact && crossings.exact[q].Reached)
            chart.marks.push_back({QPointF(crossings.exact[q].Z, crossings.target), QString(), ExactShade(colour)});
    }
}
