#include "line/Units.h"

#include <cmath>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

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
    ::testing::Values(UnitCase{"Millimetres", "0.142 mm", TQuantityKind::Length, 0.000142},
                      UnitCase{"CentimetresWithoutBlank", "50cm", TQuantityKind::Length, 0.5},
                      UnitCase{"Metres", " 1.5 m ", TQuantityKind::Length, 1.5},
                      UnitCase{"MetresPerMinute", "66 m/min", TQuantityKind::Speed, 1.1},
                      UnitCase{"CentimetresPerSecond", "110 cm/s", TQuantityKind::Speed, 1.1},
                      UnitCase{"DegreesCelsius", "190 \u00B0C", TQuantityKind::Temperature, 463.15},
                      UnitCase{"DegreesCelsiusOneSign", "-40 \xE2\x84\x83", TQuantityKind::Temperature, 233.15},
                      UnitCase{"Kelvin", "300 K", TQuantityKind::Temperature, 300.0},
                      UnitCase{"GramsPerCubicCentimetre", "1.05 g/cm3", TQuantityKind::Density, 1050.0},
                      UnitCase{"SuperscriptThree", "7850 kg/m\xC2\xB3", TQuantityKind::Density, 7850.0},
                      // 0.4 cal/(g C) = 0.4 * 4.1868 J / 0.001 kg K = 1674.72 J/(kg K)
                      UnitCase{"CaloriesPerGram", "0.4 cal/(g \u00B0C)", TQuantityKind::SpecificHeat, 1674.72},
                      UnitCase{"JoulesWithMiddleDot", "1675 J/(kg\xC2\xB7K)", TQuantityKind::SpecificHeat, 1675.0},
                      // 0.00035 cal/(s cm C) = 0.00035 * 4.1868 / 0.01 = 0.146538 W/(m K)
                      UnitCase{"CaloriesPerSecondCentimetre", "0.00035 cal/(s cm \xE2\x84\x83)",
                               TQuantityKind::Conductivity, 0.146538},
                      UnitCase{"WattsPerMetreKelvin", "0.1465 W/(m K)", TQuantityKind::Conductivity, 0.1465},
                      // 0.0039 cal/(cm2 s C) = 0.0039 * 4.1868 / 1e-4 = 163.2852 W/(m2 K)
                      UnitCase{"CaloriesPerSquareCentimetre", "0.0039 cal/(cm2 s \u00B0C)",
                               TQuantityKind::HeatTransferCoefficient, 163.2852},
                      UnitCase{"WattsSuperscriptTwoDots", "800 W/(m\xC2\xB2\xC2\xB7K)",
                               TQuantityKind::HeatTransferCoefficient, 800.0},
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
                    "expected a length in m, cm, mm or \u00B5m, found \"kg\""},
        RefusalCase{"NoUnit", "2", TQuantityKind::Speed, "expected a speed in m/s, m/min or cm/s: \"2\" has no unit"},
        RefusalCase{"NoNumber", "fast", TQuantityKind::Speed,
                    "expected a speed in m/s, m/min or cm/s: a number, then its unit, found \"fast\""},
        RefusalCase{"Infinite", "inf m", TQuantityKind::Length,
                    "expected a length in m, cm, mm or \u00B5m: a number, then its unit, found \"inf m\""},
        RefusalCase{"CalorieOfTheWrongQuantity", "0.4 cal/(g \u00B0C)", TQuantityKind::Conductivity,
                    "expected a thermal conductivity in W/(m K) or cal/(s cm \u00B0C), found \"cal/(g \xC2\xB0"
                    "C)\""}),
    CaseName());

// A bare number is in the SI unit, a temperature in degrees Celsius.
TEST(UnitNumbers, AreSiButTemperaturesAreCelsius)
{
    EXPECT_EQ(NumberToSi(0.5, TQuantityKind::Length), 0.5);
    EXPECT_EQ(NumberToSi(800.0, TQuantityKind::HeatTransferCoefficient), 800.0);
    EXPECT_DOUBLE_EQ(NumberToSi(28.0, TQuantityKind::Temperature), 301.15);
}

