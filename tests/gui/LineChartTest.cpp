// The line's charts as pictures: the zones as shaded bands where the zones
// are, their names inside them and clear of one another at every size, the
// extras, the radial profile, and the charts without bands drawn exactly as
// before there were bands.

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QtTest>

#include <cmath>
#include <memory>

#include "calc/ExactSolution.h"
#include "calc/March.h"
#include "line/LineAnswers.h"
#include "platform/NumberText.h"
#include "plot/ChartExport.h"
#include "plot/LineChart.h"
#include "plot/ResultCharts.h"
#include "run/InputChecks.h"
#include "run/PathAnswers.h"
#include "tests/support/FibreLine.h"
#include "tests/support/LineTestSupport.h"

namespace {

const QChar Ellipsis(0x2026);

TZone Zone(const char* name, double metres, double coefficient, double ambient)
{
    TZone zone;
    zone.Name = name;
    zone.Length = QuantityFromSi(metres, TQuantityKind::Length);
    zone.HeatTransferCoefficient = QuantityFromSi(coefficient, TQuantityKind::HeatTransferCoefficient);
    zone.AmbientTemperature = In(ambient, TQuantityKind::Temperature, "\u00B0C");
    return zone;
}

TLine FibreWith(std::vector<TZone> zones)
{
    TLine line = FibreLine();
    line.Zones = std::move(zones);
    return line;
}

// A line and its march, with a target's crossings when asked.
struct MarchedLine {
    TLine line;
    TLineResult result;
    TLineChartExtras extras;
};

MarchedLine Marched(const TLine& line, std::optional<double> target = std::nullopt)
{
    MarchedLine marched{line, MarchLine(line), {}};
    if (target) {
        marched.extras.Target = target;
        for (const TLineQuantity quantity : LineQuantities)
            marched.extras.Crossings[static_cast<std::size_t>(quantity)] =
                LineCrossing(line, marched.result, quantity, *target);
    }
    return marched;
}

// The lines the layout cases draw, each marched once.
struct LayoutLine {
    const char* name;
    MarchedLine marched;
    QChar decimalSymbol;
};

const std::vector<LayoutLine>& LayoutLines()
{
    static const std::vector<LayoutLine> lines = [] {
        std::vector<LayoutLine> made;
        made.push_back({"fibre", Marched(FibreLine()), QLatin1Char('.')});
        made.push_back({"fibre with a target", Marched(FibreLine(), 40.0), QLatin1Char(',')});
        made.push_back({"short zone between long ones",
                        Marched(FibreWith({Zone("air gap", 1.0, 15, 28), Zone("quench", 0.002, 800, 20),
                                           Zone("air", 1.0, 25, 25)}),
                                60.0),
                        QLatin1Char('.')});
        made.push_back({"long names",
                        Marched(FibreWith({Zone("the air gap below the spinneret, still and warm", 0.5, 15, 28),
                                           Zone("the first water trough, kept at twenty degrees", 1.5, 800, 20),
                                           Zone("air again, as far as the first godet roll", 1.0, 25, 25)})),
                        QLatin1Char('.')});
        std::vector<TZone> many;
        static const char* const names[] = {"gap 1", "bath 1", "gap 2", "bath 2", "gap 3", "bath 3",
                                            "gap 4", "bath 4", "gap 5", "bath 5", "gap 6", "bath 6"};
        for (std::size_t index = 0; index < std::size(names); ++index)
            many.push_back(Zone(names[index], 0.25, index % 2 == 0 ? 15 : 400, index % 2 == 0 ? 28 : 20));
        made.push_back({"twelve zones", Marched(FibreWith(many)), QLatin1Char('.')});
        // Three crossings crowded near the top of the plot, under the name
        // of a short first zone: their labels must go round it.
        made.push_back({"crossings under a name",
                        Marched(FibreWith({Zone("quench", 0.2, 800, 20), Zone("air", 1.0, 25, 25)}), 187.0),
                        QLatin1Char('.')});
        TLine heating = FibreWith({Zone("oven", 0.4, 60, 300), Zone("air", 0.6, 20, 25)});
        heating.Wire.InitialTemperature = In(20.0, TQuantityKind::Temperature, "\u00B0C");
        made.push_back({"heating", Marched(heating, 150.0), QLatin1Char(',')});
        return made;
    }();
    return lines;
}

Chart ChartOf(const LayoutLine& line)
{
    return LineChart(line.marched.line, line.marched.result, line.marched.extras, line.decimalSymbol);
}

const QSize Sizes[] = {QSize(400, 300),   QSize(640, 480),  QSize(800, 600),
                       QSize(1600, 1200), QSize(400, 1200), QSize(1600, 300)};

void AddLayoutRows()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QSize>("size");
    for (std::size_t index = 0; index < LayoutLines().size(); ++index)
        for (const QSize size : Sizes)
            QTest::addRow("%s %dx%d", LayoutLines()[index].name, size.width(), size.height())
                << static_cast<int>(index) << size;
}

