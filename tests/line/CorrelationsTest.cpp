#include "line/Correlations.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace {

constexpr double Celsius(double degrees) { return degrees + 273.15; }

// Incropera and DeWitt, Table A.4, air: k·10³, ν·10⁶ and Pr at its rows,
// halfway between two rows by hand, and its end rows beyond.
struct AirCase {
    std::string name;
    double temperature;  // K
    double conductivity; // W/(m·K)
    double viscosity;    // m²/s
    double prandtl;
};

void PrintTo(const AirCase& c, std::ostream* out) { *out << c.name; }

class CorrelationAir : public ::testing::TestWithParam<AirCase> {};

TEST_P(CorrelationAir, FollowsTheTable)
{
    const AirCase& c = GetParam();
    const TAirProperties air = AirProperties(c.temperature);
    EXPECT_NEAR(air.Conductivity, c.conductivity, 1e-12);
    EXPECT_NEAR(air.KinematicViscosity, c.viscosity, 1e-15);
    EXPECT_NEAR(air.Prandtl, c.prandtl, 1e-12);
    EXPECT_DOUBLE_EQ(air.Expansion, 1.0 / c.temperature);
}

INSTANTIATE_TEST_SUITE_P(Correlations, CorrelationAir,
                         ::testing::Values(AirCase{"At300K", 300.0, 26.3e-3, 15.89e-6, 0.707},
                                           AirCase{"At450K", 450.0, 37.3e-3, 32.39e-6, 0.686},
                                           AirCase{"At800K", 800.0, 57.3e-3, 84.93e-6, 0.709},
                                           // (26.3 + 30.0) / 2, (15.89 + 20.92) / 2, (0.707 + 0.700) / 2
                                           AirCase{"HalfwayTo350K", 325.0, 28.15e-3, 18.405e-6, 0.7035},
                                           AirCase{"BelowTheTable", 200.0, 22.3e-3, 11.44e-6, 0.720},
                                           AirCase{"AboveTheTable", 1200.0, 66.7e-3, 121.9e-6, 0.726}),
                         CaseName());

// The Nusselt numbers alone. Churchill-Chu at Ra = 1e4, Pr = 0.7 by hand:
// (0.559/0.7)^(9/16) = 0.881153, 1.881153^(8/27) = 1.205899,
// 0.387·1e4^(1/6) = 0.387·4.641589 = 1.796295, (0.6 + 1.796295/1.205899)² =
// 2.089590² = 4.36639; at Ra = 0 it is 0.6² = 0.36. Churchill-Bernstein
// against the documented examples of the ht library
// (ht.conv_external.Nu_cylinder_Churchill_Bernstein): Re = 6071, Pr = 0.7
// gives 40.6371; Re = 120, Pr = 0.71 gives 5.65356. Kase-Matsuo at Re = 8:
// 0.42·8^0.334 = 0.42·e^(0.334·2.079442) = 0.42·2.002775 = 0.841165.
TEST(Correlations, NusseltNumbers)
{
    EXPECT_NEAR(ChurchillChuNusselt(1e4, 0.7), 4.36639, 1e-4);
    EXPECT_DOUBLE_EQ(ChurchillChuNusselt(0.0, 0.7), 0.36);
    EXPECT_NEAR(ChurchillBernsteinNusselt(6071.0, 0.7), 40.6371, 1e-4);
    EXPECT_NEAR(ChurchillBernsteinNusselt(120.0, 0.71), 5.65356, 1e-5);
    EXPECT_DOUBLE_EQ(ChurchillBernsteinNusselt(0.0, 0.7), 0.3);
    EXPECT_NEAR(KaseMatsuoNusselt(8.0), 0.841165, 1e-6);
}

TEST(Correlations, FilmTemperatureIsTheMean) { EXPECT_DOUBLE_EQ(FilmTemperature(573.15, 293.15), 433.15); }