// The International Table units were defined so that 1 Btu/(lb °F) is
// 1 cal/(g °C): with 1 Btu = 1055.05585262 J, 1 lb = 0.45359237 kg and
// 1 °F = 5/9 K, the calorie's specific heat is 1055.05585262 / (0.45359237
// * 5/9) J/(kg K), whatever the code's own constant says.
TEST(UnitNumbers, TheCalorieIsTheInternationalTables)
{
    const double btuPerPoundFahrenheit = 1055.05585262 / (0.45359237 * 5.0 / 9.0);
    EXPECT_NEAR(Units::CaloriePerGramCelsius.Factor, btuPerPoundFahrenheit, btuPerPoundFahrenheit * 1e-12);
    // Every calorie unit follows from the same calorie and its own powers of ten.
    EXPECT_NEAR(Units::CaloriePerGram.Factor, btuPerPoundFahrenheit, btuPerPoundFahrenheit * 1e-12);
    EXPECT_NEAR(Units::CaloriePerSecondCentimetreCelsius.Factor, btuPerPoundFahrenheit / 10.0,
                btuPerPoundFahrenheit * 1e-13);
    EXPECT_NEAR(Units::CaloriePerSquareCentimetreSecondCelsius.Factor, btuPerPoundFahrenheit * 10.0,
                btuPerPoundFahrenheit * 1e-11);
}

// The named units are the ones a text reads to: a quantity is compared with
// them by address.
TEST(UnitNames, AreTheUnitsTheirSpellingsRead)
{
    const std::pair<const TUnit*, std::pair<TQuantityKind, const char*>> named[] = {
        {&Units::Centimetre, {TQuantityKind::Length, "cm"}},
        {&Units::Millimetre, {TQuantityKind::Length, "mm"}},
        {&Units::MetrePerMinute, {TQuantityKind::Speed, "m/min"}},
        {&Units::Celsius, {TQuantityKind::Temperature, "\xE2\x84\x83"}},
        {&Units::GramPerCubicCentimetre, {TQuantityKind::Density, "g/cm\xC2\xB3"}},
        {&Units::CaloriePerGramCelsius, {TQuantityKind::SpecificHeat, "cal/(g\xC2\xB7\u00B0C)"}},
        {&Units::WattPerSquareMetreKelvin, {TQuantityKind::HeatTransferCoefficient, "W/(m\xC2\xB2\xC2\xB7K)"}},
        {&Units::KilojoulePerKilogram, {TQuantityKind::LatentHeat, "kJ/kg"}},
        {&Units::CelsiusDifference, {TQuantityKind::TemperatureDifference, "\u00B0C"}},
    };
    for (const auto& [unit, spelt] : named) {
        const TQuantityReading reading = ReadQuantity("1 " + std::string(spelt.second), spelt.first);
        EXPECT_EQ(reading.Unit, unit) << spelt.second;
    }
    EXPECT_EQ(&NumberUnit(TQuantityKind::Temperature), &Units::Celsius);
    EXPECT_EQ(std::string(Units::Celsius.Spelling), "\u00B0C");
}

// Typed into a field or given to a sweep, a bare number is in the number
// unit; the line file's strings must carry their unit. Blanks and tabs
// around the text are no part of it, and messages quote it as given.
TEST(UnitReadings, TakeABareNumberWhereTheCallerDoes)
{
    const TQuantityReading typed = ReadQuantity("\t 28 ", TQuantityKind::Temperature, TBareNumber::InNumberUnit);
    ASSERT_TRUE(typed.Si) << typed.Error;
    EXPECT_DOUBLE_EQ(*typed.Si, 301.15);
    EXPECT_EQ(typed.Unit, &Units::Celsius);
    const TQuantityReading tabbed = ReadQuantity("\t66\tm/min\t", TQuantityKind::Speed, TBareNumber::InNumberUnit);
    EXPECT_EQ(tabbed.Unit, &Units::MetrePerMinute);
    EXPECT_EQ(ReadQuantity("28", TQuantityKind::Temperature).Error,
              "expected a temperature in K or \u00B0C: \"28\" has no unit");
    EXPECT_EQ(ReadQuantity("inf", TQuantityKind::Length, TBareNumber::InNumberUnit).Error,
              "expected a length in m, cm, mm or \u00B5m: a number, then its unit, found \"inf\"");
    EXPECT_EQ(Units::Trimmed(" \t a b\t "), "a b");
}

