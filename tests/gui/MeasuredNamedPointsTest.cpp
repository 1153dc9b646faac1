// Measurements of a section's named temperatures on the line's charts: each
// named in the legend for what it measures and drawn in a darker shade of
// the curve the line's chart draws for that temperature, a name without a
// curve in a colour of its own; the residual chart alike.

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <vector>

#include "line/LineMarch.h"
#include "plot/LineChart.h"
#include "plot/MeasuredPoints.h"
#include "report/LineFile.h"
#include "report/MeasurementFile.h"
#include "tests/support/ExampleLines.h"

namespace {

// Reads the named example line file and returns a copy of the line; when reading fails, qFatal
// stops the whole test run with the reader's message, so every case after it can use the line
// without checking.
TLine Example(const char* name)
{
    const TLineFileReading reading = ReadLineFile(ExampleLinePath(name).string());
    if (!reading.Line)
        qFatal("%s: %s", name, reading.Problem.Message.c_str());
    return *reading.Line;
}

// Parses measurement text in CSV form the same way: it returns a copy of the measurements, or
// stops the run with the parser's problem message.
TMeasurements Measurements(const char* text)
{
    const TMeasurementReading reading = ReadMeasurementText(text);
    if (!reading.Measurements)
        qFatal("%s", reading.Problem.Message.c_str());
    return *reading.Measurements;
}

// Linear search for the first series whose name matches exactly. Returns nullptr when there is
// none, and the tests check for that before using the result. The pointer points into
// chart.series, so it is only valid while that chart exists unchanged.
const ChartSeries* SeriesNamed(const Chart& chart, const QString& name)
{
    for (const ChartSeries& series : chart.series)
        if (series.name == name)
            return &series;
    return nullptr;
}

} // namespace

class MeasuredNamedPointsTest : public QObject {
    Q_OBJECT
private slots:
    void eachPointLiesOnTheCurveOfItsName();
    void aNameWithoutACurveHasAColourOfItsOwn();
    void theResidualsAreNamedAndColouredAlike();
};

// Each case is a single measured row for one named temperature. The chart must show it as the
// series "Measured <of cell>" with one point at (z, celsius), in the reference curve's colour
// darkened by 130 (QColor::darker divides the value by 1.3).
void MeasuredNamedPointsTest::eachPointLiesOnTheCurveOfItsName()
{
    struct {
        const char* example;
        const char* measured; // the "of" cell
        QString curve;        // the line chart's curve of it: the reference
        double z, celsius;
    } cases[] = {
        {"pipe-110-sdr11.line", "bore", QStringLiteral("Bore"), 2.0, 150.0},
        {"pipe-110-sdr11.line", "surface", QStringLiteral("Surface"), 4.0, 40.0},
        {"cable.line", "conductor/insulation (insulation side)",
         QStringLiteral("conductor/insulation (insulation side)"), 3.0, 60.0},
        {"cable.line", "insulation mean", QStringLiteral("insulation mean"), 5.0, 30.0},
        {"cable.line", "jacket mean", QStringLiteral("jacket mean"), 6.0, 25.0},
    };
    for (const auto& c : cases) {
        const TLine line = Example(c.example);
        // One header line and one row with sigma 0.5 K. std::to_string prints six decimals, so 2.0
        // becomes "2.000000" and still parses as exactly 2. The "of" cell is written inside
        // quotes.
        const std::string text = "z (m),temperature (\u00B0C),of,sigma (K)\n" + std::to_string(c.z) + "," +
                                 std::to_string(c.celsius) + ",\"" + c.measured + "\",0.5\n";
        TLineChartExtras extras;
        // The measurements reach the chart only through the extras that LineChart is given,
        // together with the line, its march and '.' as the decimal symbol.
        extras.Measured = MeasuredPoints(line, Measurements(text.c_str()));
        const Chart chart = LineChart(line, MarchLine(line), extras, QLatin1Char('.'));
        // The curve must exist before its colour can serve as the reference; the cable's layer
        // curves are found under the same names the measurements use.
        const ChartSeries* curve = SeriesNamed(chart, c.curve);
        QVERIFY2(curve, qPrintable(c.curve));
        const QString legend = QStringLiteral("Measured %1").arg(QString::fromUtf8(c.measured));
        const ChartSeries* circles = SeriesNamed(chart, legend);
        QVERIFY2(circles, qPrintable(legend));
        QCOMPARE(circles->points.size(), std::size_t{1});
        // Tight tolerances: the point is drawn at the measured place and temperature, not snapped
        // to the curve.
        QVERIFY(std::fabs(circles->points[0].x() - c.z) < 1e-12);
        QVERIFY(std::fabs(circles->points[0].y() - c.celsius) < 1e-9);
        QCOMPARE(circles->colour, curve->colour.darker(130));
        // Drawn against its own temperature, not as the mean.
        QVERIFY(!SeriesNamed(chart, QStringLiteral("Measured mean")));
        // The measurement's mark is expected to be the chart's last one, and it takes the circles'
        // colour.
        QCOMPARE(chart.marks.back().colour, circles->colour);
        // The error bar is found as the first unnamed series with exactly two points. Every case
        // gives sigma 0.5, so such a bar exists and must share the circles' colour.
        const auto bar = std::find_if(chart.series.begin(), chart.series.end(), [](const ChartSeries& series) {
            return series.name.isEmpty() && series.points.size() == 2;
        });
        QVERIFY(bar != chart.series.end());
        QCOMPARE(bar->colour, circles->colour);
    }
}