// The cooling chart at the window's defaults with the exact solution, a
// target and a marked row: every kind of thing a chart without bands draws.
Chart DefaultCoolingChart()
{
    TInputConditions c;
    ReadConditions(c, DefaultFieldTexts('.'), '.');
    auto table = std::make_unique<TResultTable>();
    MarchTable(c, *table);
    const ResultCurves curves = CurvesOf(c, *table);
    TExactSolution exact(c);
    const TExactPath exactPath = ExactPathOf(curves.z, exact);
    const TTargetAnswers targets = TargetAnswersOf(PathOf(curves), c, 60.0, &exact);
    return CoolingChart(curves, QLatin1Char('.'), 7, &exactPath, &targets);
}

QByteArray SvgOf(const Chart& chart, QSize size)
{
    QBuffer svg;
    svg.open(QIODevice::WriteOnly);
    QString reason;
    if (!WriteChart(chart, size, ChartFormat::Svg, svg, reason))
        qWarning("%s", qPrintable(reason));
    return svg.data();
}

} // namespace

class LineChartTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheMarchAlongTheLineInItsZones();
    void extrasAddExactCurvesTheTargetAndItsCrossings();
    void bandsLieWhereTheZonesAre_data() { AddLayoutRows(); }
    void bandsLieWhereTheZonesAre();
    void bandNamesStayInTheirBandsAboveTheCurves_data() { AddLayoutRows(); }
    void bandNamesStayInTheirBandsAboveTheCurves();
    void aShortZoneLeavesItsNeighboursNamesWhole();
    void chartsWithoutBandsDrawAsBefore();
    void profileShowsEveryNodeAgainstItsRadius();
    void aBandBeyondTheDataWidensTheAxis();
};