// A difference of temperatures has no offset: 0.5 °C of it is 0.5 K. Its
// messages name the scale it is read on, as the tolerance's always have.
TEST(UnitReadings, ADifferenceOfTemperaturesHasNoOffset)
{
    const TQuantityReading celsius = ReadQuantity("0.5 \u00B0C", TQuantityKind::TemperatureDifference);
    ASSERT_TRUE(celsius.Si);
    EXPECT_EQ(*celsius.Si, 0.5);
    EXPECT_EQ(ReadQuantity("fine", TQuantityKind::TemperatureDifference).Error,
              "expected a temperature in K or \u00B0C: a number, then its unit, found \"fine\"");
    EXPECT_EQ(std::string(QuantityName(TQuantityKind::TemperatureDifference)), "temperature difference");
}

// What a person reads: the powers and products of a unit written out, the
// number in full as written or to the digits asked after a conversion.
TEST(UnitTexts, ShowUnitsAsPeopleReadThem)
{
    EXPECT_EQ(UnitDisplayText(Units::WattPerSquareMetreKelvin), "W/(m\xC2\xB2\xC2\xB7K)");
    EXPECT_EQ(UnitDisplayText(Units::CaloriePerSquareCentimetreSecondCelsius),
              "cal/(cm\xC2\xB2\xC2\xB7s\xC2\xB7\u00B0C)");
    EXPECT_EQ(UnitDisplayText(Units::KilogramPerCubicMetre), "kg/m\xC2\xB3");
    const TQuantity speed = QuantityIn(66.0, Units::MetrePerMinute);
    EXPECT_EQ(QuantityShownText(speed, TQuantityKind::Speed, TUnitSystem::AsWritten, 6), "66 m/min");
    EXPECT_EQ(QuantityShownText(speed, TQuantityKind::Speed, TUnitSystem::Si, 6), "1.1 m/s");
    // 0.1465 W/(m K) / 418.68 = 0.000349909... cal/(s cm °C)
    const TQuantity conductivity = QuantityIn(0.1465, Units::WattPerMetreKelvin);
    EXPECT_EQ(QuantityShownText(conductivity, TQuantityKind::Conductivity, TUnitSystem::Calories, 6),
              "0.000349909 cal/(s\xC2\xB7"
              "cm\xC2\xB7\u00B0C)");
    EXPECT_EQ(QuantityShownText(QuantityFromSi(0.8, TQuantityKind::Emissivity), TQuantityKind::Emissivity,
                                TUnitSystem::Calories, 6),
              "0.8");
    EXPECT_EQ(WithUnit("2", Units::Centimetre), "2 cm");
    EXPECT_EQ(WithUnit("0.8", Units::PureNumber), "0.8");
}

// The unit table's minute gives the bits of the hand conversion the answers
// printed before (x * 60, x / 60), so that no text or chart moves by an ulp.
TEST(UnitNumbers, TheMinuteIsTheHandConversionsBitForBit)
{
    for (const double x : {1.0, 1.1, 66.0 / 60.0, 8.37, 1e-7, 0.1 + 0.2, 12345.678}) {
        EXPECT_EQ(Units::PerMinute(x), x * 60.0) << x;
        EXPECT_EQ(Units::PerSecond(x), x / 60.0) << x;
    }
    // The conversion belongs to the unit a text "m/min" reads to.
    EXPECT_EQ(FindUnit(TQuantityKind::Speed, "m/min"), &Units::MetrePerMinute);
}

} // namespace
