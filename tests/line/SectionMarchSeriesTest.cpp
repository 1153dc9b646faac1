// The accurate march on hollow and layered sections against the exact series
// of line/SectionExact (B J0 + C Y0 in each layer, re-projected at each
// zone's end) as the independent reference: every temperature the march
// reports at every row, its error estimate against the true error, a
// crossing found by a root search on the series and peaks found by a
// maximisation on it, and the orders of the march in r and along the path.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include <boost/math/tools/minima.hpp>
#include <boost/math/tools/roots.hpp>
#include <gtest/gtest.h>

#include "line/LineAnswers.h"
#include "line/LineMarch.h"
#include "line/SectionExact.h"
#include "line/SectionGrid.h"

namespace {

constexpr double Kelvin = KelvinAtZeroCelsius;

TQuantity Si(double value, TQuantityKind kind) { return QuantityFromSi(value, kind); }
TQuantity Celsius(double value) { return Si(value + Kelvin, TQuantityKind::Temperature); }

TMaterial Material(double conductivity, double density, double specificHeat)
{
    TMaterial m;
    m.Density = Si(density, TQuantityKind::Density);
    m.SpecificHeat = Si(specificHeat, TQuantityKind::SpecificHeat);
    m.Conductivity = Si(conductivity, TQuantityKind::Conductivity);
    return m;
}

TZone Zone(const char* name, double length, double h, double ambient)
{
    return ConvectiveZone(name, Si(length, TQuantityKind::Length), Si(h, TQuantityKind::HeatTransferCoefficient),
                          Celsius(ambient));
}

TLine BaseLine(double diameter, double speed, std::vector<TZone> zones)
{
    TLine line;
    line.Wire.Diameter = Si(diameter, TQuantityKind::Length);
    line.Wire.InitialTemperature = Celsius(200.0);
    line.Wire.Speed = Si(speed, TQuantityKind::Speed);
    line.Zones = std::move(zones);
    line.Solver.Tolerance = DefaultTolerance;
    return line;
}

// PE, 110 mm outside and an 80 mm bore, from 200 C into water at 20 C for
// 600 s; the bore insulated or open to air at 60 C.
TLine Pipe(std::optional<double> boreCoefficient)
{
    TLine line = BaseLine(0.110, 0.1, {Zone("water", 60.0, 1000.0, 20.0)});
    line.Material = Material(0.4, 950.0, 2000.0);
    line.Wire.Bore = Si(0.080, TQuantityKind::Length);
    if (boreCoefficient)
        line.BoreSurface = TBoreSurface{Si(*boreCoefficient, TQuantityKind::HeatTransferCoefficient), Celsius(60.0)};
    return line;
}

TLine InsulatedPipe() { return Pipe(std::nullopt); }
TLine AiredPipe() { return Pipe(5.0); }

// Out of the water after 300 s into air at 30 C, where the outer wall warms
// again from the heat still inside.
TLine ReheatedPipe()
{
    TLine line = InsulatedPipe();
    line.Zones = {Zone("water", 30.0, 1000.0, 20.0), Zone("air", 90.0, 10.0, 30.0)};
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

// Copper to 1 mm, PE to 2 mm, PVC to 2.6 mm, through water and air.
TLine Cable()
{
    TLine line = BaseLine(0.0052, 1.0, {Zone("water", 10.0, 500.0, 20.0), Zone("air", 10.0, 10.0, 25.0)});
    line.Layers = {Layer("conductor", Material(400.0, 8900.0, 385.0), 0.002),
                   Layer("insulation", Material(0.4, 950.0, 2000.0), 0.004),
                   Layer("jacket", Material(0.17, 1400.0, 1000.0), 0.0052)};
    return line;
}

TLine CableWithContact()
{
    TLine line = Cable();
    line.Layers[1].ContactConductance = Si(2000.0, TQuantityKind::HeatTransferCoefficient);
    return line;
}

// The conductor at 120 C under polymer at 200 C: it warms before it cools.
TLine CableWithPreheatedCopper()
{
    TLine line = Cable();
    line.Layers[0].InitialTemperature = Celsius(120.0);
    return line;
}

struct TSectionCase {
    const char* Name;
    TLine (*Make)();
};

const TSectionCase Cases[] = {{"pipe, insulated bore", InsulatedPipe},
                              {"pipe, bore air at 60 C", AiredPipe},
                              {"pipe, reheated in air", ReheatedPipe},
                              {"cable, perfect contact", Cable},
                              {"cable, contact 2000 W/(m2 K)", CableWithContact},
                              {"cable, copper preheated to 120 C", CableWithPreheatedCopper}};

TSection SectionOfLine(const TLine& line) { return std::get<TSection>(SectionOf(line)); }

// The march's temperatures at a row less the series', C and K alike: bore
// (or axis), surface, mean (weighted by rho c as the march's), then each
// layer's mean and each interface's two nodes.
std::vector<double> Departures(const TSection& section, const TLineResult& result, const TLineRow& row,
                               const TSectionExactValues& exact)
{
    std::vector<double> d{row.Axis() + Kelvin - exact.Bore, row.Surface() + Kelvin - exact.Surface,
                          row.Mean + Kelvin - CapacityWeightedMean(section, exact)};
    for (std::size_t k = 0; k < exact.LayerMeans.size(); ++k)
        d.push_back(row.LayerMeans.at(k) + Kelvin - exact.LayerMeans[k]);
    for (std::size_t k = 0; k < exact.Interfaces.size(); ++k) {
        d.push_back(row.Nodes.at(result.Interfaces.at(k).Inner) + Kelvin - exact.Interfaces[k].Inside);
        d.push_back(row.Nodes.at(result.Interfaces.at(k).Outer) + Kelvin - exact.Interfaces[k].Outside);
    }
    return d;
}

std::vector<TSectionExactValues> SeriesAtRows(const TLine& line, const TLineResult& result)
{
    TSectionExact exact(line);
    std::vector<double> z;
    for (const TLineRow& row : result.Rows)
        z.push_back(row.Z);
    return SectionExactAlongPath(z, exact);
}

TEST(SectionMarchSeries, EveryReportedTemperatureWithinToleranceAndTheEstimateNearTheTrueError)
{
    for (const TSectionCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        const TLine line = c.Make();
        const TSection section = SectionOfLine(line);
        const TLineResult result = MarchLine(line);
        ASSERT_EQ(result.Outcome, TLineOutcome::WithinTolerance);
        ASSERT_EQ(result.Interfaces.size(), section.Layers.size() - 1);
        const std::vector<TSectionExactValues> series = SeriesAtRows(line, result);
        double trueError = 0.0, named = 0.0;
        // From the first row on: at the start a shared interface node holds
        // its two layers' starts in one, where the series has a jump.
        for (std::size_t r = 1; r < result.Rows.size(); ++r) {
            SCOPED_TRACE(r);
            ASSERT_TRUE(series[r].Converged);
            const std::vector<double> d = Departures(section, result, result.Rows[r], series[r]);
            for (std::size_t q = 0; q < d.size(); ++q) {
                EXPECT_LT(std::fabs(d[q]), line.Solver.Tolerance) << "quantity " << q;
                (q < 3 ? trueError : named) = std::max(q < 3 ? trueError : named, std::fabs(d[q]));
            }
        }
        std::printf("%s: true error %.3g, estimate %.3g, layer means and interfaces %.3g (%d layers, %lld steps)\n",
                    c.Name, trueError, result.LargestError, named, result.Layers, static_cast<long long>(result.Steps));
        EXPECT_LT(trueError, 3.0 * result.LargestError);
        EXPECT_GT(trueError, result.LargestError / 3.0);
    }
}

TEST(SectionMarchSeries, BoreReachesNinetyWhenTheSeriesDoes)
{
    constexpr double Target = 90.0;
    for (const TSectionCase& c : {Cases[0], Cases[1]}) {
        SCOPED_TRACE(c.Name);
        const TLine line = c.Make();
        const TLineResult result = MarchLine(line);
        ASSERT_EQ(result.Outcome, TLineOutcome::WithinTolerance);
        const TLineCrossing crossing = LineCrossing(line, result, TLineQuantity::Axis, Target);
        ASSERT_TRUE(crossing.Reached);
        // The series' own crossing: TOMS 748 between the rows either side.
        TSectionExact exact(line);
        const auto above = [&](double z) { return exact.At(z).Bore - (Target + Kelvin); };
        std::size_t after = 1;
        while (result.Rows[after].Axis() > Target)
            ++after;
        std::uintmax_t iterations = 100;
        const auto [low, high] =
            boost::math::tools::toms748_solve(above, result.Rows[after - 1].Z, result.Rows[after].Z,
                                              boost::math::tools::eps_tolerance<double>(40), iterations);
        const double seriesTime = (low + high) / 2 / line.Wire.Speed.Si;
        std::printf("%s: bore at 90 C after %.4f s by the march, %.4f s by the series\n", c.Name, crossing.Time,
                    seriesTime);
        EXPECT_NEAR(crossing.Time, seriesTime, 1e-3 * seriesTime);
    }
}

// The path's largest value within a zone, refined by the parabola through
// its step and the two beside it; and the z of that step's neighbours.
struct TPathPeak {
    double Value, Low, High;
};

TPathPeak PathPeak(const std::vector<double>& z, const std::vector<double>& values, const std::vector<int>& zones,
                   int zone)
{
    std::size_t peak = 0;
    bool found = false;
    for (std::size_t s = 1; s + 1 < z.size(); ++s)
        if (zones[s] == zone && (!found || values[s] > values[peak])) {
            peak = s;
            found = true;
        }
    const double before = values[peak - 1], at = values[peak], after = values[peak + 1];
    const double offset = (before - after) / (2 * (before - 2 * at + after));
    return {at - (before - after) * offset / 4, z[peak - 1], z[peak + 1]};
}

TEST(SectionMarchSeries, PeaksOfTheMarchsPathAreTheSeries)
{
    struct TPeakCase {
        const char* Name;
        TLine (*Make)();
        int Zone;
        bool Surface; // else the innermost radius: the conductor's axis
    };
    for (const TPeakCase& c : {TPeakCase{"pipe's outer wall out of the water", ReheatedPipe, 1, true},
                               TPeakCase{"preheated conductor", CableWithPreheatedCopper, 0, false}}) {
        SCOPED_TRACE(c.Name);
        const TLine line = c.Make();
        const TLineResult result = MarchLine(line);
        ASSERT_EQ(result.Outcome, TLineOutcome::WithinTolerance);
        const TLinePath& path = result.Path;
        const TPathPeak march = PathPeak(path.Z, c.Surface ? path.Surface : path.Axis, path.Zone, c.Zone);
        TSectionExact exact(line);
        const auto negative = [&](double z) {
            const TSectionExactValues values = exact.At(z);
            return -(c.Surface ? values.Surface : values.Bore);
        };
        // Brent's maximisation on the series between the path's steps about its peak.
        const auto [where, least] = boost::math::tools::brent_find_minima(negative, march.Low, march.High, 40);
        const double seriesPeak = -least - Kelvin;
        ASSERT_GT(where, march.Low);
        ASSERT_LT(where, march.High);
        std::printf("%s: peak %.4f C by the march's path, %.4f C by the series at z = %.4f m\n", c.Name, march.Value,
                    seriesPeak, where);
        EXPECT_NEAR(march.Value, seriesPeak, 0.02);
    }
}

// Layer counts that double exactly with the layers, so that the grid is
// refined alike in every layer.
int DoublingLayers(const TSection& section, int from)
{
    for (int layers = from;; ++layers) {
        const std::vector<int> base = LayerIntervals(section, layers);
        bool doubles = true;
        for (int factor : {2, 4, 8}) {
            const std::vector<int> finer = LayerIntervals(section, factor * layers);
            for (std::size_t k = 0; k < base.size(); ++k)
                doubles = doubles && finer[k] == factor * base[k];
        }
        if (doubles)
            return layers;
    }
}

TEST(SectionMarchSeries, SecondOrderInRadiusAndAlongThePathOnTheCable)
{
    for (const TSectionCase& c : {Cases[3], Cases[4]}) {
        SCOPED_TRACE(c.Name);
        const TLine line = c.Make();
        const TSection section = SectionOfLine(line);
        const TMarchPoints marchPoints = MarchPoints(line);
        const std::vector<TReportPoint>& points = marchPoints.Points;
        std::vector<double> z;
        for (const std::size_t r : marchPoints.Rows)
            z.push_back(points[r].Z);
        TSectionExact exact(line);
        const std::vector<TSectionExactValues> series = SectionExactAlongPath(z, exact);
        // The largest departure from the series over the table's rows past
        // the start, of every temperature reported.
        auto error = [&](int layers, std::int64_t steps) {
            const TLineResult result =
                MarchAccurate(line, points, {layers, std::vector<std::int64_t>(points.size() - 1, steps)}, false);
            double largest = 0.0;
            for (std::size_t r = 1; r < z.size(); ++r)
                for (const double d : Departures(section, result, result.Rows[marchPoints.Rows[r]], series[r]))
                    largest = std::max(largest, std::fabs(d));
            return largest;
        };
        const int layers = DoublingLayers(section, 12);
        // Across the radius on steps so fine that the path's error is far
        // below; along the path on layers so fine that the radius' is.
        const double radial[] = {error(layers, 400), error(2 * layers, 400), error(4 * layers, 400)};
        const double axial[] = {error(8 * layers, 4), error(8 * layers, 8), error(8 * layers, 16)};
        for (int k = 0; k < 2; ++k) {
            const double radialOrder = std::log2(radial[k] / radial[k + 1]);
            const double axialOrder = std::log2(axial[k] / axial[k + 1]);
            std::printf("%s: order in r %.3f (%d to %d layers), along the path %.3f (%d to %d steps an interval)\n",
                        c.Name, radialOrder, layers << k, layers << (k + 1), axialOrder, 4 << k, 8 << k);
            EXPECT_NEAR(radialOrder, 2.0, 0.25);
            EXPECT_NEAR(axialOrder, 2.0, 0.25);
        }
    }
}

} // namespace
