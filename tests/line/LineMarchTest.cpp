#include "line/LineMarch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <tuple>

#include <gtest/gtest.h>

#include "calc/ExactSolution.h"
#include "calc/March.h"
#include "line/ClassicLine.h"
#include "line/LineExact.h"
#include "report/ResultFile.h"
#include "tests/support/LineTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/SameBits.h"

namespace {

// The line's conditions in the window's units, for the exact series of the
// calculation (which works in them).
TInputConditions WindowConditions(const TLine& line)
{
    TInputConditions c;
    c.Density = line.Material.Density.Si / 1000.0;
    c.SpecificHeat = line.Material.SpecificHeat.Si / 4186.8;
    c.Conductivity = line.Material.Conductivity.Si / 418.68;
    c.Diameter = line.Wire.Diameter.Si * 100.0;
    c.HeatTransferCoeff = line.Zones.front().HeatTransferCoefficient.Si / 41868.0;
    c.Length = line.Zones.front().Length.Si * 100.0;
    c.Speed = line.Wire.Speed.Si * 60.0;
    c.OuterTemperature = line.Zones.front().AmbientTemperature.Si - 273.15;
    c.InitialTemperature = line.Wire.InitialTemperature.Si - 273.15;
    c.Increment = 5.0;
    c.Layers = 10;
    return c;
}

struct BiotFourierCase {
    std::string name;
    double biot;
    double fourier;
};

void PrintTo(const BiotFourierCase& c, std::ostream* out) { *out << c.name; }

class AccurateAgainstExact : public ::testing::TestWithParam<BiotFourierCase> {};

TEST_P(AccurateAgainstExact, TrueErrorWithinToleranceAndEstimateTelling)
{
    const double tolerance = 0.01;
    const TLine line = BiotFourierLine(GetParam().biot, GetParam().fourier, tolerance);
    const TLineResult result = MarchLine(line);
    ASSERT_EQ(result.Outcome, TLineOutcome::WithinTolerance);
    TExactSolution exact(WindowConditions(line));
    double largestTrue = 0.0, largestEstimate = 0.0;
    for (const TLineRow& row : result.Rows) {
        const TExactValues values = exact.At(row.Z * 100.0);
        ASSERT_TRUE(values.Converged);
        const double trueError[] = {row.Axis() - values.Axis, row.Surface() - values.Surface, row.Mean - values.Mean};
        for (int q = 0; q < 3; ++q) {
            EXPECT_LE(std::fabs(trueError[q]), tolerance) << "z " << row.Z << " quantity " << q;
            largestTrue = std::max(largestTrue, std::fabs(trueError[q]));
            largestEstimate = std::max(largestEstimate, row.Error[static_cast<std::size_t>(q)]);
        }
    }
    std::printf("%s layers %d steps %lld marches %d true %.3g est %.3g\n", GetParam().name.c_str(), result.Layers,
                static_cast<long long>(result.Steps), result.Marches, largestTrue, largestEstimate);
    EXPECT_LE(largestEstimate, 3.0 * largestTrue);
    EXPECT_GE(largestEstimate, largestTrue / 3.0);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, AccurateAgainstExact,
    ::testing::Values(BiotFourierCase{"Bi0_1_Fo0_2", 0.1, 0.2}, BiotFourierCase{"Bi0_1_Fo0_5", 0.1, 0.5},
                      BiotFourierCase{"Bi0_1_Fo1", 0.1, 1.0}, BiotFourierCase{"Bi1_Fo0_2", 1.0, 0.2},
                      BiotFourierCase{"Bi1_Fo0_5", 1.0, 0.5}, BiotFourierCase{"Bi1_Fo1", 1.0, 1.0},
                      BiotFourierCase{"Bi10_Fo0_2", 10.0, 0.2}, BiotFourierCase{"Bi10_Fo0_5", 10.0, 0.5},
                      BiotFourierCase{"Bi10_Fo1", 10.0, 1.0}),
    CaseName());

// The order of each resolution, measured on its own: three runs that halve
// one step with the other held, whose differences shrink by 2^p.
struct OrderCase {
    std::string name;
    bool radial;
};

void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }

class AccurateOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(AccurateOrder, IsTwo)
{
    const TLine line = BiotFourierLine(1.0, 0.5, 0.01);
    const std::vector<TReportPoint> points = ReportPoints(line);
    auto grid = [&](int refinement) {
        TAccurateGrid g{GetParam().radial ? 16 * refinement : 400, {}};
        for (std::size_t s = 0; s + 1 < points.size(); ++s)
            g.Steps.push_back(GetParam().radial ? 400 : 4 * refinement);
        return g;
    };
    const TLineResult coarse = MarchAccurate(line, points, grid(1), false);
    const TLineResult middle = MarchAccurate(line, points, grid(2), false);
    const TLineResult fine = MarchAccurate(line, points, grid(4), false);
    // At the last row, where every quantity has moved well away from its start.
    const std::size_t last = points.size() - 1;
    auto order = [&](auto value) {
        return std::log2((value(coarse.Rows[last]) - value(middle.Rows[last])) /
                         (value(middle.Rows[last]) - value(fine.Rows[last])));
    };
    const double orders[] = {order([](const TLineRow& r) { return r.Axis(); }),
                             order([](const TLineRow& r) { return r.Surface(); }),
                             order([](const TLineRow& r) { return r.Mean; })};
    for (const double p : orders) {
        std::printf("%s order %.3f\n", GetParam().name.c_str(), p);
        EXPECT_NEAR(p, 2.0, 0.15);
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, AccurateOrder,
                         ::testing::Values(OrderCase{"AlongThePath", false}, OrderCase{"InTheRadius", true}),
                         CaseName());

// The same line written in SI and in the window's CGS-calorie units.
TEST(LineUnits, SiAndCaloriesGiveTheSameAnswers)
{
    const TLine calories = WindowLine(DefaultConditions("unused"), TScheme::Accurate);
    TLine si = calories;
    si.Wire.Diameter = In(0.142, TQuantityKind::Length, "mm");
    si.Wire.InitialTemperature = In(463.15, TQuantityKind::Temperature, "K");
    si.Wire.Speed = In(1.1, TQuantityKind::Speed, "m/s");
    si.Material.Density = In(1050.0, TQuantityKind::Density, "kg/m3");
    // 0.4 cal/(g C), 0.00035 cal/(s cm C), 0.0039 cal/(cm2 s C) at 4.1868 J
    si.Material.SpecificHeat = In(1674.72, TQuantityKind::SpecificHeat, "J/(kg K)");
    si.Material.Conductivity = In(0.146538, TQuantityKind::Conductivity, "W/(m K)");
    si.Zones.front().HeatTransferCoefficient = In(163.2852, TQuantityKind::HeatTransferCoefficient, "W/(m2 K)");
    si.Zones.front().Length = In(2.0, TQuantityKind::Length, "m");
    si.Zones.front().AmbientTemperature = In(301.15, TQuantityKind::Temperature, "K");
    const TLineResult a = MarchLine(calories);
    const TLineResult b = MarchLine(si);
    ASSERT_EQ(a.Rows.size(), b.Rows.size());
    ASSERT_EQ(a.Layers, b.Layers);
    for (std::size_t r = 0; r < a.Rows.size(); ++r) {
        EXPECT_NEAR(a.Rows[r].Z, b.Rows[r].Z, 1e-12 * b.Rows[r].Z);
        EXPECT_NEAR(a.Rows[r].Mean, b.Rows[r].Mean, 1e-12 * std::fabs(b.Rows[r].Mean));
        EXPECT_NEAR(a.Rows[r].Axis(), b.Rows[r].Axis(), 1e-12 * std::fabs(b.Rows[r].Axis()));
        EXPECT_NEAR(a.Rows[r].Surface(), b.Rows[r].Surface(), 1e-12 * std::fabs(b.Rows[r].Surface()));
    }
}

// Lines of two and three zones against the exact series carried across each
// boundary: every row's true error within the tolerance, the estimate
// telling.
struct ZonesCase {
    std::string name;
    std::vector<std::array<double, 3>> zones; // length (m), h (W/(m2 K)), ambient (C)
};

void PrintTo(const ZonesCase& c, std::ostream* out) { *out << c.name; }

class AccurateAcrossZones : public ::testing::TestWithParam<ZonesCase> {};

TEST_P(AccurateAcrossZones, AgreesWithTheExactSeries)
{
    TLine line = BiotFourierLine(1.0, 0.5, 0.01);
    line.Zones.clear();
    for (std::size_t k = 0; k < GetParam().zones.size(); ++k) {
        const auto& [length, h, ambient] = GetParam().zones[k];
        line.Zones.push_back(ConvectiveZone("zone " + std::to_string(k + 1),
                                            QuantityFromSi(length, TQuantityKind::Length),
                                            QuantityFromSi(h, TQuantityKind::HeatTransferCoefficient),
                                            In(ambient, TQuantityKind::Temperature, "\u00B0C")));
    }
    const TLineResult result = MarchLine(line);
    ASSERT_EQ(result.Outcome, TLineOutcome::WithinTolerance);
    TLineExact exact(line);
    std::vector<double> z;
    for (const TLineRow& row : result.Rows)
        z.push_back(row.Z);
    const std::vector<TLineExactValues> values = LineExactAlongPath(z, exact);
    double largestTrue = 0.0, largestEstimate = 0.0;
    int compared = 0;
    for (std::size_t r = 0; r < result.Rows.size(); ++r) {
        if (!values[r].Converged)
            continue;
        ++compared;
        const TLineRow& row = result.Rows[r];
        const double trueError[] = {row.Axis() - (values[r].Axis - 273.15),
                                    row.Surface() - (values[r].Surface - 273.15), row.Mean - (values[r].Mean - 273.15)};
        for (std::size_t q = 0; q < 3; ++q) {
            EXPECT_LE(std::fabs(trueError[q]), 0.01) << "z " << row.Z << " quantity " << q;
            largestTrue = std::max(largestTrue, std::fabs(trueError[q]));
            largestEstimate = std::max(largestEstimate, row.Error[q]);
        }
    }
    EXPECT_GE(compared, static_cast<int>(result.Rows.size()) - 2);
    EXPECT_LE(largestEstimate, 3.0 * largestTrue);
    EXPECT_GE(largestEstimate, largestTrue / 3.0);
}

// The steel bar of BiotFourierLine (R = 5 mm, k = 45 W/(m K)): h = 9000 is
// Bi = 1; 0.0576 m is about Fo = 0.5 at 1 m/min.
INSTANTIATE_TEST_SUITE_P(
    Lines, AccurateAcrossZones,
    ::testing::Values(ZonesCase{"AirThenWater", {{{0.03, 90.0, 30.0}}, {{0.05, 9000.0, 20.0}}}},
                      ZonesCase{"WaterThenAirWarmer", {{{0.04, 9000.0, 20.0}}, {{0.06, 900.0, 60.0}}}},
                      ZonesCase{"AirWaterAir", {{{0.02, 450.0, 25.0}}, {{0.03, 20000.0, 15.0}}, {{0.05, 0.0, 25.0}}}}),
    CaseName());

// The error control marches on points of its own between the table's rows:
// its answer still holds the table's rows, each estimated, and its steps
// crowd where a zone's surface condition jumps, and spread where the profile
// only decays.
TEST(LineControl, StepsCrowdAtEachZoneStartAndTheRowsAreTheTables)
{
    TLine line = BiotFourierLine(1.0, 0.5, 0.01);
    line.Zones.push_back(ConvectiveZone("water", QuantityFromSi(0.06, TQuantityKind::Length),
                                        QuantityFromSi(20000.0, TQuantityKind::HeatTransferCoefficient),
                                        In(15.0, TQuantityKind::Temperature, "\u00B0C")));
    const TLineResult result = MarchLine(line);
    ASSERT_EQ(result.Outcome, TLineOutcome::WithinTolerance);
    const std::vector<TReportPoint> points = ReportPoints(line);
    ASSERT_EQ(result.Rows.size(), points.size());
    for (std::size_t r = 0; r < points.size(); ++r) {
        EXPECT_EQ(result.Rows[r].Z, points[r].Z) << r;
        EXPECT_EQ(result.Rows[r].Zone, points[r].Zone) << r;
        if (r > 0) {
            EXPECT_GT(result.Rows[r].Error[0], 0.0) << r;
        }
    }
    const TLinePath& path = result.Path;
    ASSERT_EQ(path.Z.size(), static_cast<std::size_t>(result.Steps) + 1);
    const double secondStart = line.Zones.front().Length.Si;
    double firstInZone = 0.0, longestInZone = 0.0;
    for (std::size_t k = 1; k < path.Z.size(); ++k) {
        const double step = path.Z[k] - path.Z[k - 1];
        ASSERT_GT(step, 0.0) << k;
        if (path.Z[k - 1] >= secondStart) {
            if (firstInZone == 0.0)
                firstInZone = step;
            longestInZone = std::max(longestInZone, step);
        }
    }
    EXPECT_LT(16.0 * firstInZone, longestInZone);
}

// Where the pilot's coarse grids miss the thin layer under the surface that
// a high Biot number makes early on, the first comparison misses and the
// control refines the resolution the error lies in: the answer still agrees
// with the exact series at every row within the tolerance.
TEST(LineControl, AComparisonThatMissesIsRefinedUntilTheAnswerIsWithinTolerance)
{
    for (const auto& [biot, fourier] : {std::pair{20.0, 0.01}, std::pair{20.0, 0.003}, std::pair{50.0, 0.002}}) {
        const double tolerance = 0.01;
        const TLine line = BiotFourierLine(biot, fourier, tolerance);
        const TLineResult result = MarchLine(line);
        ASSERT_EQ(result.Outcome, TLineOutcome::WithinTolerance) << biot;
        EXPECT_GT(result.Marches, 4) << biot;
        TExactSolution exact(WindowConditions(line));
        for (const TLineRow& row : result.Rows) {
            const TExactValues values = exact.At(row.Z * 100.0);
            ASSERT_TRUE(values.Converged);
            EXPECT_NEAR(row.Axis(), values.Axis, tolerance) << biot << " z " << row.Z;
            EXPECT_NEAR(row.Surface(), values.Surface, tolerance) << biot << " z " << row.Z;
            EXPECT_NEAR(row.Mean, values.Mean, tolerance) << biot << " z " << row.Z;
        }
    }
}

// Asked for more than the bounded work can give, the answer says so: its
// estimate, above the tolerance, at the table's rows.
TEST(LineControl, AToleranceBeyondTheBoundedWorkIsNotClaimed)
{
    const TLine line = BiotFourierLine(1.0, 0.5, 1e-9);
    const TLineResult result = MarchLine(line);
    ASSERT_EQ(result.Outcome, TLineOutcome::WorkLimit);
    EXPECT_GT(result.LargestError, line.Solver.Tolerance);
    EXPECT_LT(result.LargestError, 1e-3);
    EXPECT_LE(result.Layers, MaxAccurateLayers);
    EXPECT_LE(static_cast<double>(result.Layers) * static_cast<double>(result.Steps), MaxAccurateWork);
    EXPECT_EQ(result.Rows.size(), ReportPoints(line).size());
}

class LineClassic : public CoreTest {};

// A one-zone line in the window's units marches as the window does, to the
// bit, and its rows print as the kept file of the default run.
TEST_F(LineClassic, OneZoneInWindowUnitsIsTheWindowsTableBitForBit)
{
    const TInputConditions c = DefaultConditions("unused");
    auto table = std::make_unique<TResultTable>();
    MarchTable(c, *table);
    const TLineResult line = MarchLine(WindowLine(c, TScheme::Classic));
    ASSERT_EQ(line.Rows.size(), static_cast<std::size_t>(table->RowCount));
    const std::vector<std::string> kept =
        SplitCrLfLines(ReadFileBytes(std::filesystem::path(VORELDA_FIXTURES) / "golden" / "defaults.txt"));
    const int headerLines = 14;
    ASSERT_EQ(kept.size(), line.Rows.size() + headerLines);
    for (std::size_t r = 0; r < line.Rows.size(); ++r) {
        const int i = static_cast<int>(r) + 1;
        const TLineRow& row = line.Rows[r];
        ASSERT_EQ(row.Nodes.size(), static_cast<std::size_t>(c.Layers + 1));
        for (int m = 1; m <= c.Layers + 1; ++m)
            EXPECT_TRUE(SameBits(row.Nodes[static_cast<std::size_t>(m - 1)], table->T[i][m])) << "row " << i;
        EXPECT_TRUE(SameBits(row.Mean, table->TAV[i])) << "row " << i;
        EXPECT_DOUBLE_EQ(row.Z * 100.0, table->Z[i]);
        OneBasedArray<double, MaxNodes> nodes{};
        for (int m = 1; m <= c.Layers + 1; ++m)
            nodes[m] = row.Nodes[static_cast<std::size_t>(m - 1)];
        EXPECT_EQ(RowLine(table->Z[i], nodes, row.Mean, ColumnNodes(c.Layers), '.'), kept[r + headerLines]);
    }
}

// The window's conditions go to a line and come back as they were, bit for
// bit: each quantity is kept in the window's unit it was given in, so that
// the classic scheme reads the very numbers the window's march reads.
TEST_F(LineClassic, TheWindowsConditionsComeBackFromTheirLineAsWritten)
{
    TInputConditions c = DefaultConditions("unused");
    c.Density = 1.037;
    c.SpecificHeat = 0.413;
    c.Conductivity = 0.000371;
    c.Diameter = 0.0137;
    c.HeatTransferCoeff = 0.00417;
    c.Length = 213.7;
    c.Speed = 71.3;
    c.OuterTemperature = 27.3;
    c.InitialTemperature = 187.9;
    c.Increment = 3.7;
    c.Layers = 13;
    const TLine line = LineOfConditions(c);
    EXPECT_EQ(line.Solver.Scheme, TScheme::Classic);
    EXPECT_EQ(line.Wire.Diameter.Unit, FindUnit(TQuantityKind::Length, "cm"));
    EXPECT_EQ(line.Zones.front().HeatTransferCoefficient.Unit,
              FindUnit(TQuantityKind::HeatTransferCoefficient, "cal/(cm2 s \u00B0C)"));
    EXPECT_EQ(LineOfConditions(c, TScheme::Accurate).Solver.Scheme, TScheme::Accurate);

    const TClassicConditions back = ConditionsOfLine(line);
    const TInputConditions& b = back.Conditions;
    for (const auto& [name, was, is] :
         {std::tuple{"density", c.Density, b.Density}, std::tuple{"specific heat", c.SpecificHeat, b.SpecificHeat},
          std::tuple{"conductivity", c.Conductivity, b.Conductivity}, std::tuple{"diameter", c.Diameter, b.Diameter},
          std::tuple{"coefficient", c.HeatTransferCoeff, b.HeatTransferCoeff}, std::tuple{"length", c.Length, b.Length},
          std::tuple{"speed", c.Speed, b.Speed}, std::tuple{"outer", c.OuterTemperature, b.OuterTemperature},
          std::tuple{"initial", c.InitialTemperature, b.InitialTemperature},
          std::tuple{"increment", c.Increment, b.Increment}})
        EXPECT_TRUE(SameBits(is, was)) << name;
    EXPECT_EQ(b.Layers, c.Layers);
    ASSERT_EQ(back.Zones.size(), 1u);
    EXPECT_TRUE(SameBits(back.Zones.front().End, c.Length));
    EXPECT_TRUE(SameBits(back.Zones.front().HeatTransferCoeff, c.HeatTransferCoeff));
    EXPECT_TRUE(SameBits(back.Zones.front().OuterTemperature, c.OuterTemperature));
}

// Two zones: up to the boundary the rows are those of the first zone alone;
// after it, those of a march that starts from the boundary's profile in the
// second zone's surroundings, worked out by the window's own increment.
TEST_F(LineClassic, TheSecondZoneTakesOverAtItsStart)
{
    TInputConditions c = DefaultConditions("unused");
    TLine line = WindowLine(c, TScheme::Classic);
    TZone trough = line.Zones.front();
    trough.Name = "trough";
    trough.Length = In(100.0, TQuantityKind::Length, "cm");
    trough.HeatTransferCoefficient = In(0.02, TQuantityKind::HeatTransferCoefficient, "cal/(cm2 s \u00B0C)");
    trough.AmbientTemperature = In(20.0, TQuantityKind::Temperature, "\u00B0C");
    line.Zones.push_back(trough);
    const TLineResult two = MarchLine(line);

    c.Length = 300.0;
    auto first = std::make_unique<TResultTable>();
    MarchTable(c, *first);
    ASSERT_EQ(two.Rows.size(), static_cast<std::size_t>(first->RowCount));
    // Rows 1..41 (z = 0 .. 200 cm) come from increments that lie in the first zone.
    for (int i = 1; i <= 41; ++i) {
        EXPECT_TRUE(SameBits(two.Rows[static_cast<std::size_t>(i - 1)].Mean, first->TAV[i])) << "row " << i;
        EXPECT_EQ(two.Rows[static_cast<std::size_t>(i - 1)].Zone, 0) << "row " << i;
    }
    EXPECT_EQ(two.Rows[41].Zone, 1);
    // The trough is colder and cools harder: every later row lies below the
    // one-zone march, and ends near the trough's 20 C.
    for (int i = 42; i <= first->RowCount; ++i)
        EXPECT_LT(two.Rows[static_cast<std::size_t>(i - 1)].Mean, first->TAV[i]) << "row " << i;
    EXPECT_NEAR(two.Rows.back().Mean, 20.0, 0.5);
}

} // namespace