void LineChartTest::showsTheMarchAlongTheLineInItsZones()
{
    const MarchedLine fibre = Marched(FibreLine());
    const Chart chart = LineChart(fibre.line, fibre.result, {}, QLatin1Char('.'));
    QCOMPARE(chart.title, QStringLiteral("Cooling along the line"));
    QCOMPARE(chart.x.title, QStringLiteral("z (m)"));
    QCOMPARE(chart.y.title, QStringLiteral("Temperature (\u00B0C)"));
    QCOMPARE(chart.top.factor, 1 / fibre.line.Wire.Speed.Si);
    QCOMPARE(chart.x.from, std::optional<double>(0.0));
    QCOMPARE(chart.x.to, std::optional<double>(ZoneEnds(fibre.line).back()));

    QStringList names;
    for (const ChartSeries& series : chart.series)
        names << series.name;
    QCOMPARE(names, QStringList({"Axis", "Surface", "Mean", "Ambient"}));
    // The march's curves run through every row, the zones' ends among them,
    // so that the turn at each zone's start is drawn where it is, on a few
    // thousand of the march's steps however many it took.
    for (const LayoutLine& drawn : LayoutLines()) {
        const TLineResult& result = drawn.marched.result;
        const Chart each = ChartOf(drawn);
        for (const TLineQuantity quantity : LineQuantities) {
            const ChartSeries& series = each.series[static_cast<std::size_t>(quantity)];
            QVERIFY(series.points.size() <= 3000 + result.Rows.size() + 2 * drawn.marched.line.Zones.size());
            QVERIFY(std::is_sorted(series.points.begin(), series.points.end(),
                                   [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); }));
            for (const TLineRow& row : result.Rows) {
                const QPointF point(row.Z, ValueOf(row, quantity));
                QVERIFY2(std::find(series.points.begin(), series.points.end(), point) != series.points.end(),
                         qPrintable(QStringLiteral("%1: %2 at z = %3")
                                        .arg(QString::fromLatin1(drawn.name), series.name)
                                        .arg(row.Z)));
            }
        }
    }
    QVERIFY(chart.series[0].style != chart.series[1].style && chart.series[1].style != chart.series[2].style &&
            chart.series[0].style != chart.series[2].style);
    // Each zone's ambient over the zone.
    QCOMPARE(chart.series[3].points,
             std::vector<QPointF>({{0, 28}, {0.5, 28}, {0.5, 20}, {2.0, 20}, {2.0, 25}, {3.0, 25}}));

    const std::vector<double> ends = ZoneEnds(fibre.line);
    QCOMPARE(chart.bands.size(), std::size_t{3});
    const char* const zoneNames[] = {"air gap", "trough", "air"};
    for (std::size_t zone = 0; zone < 3; ++zone) {
        const ChartBand& band = chart.bands[zone];
        QCOMPARE(band.from, zone == 0 ? 0.0 : ends[zone - 1]);
        QCOMPARE(band.to, ends[zone]);
        QCOMPARE(band.name, QString::fromLatin1(zoneNames[zone]));
        if (zone > 0)
            QVERIFY(band.colour != chart.bands[zone - 1].colour);
    }
    QVERIFY(chart.lines.empty() && chart.marks.empty());

    // Kept for a look with VORELDA_KEEP_PICTURES set: the fibre line with a
    // target, and the profile where the axis and the surface differ most.
    if (qEnvironmentVariableIsSet("VORELDA_KEEP_PICTURES")) {
        const QString folder = qEnvironmentVariable("VORELDA_KEEP_PICTURES");
        const MarchedLine target = Marched(FibreLine(), 40.0);
        QVERIFY(RenderChart(LineChart(target.line, target.result, target.extras, QLatin1Char('.')), QSize(1000, 650))
                    .save(folder + QStringLiteral("/line-chart.png")));
        const auto steepest = std::max_element(
            fibre.result.Rows.begin(), fibre.result.Rows.end(),
            [](const TLineRow& a, const TLineRow& b) { return a.Axis() - a.Surface() < b.Axis() - b.Surface(); });
        QVERIFY(RenderChart(LineProfileChart(fibre.line, *steepest, QLatin1Char('.')), QSize(800, 600))
                    .save(folder + QStringLiteral("/line-profile.png")));
    }
}

void LineChartTest::extrasAddExactCurvesTheTargetAndItsCrossings()
{
    MarchedLine fibre = Marched(FibreLine(), 40.5);
    // Any curve will do for the exact series here: the rows', a little off.
    for (const TLineRow& row : fibre.result.Rows) {
        fibre.extras.ExactAxis.emplace_back(row.Z, row.Axis() + 0.5);
        fibre.extras.ExactMean.emplace_back(row.Z, row.Mean - 0.5);
    }
    fibre.extras.ExactSurface = {{0.0, 190.0}}; // one point draws no curve
    const Chart chart = LineChart(fibre.line, fibre.result, fibre.extras, QLatin1Char(','));

    QCOMPARE(chart.series.size(), std::size_t{6});
    QCOMPARE(chart.series[4].name, QStringLiteral("Exact axis"));
    QCOMPARE(chart.series[5].name, QStringLiteral("Exact mean"));
    QCOMPARE(chart.series[4].points.size(), fibre.result.Rows.size());
    QCOMPARE(chart.series[5].points.size(), fibre.result.Rows.size());
    for (std::size_t index = 0; index < fibre.result.Rows.size(); ++index) {
        QCOMPARE(chart.series[4].points[index],
                 QPointF(fibre.extras.ExactAxis[index].first, fibre.extras.ExactAxis[index].second));
        QCOMPARE(chart.series[5].points[index],
                 QPointF(fibre.extras.ExactMean[index].first, fibre.extras.ExactMean[index].second));
    }
    for (const std::size_t index : {std::size_t{4}, std::size_t{5}}) {
        const ChartSeries& exact = chart.series[index];
        QVERIFY(exact.style != Qt::SolidLine);
        for (std::size_t march = 0; march < 4; ++march)
            QVERIFY(exact.style != chart.series[march].style);
    }
    QVERIFY(chart.series[4].colour != chart.series[0].colour);

    QCOMPARE(chart.lines.size(), std::size_t{1});
    QCOMPARE(chart.lines[0].orientation, Qt::Horizontal);
    QCOMPARE(chart.lines[0].value, 40.5);
    QCOMPARE(chart.lines[0].name, QStringLiteral("Target 40,5 \u00B0C"));
    // A mark per quantity that reaches it, labelled with its z in m in four
    // figures, in the quantity's colour.
    QCOMPARE(chart.marks.size(), std::size_t{3});
    for (const ChartMark& mark : chart.marks) {
        const auto found = std::find_if(LineQuantities.begin(), LineQuantities.end(), [&](TLineQuantity q) {
            return fibre.extras.Crossings[static_cast<std::size_t>(q)].Z == mark.point.x();
        });
        QVERIFY(found != LineQuantities.end());
        const TLineCrossing& crossing = fibre.extras.Crossings[static_cast<std::size_t>(*found)];
        QCOMPARE(mark.point.y(), 40.5);
        QCOMPARE(mark.label, QString::fromStdString(SignificantText(crossing.Z, 4, ',')));
        QCOMPARE(mark.colour, chart.series[static_cast<std::size_t>(*found)].colour);
    }
    // The trough brings the mean to 40.5 C: its crossing is in zone 2.
    QCOMPARE(fibre.extras.Crossings[static_cast<std::size_t>(TLineQuantity::Mean)].Zone, 1);

    // A crossing not reached leaves no mark.
    fibre.extras.Crossings[static_cast<std::size_t>(TLineQuantity::Axis)].Reached = false;
    QCOMPARE(LineChart(fibre.line, fibre.result, fibre.extras, QLatin1Char(',')).marks.size(), std::size_t{2});
}

