// A sweep over two keys drawn as a colour map: the map of a sweep's points,
// each cell where its values are and in the colour of its value, the cells
// without one hatched, the scale's colours from dark to light, and the
// export of it as SVG and PNG by the charts' writers, as the line window
// exports it.

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

#include "plot/ChartExport.h"
#include "plot/ColourMap.h"
#include "plot/LineSweepCharts.h"
#include "tests/support/LineTestSupport.h"
#include "ui/line/LineSweepView.h"

namespace {

const double None = std::numeric_limits<double>::quiet_NaN();

// Three speeds across, four gap lengths up, as a two-key sweep of the line
// window gives them; one point refused.
TColourMap SweptMap()
{
    TColourMap map;
    map.Title = QStringLiteral("Exit mean temperature");
    map.XTitle = QStringLiteral("wire.speed (m/min)");
    map.YTitle = QStringLiteral("zone.air gap.length (m)");
    map.ValueTitle = QStringLiteral("Mean (\u00B0C)");
    map.X = {40, 60, 80};
    map.Y = {0.25, 0.5, 0.75, 1};
    map.Values = {31.5, 30.25, 29.0, 27.75, 35.5, None, 33.0, 31.75, 39.5, 38.25, 37.0, 35.75};
    return map;
}

TLineSweepAxis Axis(const char* key, TQuantityKind kind, const char* unit, std::vector<double> numbers)
{
    TLineSweepAxis axis{key, kind, {}};
    for (const double number : numbers)
        axis.Values.push_back(In(number, kind, unit));
    return axis;
}

TLineSweepPoint Point(double mean, bool refused = false)
{
    TLineSweepPoint point;
    point.Refused = refused;
    point.Mean = mean;
    point.Axis = mean + 5; // not the mean: the map must show the mean
    return point;
}

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Perceived lightness, ITU-R BT.601 weights.
double Lightness(const QColor& colour) { return 0.299 * colour.red() + 0.587 * colour.green() + 0.114 * colour.blue(); }

} // namespace

Q_DECLARE_METATYPE(TColourMap)

class ColourMapTest : public QObject {
    Q_OBJECT

private slots:
    void mapHoldsTheSweepsMeansInGridOrder();
    void exportedSvgDrawsAsBefore_data();
    void exportedSvgDrawsAsBefore();
    void exportedPngHoldsThePaintedPixels();
    void eachCellShowsItsValue();
    void scaleRunsFromDarkToLight();
    void aFolderThatIsNotThereIsRefused();
};

void ColourMapTest::mapHoldsTheSweepsMeansInGridOrder()
{
    // Two speeds by three lengths, the first key varying slowest as the
    // sweep delivers them: one point refused, the last not yet delivered.
    TLineSweepOutcome outcome;
    outcome.Request.Axes = {Axis("wire.speed", TQuantityKind::Speed, "m/min", {40, 80}),
                            Axis("zone.air gap.length", TQuantityKind::Length, "m", {0.25, 0.5, 1})};
    outcome.Points = {Point(31.5), Point(30.0, true), Point(29.0), Point(35.5), Point(34.0), std::nullopt};
    const TColourMap map = LineSweepMap(outcome);
    QCOMPARE(map.Title, QStringLiteral("Exit mean temperature"));
    QCOMPARE(map.XTitle, QStringLiteral("wire.speed (m/min)"));
    QCOMPARE(map.YTitle, QStringLiteral("zone.air gap.length (m)"));
    QCOMPARE(map.ValueTitle, QStringLiteral("Mean (\u00B0C)"));
    QCOMPARE(map.X, (std::vector<double>{40, 80}));
    QCOMPARE(map.Y, (std::vector<double>{0.25, 0.5, 1}));
    QCOMPARE(map.Values.size(), std::size_t{6});
    for (const std::size_t index : {0u, 2u, 3u, 4u})
        QCOMPARE(map.Values[index], outcome.Points[index]->Mean);
    QVERIFY(std::isnan(map.Values[1]) && std::isnan(map.Values[5]));

    // One key gives no cells, and the map says to sweep two.
    outcome.Request.Axes.pop_back();
    const TColourMap single = LineSweepMap(outcome);
    QVERIFY(single.X.empty() && single.Values.empty());
    QCOMPARE(single.Note, QStringLiteral("Sweep two keys for a map"));
}

void ColourMapTest::exportedSvgDrawsAsBefore_data()
{
    QTest::addColumn<TColourMap>("map");
    QTest::addColumn<QString>("fixture");
    QTest::newRow("two keys, one point refused") << SweptMap() << QStringLiteral("colour-map.svg");
    // The window's view before a sweep of two keys.
    QTest::newRow("one key only") << TColourMapView(nullptr).CurrentMap() << QStringLiteral("colour-map-empty.svg");
}

