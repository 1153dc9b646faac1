// The ticks a fitted axis takes for the room it has: the finest nice step
// about 40 pixels apart, four ticks or more while their labels stand apart,
// never an axis reaching far past the data; the steel rod's temperatures at
// the sizes the line window and the tool draw them. And a stale chart,
// drawn washed out under a note, where a written picture never is.

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <cmath>

#include "line/LineMarch.h"
#include "plot/Chart.h"
#include "plot/ChartExport.h"
#include "plot/LineChart.h"
#include "report/LineFile.h"
#include "tests/support/ExampleLines.h"

namespace {

QStringList Labels(const ChartTicks& ticks)
{
    QStringList shown;
    for (double value : ticks.values)
        shown << TickText(value, ticks.decimals, QLatin1Char('.'));
    return shown;
}

struct SteelRod {
    TLine line;
    TLineResult result;
};

const SteelRod& Steel()
{
    static const SteelRod rod = [] {
        const TLineFileReading reading = ReadLineFile(ExampleLinePath("steel-rod").string());
        const TLine line = reading.Line.value();
        return SteelRod{line, MarchLine(line)};
    }();
    return rod;
}

Chart SteelChart() { return LineChart(Steel().line, Steel().result, {}, QLatin1Char('.')); }

QImage Painted(const Chart& chart, QSize size, ChartState state)
{
    QImage image(size, QImage::Format_ARGB32);
    QPainter painter(&image);
    paintChart(painter, QRectF(QPointF(0, 0), QSizeF(size)), chart, state);
    return image;
}

// In the plot: the legend's samples keep their colours.
int PixelsOf(const QImage& image, const QRect& plot, QColor colour)
{
    int found = 0;
    for (int y = plot.top(); y <= plot.bottom(); ++y)
        for (int x = plot.left(); x <= plot.right(); ++x)
            found += (image.pixel(x, y) & 0xFFFFFF) == (colour.rgb() & 0xFFFFFF);
    return found;
}

} // namespace

class ChartTicksTest : public QObject {
    Q_OBJECT

private slots:
    void fittedTicks_data();
    void fittedTicks();
    void steelRodAtEverySize_data();
    void steelRodAtEverySize();
    void aStaleChartIsWashedOut();
};

void ChartTicksTest::fittedTicks_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("label");
    QTest::addColumn<QStringList>("labels");
    // The steel rod's temperatures with the chart's 4% room: 25..900 C.
    QTest::newRow("steel rod, the tool's 800x600")
        << -10.0 << 935.0 << 450.0 << 14.0
        << QStringList{"0", "100", "200", "300", "400", "500", "600", "700", "800", "900"};
    QTest::newRow("steel rod, the window's chart")
        << -10.0 << 935.0 << 170.0 << 14.0 << QStringList{"0", "200", "400", "600", "800"};
    QTest::newRow("steel rod, cramped") << -10.0 << 935.0 << 90.0 << 14.0
                                        << QStringList{"0", "200", "400", "600", "800"};
    QTest::newRow("steel rod, no room for four") << -10.0 << 935.0 << 50.0 << 14.0 << QStringList{"0", "500"};
    QTest::newRow("narrow") << 27.93 << 28.41 << 300.0 << 14.0 << QStringList{"28.0", "28.1", "28.2", "28.3", "28.4"};
    QTest::newRow("below zero") << -12.0 << 7.0 << 200.0 << 14.0 << QStringList{"-10", "-5", "0", "5"};
    QTest::newRow("wide labels") << 0.0 << 24.0 << 500.0 << 60.0 << QStringList{"0", "5", "10", "15", "20"};
    QTest::newRow("radius in m") << 0.0 << 0.0071 << 300.0 << 14.0
                                 << QStringList{"0.000", "0.001", "0.002", "0.003", "0.004", "0.005", "0.006", "0.007"};
    QTest::newRow("one value") << 28.0 << 28.0 << 300.0 << 14.0 << QStringList{"26", "27", "28", "29", "30"};
    QTest::newRow("not a number") << std::nan("") << 5.0 << 300.0 << 14.0
                                  << QStringList{"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"};
}

