// The line's physics beyond constant convection: properties against
// temperature, radiation, a coefficient against the surface temperature,
// latent heat, and where each zone's heat goes.

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "line/LineAnswers.h"
#include "line/LineMarch.h"
#include "line/MaterialLibrary.h"
#include "tests/support/LineTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

const char* const Celsius = "\u00B0C";

TPropertyTable Flat(double value) { return {{250.0, 900.0}, {value, value}}; }

// Tables that hold one value, a coefficient table likewise, and an explicit
// emissivity of 0 describe the same wire as the constants: they take the
// constants' path and answer as the constants do, on the same grid and under
// the error control; a table that varies at all takes the other.
TEST(LinePhysics, ConstantTablesAnswerAsTheConstants)
{
    const TLine constants = BiotFourierLine(1.0, 0.5, 0.01);
    TLine tables = constants;
    tables.Material.DensityTable = Flat(constants.Material.Density.Si);
    tables.Material.SpecificHeatTable = Flat(constants.Material.SpecificHeat.Si);
    tables.Material.ConductivityTable = Flat(constants.Material.Conductivity.Si);
    TZone& zone = tables.Zones.front();
    zone.CoefficientModel = TCoefficientModel::SurfaceTable;
    zone.CoefficientTable = Flat(zone.HeatTransferCoefficient.Si);
    zone.Emissivity = QuantityFromSi(0.0, TQuantityKind::Emissivity);
    ASSERT_FALSE(BeyondConstantConvection(tables));
    TLine varying = tables;
    varying.Material.ConductivityTable.Values.back() *= 1.01;
    EXPECT_EQ(BeyondConstantConvection(varying), "the material's properties change with temperature");

    const std::vector<TReportPoint> points = ReportPoints(constants);
    const TAccurateGrid grid{8, std::vector<std::int64_t>(points.size() - 1, 20)};
    const TLineResult a = MarchAccurate(constants, points, grid, false);
    const TLineResult b = MarchAccurate(tables, points, grid, false);
    ASSERT_EQ(a.Rows.size(), b.Rows.size());
    for (std::size_t r = 0; r < a.Rows.size(); ++r) {
        for (std::size_t j = 0; j < a.Rows[r].Nodes.size(); ++j)
            EXPECT_NEAR(a.Rows[r].Nodes[j], b.Rows[r].Nodes[j], 1e-12 * std::fabs(a.Rows[r].Nodes[j])) << r;
        EXPECT_NEAR(a.Rows[r].Mean, b.Rows[r].Mean, 1e-12 * std::fabs(a.Rows[r].Mean)) << r;
    }
    // The error control, then, reaches the same grid and the same answers.
    const TLineResult controlledA = MarchLine(constants);
    const TLineResult controlledB = MarchLine(tables);
    ASSERT_EQ(controlledA.Layers, controlledB.Layers);
    EXPECT_NEAR(controlledA.Rows.back().Mean, controlledB.Rows.back().Mean, 1e-12 * controlledA.Rows.back().Mean);
}

