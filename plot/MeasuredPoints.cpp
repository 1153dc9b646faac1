#include "plot/MeasuredPoints.h"

#include <algorithm>

#include "line/LineMarch.h"
#include "line/NamedTemperatures.h"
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

// Darker than the curve, so that a point shows on the curve it lies on.
QColor Measured(const QColor& curve) { return curve.darker(130); }

QColor ColourOf(TMeasuredTemperature of) { return Measured(ChartColour(static_cast<int>(QuantityMeasured(of)))); }

// A name the line draws no curve of: darker still than any measured shade,
// one palette colour after another.
QColor OwnColour(std::size_t ordinal) { return ChartColour(3 + static_cast<int>(ordinal)).darker(180); }

// The names of a line's measurements and their colours, each name's once.
class TMeasuredLooks {
public:
    explicit TMeasuredLooks(const TLine& line) : line_(line) {}

    QColor ColourOf(const std::string& name, TMeasuredTemperature of)
    {
        if (const std::optional<QColor> curve = NamedCurveColour(line_, name))
            return Measured(*curve);
        // Mean, axis and surface lie on the three curves every chart draws.
        if (of != TMeasuredTemperature::Mean || name == "mean")
            return ::ColourOf(of);
        const auto known = std::find(unknown_.begin(), unknown_.end(), name);
        if (known != unknown_.end())
            return OwnColour(static_cast<std::size_t>(known - unknown_.begin()));
        unknown_.push_back(name);
        return OwnColour(unknown_.size() - 1);
    }

private:
    const TLine& line_;
    std::vector<std::string> unknown_;
};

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

std::string NameOf(const TMeasuredPoint& point)
{
    return point.Name.empty() ? std::string(MeasuredTemperatureName(point.Of)) : point.Name;
}

QColor ColourOf(const TMeasuredPoint& point) { return point.Colour.isValid() ? point.Colour : ColourOf(point.Of); }

// The names measured, mean, axis and surface first (as their file lists
// them), then the others as they first come.
std::vector<std::string> NamesInOrder(std::vector<std::string> names)
{
    std::vector<std::string> ordered;
    for (const TMeasuredTemperatureName& name : MeasuredTemperatureNames())
        if (std::find(names.begin(), names.end(), name.Name) != names.end())
            ordered.emplace_back(name.Name);
    for (const std::string& name : names)
        if (std::find(ordered.begin(), ordered.end(), name) == ordered.end())
            ordered.push_back(name);
    return ordered;
}

QString LegendName(const std::string& name) { return QStringLiteral("Measured %1").arg(QString::fromStdString(name)); }

} // namespace

std::optional<QColor> NamedCurveColour(const TLine& line, std::string_view name)
{
    const std::vector<TNamedTemperature> named = NamedTemperatures(line);
    const auto found =
        std::find_if(named.begin(), named.end(), [name](const TNamedTemperature& each) { return each.Name == name; });
    if (found == named.end())
        return std::nullopt;
    // The chart along the line takes its section's colours from here: the
    // axis, surface and mean's first, then each interface's face in turn,
    // each layer's mean in the mean's, darker outwards.
    const int mean = static_cast<int>(TLineQuantity::Mean);
    switch (found->Kind) {
    case TNamedKind::Innermost:
        return ChartColour(static_cast<int>(TLineQuantity::Axis));
    case TNamedKind::Surface:
        return ChartColour(static_cast<int>(TLineQuantity::Surface));
    case TNamedKind::Mean:
        return ChartColour(mean);
    case TNamedKind::InterfaceInner:
    case TNamedKind::InterfaceOuter:
        break;
    case TNamedKind::LayerMean:
        return ChartColour(mean).darker(110 + 40 * static_cast<int>(found->Index));
    }
    const auto faces = std::count_if(named.begin(), found, [](const TNamedTemperature& each) {
        return each.Kind == TNamedKind::InterfaceInner || each.Kind == TNamedKind::InterfaceOuter;
    });
    return ChartColour(3 + static_cast<int>(faces));
}

std::vector<TMeasuredPoint> MeasuredPoints(const TLine& line, const TMeasurements& measurements)
{
    const TUnit& celsius = NumberUnit(TQuantityKind::Temperature);
    TMeasuredLooks looks(line);
    std::vector<TMeasuredPoint> points;
    for (const TMeasurement& row : measurements.Rows) {
        const double z = measurements.Place == TMeasurementPlace::Time ? row.Place * line.Wire.Speed.Si : row.Place;
        const std::string name = MeasuredNameOf(row);
        points.push_back({z, ValueIn(QuantityFromSi(row.Temperature, TQuantityKind::Temperature), celsius), row.Sigma,
                          row.Of, name, looks.ColourOf(name, row.Of)});
    }
    return points;
}

void AddMeasuredPoints(Chart& chart, const std::vector<TMeasuredPoint>& points)
{
    std::vector<std::string> names;
    for (const TMeasuredPoint& point : points) {
        names.push_back(NameOf(point));
        if (point.Sigma > 0.0) {
            ChartSeries bar;
            bar.colour = ColourOf(point);
            bar.points = {{point.Z, point.Temperature - point.Sigma}, {point.Z, point.Temperature + point.Sigma}};
            chart.series.push_back(std::move(bar));
        }
    }
    for (const std::string& name : NamesInOrder(std::move(names))) {
        ChartSeries circles = Circles(LegendName(name), QColor());
        for (const TMeasuredPoint& point : points)
            if (NameOf(point) == name) {
                circles.colour = ColourOf(point);
                circles.points.emplace_back(point.Z, point.Temperature);
            }
        chart.series.push_back(std::move(circles));
    }
    // Filled over the rings, so that they show against the curves they lie on.
    for (const TMeasuredPoint& point : points)
        chart.marks.push_back({{point.Z, point.Temperature}, QString(), ColourOf(point)});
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
    TMeasuredLooks looks(fit.Line);
    std::vector<std::string> names;
    for (const TFittedMeasurement& measurement : fit.Measurements)
        names.push_back(MeasuredNameOf(measurement.Measurement));
    for (const std::string& name : NamesInOrder(names)) {
        ChartSeries circles = Circles(LegendName(name), QColor());
        for (std::size_t k = 0; k < fit.Measurements.size(); ++k)
            if (names[k] == name) {
                circles.colour = looks.ColourOf(name, fit.Measurements[k].Measurement.Of);
                circles.points.emplace_back(fit.Measurements[k].Z, fit.Measurements[k].Residual());
            }
        chart.series.push_back(std::move(circles));
    }
    return chart;
}
