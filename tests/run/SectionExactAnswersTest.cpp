// The exact series in a hollow or layered line's answers: beside the march
// at every row and along the chart where it applies, the reason worded as
// a solid's where it does not, and a cancel flag honoured.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "line/SectionExact.h"
#include "run/LineQuestion.h"
#include "run/SectionExactAnswers.h"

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

TLayer Layer(const char* name, const TMaterial& material, double outerDiameter)
{
    TLayer layer;
    layer.Name = name;
    layer.Material = material;
    layer.OuterDiameter = Si(outerDiameter, TQuantityKind::Length);
    return layer;
}

TZone Zone(const char* name, double length, double h, double ambient)
{
    return ConvectiveZone(name, Si(length, TQuantityKind::Length), Si(h, TQuantityKind::HeatTransferCoefficient),
                          Celsius(ambient));
}

// Copper to 1 mm, PE to 2 mm, PVC to 2.6 mm, through water and air: rho c
// differs from layer to layer by a factor 1.4 to 1.9, so the march's mean
// (weighted by it) and the area's differ by kelvins.
TLine Cable()
{
    TLine line;
    line.Wire.Diameter = Si(0.0052, TQuantityKind::Length);
    line.Wire.InitialTemperature = Celsius(200.0);
    line.Wire.Speed = Si(1.0, TQuantityKind::Speed);
    line.Zones = {Zone("water", 10.0, 500.0, 20.0), Zone("air", 10.0, 10.0, 25.0)};
    line.Layers = {Layer("conductor", Material(400.0, 8900.0, 385.0), 0.002),
                   Layer("insulation", Material(0.4, 950.0, 2000.0), 0.004),
                   Layer("jacket", Material(0.17, 1400.0, 1000.0), 0.0052)};
    line.Layers[0].InitialTemperature = Celsius(120.0);
    line.Solver.Tolerance = 0.02;
    return line;
}

TLineQuery ExactQuery()
{
    TLineQuery query;
    query.Exact = {.Rows = true, .Curves = true};
    return query;
}

TEST(SectionExactAnswers, BesideTheMarchAtEveryRowAndAlongTheChart)
{
    const TLine line = Cable();
    const TLineReply reply = AnswerLine(line, ExactQuery(), '.');
    ASSERT_FALSE(reply.Failure);
    EXPECT_FALSE(reply.NoExact);
    EXPECT_FALSE(reply.ExactFault);
    EXPECT_TRUE(reply.ExactNotShown.empty());
    ASSERT_EQ(reply.ExactRows.size(), reply.Result.Rows.size());
    // The series (its own object, asked at each row) against what the
    // reply carries, and the march within its tolerance of both.
    TSectionExact exact(line);
    const TSection section = std::get<TSection>(SectionOf(line));
    for (std::size_t r = 1; r < reply.ExactRows.size(); ++r) {
        SCOPED_TRACE(r);
        const TLineRow& row = reply.Result.Rows[r];
        const TLineExactValues& shown = reply.ExactRows[r];
        const TSectionExactValues series = exact.At(row.Z);
        ASSERT_TRUE(shown.Converged);
        EXPECT_EQ(shown.Axis, series.Bore);
        EXPECT_EQ(shown.Surface, series.Surface);
        EXPECT_NEAR(row.Axis() + Kelvin, shown.Axis, line.Solver.Tolerance);
        EXPECT_NEAR(row.Surface() + Kelvin, shown.Surface, line.Solver.Tolerance);
        EXPECT_NEAR(row.Mean + Kelvin, shown.Mean, line.Solver.Tolerance);
        EXPECT_LT(SectionDeparture(section, reply.Result, row, series), line.Solver.Tolerance);
    }
    // The heading, the columns' titles, a line per row and the departure over everything.
    ASSERT_EQ(reply.ExactTable.size(), reply.Result.Rows.size() + 3);
    EXPECT_EQ(reply.ExactTable.front(), "exact series beside the march (constant properties, convection):");
    EXPECT_EQ(reply.ExactTable.back().rfind("largest march - exact over every temperature (axis, surface, mean, each "
                                            "interface's nodes and each layer's mean): ",
                                            0),
              0u)
        << reply.ExactTable.back();
    // Along the chart: every position of the curves, the line's end the last row's.
    const std::vector<double> positions = ExactCurvePositions(line);
    ASSERT_EQ(reply.ExactCurves.Surface.size(), positions.size());
    // At the start the conductor's own initial temperature.
    EXPECT_NEAR(reply.ExactCurves.Axis.front().second, 120.0, 1e-12);
    EXPECT_EQ(reply.ExactCurves.Mean.back().first, positions.back());
    EXPECT_NEAR(reply.ExactCurves.Mean.back().second, reply.Result.Rows.back().Mean, line.Solver.Tolerance);
    EXPECT_NEAR(reply.ExactCurves.Axis.back().second, reply.Result.Rows.back().Axis(), line.Solver.Tolerance);
}

