/*
 * Turns a line's sweep outcome into pictures. LineSweepChart plots the exit axis, surface and mean
 * temperatures against the first key's value. It takes one point for each delivered point that was
 * not refused. LineSweepMap builds a colour grid over the first two keys. It leaves NaN, drawn
 * hatched, where no answer has arrived, and otherwise returns a map without cells whose note says
 * why. Both derive axis titles from the key and the unit of its first value.
 */
#include "plot/LineSweepCharts.h"

#include <limits>
#include <string>

#include "line/Units.h"

namespace {

const QString Celsius = QString::fromUtf8(Units::CelsiusText);

QString AxisTitle(const TLineSweepAxis& axis)
{
    // Expects the axis to have at least one value.
    const TQuantity& first = axis.Values.front();
    return QStringLiteral("%1 (%2)").arg(QString::fromStdString(axis.Key),
                                         QString::fromUtf8(first.Unit ? first.Unit->Spelling : ""));
}

} // namespace

Chart LineSweepChart(const TLineSweepOutcome& outcome)
{
    Chart chart;
    const TLineSweepRequest& request = outcome.Request;
    // Without a swept key the chart stays empty.
    if (request.Axes.empty())
        return chart;
    chart.title = QStringLiteral("Exit temperatures against %1").arg(QString::fromStdString(request.Axes.front().Key));
    chart.x.title = AxisTitle(request.Axes.front());
    chart.y.title = QStringLiteral("Exit temperature (%1)").arg(Celsius);
    chart.x.margin = 0.02;
    chart.y.margin = 0.05;
    chart.x.ticks = chart.y.ticks = ChartTickChoice::Fitted;
    // One entry per curve, holding a pointer to the member to read, so that one loop builds all
    // three; the colour index picks both the colour and the dash.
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
            // The x value is the first key's value at this point's grid index.
            series.points.emplace_back(LineSweepValues(request, index).front().Number, (*point).*curve.value);
        }
        chart.series.push_back(std::move(series));
    }
    return chart;
}

TColourMap LineSweepMap(const TLineSweepOutcome& outcome, const TLineSweepMapping& mapping)
{
    TColourMap map;
    // This note remains when fewer than two keys are swept.
    map.Note = QStringLiteral("Sweep two keys for a map");
    const TLineSweepRequest& request = outcome.Request;
    if (request.Axes.size() < 2)
        return map;
    if (const std::optional<std::string> missing = LineSweepAnswerMissing(request, mapping)) {
        std::string note = *missing;
        // Capitalises by shifting within the ASCII letters, so it expects the message to begin
        // with a lower-case letter.
        note[0] = static_cast<char>(note[0] - 'a' + 'A');
        map.Note = QString::fromStdString(note);
        return map;
    }
    // The exit mean keeps the titles it always had.
    const bool exitMean = mapping.Answer == TLineSweepAnswer::ExitMean;
    const QString answer = QString::fromStdString(LineSweepAnswerTitle(request, mapping));
    map.Title = exitMean ? QStringLiteral("Exit mean temperature") : answer;
    map.XTitle = AxisTitle(request.Axes[0]);
    map.YTitle = AxisTitle(request.Axes[1]);
    map.ValueTitle = exitMean ? QStringLiteral("Mean (%1)").arg(Celsius) : answer;
    for (const TQuantity& value : request.Axes[0].Values)
        map.X.push_back(value.Number);
    for (const TQuantity& value : request.Axes[1].Values)
        map.Y.push_back(value.Number);
    // Every cell starts as NaN, so PaintCells hatches any cell that never gets an answer.
    map.Values.assign(map.X.size() * map.Y.size(), std::numeric_limits<double>::quiet_NaN());
    // The grid index of a point is used directly as the cell's index, so grid order must put the
    // first key slowest, as Values expects. Both sizes bound the loop, so surplus points are
    // ignored.
    for (std::size_t index = 0; index < outcome.Points.size() && index < map.Values.size(); ++index)
        if (const std::optional<TLineSweepPoint>& point = outcome.Points[index]; point && !point->Refused)
            map.Values[index] = LineSweepAnswerValue(request, *point, mapping);
    return map;
}
