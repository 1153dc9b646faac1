// The charts as pictures: nice ticks, everything inside the picture at
// every size, series that differ without colour, and the SVG and PNG
// exports as a viewer of those files sees them.

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtTest>

#include <cmath>
#include <memory>

#include "calc/March.h"
#include "plot/ChartExport.h"
#include "plot/ResultCharts.h"
#include "run/InputChecks.h"

namespace {

// Conditions as the default field texts give them, read with '.' in both the texts and the reader,
// so each test starts from the same inputs and changes only what it needs.
TInputConditions Defaults()
{
    TInputConditions c;
    ReadConditions(c, DefaultFieldTexts('.'), '.');
    return c;
}

// The table lives only for this call, so the curves returned must not refer into it; the
// conditions are taken by value, so the caller's copy is left as it was.
ResultCurves RunCurves(TInputConditions c)
{
    auto table = std::make_unique<TResultTable>();
    MarchTable(c, *table);
    return CurvesOf(c, *table);
}

// A chart of every kind of thing a chart draws: a legend of more entries
// than one row holds, curves with and without their points marked,
// reference lines both ways, crowded labelled marks filled and
// hollow, shaded bands (one too narrow for its name, one reaching past the
// data), the time scale along the top and the decimal comma.
Chart EveryElement()
{
    Chart chart;
    chart.title = QStringLiteral("Every element of a chart, with a title long enough to shorten when small");
    chart.x.title = QStringLiteral("Z (m)");
    chart.y.title = QStringLiteral("Temperature (\u00B0C)");
    chart.y.margin = 0.05;
    chart.top = {QStringLiteral("Time (s)"), 1.0 / 0.75};
    chart.decimalSymbol = QLatin1Char(',');
    for (int k = 0; k < 6; ++k) {
        ChartSeries series;
        series.name = QStringLiteral("Curve number %1").arg(k + 1);
        series.colour = ChartColour(k);
        series.style = ChartDash(k);
        // Only every third curve marks its points: k = 2 and k = 5, the third and sixth series.
        series.markPoints = k % 3 == 2;
        // 25 points from z = 0 to 3 in steps of 0.125, each curve decaying towards 20 with a
        // ripple; at z = 0, k = 0 gives 20 + 8 + sin 0 = 28, while k = 5 gives 20 + 48 + sin 5,
        // about 67.0.
        for (int i = 0; i <= 24; ++i) {
            const double z = i * 0.125;
            series.points.emplace_back(z, 20 + (k + 1) * 8 * std::exp(-z) + std::sin(z * 3 + k));
        }
        chart.series.push_back(std::move(series));
    }
    chart.lines.push_back({Qt::Horizontal, 30.0, QStringLiteral("Target 30 \u00B0C"), ChartColour(3), Qt::DashLine});
    // An unlabelled vertical line at z = 1.3, which the label-less mark below also sits on.
    chart.lines.push_back({Qt::Vertical, 1.3, QString(), QColor(0x99, 0x99, 0x99), Qt::DotLine});
    // Five marks 0.04 apart along the 30-degree target line, labelled "0,90 m", "0,94 m" and so
    // on, close enough to crowd; odd i take the other of the two fill styles.
    for (int i = 0; i < 5; ++i)
        chart.marks.push_back({QPointF(0.9 + i * 0.04, 30.0),
                               TickText(0.9 + i * 0.04, 2, QLatin1Char(',')) + QStringLiteral(" m"), ChartColour(i),
                               i % 2 == 1});
    chart.marks.push_back({QPointF(1.3, 25.0), QString(), ChartColour(0)});
    // The bands run end to end from 0 to 3.5: "spray" is only 0.02 wide, and the last band reaches
    // past the data, which ends at z = 3.
    chart.bands.push_back({0.0, 0.6, QStringLiteral("air gap"), {}});
    chart.bands.push_back({0.6, 0.62, QStringLiteral("spray"), {}});
    chart.bands.push_back({0.62, 2.0, QStringLiteral("the long water trough"), QColor(0xDD, 0xEE, 0xDD)});
    chart.bands.push_back({2.0, 3.5, QStringLiteral("air"), {}});
    return chart;
}

} // namespace

// Needed so that QTest::addColumn<Chart> and QFETCH(Chart, ...) can carry a Chart in the data
// rows.
Q_DECLARE_METATYPE(Chart)