TEST(SectionExactAnswers, WhereTheSeriesDoesNotApplyTheReasonIsWordedAsASolidsIs)
{
    struct TCase {
        const char* Name;
        void (*Change)(TLine&);
        std::string Reason;
    };
    const TCase cases[] = {
        {"a layer's conductivity varies",
         [](TLine& line) {
             line.Layers[1].Material.ConductivityTable = {{300.0, 500.0}, {0.4, 0.3}};
         },
         "layer 2 \"insulation\"'s properties change with temperature"},
        {"a layer of a library's material varies",
         [](TLine& line) {
             line.Layers[2].Material.Library = "PVC";
             line.Layers[2].Material.SpecificHeatTable = {{300.0, 500.0}, {1000.0, 1500.0}};
         },
         "the properties of PVC change with temperature"},
        {"a layer releases latent heat",
         [](TLine& line) {
             line.Layers[0].Material.LatentHeat = Si(2e5, TQuantityKind::LatentHeat);
             line.Layers[0].Material.SolidusTemperature = Celsius(100.0);
             line.Layers[0].Material.LiquidusTemperature = Celsius(110.0);
         },
         "layer 1 \"conductor\" releases latent heat"},
        {"a zone radiates", [](TLine& line) { line.Zones[1].Emissivity = Si(0.8, TQuantityKind::Emissivity); },
         "zone 2 \"air\" radiates (emissivity 0.8)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TLine line = Cable();
        c.Change(line);
        ASSERT_EQ(BeyondSectionSeries(line), c.Reason);
        const TLineReply reply = AnswerLine(line, ExactQuery(), '.');
        ASSERT_FALSE(reply.Failure);
        EXPECT_EQ(reply.NoExact, c.Reason);
        EXPECT_EQ(reply.ExactNotShown, "exact series not shown: it holds for constant properties and convection at "
                                       "a constant coefficient, and " +
                                           c.Reason);
        EXPECT_TRUE(reply.ExactRows.empty());
        EXPECT_TRUE(reply.ExactTable.empty());
        EXPECT_TRUE(reply.ExactCurves.Mean.empty());
    }
    // A hollow section of one material, its material's reason as a solid's.
    TLine pipe = Cable();
    pipe.Layers.clear();
    pipe.Material = Material(0.4, 950.0, 2000.0);
    pipe.Material.DensityTable = {{300.0, 500.0}, {950.0, 900.0}};
    pipe.Wire.Bore = Si(0.002, TQuantityKind::Length);
    EXPECT_EQ(BeyondSectionSeries(pipe), "the material's properties change with temperature");
}

// A flag set before the series is summed: none of its rows past the start
// settles, the chart gets none, and the table says so row by row.
TEST(SectionExactAnswers, ACancelledSeriesShowsNothingItDidNotSum)
{
    const TLine line = Cable();
    TLineReply reply = AnswerLine(line, TLineQuery{}, '.');
    ASSERT_FALSE(reply.Failure);
    const std::atomic<bool> cancel{true};
    AddSectionExact(line, ExactQuery().Exact, '.', reply, &cancel);
    EXPECT_FALSE(reply.ExactFault);
    ASSERT_EQ(reply.ExactRows.size(), reply.Result.Rows.size());
    for (std::size_t r = 1; r < reply.ExactRows.size(); ++r)
        EXPECT_FALSE(reply.ExactRows[r].Converged) << r;
    EXPECT_TRUE(reply.ExactCurves.Mean.empty());
    EXPECT_NE(reply.ExactTable.at(3).find("series does not settle"), std::string::npos);
}

// The PE pipe through four zones of a hundredth of a second each: every
// zone's end carries a profile that needs thousands of modes, and their
// overlaps from one zone to the next about a second of quadratures before
// the series' bound on them stops it (a minute and more without).
TLine ShortZonedPipe()
{
    TLine line = Cable();
    line.Layers.clear();
    line.Material = Material(0.4, 950.0, 2000.0);
    line.Wire.Diameter = Si(0.110, TQuantityKind::Length);
    line.Wire.Bore = Si(0.080, TQuantityKind::Length);
    line.Zones = {Zone("water", 0.01, 1000.0, 20.0), Zone("air", 0.01, 10.0, 30.0), Zone("spray", 0.01, 800.0, 18.0),
                  Zone("tank", 0.01, 1200.0, 18.0)};
    return line;
}

TEST(SectionExactAnswers, AFlagSetWhileTheSeriesWorksStopsIt)
{
    using namespace std::chrono_literals;
    const TLine line = ShortZonedPipe();
    TLineReply reply = AnswerLine(line, TLineQuery{}, '.');
    ASSERT_FALSE(reply.Failure);
    std::atomic<bool> cancel{false};
    std::future<void> running =
        std::async(std::launch::async, [&] { AddSectionExact(line, ExactQuery().Exact, '.', reply, &cancel); });
    const bool finishedEarly = running.wait_for(100ms) == std::future_status::ready;
    cancel = true;
    EXPECT_EQ(running.wait_for(8s), std::future_status::ready);
    running.get();
    EXPECT_FALSE(finishedEarly);
    EXPECT_FALSE(reply.ExactRows.back().Converged);
}

// Without the flag the same series comes back within the watchdog, each row
// either unsettled or within what the march states of it: its tolerance, or
// where a finer run would exceed the work, three times its estimate.
TEST(SectionExactAnswers, TheWorkOfShortZonesIsBounded)
{
    using namespace std::chrono_literals;
    const TLine line = ShortZonedPipe();
    TLineReply reply = AnswerLine(line, TLineQuery{}, '.');
    ASSERT_FALSE(reply.Failure);
    std::future<void> running =
        std::async(std::launch::async, [&] { AddSectionExact(line, ExactQuery().Exact, '.', reply, nullptr); });
    ASSERT_EQ(running.wait_for(8s), std::future_status::ready);
    running.get();
    ASSERT_EQ(reply.ExactRows.size(), reply.Result.Rows.size());
    int settled = 0;
    for (std::size_t r = 1; r < reply.ExactRows.size(); ++r) {
        if (!reply.ExactRows[r].Converged)
            continue;
        ++settled;
        const TLineRow& row = reply.Result.Rows[r];
        const double stated = reply.Result.Outcome == TLineOutcome::WithinTolerance
                                  ? line.Solver.Tolerance
                                  : 3.0 * std::max({row.Error[0], row.Error[1], row.Error[2]});
        EXPECT_NEAR(row.Surface() + Kelvin, reply.ExactRows[r].Surface, stated) << r;
        EXPECT_NEAR(row.Mean + Kelvin, reply.ExactRows[r].Mean, stated) << r;
    }
    EXPECT_GT(settled, 0);
}

} // namespace
