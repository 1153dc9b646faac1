#include "plot/MeasuredPoints.h"

#include "line/LineMarch.h"
#include "line/Units.h"

namespace {

// The curve the measurement lies against, and so its colour.
TLineQuantity QuantityMeasured(TMeasuredTemperature of)
{
    switch (of) {
    case TMeasuredTemperature::Axis:
        return TLineQuantity::Axis;
    case TMeasuredTemperature::Surface:
        return TLineQuantity::Surface;
    case TMeasuredTemperature::Mean:
        break;
    }
    return TLineQuantity::Mean;
}

QColor ColourOf(TMeasuredTemperature of) { return ChartColour(static_cast<int>(QuantityMeasured(of))).darker(130); }

// Circles at the points and no line between them.
ChartSeries Circles(const QString& name, const QColor& colour)
{
    ChartSeries series;
    series.name = name;
    series.colour = colour;
    series.style = Qt::NoPen;
    series.markPoints = true;
    return series;
}

} // namespace

std::vector<TMeasuredPoint> MeasuredPoints(const TLine& line, const TMeasurements& measurements)
{
    const TUnit& celsius = NumberUnit(TQuantityKind::Temperature);
    std::vector<TMeasuredPoint> points;
    for (const TMeasurement& row : measurements.Rows) {
        const double z = measurements.Place == TMeasurementPlace::Time ? row.Place * line.Wire.Speed.Si : row.Place;
        points.push_back(
            {z, ValueIn(QuantityFromSi(row.Temperature, TQuantityKind::Temperature), celsius), row.Sigma, row.Of});
    }
    return points;
}

void AddMeasuredPoints(Chart& chart, const std::vector<TMeasuredPoint>& points)
{
    for (const TMeasuredPoint& point : points)
        if (point.Sigma > 0.0) {
            ChartSeries bar;
            bar.colour = ColourOf(point.Of);
            bar.points = {{point.Z, point.Temperature - point.Sigma}, {point.Z, point.Temperature + point.Sigma}};
            chart.series.push_back(std::move(bar));
        }
    for (const TMeasuredTemperatureName& name : MeasuredTemperatureNames()) {
        ChartSeries circles =
            Circles(QStringLiteral("Measured %1").arg(QString::fromLatin1(name.Name)), ColourOf(name.Temperature));
        for (const TMeasuredPoint& point : points)
            if (point.Of == name.Temperature)
                circles.points.emplace_back(point.Z, point.Temperature);
        if (!circles.points.empty())
            chart.series.push_back(std::move(circles));
    }
    // Filled over the rings, so that they show against the curves they lie on.
    for (const TMeasuredPoint& point : points)
        chart.marks.push_back({{point.Z, point.Temperature}, QString(), ColourOf(point.Of)});
}

Chart ResidualChart(const TLineFit& fit, QChar decimalSymbol)
{
    Chart chart;
    chart.title = QStringLiteral("Residuals of the fit");
    chart.decimalSymbol = decimalSymbol;
    chart.x.title = QStringLiteral("z (m)");
    chart.y.title = QStringLiteral("Residual (\u03C3)");
    chart.x.ticks = chart.y.ticks = ChartTickChoice::Fitted;
    chart.x.margin = chart.y.margin = 0.05;
    chart.x.from = 0.0;
    chart.y.from = -2.5;
    chart.y.to = 2.5;
    chart.lines.push_back({Qt::Horizontal, 0.0, QString(), Qt::darkGray, Qt::SolidLine});
    for (const double band : {-2.0, 2.0})
        chart.lines.push_back({Qt::Horizontal, band, QString(), Qt::gray, Qt::DashLine});
    for (const TMeasuredTemperatureName& name : MeasuredTemperatureNames()) {
        ChartSeries circles =
            Circles(QStringLiteral("Measured %1").arg(QString::fromLatin1(name.Name)), ColourOf(name.Temperature));
        for (const TFittedMeasurement& measurement : fit.Measurements)
            if (measurement.Measurement.Of == name.Temperature)
                circles.points.emplace_back(measurement.Z, measurement.Residual());
        if (!circles.points.empty())
            chart.series.push_back(std::move(circles));
    }
    return chart;
}