void LineChartTest::bandsLieWhereTheZonesAre()
{
    QFETCH(int, line);
    QFETCH(QSize, size);
    const LayoutLine& drawn = LayoutLines()[static_cast<std::size_t>(line)];
    const Chart chart = ChartOf(drawn);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const QRectF rect(QPointF(0, 0), QSizeF(size));
    const ChartLayout layout = layOutChart(rect, chart, &image);
    {
        QPainter painter(&image);
        paintChart(painter, rect, chart);
    }
    const std::vector<double> ends = ZoneEnds(drawn.marched.line);
    QCOMPARE(layout.bands.size(), ends.size());
    for (std::size_t zone = 0; zone < ends.size(); ++zone) {
        const ChartBandArea& area = layout.bands[zone];
        QCOMPARE(area.index, zone);
        const double start = layout.ToPixel({zone == 0 ? 0.0 : ends[zone - 1], 0}).x();
        const double end = layout.ToPixel({ends[zone], 0}).x();
        QVERIFY(std::fabs(area.rect.left() - start) < 1e-9);
        QVERIFY(std::fabs(area.rect.right() - end) < 1e-9);
        QCOMPARE(area.rect.top(), layout.plot.top());
        QCOMPARE(area.rect.bottom(), layout.plot.bottom());
    }
    // From the plot's left edge to its right, the line's length exactly.
    QCOMPARE(layout.bands.front().rect.left(), layout.plot.left());
    QVERIFY(std::fabs(layout.bands.back().rect.right() - layout.plot.right()) < 1e-9);

    // A line at each edge between zones, however close: darker than either
    // shade (by less where it falls between two pixels) in the names'
    // strip, where neither curves nor names are.
    QCOMPARE(layout.bandEdges.size(), ends.size() - 1);
    const int stripY = static_cast<int>(layout.plot.top()) + 3;
    for (std::size_t zone = 0; zone + 1 < ends.size(); ++zone) {
        const double edge = layout.ToPixel({ends[zone], 0}).x();
        QVERIFY(std::any_of(layout.bandEdges.begin(), layout.bandEdges.end(),
                            [&](double x) { return std::fabs(x - edge) < 1e-9; }));
        int darkest = 255;
        for (int x = static_cast<int>(edge) - 1; x <= static_cast<int>(edge) + 1; ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, stripY)));
        QVERIFY2(darkest <
                     std::min(qGray(chart.bands[zone].colour.rgb()), qGray(chart.bands[zone + 1].colour.rgb())) - 20,
                 qPrintable(QStringLiteral("edge %1: %2").arg(zone + 1).arg(darkest)));
    }

    // Each band wider than a few pixels shows its own shade, and the next
    // one another.
    for (std::size_t zone = 0; zone < layout.bands.size(); ++zone) {
        const QRect inner = layout.bands[zone].rect.toAlignedRect().adjusted(2, 2, -2, -2);
        if (inner.width() < 4)
            continue;
        const QRgb shade = chart.bands[zone].colour.rgb() & 0xFFFFFF;
        if (zone > 0)
            QVERIFY(shade != (chart.bands[zone - 1].colour.rgb() & 0xFFFFFF));
        int shaded = 0;
        for (int y = inner.top(); y <= inner.bottom(); ++y)
            for (int x = inner.left(); x <= inner.right(); ++x)
                shaded += (image.pixel(x, y) & 0xFFFFFF) == shade;
        const double area = static_cast<double>(inner.width()) * inner.height();
        QVERIFY2(shaded > area * 0.5,
                 qPrintable(QStringLiteral("zone %1: %2 of %3 pixels shaded").arg(zone + 1).arg(shaded).arg(area)));
    }
}