// A thin steel wire cooled by radiation alone (Bi below 1e-3, so its section
// stays uniform) against the lumped capacity's closed form: rho c (R / 2)
// dT/dt = -eps sigma (T^4 - a^4), whose time from T1 to T2 is
// rho c R / (2 eps sigma) [F(T1) - F(T2)] with
// F(T) = (ln((T - a) / (T + a)) - 2 atan(T / a)) / (4 a^3)... taken with the
// sign that makes the time positive.
TEST(LinePhysics, RadiationAloneAgreesWithTheLumpedClosedForm)
{
    const double radius = 0.0001, density = 7850.0, specificHeat = 600.0, conductivity = 45.0;
    const double emissivity = 0.8, sigma = 5.670374419e-8, speed = 0.05;
    const double surroundings = 293.15;
    TLine line;
    line.Wire.Diameter = QuantityFromSi(2 * radius, TQuantityKind::Length);
    line.Wire.InitialTemperature = In(900.0, TQuantityKind::Temperature, Celsius);
    line.Wire.Speed = QuantityFromSi(speed, TQuantityKind::Speed);
    line.Material.Density = QuantityFromSi(density, TQuantityKind::Density);
    line.Material.SpecificHeat = QuantityFromSi(specificHeat, TQuantityKind::SpecificHeat);
    line.Material.Conductivity = QuantityFromSi(conductivity, TQuantityKind::Conductivity);
    TZone zone = ConvectiveZone("radiant", QuantityFromSi(1.0, TQuantityKind::Length),
                                QuantityFromSi(0.0, TQuantityKind::HeatTransferCoefficient),
                                QuantityFromSi(surroundings, TQuantityKind::Temperature));
    zone.Emissivity = QuantityFromSi(emissivity, TQuantityKind::Emissivity);
    line.Zones.push_back(zone);
    line.Solver.Tolerance = 0.01;
    ASSERT_FALSE(CheckLine(line));

    const TLineResult result = MarchLine(line);
    ASSERT_EQ(result.Outcome, TLineOutcome::WithinTolerance);
    const double a = surroundings;
    auto F = [a](double t) { return (std::log((t - a) / (t + a)) - 2.0 * std::atan(t / a)) / (4.0 * a * a * a); };
    auto lumpedTime = [&](double from, double to) {
        return density * specificHeat * radius / (2.0 * emissivity * sigma) * (F(from) - F(to));
    };
    const double hot = 800.0 + 273.15, cold = 400.0 + 273.15;
    const TLineCrossing reachHot = LineCrossing(line, result, TLineQuantity::Mean, 800.0);
    const TLineCrossing reachCold = LineCrossing(line, result, TLineQuantity::Mean, 400.0);
    ASSERT_TRUE(reachHot.Reached && reachCold.Reached);
    const double expected = lumpedTime(hot, cold);
    EXPECT_NEAR(reachCold.Time - reachHot.Time, expected, 0.003 * expected);
    // All of it left by radiation, and the balance closes.
    ASSERT_EQ(result.Zones.size(), 1u);
    EXPECT_EQ(result.Zones[0].Convection, 0.0);
    EXPECT_GT(result.Zones[0].Radiation, 0.0);
    EXPECT_LT(result.Zones[0].Closure, 1e-9);
}

// A polymer monofilament that crystallises in a 5 K band: energy is kept,
// no temperature along the path rises while the wire cools, and the answer
// converges as the steps shrink.
class LatentHeat : public ::testing::Test {
protected:
    static TLine Monofilament()
    {
        TLine line;
        line.Wire.Diameter = In(0.5, TQuantityKind::Length, "mm");
        line.Wire.InitialTemperature = In(190.0, TQuantityKind::Temperature, Celsius);
        line.Wire.Speed = In(30.0, TQuantityKind::Speed, "m/min");
        line.Material.Density = QuantityFromSi(950.0, TQuantityKind::Density);
        line.Material.SpecificHeat = QuantityFromSi(2300.0, TQuantityKind::SpecificHeat);
        line.Material.Conductivity = QuantityFromSi(0.4, TQuantityKind::Conductivity);
        line.Material.LatentHeat = QuantityFromSi(200000.0, TQuantityKind::LatentHeat);
        line.Material.SolidusTemperature = In(120.0, TQuantityKind::Temperature, Celsius);
        line.Material.LiquidusTemperature = In(125.0, TQuantityKind::Temperature, Celsius);
        line.Zones.push_back(ConvectiveZone("air", In(0.3, TQuantityKind::Length, "m"),
                                            QuantityFromSi(60.0, TQuantityKind::HeatTransferCoefficient),
                                            In(25.0, TQuantityKind::Temperature, Celsius)));
        line.Zones.push_back(ConvectiveZone("trough", In(2.0, TQuantityKind::Length, "m"),
                                            QuantityFromSi(1500.0, TQuantityKind::HeatTransferCoefficient),
                                            In(20.0, TQuantityKind::Temperature, Celsius)));
        return line;
    }
};

TEST_F(LatentHeat, KeepsEnergyWithoutOscillation)
{
    const TLine line = Monofilament();
    ASSERT_FALSE(CheckLine(line));
    const TLineResult result = MarchLine(line);
    ASSERT_NE(result.Outcome, TLineOutcome::Cancelled);
    for (const TZoneBalance& zone : result.Zones)
        EXPECT_LT(zone.Closure, 0.01);
    // By hand: 2300 J/(kg K) over 190 -> end mean, plus the 200 J/g released.
    const double end = result.Rows.back().Mean;
    const double removed = result.Zones[0].Convection + result.Zones[1].Convection;
    const double sensibleAndLatent = 2300.0 * (190.0 - end) + 200000.0;
    EXPECT_NEAR(removed, sensibleAndLatent, 0.01 * sensibleAndLatent);
    for (std::size_t k = 1; k < result.Path.Z.size(); ++k) {
        EXPECT_LE(result.Path.Mean[k], result.Path.Mean[k - 1] + 1e-9) << "z " << result.Path.Z[k];
        EXPECT_LE(result.Path.Axis[k], result.Path.Axis[k - 1] + 1e-9) << "z " << result.Path.Z[k];
    }
    std::printf("latent: layers %d steps %lld marches %d largest estimate %.3g outcome %d closure %.2g %.2g\n",
                result.Layers, static_cast<long long>(result.Steps), result.Marches, result.LargestError,
                static_cast<int>(result.Outcome), result.Zones[0].Closure, result.Zones[1].Closure);
}

