#include "line/Units.h"

#include <cmath>

#include <gtest/gtest.h>

#include "tests/core/TestSupport.h"

namespace {

// Each reading against its SI value worked out by hand (1 cal = 4.1868 J).
struct UnitCase {
    std::string name;
    std::string text;
    TQuantityKind kind;
    double si;
};

void PrintTo(const UnitCase& c, std::ostream* out) { *out << c.name; }

class UnitReadings : public ::testing::TestWithParam<UnitCase> {};

TEST_P(UnitReadings, GiveTheSiValue)
{
    const UnitCase& c = GetParam();
    const TQuantityReading reading = ReadQuantity(c.text, c.kind);
    ASSERT_TRUE(reading.Si) << reading.Error;
    EXPECT_NEAR(*reading.Si, c.si, std::fabs(c.si) * 1e-15) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Units, UnitReadings,
    ::testing::Values(
        UnitCase{"Millimetres", "0.142 mm", TQuantityKind::Length, 0.000142},
        UnitCase{"CentimetresWithoutBlank", "50cm", TQuantityKind::Length, 0.5},
        UnitCase{"Metres", " 1.5 m ", TQuantityKind::Length, 1.5},
        UnitCase{"MetresPerMinute", "66 m/min", TQuantityKind::Speed, 1.1},
        UnitCase{"CentimetresPerSecond", "110 cm/s", TQuantityKind::Speed, 1.1},
        UnitCase{"DegreesCelsius", "190 \xC2\xB0" "C", TQuantityKind::Temperature, 463.15},
        UnitCase{"DegreesCelsiusOneSign", "-40 \xE2\x84\x83", TQuantityKind::Temperature, 233.15},
        UnitCase{"Kelvin", "300 K", TQuantityKind::Temperature, 300.0},
        UnitCase{"GramsPerCubicCentimetre", "1.05 g/cm3", TQuantityKind::Density, 1050.0},
        UnitCase{"SuperscriptThree", "7850 kg/m\xC2\xB3", TQuantityKind::Density, 7850.0},
        // 0.4 cal/(g C) = 0.4 * 4.1868 J / 0.001 kg K = 1674.72 J/(kg K)
        UnitCase{"CaloriesPerGram", "0.4 cal/(g \xC2\xB0" "C)", TQuantityKind::SpecificHeat, 1674.72},
        UnitCase{"JoulesWithMiddleDot", "1675 J/(kg\xC2\xB7K)", TQuantityKind::SpecificHeat, 1675.0},
        // 0.00035 cal/(s cm C) = 0.00035 * 4.1868 / 0.01 = 0.146538 W/(m K)
        UnitCase{"CaloriesPerSecondCentimetre", "0.00035 cal/(s cm \xE2\x84\x83)", TQuantityKind::Conductivity,
                 0.146538},
        UnitCase{"WattsPerMetreKelvin", "0.1465 W/(m K)", TQuantityKind::Conductivity, 0.1465},
        // 0.0039 cal/(cm2 s C) = 0.0039 * 4.1868 / 1e-4 = 163.2852 W/(m2 K)
        UnitCase{"CaloriesPerSquareCentimetre", "0.0039 cal/(cm2 s \xC2\xB0" "C)",
                 TQuantityKind::HeatTransferCoefficient, 163.2852},
        UnitCase{"WattsSuperscriptTwoDots", "800 W/(m\xC2\xB2\xC2\xB7K)", TQuantityKind::HeatTransferCoefficient, 800.0},
        UnitCase{"BlanksCollapsed", "15 W/(m2   K)", TQuantityKind::HeatTransferCoefficient, 15.0}),
    CaseName());

struct RefusalCase {
    std::string name;
    std::string text;
    TQuantityKind kind;
    std::string error;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class UnitRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(UnitRefusals, SayWhatWasExpected)
{
    const RefusalCase& c = GetParam();
    const TQuantityReading reading = ReadQuantity(c.text, c.kind);
    EXPECT_FALSE(reading.Si);
    EXPECT_EQ(reading.Error, c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Units, UnitRefusals,
    ::testing::Values(
        RefusalCase{"UnitOfAnotherQuantity", "2 kg", TQuantityKind::Length,
                    "expected a length in m, cm or mm, found \"kg\""},
        RefusalCase{"NoUnit", "2", TQuantityKind::Speed, "expected a speed in m/s, m/min or cm/s: \"2\" has no unit"},
        RefusalCase{"NoNumber", "fast", TQuantityKind::Speed,
                    "expected a speed in m/s, m/min or cm/s: a number, then its unit, found \"fast\""},
        RefusalCase{"Infinite", "inf m", TQuantityKind::Length,
                    "expected a length in m, cm or mm: a number, then its unit, found \"inf m\""},
        RefusalCase{"CalorieOfTheWrongQuantity", "0.4 cal/(g \xC2\xB0" "C)", TQuantityKind::Conductivity,
                    "expected a thermal conductivity in W/(m K) or cal/(s cm \xC2\xB0" "C), found \"cal/(g \xC2\xB0"
                    "C)\""}),
    CaseName());

// A bare number is in the SI unit, a temperature in degrees Celsius.
TEST(UnitNumbers, AreSiButTemperaturesAreCelsius)
{
    EXPECT_EQ(NumberToSi(0.5, TQuantityKind::Length), 0.5);
    EXPECT_EQ(NumberToSi(800.0, TQuantityKind::HeatTransferCoefficient), 800.0);
    EXPECT_DOUBLE_EQ(NumberToSi(28.0, TQuantityKind::Temperature), 301.15);
    EXPECT_EQ(JoulesPerCalorie, 4.1868);
}

} // namespace