void LineChartTest::bandNamesStayInTheirBandsAboveTheCurves()
{
    QFETCH(int, line);
    QFETCH(QSize, size);
    const LayoutLine& drawn = LayoutLines()[static_cast<std::size_t>(line)];
    const Chart chart = ChartOf(drawn);
    // Drawn in the middle of a larger transparent image: not one pixel may
    // land outside the chart's own rectangle.
    const int margin = 50;
    QImage image(size + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QRectF rect(QPointF(margin, margin), QSizeF(size));
    {
        QPainter painter(&image);
        paintChart(painter, rect, chart);
    }
    const QRect inside = rect.toRect();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!inside.contains(x, y) && qAlpha(image.pixel(x, y)) != 0)
                QFAIL(qPrintable(QStringLiteral("painted outside at %1, %2").arg(x - margin).arg(y - margin)));

    const ChartLayout layout = layOutChart(rect, chart, &image);
    // No text over another, the legend's, the axes' and the marks' included,
    // and every one inside the picture.
    for (std::size_t a = 0; a < layout.texts.size(); ++a) {
        const ChartText& text = layout.texts[a];
        QVERIFY2(rect.adjusted(-0.01, -0.01, 0.01, 0.01).contains(text.rect), qPrintable(text.text));
        for (std::size_t b = a + 1; b < layout.texts.size(); ++b)
            QVERIFY2(!text.rect.adjusted(0.5, 0.5, -0.5, -0.5).intersects(layout.texts[b].rect),
                     qPrintable(text.text + QStringLiteral(" overlaps ") + layout.texts[b].text));
    }
    // The names: inside the plot and their own band, the name or its start
    // and an ellipsis, never the ellipsis alone.
    double namesBottom = layout.plot.top();
    int shown = 0;
    for (const ChartBandArea& area : layout.bands) {
        if (!area.text)
            continue;
        ++shown;
        const ChartText& text = layout.texts[*area.text];
        const QString& name = chart.bands[area.index].name;
        QVERIFY2(layout.plot.contains(text.rect), qPrintable(text.text));
        QVERIFY2(text.rect.left() >= area.rect.left() && text.rect.right() <= area.rect.right(), qPrintable(text.text));
        QVERIFY2(text.text == name ||
                     (text.text.endsWith(Ellipsis) && text.text.size() > 3 && name.startsWith(text.text.chopped(1))),
                 qPrintable(text.text + QStringLiteral(" for ") + name));
        namesBottom = std::max(namesBottom, text.rect.bottom());
    }
    QVERIFY(shown >= 1 || size.width() < 800);
    // The curves, the target and the marks keep below the names.
    for (const ChartSeries& series : chart.series)
        for (const QPointF& point : series.points)
            QVERIFY2(layout.ToPixel(point).y() >= namesBottom, qPrintable(series.name));
    for (const ChartLine& target : chart.lines)
        QVERIFY(layout.ToPixel({0, target.value}).y() >= namesBottom);
}