// Neither chart draws a curve for these names, so each measured name gets its own colour instead
// of a darkened shade.
void MeasuredNamedPointsTest::aNameWithoutACurveHasAColourOfItsOwn()
{
    // The cable has no bore and the pipe no layers: neither chart draws these.
    const TLine cable = Example("cable.line");
    TLineChartExtras extras;
    // Four rows without a sigma column: bore twice, wall mean once and surface once.
    extras.Measured = MeasuredPoints(cable, Measurements("z (m),temperature (\u00B0C),of\n1,90,bore\n2,80,wall mean\n"
                                                         "3,70,bore\n4,60,surface\n"));
    const Chart chart = LineChart(cable, MarchLine(cable), extras, QLatin1Char('.'));
    const ChartSeries* bore = SeriesNamed(chart, QStringLiteral("Measured bore"));
    const ChartSeries* wall = SeriesNamed(chart, QStringLiteral("Measured wall mean"));
    QVERIFY(bore && wall);
    // Both bore rows are gathered into one series, not one series per row.
    QCOMPARE(bore->points.size(), std::size_t{2});
    QVERIFY(bore->colour != wall->colour);
    // For every curve (named and not a measurement), neither its colour nor its darker(130) shade
    // may equal either own colour. Otherwise a measurement without a curve could be read as lying
    // on that curve.
    for (const ChartSeries& series : chart.series)
        if (!series.name.startsWith(QStringLiteral("Measured")) && !series.name.isEmpty()) {
            QVERIFY2(series.colour.darker(130) != bore->colour && series.colour != bore->colour,
                     qPrintable(series.name));
            QVERIFY2(series.colour.darker(130) != wall->colour && series.colour != wall->colour,
                     qPrintable(series.name));
        }
    // The names every line has come first in the legend, as before.
    const auto first = std::find_if(chart.series.begin(), chart.series.end(), [](const ChartSeries& series) {
        return series.name.startsWith(QStringLiteral("Measured"));
    });
    QCOMPARE(first->name, QStringLiteral("Measured surface"));
}

// Residual chart: each measured name keeps the same series name and colour it has on the line
// chart.
void MeasuredNamedPointsTest::theResidualsAreNamedAndColouredAlike()
{
    const TLine pipe = Example("pipe-110-sdr11.line");
    const TMeasurements measured =
        Measurements("z (m),temperature (\u00B0C),of,sigma (K)\n1,150,bore,0.5\n2,40,surface,0.5\n3,140,bore,0.5\n");
    TLineChartExtras extras;
    extras.Measured = MeasuredPoints(pipe, measured);
    const Chart chart = LineChart(pipe, MarchLine(pipe), extras, QLatin1Char('.'));
    // The fit is built by hand. Each row is paired with its place, a modelled temperature 1 K
    // below the measured one and sigma 0.5, so every residual is (1 K) / (0.5 K) = 2.
    TLineFit fit;
    fit.Line = pipe;
    for (const TMeasurement& row : measured.Rows)
        fit.Measurements.push_back({row, row.Place, row.Temperature - 1.0, 0.5});
    const Chart residuals = ResidualChart(fit, QLatin1Char('.'));
    for (const QString& name : {QStringLiteral("Measured bore"), QStringLiteral("Measured surface")}) {
        const ChartSeries* drawn = SeriesNamed(chart, name);
        const ChartSeries* residual = SeriesNamed(residuals, name);
        QVERIFY2(drawn && residual, qPrintable(name));
        // Same colour and same number of points: two for bore and one for surface.
        QCOMPARE(residual->colour, drawn->colour);
        QCOMPARE(residual->points.size(), drawn->points.size());
        for (const QPointF& point : residual->points)
            QVERIFY(std::fabs(point.y() - 2.0) < 1e-9); // 1 K over sigma 0.5 K
    }
    // Named rows must not fall back to the mean's series on the residual chart either.
    QVERIFY(!SeriesNamed(residuals, QStringLiteral("Measured mean")));
}

// QTEST_MAIN supplies main() and runs the private slots in order. The class is declared in this
// .cpp with Q_OBJECT, so its moc output must be included here.
QTEST_MAIN(MeasuredNamedPointsTest)
#include "MeasuredNamedPointsTest.moc"