class ChartTest : public QObject {
    Q_OBJECT

private slots:
    void niceTicks_data();
    void niceTicks();
    void everythingStaysInsideThePicture_data();
    void everythingStaysInsideThePicture();
    void coolingChartHasThreeLabelledCurvesAndTheSurroundings();
    void exportedSvgAndPngShowTheChart();
    void formatFollowsTheExtension();
    void everyElementDrawsAsBefore_data();
    void everyElementDrawsAsBefore();
};

void ChartTest::niceTicks_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QStringList>("labels");
    // "temperatures" widens 28..190 to 0..200 in steps of 50; "one value" has no range, so 28..28
    // is widened to 25..35.
    QTest::newRow("path in cm") << 0.0 << 200.0 << 5 << false << QStringList{"0", "50", "100", "150", "200"};
    QTest::newRow("temperatures") << 28.0 << 190.0 << 5 << false << QStringList{"0", "50", "100", "150", "200"};
    QTest::newRow("narrow") << 27.93 << 28.41 << 6 << false
                            << QStringList{"27.9", "28.0", "28.1", "28.2", "28.3", "28.4", "28.5"};
    QTest::newRow("radius") << 0.0 << 0.0071 << 5 << false << QStringList{"0.000", "0.002", "0.004", "0.006", "0.008"};
    // With exact ends the axis keeps the data's own ends: the last tick is 1.5, although the range
    // runs on to 1.818.
    QTest::newRow("seconds, exact ends") << 0.0 << 1.8181818 << 5 << true << QStringList{"0.0", "0.5", "1.0", "1.5"};
    QTest::newRow("one value") << 28.0 << 28.0 << 3 << false << QStringList{"25", "30", "35"};
    QTest::newRow("below zero") << -12.0 << 7.0 << 4 << false << QStringList{"-15", "-10", "-5", "0", "5", "10"};
}

void ChartTest::niceTicks()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(int, target);
    QFETCH(bool, exact);
    QFETCH(QStringList, labels);
    const ChartTicks ticks = NiceTicks(low, high, target, exact);
    QStringList shown;
    for (double value : ticks.values)
        shown << TickText(value, ticks.decimals, QLatin1Char('.'));
    QCOMPARE(shown, labels);
    // Every row, the exact ones included, must give an axis that covers the data's whole range.
    QVERIFY(ticks.low <= low && ticks.high >= high);
}

void ChartTest::everythingStaysInsideThePicture_data()
{
    QTest::addColumn<Chart>("chart");
    QTest::addColumn<QSize>("size");
    const ResultCurves defaults = RunCurves(Defaults());
    // A heating run, with the surroundings far hotter than the start and three layers, gives
    // curves that rise where the defaults fall.
    TInputConditions heating = Defaults();
    heating.InitialTemperature = 20.0;
    heating.OuterTemperature = 1234.5;
    heating.Layers = 3;
    const ResultCurves heated = RunCurves(heating);
    const struct {
        const char* name;
        Chart chart;
    } charts[] = {
        {"cooling", CoolingChart(defaults, QLatin1Char('.'), 7)},
        {"heating, comma", CoolingChart(heated, QLatin1Char(','), 41)},
        {"profile", ProfileChart(defaults, QLatin1Char('.'), 12)},
        {"profile of three layers", ProfileChart(heated, QLatin1Char(','), 2)},
    };
    // Four charts at six sizes gives 24 rows, among them the tall 400x1200 and the flat 1600x300.
    for (const auto& chart : charts)
        for (const QSize size :
             {QSize(400, 300), QSize(640, 480), QSize(800, 600), QSize(1600, 1200), QSize(400, 1200), QSize(1600, 300)})
            QTest::addRow("%s %dx%d", chart.name, size.width(), size.height()) << chart.chart << size;
}