TEST_F(LatentHeat, OrderAlongThePath)
{
    const TLine line = Monofilament();
    const std::vector<TReportPoint> points = ReportPoints(line);
    auto run = [&](std::int64_t steps) {
        TAccurateGrid grid{40, std::vector<std::int64_t>(points.size() - 1, steps)};
        return MarchAccurate(line, points, grid, false);
    };
    const TLineResult coarse = run(8), middle = run(16), fine = run(32);
    // Where the axis crystallises, in the trough.
    for (std::size_t r : {points.size() / 2, points.size() - 8}) {
        const double p = std::log2(std::fabs(coarse.Rows[r].Mean - middle.Rows[r].Mean) /
                                   std::fabs(middle.Rows[r].Mean - fine.Rows[r].Mean));
        std::printf("latent order along the path at z = %.3f m: %.2f\n", points[r].Z, p);
        EXPECT_GT(p, 0.9);
    }
}

} // namespace

namespace {

// EN 1993-1-2's specific heat of carbon steel, J/(kg K), theta in C: the
// formulas themselves, written out here apart from the library's table.
double SteelSpecificHeat(double theta)
{
    if (theta < 600.0)
        return 425.0 + 7.73e-1 * theta - 1.69e-3 * theta * theta + 2.22e-6 * theta * theta * theta;
    if (theta < 735.0)
        return 666.0 + 13002.0 / (738.0 - theta);
    if (theta < 900.0)
        return 545.0 + 17820.0 / (theta - 731.0);
    return 650.0;
}

// Simpson's rule on each formula's own interval (the peak at 735 C is a
// kink), 20000 panels each: far finer than the 0.5 % asked.
double SteelHeat(double from, double to)
{
    const double breaks[] = {from, 600.0, 735.0, 900.0, to};
    double sum = 0.0;
    for (std::size_t k = 0; k + 1 < std::size(breaks); ++k) {
        const double a = std::max(from, breaks[k]), b = std::min(to, breaks[k + 1]);
        if (!(b > a))
            continue;
        const int panels = 20000;
        const double width = (b - a) / panels;
        double part = SteelSpecificHeat(a) + SteelSpecificHeat(b);
        for (int i = 1; i < panels; ++i)
            part += (i % 2 ? 4.0 : 2.0) * SteelSpecificHeat(a + i * width);
        sum += part * width / 3.0;
    }
    return sum;
}

} // namespace

// EN 1993-1-2 steel quenched from 900 C to the water's 20 C: the heat that
// leaves per kilogram is the integral of its specific heat over the fall
// (about 632 kJ/kg, a third more than a constant 460 J/(kg K) gives).
TEST(LinePhysics, SteelGivesUpTheIntegralOfItsSpecificHeat)
{
    TLine line;
    line.Wire.Diameter = In(2.0, TQuantityKind::Length, "mm");
    line.Wire.InitialTemperature = In(900.0, TQuantityKind::Temperature, Celsius);
    line.Wire.Speed = In(1.0, TQuantityKind::Speed, "m/min");
    const std::optional<TMaterial> steel = LibraryMaterial("carbon steel");
    ASSERT_TRUE(steel);
    line.Material = *steel;
    line.Zones.push_back(ConvectiveZone("water", In(0.5, TQuantityKind::Length, "m"),
                                        QuantityFromSi(5000.0, TQuantityKind::HeatTransferCoefficient),
                                        In(20.0, TQuantityKind::Temperature, Celsius)));
    ASSERT_FALSE(CheckLine(line));
    const TLineResult result = MarchLine(line);
    ASSERT_EQ(result.Outcome, TLineOutcome::WithinTolerance);
    const double end = result.Rows.back().Mean;
    ASSERT_NEAR(end, 20.0, 0.01);
    const double removed = result.Zones[0].Convection + result.Zones[0].Radiation;
    const double expected = SteelHeat(end, 900.0);
    std::printf("steel: removed %.1f J/kg, integral %.1f J/kg from %.4f C, closure %.2g\n", removed, expected, end,
                result.Zones[0].Closure);
    EXPECT_NEAR(removed, expected, 0.005 * expected);
    EXPECT_NEAR(expected, 632064.0, 100.0); // the formulas' own integral from 20 C, by hand in three parts
    EXPECT_LT(result.Zones[0].Closure, 1e-3);
}
