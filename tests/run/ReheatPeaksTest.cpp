// Where a named temperature rises again from the inside while the section
// cools: the peak, its place and zone, each against a refined run of the
// test's own (the highest of its path, on a grid far finer than the error
// control's).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "line/LineMarch.h"
#include "line/NamedTemperatures.h"
#include "run/ReheatPeaks.h"

namespace {

TQuantity Si(double value, TQuantityKind kind) { return QuantityFromSi(value, kind); }
TQuantity Celsius(double value) { return Si(value + KelvinAtZeroCelsius, TQuantityKind::Temperature); }

TMaterial Material(double conductivity, double density, double specificHeat)
{
    TMaterial m;
    m.Density = Si(density, TQuantityKind::Density);
    m.SpecificHeat = Si(specificHeat, TQuantityKind::SpecificHeat);
    m.Conductivity = Si(conductivity, TQuantityKind::Conductivity);
    return m;
}

const TMaterial Polyethylene = Material(0.4, 950.0, 2000.0);
const TMaterial Copper = Material(400.0, 8900.0, 385.0);
const TMaterial Pvc = Material(0.17, 1400.0, 1000.0);

TZone Zone(const char* name, double length, double h, double ambient)
{
    return ConvectiveZone(name, Si(length, TQuantityKind::Length), Si(h, TQuantityKind::HeatTransferCoefficient),
                          Celsius(ambient));
}

TLine BaseLine(double diameter, std::vector<TZone> zones)
{
    TLine line;
    line.Wire.Diameter = Si(diameter, TQuantityKind::Length);
    line.Wire.InitialTemperature = Celsius(200.0);
    line.Wire.Speed = Si(1.0, TQuantityKind::Speed); // m/s: a zone's length in m is its time in s
    line.Material = Polyethylene;
    line.Zones = std::move(zones);
    line.Solver.Tolerance = 0.01;
    return line;
}

// A PE pipe, bore 80 mm and 110 mm outside, 300 s in water, then in air: its
// outer wall, quenched to about 24 C, heats up again from the hot wall inside.
TLine Pipe()
{
    TLine line = BaseLine(0.110, {Zone("tank", 300.0, 1000.0, 20.0), Zone("air", 900.0, 10.0, 30.0)});
    line.Wire.Bore = Si(0.080, TQuantityKind::Length);
    return line;
}

TLayer Layer(const char* name, const TMaterial& material, double outerDiameter)
{
    TLayer layer;
    layer.Name = name;
    layer.Material = material;
    layer.OuterDiameter = Si(outerDiameter, TQuantityKind::Length);
    return layer;
}

// Copper to 1 mm preheated to 120 C under PE to 2 mm and PVC to 2.6 mm at
// 200 C, into water: the copper first takes the insulation's heat.
TLine Cable()
{
    TLine line = BaseLine(0.0052, {Zone("water", 20.0, 500.0, 20.0)});
    line.Layers = {Layer("conductor", Copper, 0.002), Layer("insulation", Polyethylene, 0.004),
                   Layer("jacket", Pvc, 0.0052)};
    line.Layers[0].InitialTemperature = Celsius(120.0);
    return line;
}

struct TPathPeak {
    double Value = -1e300;
    double Z = 0.0;
};

// The highest of a refined run's path after z from.
TPathPeak RefinedPeak(const TLine& line, const TNamedTemperature& named, double from, int layers,
                      std::int64_t stepsPerInterval)
{
    const std::vector<TReportPoint> points = ReportPoints(line);
    const TAccurateGrid grid{layers, std::vector<std::int64_t>(points.size() - 1, stepsPerInterval)};
    const TLineResult refined = MarchAccurate(line, points, grid, true);
    const std::vector<double>& values = NamedPath(refined.Path, named);
    TPathPeak peak;
    for (std::size_t k = 0; k < values.size(); ++k)
        if (refined.Path.Z[k] > from && values[k] > peak.Value)
            peak = {values[k], refined.Path.Z[k]};
    return peak;
}

TEST(ReheatPeaks, ThePipesOuterWallReheatsInTheAirAsARefinedRunSays)
{
    const TLine line = Pipe();
    const TLineResult result = MarchLine(line);
    ASSERT_EQ(result.Outcome, TLineOutcome::WithinTolerance);
    const std::vector<TReheatPeak> peaks = ReheatPeaks(line, result);
    const auto surface = std::find_if(peaks.begin(), peaks.end(),
                                      [](const TReheatPeak& p) { return p.Named.Kind == TNamedKind::Surface; });
    ASSERT_NE(surface, peaks.end());
    EXPECT_EQ(surface->Zone, 1);
    // The quench's end, as the march left it: about 24 C.
    EXPECT_NEAR(surface->From, 24.0, 0.5);
    // About 76.2 C at about 609 s.
    EXPECT_NEAR(surface->Peak, 76.2, 0.1);
    EXPECT_NEAR(surface->Time, 609.0, 5.0);
    const TPathPeak reference = RefinedPeak(line, surface->Named, 300.0, 256, 2000);
    EXPECT_NEAR(surface->Peak, reference.Value, 0.02);
    // The peak is flat: 0.02 K of it spans several seconds.
    EXPECT_NEAR(surface->Z, reference.Z, 3.0);
    // The bore, insulated, and the mean only fall.
    for (const TReheatPeak& peak : peaks)
        EXPECT_EQ(peak.Named.Kind, TNamedKind::Surface) << peak.Named.Name;
}

TEST(ReheatPeaks, APreheatedConductorPeaksUnderHotInsulation)
{
    const TLine line = Cable();
    const TLineResult result = MarchLine(line);
    ASSERT_EQ(result.Outcome, TLineOutcome::WithinTolerance);
    const std::vector<TReheatPeak> peaks = ReheatPeaks(line, result);
    const auto axis = std::find_if(peaks.begin(), peaks.end(),
                                   [](const TReheatPeak& p) { return p.Named.Kind == TNamedKind::Innermost; });
    ASSERT_NE(axis, peaks.end());
    EXPECT_EQ(axis->Zone, 0);
    EXPECT_DOUBLE_EQ(axis->From, 120.0);
    const TPathPeak reference = RefinedPeak(line, axis->Named, 0.0, 512, 4000);
    EXPECT_NEAR(axis->Peak, reference.Value, 0.02);
    EXPECT_GT(axis->Peak, 125.0);
    EXPECT_NEAR(axis->Z, reference.Z, 0.1 * reference.Z);
    // The conductor's mean peaks with its axis; the jacket only cools.
    EXPECT_TRUE(
        std::any_of(peaks.begin(), peaks.end(), [](const TReheatPeak& p) { return p.Named.Name == "conductor mean"; }));
    EXPECT_FALSE(
        std::any_of(peaks.begin(), peaks.end(), [](const TReheatPeak& p) { return p.Named.Name == "surface"; }));
}

// Quenched again before its peak, the wall peaks where the air ends: the
// value there, not a parabola across the jump of the surface condition.
TEST(ReheatPeaks, APeakAtAZonesEndIsTheValueThere)
{
    TLine line = Pipe();
    line.Zones[1].Length = Si(200.0, TQuantityKind::Length);
    line.Zones.push_back(Zone("second tank", 100.0, 1000.0, 20.0));
    const TLineResult result = MarchLine(line);
    const std::vector<TReheatPeak> peaks = ReheatPeaks(line, result);
    ASSERT_EQ(peaks.size(), 1u);
    EXPECT_EQ(peaks[0].Named.Kind, TNamedKind::Surface);
    EXPECT_EQ(peaks[0].Zone, 1);
    const TLineRow& end =
        *std::find_if(result.Rows.begin(), result.Rows.end(), [](const TLineRow& row) { return row.Z == 500.0; });
    EXPECT_EQ(peaks[0].Z, 500.0);
    EXPECT_EQ(peaks[0].Peak, end.Surface());
}

// A line heated in an oven: its surface peaks where the oven ends, a peak
// the zone drove and no re-heat; its axis, still taking the heat in from
// the hotter wall around it, peaks later in the air, as a refined run says.
TEST(ReheatPeaks, APeakTheZoneDroveIsNone)
{
    TLine line = BaseLine(0.01, {Zone("oven", 60.0, 50.0, 300.0), Zone("air", 300.0, 10.0, 20.0)});
    line.Wire.InitialTemperature = Celsius(20.0);
    const TLineResult result = MarchLine(line);
    const std::vector<TReheatPeak> peaks = ReheatPeaks(line, result);
    EXPECT_TRUE(std::any_of(peaks.begin(), peaks.end(),
                            [](const TReheatPeak& p) { return p.Named.Kind == TNamedKind::Innermost; }));
    for (const TReheatPeak& peak : peaks) {
        SCOPED_TRACE(peak.Named.Name);
        EXPECT_NE(peak.Named.Kind, TNamedKind::Surface);
        EXPECT_EQ(peak.Zone, 1);
        EXPECT_NEAR(peak.Peak, RefinedPeak(line, peak.Named, 60.0, 256, 2000).Value, 0.02);
    }
}

} // namespace