// Each correlation by hand, the air read from Table A.4 at the film
// temperature (linear between its rows):
//
// natural convection, D = 1 mm, Ts = 300 °C, Ta = 20 °C: film 433.15 K,
//   0.663 of the way from 400 to 450 K: k = 36.1205e-3 W/(m·K),
//   ν = 30.37474e-6 m²/s, Pr = 0.687348, β = 1/433.15 K⁻¹;
//   Ra = 9.80665·(280/433.15)·(1e-3)³·Pr/ν² = 4.72272, Nu = 1.030414,
//   h = Nu k / D = 37.2191 W/(m²·K).
// natural convection, Ts = Ta = 20 °C: Ra = 0, Nu = 0.36, k = 25.752e-3 at
//   293.15 K, h = 9.27072 W/(m²·K).
// cross flow, D = 0.2 mm, V = 5 m/s, Ts = 100 °C, Ta = 20 °C: film 333.15 K,
//   k = 28.7531e-3, ν = 19.22489e-6, Pr = 0.702359; Re = 5·0.2e-3/ν = 52.0159,
//   Nu = 3.800553, h = 546.388 W/(m²·K).
// axial flow, D = 0.142 mm at 66 m/min = 1.1 m/s, Ts = 150 °C, Ta = 20 °C:
//   film 358.15 K, k = 30.6194e-3, ν = 21.81487e-6; Re = 1.1·0.142e-3/ν =
//   7.16025, Nu = 0.42·Re^0.334 = 0.810579, h = 174.785 W/(m²·K).
TEST(Correlations, CoefficientsByHand)
{
    EXPECT_NEAR(NaturalConvectionCoefficient(1e-3, Celsius(300.0), Celsius(20.0)), 37.2191, 1e-4);
    EXPECT_NEAR(NaturalConvectionCoefficient(1e-3, Celsius(20.0), Celsius(20.0)), 9.27072, 1e-5);
    EXPECT_NEAR(CrossFlowCoefficient(0.2e-3, 5.0, Celsius(100.0), Celsius(20.0)), 546.388, 1e-3);
    EXPECT_NEAR(AxialFlowCoefficient(0.142e-3, 1.1, Celsius(150.0), Celsius(20.0)), 174.785, 1e-3);
}

// The limit Ra → 0 is reached continuously though with an infinite slope
// (Ra^(1/6)): the coefficient nears its value at Ts = Ta from either side as
// the difference shrinks, and never becomes NaN.
TEST(Correlations, NaturalConvectionNearsItsLimitContinuously)
{
    const double ambient = Celsius(20.0);
    const double limit = NaturalConvectionCoefficient(1e-3, ambient, ambient);
    double previous = INFINITY;
    for (const double difference : {1.0, 1e-3, 1e-6, 1e-9, 1e-12}) {
        const double above = NaturalConvectionCoefficient(1e-3, ambient + difference, ambient) - limit;
        const double below = NaturalConvectionCoefficient(1e-3, ambient - difference, ambient) - limit;
        EXPECT_GT(above, 0.0) << difference;
        EXPECT_GT(below, 0.0) << difference;
        EXPECT_LT(above, previous) << difference;
        previous = above;
    }
    EXPECT_LT(previous, 0.01 * limit);
}

// Physics: more temperature difference drives a stronger plume; faster air
// or a faster line thins the boundary layer.
TEST(Correlations, GrowWithTheirDrivingDifference)
{
    const double ambient = Celsius(20.0);
    double previous = NaturalConvectionCoefficient(1e-3, ambient, ambient);
    for (double surface = ambient + 5.0; surface < Celsius(1000.0); surface += 5.0) {
        const double h = NaturalConvectionCoefficient(1e-3, surface, ambient);
        EXPECT_GT(h, previous) << surface;
        previous = h;
    }
    previous = CrossFlowCoefficient(0.2e-3, 0.0, Celsius(100.0), ambient);
    for (double speed = 0.1; speed < 60.0; speed *= 1.25) {
        const double h = CrossFlowCoefficient(0.2e-3, speed, Celsius(100.0), ambient);
        EXPECT_GT(h, previous) << speed;
        previous = h;
    }
    previous = AxialFlowCoefficient(0.142e-3, 0.0, Celsius(150.0), ambient);
    EXPECT_EQ(previous, 0.0);
    for (double speed = 0.01; speed < 100.0; speed *= 1.25) {
        const double h = AxialFlowCoefficient(0.142e-3, speed, Celsius(150.0), ambient);
        EXPECT_GT(h, previous) << speed;
        previous = h;
    }
}