void ChartTest::everythingStaysInsideThePicture()
{
    QFETCH(Chart, chart);
    QFETCH(QSize, size);
    // Drawn in the middle of a larger transparent image: not one pixel may
    // land outside the chart's own rectangle.
    const int margin = 50;
    // The picture gets a 50-pixel transparent border on each side, so any stray stroke leaves a
    // non-zero alpha there; failures are reported relative to the chart's own corner.
    QImage image(size + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QRectF rect(QPointF(margin, margin), QSizeF(size));
    {
        // The painter is scoped so that it ends, flushing its drawing, before the pixels are read.
        QPainter painter(&image);
        paintChart(painter, rect, chart);
    }
    const QRect inside = rect.toRect();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!inside.contains(x, y) && qAlpha(image.pixel(x, y)) != 0)
                QFAIL(qPrintable(QStringLiteral("painted outside at %1, %2").arg(x - margin).arg(y - margin)));

    const ChartLayout layout = layOutChart(rect, chart, &image);
    QVERIFY(rect.contains(layout.plot));
    // Even at 1600x300 the plot must keep more than 533 pixels of width and 75 of height for the
    // axes, titles and legend around it.
    QVERIFY(layout.plot.width() > size.width() / 3 && layout.plot.height() > size.height() / 4);
    for (std::size_t a = 0; a < layout.texts.size(); ++a) {
        const ChartText& text = layout.texts[a];
        // A hundredth of a pixel of slack allows for rounding in the text rectangles.
        QVERIFY2(rect.adjusted(-0.01, -0.01, 0.01, 0.01).contains(text.rect), qPrintable(text.text));
        // U+2026 is the ellipsis that marks shortened text; it is allowed only below 800 pixels
        // wide.
        QVERIFY2(!text.text.contains(QChar(0x2026)) || size.width() < 800,
                 qPrintable(text.text)); // elided only when small
        // Each pair of texts is checked once; shrinking one rectangle by half a pixel on every
        // side lets neighbours touch without counting as an overlap.
        for (std::size_t b = a + 1; b < layout.texts.size(); ++b)
            QVERIFY2(!text.rect.adjusted(0.5, 0.5, -0.5, -0.5).intersects(layout.texts[b].rect),
                     qPrintable(text.text + QStringLiteral(" overlaps ") + layout.texts[b].text));
    }
}

void ChartTest::coolingChartHasThreeLabelledCurvesAndTheSurroundings()
{
    const ResultCurves curves = RunCurves(Defaults());
    const Chart chart = CoolingChart(curves, QLatin1Char(','), 0);
    QCOMPARE(chart.series.size(), std::size_t{3});
    QStringList names;
    for (const ChartSeries& series : chart.series) {
        names << series.name;
        // 41 points per curve; the last argument of CoolingChart here is 0.
        QCOMPARE(series.points.size(), std::size_t{41});
    }
    QCOMPARE(names, QStringList({"Axis T1", "Surface T11", "Mean TAV"}));
    QVERIFY(chart.series[0].style != chart.series[1].style && chart.series[1].style != chart.series[2].style &&
            chart.series[0].style != chart.series[2].style);
    QCOMPARE(chart.lines.size(), std::size_t{1});
    QCOMPARE(chart.lines[0].value, 28.0);
    // The comma chosen above appears in the line's name, "28,0".
    QCOMPARE(chart.lines[0].name, QStringLiteral("Surroundings 28,0 \u2103"));
    QCOMPARE(chart.x.title, QStringLiteral("Z (cm)"));
    QCOMPARE(chart.y.title, QStringLiteral("Temperature (\u2103)"));
    QCOMPARE(chart.top.title, QStringLiteral("Time t = Z / v (s)"));
    QCOMPARE(chart.top.factor, 60.0 / 6600.0);
    // The surface curve's last point is the computed value itself, compared exactly.
    QCOMPARE(chart.series[1].points.back().y(), curves.surface.back());
}