void ChartTicksTest::fittedTicks()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(double, length);
    QFETCH(double, label);
    QFETCH(QStringList, labels);
    const ChartTicks ticks =
        AxisTicks(low, high, false, length, ChartTickChoice::Fitted, [&](const ChartTicks&) { return label; });
    QCOMPARE(Labels(ticks), labels);
    // The axis is the data's range, and every tick inside it.
    if (std::isfinite(low)) {
        QVERIFY(ticks.low <= std::min(low, high) && ticks.high >= std::max(low, high));
        QVERIFY(ticks.high - ticks.low <= std::max(high - low, std::fabs(low) * 0.2) * (1 + 1e-12));
    }
    for (double value : ticks.values)
        QVERIFY(value >= ticks.low - ticks.step * 1e-9 && value <= ticks.high + ticks.step * 1e-9);
}

void ChartTicksTest::steelRodAtEverySize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("fewest");
    // The tool's plot, the chart in the window at 1024x700 and at 800x600, and
    // the window's chart at its least.
    QTest::newRow("800x600") << QSize(800, 600) << 5;
    QTest::newRow("600x300") << QSize(600, 300) << 4;
    QTest::newRow("420x240") << QSize(420, 240) << 4;
    QTest::newRow("360x200") << QSize(360, 200) << 4;
}

void ChartTicksTest::steelRodAtEverySize()
{
    QFETCH(QSize, size);
    QFETCH(int, fewest);
    QImage image(size, QImage::Format_ARGB32);
    const ChartLayout layout = layOutChart(QRectF(QPointF(0, 0), QSizeF(size)), SteelChart(), &image);
    const QStringList labels = Labels(layout.y);
    QVERIFY2(labels.size() >= fewest, qPrintable(labels.join(QLatin1Char(' '))));
    QCOMPARE(labels.front(), QStringLiteral("0"));
    QVERIFY2(labels.back() == QStringLiteral("800") || labels.back() == QStringLiteral("900"),
             qPrintable(labels.join(QLatin1Char(' '))));
    // 25..900 C with the chart's room and the zone names' strip, and no more.
    QVERIFY2(layout.y.low > -50 && layout.y.low < 25, qPrintable(QString::number(layout.y.low)));
    QVERIFY2(layout.y.high > 900 && layout.y.high < 1200, qPrintable(QString::number(layout.y.high)));
    // Labels a line apart at least.
    const double spacing = layout.plot.height() * layout.y.step / (layout.y.high - layout.y.low);
    QVERIFY(spacing >= layout.fontPixels);
    // The distance along, the line's 24 m.
    QCOMPARE(layout.x.low, 0.0);
    QCOMPARE(layout.x.high, 24.0);
    QVERIFY(layout.x.values.size() >= 4);
}

void ChartTicksTest::aStaleChartIsWashedOut()
{
    const Chart chart = SteelChart();
    const QSize size(640, 400);
    QImage image(size, QImage::Format_ARGB32);
    const QImage current = Painted(chart, size, ChartState::Current);
    const QImage stale = Painted(chart, size, ChartState::Stale);
    QVERIFY(current != stale);
    const QRect plot = layOutChart(QRectF(QPointF(0, 0), QSizeF(size)), chart, &image).plot.toAlignedRect();
    // The curves' own colours are gone from a stale chart.
    for (const ChartSeries& series : chart.series) {
        if (series.points.size() < 2)
            continue;
        QVERIFY2(PixelsOf(current, plot, series.colour) > 50, qPrintable(series.name));
        QVERIFY2(PixelsOf(stale, plot, series.colour) < PixelsOf(current, plot, series.colour) / 10,
                 qPrintable(series.name));
    }
    // A picture written is the current chart's, always.
    QCOMPARE(RenderChart(chart, size).convertToFormat(QImage::Format_ARGB32), current);
}

QTEST_MAIN(ChartTicksTest)
#include "ChartTicksTest.moc"