// A zone of each model on a wire whose diameter and speed the hand
// computations above used; the table's value halfway between its points.
struct ZoneCase {
    std::string name;
    TCoefficientModel model;
    double diameter;    // m
    double lineSpeed;   // m/s
    double surface;     // °C
    double ambient;     // °C
    double coefficient; // W/(m²·K)
    double tolerance;
};

void PrintTo(const ZoneCase& c, std::ostream* out) { *out << c.name; }

class CorrelationZones : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(CorrelationZones, EvaluateTheZoneModel)
{
    const ZoneCase& c = GetParam();
    TLine line;
    line.Wire.Diameter = QuantityFromSi(c.diameter, TQuantityKind::Length);
    line.Wire.Speed = QuantityFromSi(c.lineSpeed, TQuantityKind::Speed);
    TZone zone = ConvectiveZone("zone", QuantityFromSi(1.0, TQuantityKind::Length),
                                QuantityFromSi(12.5, TQuantityKind::HeatTransferCoefficient),
                                QuantityFromSi(Celsius(c.ambient), TQuantityKind::Temperature));
    zone.CoefficientModel = c.model;
    zone.CoefficientTable = {{400.0, 500.0}, {100.0, 300.0}};
    zone.AirSpeed = QuantityFromSi(5.0, TQuantityKind::Speed);
    line.Zones.push_back(zone);
    EXPECT_NEAR(ZoneCoefficient(line, line.Zones[0], Celsius(c.surface)), c.coefficient, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Correlations, CorrelationZones,
    ::testing::Values(ZoneCase{"Constant", TCoefficientModel::Constant, 1e-3, 1.0, 300.0, 20.0, 12.5, 0.0},
                      // 100 + (450 - 400) / 100 · 200 at 450 K = 176.85 °C
                      ZoneCase{"SurfaceTable", TCoefficientModel::SurfaceTable, 1e-3, 1.0, 176.85, 20.0, 200.0, 1e-9},
                      ZoneCase{"NaturalConvection", TCoefficientModel::NaturalConvection, 1e-3, 1.0, 300.0, 20.0,
                               37.2191, 1e-4},
                      ZoneCase{"CrossFlow", TCoefficientModel::CrossFlow, 0.2e-3, 1.0, 100.0, 20.0, 546.388, 1e-3},
                      ZoneCase{"AxialFlow", TCoefficientModel::AxialFlow, 0.142e-3, 1.1, 150.0, 20.0, 174.785, 1e-3}),
    CaseName());

TEST(Correlations, ModelsHaveDistinctNames)
{
    const TCoefficientModel models[] = {TCoefficientModel::Constant, TCoefficientModel::SurfaceTable,
                                        TCoefficientModel::NaturalConvection, TCoefficientModel::CrossFlow,
                                        TCoefficientModel::AxialFlow};
    for (std::size_t a = 0; a < std::size(models); ++a)
        for (std::size_t b = 0; b < a; ++b)
            EXPECT_NE(std::string(CoefficientModelName(models[a])), CoefficientModelName(models[b]));
    EXPECT_EQ(std::string(CoefficientModelName(TCoefficientModel::NaturalConvection)),
              "natural convection (Churchill-Chu)");
}

} // namespace