void ChartTest::exportedSvgAndPngShowTheChart()
{
    const Chart chart = CoolingChart(RunCurves(Defaults()), QLatin1Char('.'), 0);
    QBuffer svg;
    QVERIFY(svg.open(QIODevice::WriteOnly));
    QString reason;
    QVERIFY(WriteChart(chart, QSize(800, 600), ChartFormat::Svg, svg, reason));
    QSvgRenderer renderer(svg.data());
    QVERIFY(renderer.isValid());
    QCOMPARE(renderer.defaultSize(), QSize(800, 600));
    // The labels are looked for in the SVG's raw bytes, so the export must write text as text;
    // with '.' the surroundings read "28.0".
    for (const char* label : {"Axis T1", "Surface T11", "Mean TAV", "Surroundings 28.0 \u2103", "Z (cm)"})
        QVERIFY2(QString::fromUtf8(svg.data()).contains(QString::fromUtf8(label)), label);

    // The SVG drawn again looks like the PNG: the same picture by two routes.
    QImage fromSvg(800, 600, QImage::Format_ARGB32_Premultiplied);
    fromSvg.fill(Qt::white);
    {
        QPainter painter(&fromSvg);
        renderer.render(&painter);
    }
    QBuffer png;
    QVERIFY(png.open(QIODevice::WriteOnly));
    QVERIFY(WriteChart(chart, QSize(800, 600), ChartFormat::Png, png, reason));
    QImage fromPng;
    QVERIFY(fromPng.loadFromData(png.data(), "PNG"));
    QCOMPARE(fromPng.size(), QSize(800, 600));
    // Both show the three curves' colours.
    for (int series = 0; series < 3; ++series) {
        const QRgb colour = ChartColour(series).rgb();
        // Only pixels whose RGB matches the series colour exactly are counted, alpha ignored;
        // blended edge pixels do not count, so more than 100 needs solid strokes.
        auto count = [colour](const QImage& image) {
            int found = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    found += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
            return found;
        };
        QVERIFY2(count(fromPng) > 100, qPrintable(QString::number(series)));
        QVERIFY2(count(fromSvg.convertToFormat(QImage::Format_RGB32)) > 100, qPrintable(QString::number(series)));
    }
    // When this variable names a folder, both pictures are saved there to be looked at.
    if (qEnvironmentVariableIsSet("VORELDA_KEEP_PICTURES")) {
        fromSvg.save(qEnvironmentVariable("VORELDA_KEEP_PICTURES") + QStringLiteral("/from-svg.png"));
        fromPng.save(qEnvironmentVariable("VORELDA_KEEP_PICTURES") + QStringLiteral("/from-png.png"));
    }
}

void ChartTest::formatFollowsTheExtension()
{
    // The extension is matched without regard to case, and only after a dot: a bare "svg" names no
    // format.
    QCOMPARE(ChartFormatOf(QStringLiteral("a/b.svg")), std::optional<ChartFormat>(ChartFormat::Svg));
    QCOMPARE(ChartFormatOf(QStringLiteral("B.PNG")), std::optional<ChartFormat>(ChartFormat::Png));
    QCOMPARE(ChartFormatOf(QStringLiteral("plot.jpg")), std::optional<ChartFormat>());
    QCOMPARE(ChartFormatOf(QStringLiteral("svg")), std::optional<ChartFormat>());
}

void ChartTest::everyElementDrawsAsBefore_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("fixture");
    QTest::newRow("800x600") << QSize(800, 600) << QStringLiteral("every-element-800x600.svg");
    // At 400x300 the long title is drawn shortened, so the elided layout is recorded as well.
    QTest::newRow("400x300, shortened") << QSize(400, 300) << QStringLiteral("every-element-400x300.svg");
}

void ChartTest::everyElementDrawsAsBefore()
{
    QFETCH(QSize, size);
    QFETCH(QString, fixture);
    // The layout and the drawing byte for byte as recorded; rewritten with
    // VORELDA_WRITE_CHARTS set, after a change meant to alter them.
    const QString path = QStringLiteral(VORELDA_FIXTURES "/charts/") + fixture;
    QBuffer svg;
    QVERIFY(svg.open(QIODevice::WriteOnly));
    QString reason;
    QVERIFY2(WriteChart(EveryElement(), size, ChartFormat::Svg, svg, reason), qPrintable(reason));
    // With the variable set, the fixture is rewritten first, so the comparison below passes on
    // that run by construction.
    if (qEnvironmentVariableIsSet("VORELDA_WRITE_CHARTS")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(svg.data());
    }
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    // The legend's last entry and the first band's name must be in the drawing at both sizes.
    QVERIFY(svg.data().contains("Curve number 6") && svg.data().contains("air gap"));
    // A byte-for-byte match: any change in the output, even one no viewer would see, fails until
    // the fixture is written again.
    QVERIFY2(svg.data() == file.readAll(), "the chart no longer draws as it did");
}

QTEST_MAIN(ChartTest)
#include "ChartTest.moc"