void LineChartTest::aShortZoneLeavesItsNeighboursNamesWhole()
{
    const LayoutLine& drawn = LayoutLines()[2];
    QCOMPARE(drawn.name, "short zone between long ones");
    const Chart chart = ChartOf(drawn);
    for (const QSize size : {QSize(800, 600), QSize(1600, 1200)}) {
        const ChartLayout layout = layOutChart(QRectF(QPointF(0, 0), QSizeF(size)), chart);
        QCOMPARE(layout.bands.size(), std::size_t{3});
        QVERIFY(layout.bands[0].text && layout.bands[2].text);
        QCOMPARE(layout.texts[*layout.bands[0].text].text, QStringLiteral("air gap"));
        QCOMPARE(layout.texts[*layout.bands[2].text].text, QStringLiteral("air"));
        // The quench, a thousandth of the line, is a pixel or two: no room
        // for a letter.
        QVERIFY(!layout.bands[1].text);
        QVERIFY(layout.bands[1].rect.width() < 3);
        // Its edges are drawn, apart.
        QCOMPARE(layout.bandEdges.size(), std::size_t{2});
        QVERIFY(layout.bandEdges[1] - layout.bandEdges[0] > 0.5);
    }
}

void LineChartTest::chartsWithoutBandsDrawAsBefore()
{
    // The picture as the charts drew it before bands were added; rewritten
    // with VORELDA_WRITE_CHARTS set, after a change meant to alter it.
    const QString path = QStringLiteral(VORELDA_FIXTURES "/charts/cooling-defaults.svg");
    const QByteArray svg = SvgOf(DefaultCoolingChart(), QSize(800, 600));
    if (qEnvironmentVariableIsSet("VORELDA_WRITE_CHARTS")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(svg);
    }
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray before = file.readAll();
    QVERIFY(svg.contains("Exact mean") && svg.contains("Target 60"));
    QVERIFY2(svg == before, "the chart no longer draws as it did");
}

void LineChartTest::profileShowsEveryNodeAgainstItsRadius()
{
    const MarchedLine fibre = Marched(FibreLine());
    const std::vector<TLineZoneEnd> ends = ZoneEndsOf(fibre.line, fibre.result);
    const TLineRow& row = *ends[1].Row; // the trough's end
    const Chart chart = LineProfileChart(fibre.line, row, QLatin1Char(','));
    QCOMPARE(chart.x.title, QStringLiteral("Radius r (mm)"));
    QCOMPARE(chart.y.title, QStringLiteral("Temperature (\u00B0C)"));
    QCOMPARE(chart.x.from, std::optional<double>(0.0));
    QVERIFY(std::fabs(*chart.x.to - 0.071) < 1e-15);
    QCOMPARE(chart.series.size(), std::size_t{1});
    const ChartSeries& profile = chart.series[0];
    QCOMPARE(profile.name, QStringLiteral("z = 2,000 m, t = 1,818 s, trough"));
    QCOMPARE(profile.points.size(), row.Nodes.size());
    for (std::size_t j = 0; j < row.Nodes.size(); ++j)
        QCOMPARE(profile.points[j].y(), row.Nodes[j]);
    QCOMPARE(profile.points.front().x(), 0.0);
    QVERIFY(std::fabs(profile.points.back().x() - 0.071) < 1e-15);
    // Fitted to the row: the axis is warmer than the surface by a little.
    QVERIFY(*chart.y.from < row.Surface() && *chart.y.to > row.Axis());
    QVERIFY(*chart.y.to - *chart.y.from < 2 * (row.Axis() - row.Surface()) + 0.2);
}

void LineChartTest::aBandBeyondTheDataWidensTheAxis()
{
    Chart chart;
    chart.series.push_back({QStringLiteral("curve"), {{0, 10}, {1, 20}}});
    chart.bands.push_back({1.0, 3.0, QStringLiteral("beyond"), {}});
    const ChartLayout layout = layOutChart(QRectF(0, 0, 800, 600), chart);
    QVERIFY(layout.x.high >= 3.0);
    QCOMPARE(layout.bands.size(), std::size_t{1});
    QVERIFY(std::fabs(layout.bands[0].rect.right() - layout.ToPixel({3.0, 0}).x()) < 1e-9);
    // Unset, its colour is the first shade.
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&image);
        paintChart(painter, QRectF(0, 0, 800, 600), chart);
    }
    const QPointF inside = layout.ToPixel({2.3, 13.3}); // off the grid
    QCOMPARE(image.pixel(inside.toPoint()) & 0xFFFFFF, ChartBandShade(0).rgb() & 0xFFFFFF);
}

QTEST_MAIN(LineChartTest)
#include "LineChartTest.moc"