void ColourMapTest::exportedSvgDrawsAsBefore()
{
    QFETCH(TColourMap, map);
    QFETCH(QString, fixture);
    // The window's export at its size, as the map drew before it joined the
    // charts' writers; rewritten with VORELDA_WRITE_CHARTS set, after a
    // change meant to alter it.
    const QString path = QStringLiteral(VORELDA_FIXTURES "/charts/") + fixture;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString written = folder.filePath(QStringLiteral("map.SVG"));
    QString reason;
    QVERIFY2(WriteChartFile(map, QSize(800, 600), ChartFormatOf(written).value_or(ChartFormat::Png), written, reason),
             qPrintable(reason));
    const QByteArray svg = Read(written);
    if (qEnvironmentVariableIsSet("VORELDA_WRITE_CHARTS")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(svg);
    }
    const QByteArray before = Read(path);
    QVERIFY2(!before.isEmpty(), qPrintable(path));
    QVERIFY(svg.startsWith("<?xml"));
    QVERIFY2(svg == before, "the colour map no longer draws as it did");
    // The writer to a device gives the same bytes as the file.
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY2(WriteChart(map, QSize(800, 600), ChartFormat::Svg, buffer, reason), qPrintable(reason));
    QVERIFY(buffer.data() == svg);
}

void ColourMapTest::exportedPngHoldsThePaintedPixels()
{
    const TColourMap map = SweptMap();
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString written = folder.filePath(QStringLiteral("map.png"));
    QString reason;
    QVERIFY2(WriteChartFile(map, QSize(640, 480), ChartFormatOf(written).value_or(ChartFormat::Png), written, reason),
             qPrintable(reason));
    QImage fromPng;
    QVERIFY(fromPng.load(written, "PNG"));
    QImage painted(640, 480, QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::white);
    {
        QPainter painter(&painted);
        paintColourMap(painter, QRectF(0, 0, 640, 480), map);
    }
    QCOMPARE(fromPng.convertToFormat(QImage::Format_RGB32), painted.convertToFormat(QImage::Format_RGB32));
    QCOMPARE(RenderChart(map, QSize(640, 480)), painted);
}

void ColourMapTest::eachCellShowsItsValue()
{
    // Cell (i, j), i across and j up, holds Values[i * Y.size() + j]: the
    // pixel at the middle of each cell, found from the cells' share of the
    // frame (the black rectangle around them), has the colour of its value.
    const TColourMap map = SweptMap();
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        paintColourMap(painter, QRectF(0, 0, 800, 600), map);
    }
    auto black = [&](int x, int y) { return (image.pixel(x, y) & 0xFFFFFF) == 0; };
    const int middleRow = image.height() / 2;
    int left = 0;
    while (left < image.width() && !black(left, middleRow))
        ++left;
    int right = left + 1;
    while (right < image.width() && !black(right, middleRow))
        ++right;
    const int middleColumn = (left + right) / 2;
    int top = 0;
    while (top < image.height() && !black(middleColumn, top))
        ++top;
    int bottom = top + 1;
    while (bottom < image.height() && !black(middleColumn, bottom))
        ++bottom;
    QVERIFY(right < image.width() && bottom < image.height());
    QVERIFY(right - left > 400 && bottom - top > 300);
    const double lowest = 27.75, highest = 39.5;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) {
            const double value = map.Values[static_cast<std::size_t>(i * 4 + j)];
            const int x = left + static_cast<int>((i + 0.5) * (right - left) / 3.0);
            const int y = bottom - static_cast<int>((j + 0.5) * (bottom - top) / 4.0);
            const QString where = QStringLiteral("cell %1, %2").arg(i).arg(j);
            if (std::isnan(value)) {
                // Hatched: light grey lines on white somewhere near the middle.
                bool grey = false, white = false;
                for (int dx = -6; dx <= 6; ++dx) {
                    const QColor seen = image.pixelColor(x + dx, y);
                    grey = grey || seen == QColor(Qt::lightGray);
                    white = white || seen == QColor(Qt::white);
                }
                QVERIFY2(grey && white, qPrintable(where));
            } else {
                QCOMPARE(image.pixelColor(x, y), MapColour((value - lowest) / (highest - lowest)));
            }
        }
}

void ColourMapTest::scaleRunsFromDarkToLight()
{
    // The stops of the scale: its ends, and the dark end for no number.
    QCOMPARE(MapColour(0.0), QColor(68, 1, 84));
    QCOMPARE(MapColour(0.5), QColor(33, 145, 140));
    QCOMPARE(MapColour(1.0), QColor(253, 231, 37));
    QCOMPARE(MapColour(-0.5), MapColour(0.0));
    QCOMPARE(MapColour(7.0), MapColour(1.0));
    QCOMPARE(MapColour(None), MapColour(0.0));
    // Halfway between two stops, each channel halfway (rounded).
    QCOMPARE(MapColour(0.125), QColor(64, 42, 112));
    // Light rising with the value, so that a grey print still reads.
    for (int k = 1; k <= 100; ++k)
        QVERIFY2(Lightness(MapColour(k / 100.0)) > Lightness(MapColour((k - 1) / 100.0)),
                 qPrintable(QString::number(k)));
}

void ColourMapTest::aFolderThatIsNotThereIsRefused()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    for (const ChartFormat format : {ChartFormat::Svg, ChartFormat::Png}) {
        const QString name = folder.filePath(format == ChartFormat::Svg ? QStringLiteral("nowhere/map.svg")
                                                                        : QStringLiteral("nowhere/map.png"));
        QString reason;
        QVERIFY(!WriteChartFile(SweptMap(), QSize(800, 600), format, name, reason));
        QVERIFY2(!reason.isEmpty(), qPrintable(name));
    }
}

QTEST_MAIN(ColourMapTest)
#include "ColourMapTest.moc"
