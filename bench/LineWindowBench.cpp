// The line window's live recompute, from an edit to a painted chart, on the
// offscreen platform: the three-zone fibre line with a target, one zone's
// coefficient set as the table would set it, the answers worked out in
// place (the march, the exact series, the crossings and the texts) and the
// chart along the line painted into an image of the window's chart size.
// And a sweep of ten thousand points, from its start to its map drawn.

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "ui/common/ChartView.h"
#include "ui/line/LineWindow.h"
#include "ui/line/LineZoneModel.h"

namespace {

// The zone table's column of the coefficient, and of the emissivity.
int CoefficientColumn() { return ZoneColumnOf(LineKeyOfForm(TLineTable::Zone, TKeyForm::Coefficient).Name); }

int EmissivityColumn()
{
    for (const TZoneColumn& column : ZoneColumns())
        if (column.Row->Kind == TQuantityKind::Emissivity)
            return ZoneColumnOf(column.Key);
    return -1;
}

const QString Fibre = QStringLiteral(VORELDA_SOURCE "/docs/lines/fibre.toml");

void BM_LineWindowEditToPaintedChart(benchmark::State& state)
{
    TLineWindow window;
    if (!window.Open(Fibre)) {
        state.SkipWithError("cannot read docs/lines/fibre.toml");
        return;
    }
    TLineZoneModel* zones = window.Part(LinePart::ZoneModel);
    const TChartView* chart = window.Part(LinePart::LineChart);
    window.Part(LinePart::Target)->setText(QStringLiteral("60"));
    window.resize(1024, 700);
    window.AnswerNow();
    QImage image(chart->size(), QImage::Format_ARGB32_Premultiplied);
    const QModelIndex h = zones->index(1, CoefficientColumn());
    // Two values in turn, so that every edit is a change.
    const QString values[] = {QStringLiteral("700"), QStringLiteral("800")};
    int next = 0;
    for (auto _ : state) {
        zones->setData(h, values[next], Qt::EditRole);
        next = 1 - next;
        window.AnswerNow();
        QPainter painter(&image);
        paintChart(painter, QRectF(image.rect()), chart->CurrentChart());
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["steps"] = static_cast<double>(window.Answers()->Result.Steps);
}
BENCHMARK(BM_LineWindowEditToPaintedChart)->Unit(benchmark::kMillisecond);

// The same edit on the line with its last zone radiating: the march then
// solves the surface's balance at every step and no exact series is summed.
void BM_LineWindowEditToPaintedChartRadiating(benchmark::State& state)
{
    TLineWindow window;
    if (!window.Open(Fibre)) {
        state.SkipWithError("cannot read docs/lines/fibre.toml");
        return;
    }
    TLineZoneModel* zones = window.Part(LinePart::ZoneModel);
    const TChartView* chart = window.Part(LinePart::LineChart);
    zones->setData(zones->index(2, EmissivityColumn()), QStringLiteral("0.001"), Qt::EditRole);
    window.resize(1024, 700);
    window.AnswerNow();
    QImage image(chart->size(), QImage::Format_ARGB32_Premultiplied);
    const QModelIndex h = zones->index(1, CoefficientColumn());
    const QString values[] = {QStringLiteral("700"), QStringLiteral("800")};
    int next = 0;
    for (auto _ : state) {
        zones->setData(h, values[next], Qt::EditRole);
        next = 1 - next;
        window.AnswerNow();
        QPainter painter(&image);
        paintChart(painter, QRectF(image.rect()), chart->CurrentChart());
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_LineWindowEditToPaintedChartRadiating)->Unit(benchmark::kMillisecond);

// The steel rod (docs/lines/steel-rod.toml), the water spray's h edited: the
// nonlinear march to 0.01 K, radiation, EN 1993-1-2 steel and all.
void BM_LineWindowEditToPaintedChartSteelRod(benchmark::State& state)
{
    TLineWindow window;
    if (!window.Open(QStringLiteral(VORELDA_SOURCE "/docs/lines/steel-rod.toml"))) {
        state.SkipWithError("cannot read docs/lines/steel-rod.toml");
        return;
    }
    TLineZoneModel* zones = window.Part(LinePart::ZoneModel);
    const TChartView* chart = window.Part(LinePart::LineChart);
    window.resize(1024, 700);
    window.AnswerNow();
    QImage image(chart->size(), QImage::Format_ARGB32_Premultiplied);
    const QModelIndex h = zones->index(1, CoefficientColumn());
    const QString values[] = {QStringLiteral("5000"), QStringLiteral("6000")};
    int next = 0;
    for (auto _ : state) {
        zones->setData(h, values[next], Qt::EditRole);
        next = 1 - next;
        window.AnswerNow();
        QPainter painter(&image);
        paintChart(painter, QRectF(image.rect()), chart->CurrentChart());
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["layers"] = window.Answers()->Result.Layers;
    state.counters["steps"] = static_cast<double>(window.Answers()->Result.Steps);
}
BENCHMARK(BM_LineWindowEditToPaintedChartSteelRod)->Unit(benchmark::kMillisecond);

// A sweep of 100 by 100 values over a new window's line (the main window's
// defaults as one zone, the classic scheme: some hundredths of a
// millisecond a march, on every core), from its start to the colour map
// shown with every point: the window's own share, taking in and drawing
// the points, against the marches.
void BM_LineWindowSweepToMap(benchmark::State& state)
{
    TLineWindow window;
    window.resize(1024, 700);
    window.show();
    window.Part(LinePart::Tabs)->setCurrentWidget(window.Part(LinePart::SweepPage));
    window.Part(LinePart::SweepCount)->setValue(100);
    window.Part(LinePart::SweepSecond)->setChecked(true);
    window.Part(LinePart::SweepSecondCount)->setValue(100);
    const QPushButton* run = window.Part(LinePart::SweepRun);
    for (auto _ : state) {
        if (!window.StartSweep()) {
            state.SkipWithError("the sweep did not start");
            return;
        }
        while (!run->isEnabled())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    state.counters["points"] = static_cast<double>(window.SweepOutcome().Points.size());
}
BENCHMARK(BM_LineWindowSweepToMap)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // No display is needed, nor wanted: the benchmark measures the work, not a window system.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
