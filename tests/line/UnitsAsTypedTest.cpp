/*
 * Checks that texts an engineer types either read to the SI value worked out by hand and to the
 * named unit a file is written back in, or are refused with an exact message. Each TypedCase row
 * goes through ReadQuantity with bare numbers taken in the number unit. A row with no SI value
 * expects a refusal, so only its error text is compared. A last test reads "142 um" and shows it
 * back both as written and in SI.
 */
#include <cmath>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "line/Units.h"
#include "tests/support/TestSupport.h"

namespace {

// The texts engineers type, each against the SI value worked out by hand,
// or the refusal it must give: the unit it reads to is the one a file is
// written back in.
struct TypedCase {
    std::string name;
    std::string text;
    TQuantityKind kind;
    std::optional<double> si; // none: refused
    // Left null on refused rows, which return before the unit is compared.
    const TUnit* unit = nullptr;
    std::string error;
};

// Lets gtest name a failing parameter by its case name instead of dumping the struct's bytes.
void PrintTo(const TypedCase& c, std::ostream* out) { *out << c.name; }

class TypedUnits : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedUnits, ReadOrAreRefusedWithTheReason)
{
    const TypedCase& c = GetParam();
    // Bare numbers are taken in the number unit, so " 0,5" reaches the decimal-comma message
    // rather than a missing-unit one.
    const TQuantityReading reading = ReadQuantity(c.text, c.kind, TBareNumber::InNumberUnit);
    if (!c.si) {
        EXPECT_FALSE(reading.Si) << c.text;
        EXPECT_EQ(reading.Error, c.error);
        return;
    }
    ASSERT_TRUE(reading.Si) << reading.Error;
    // The tolerance is relative, so 873.15 K may differ by about 8.7e-13 K, only rounding.
    EXPECT_NEAR(*reading.Si, *c.si, std::fabs(*c.si) * 1e-15) << c.text;
    // Units are compared by address: the reading must point at the very entry of the Units table.
    EXPECT_EQ(reading.Unit, c.unit) << c.text;
}

// Shared prefix of every length refusal, to which each case appends its own reason.
const std::string Lengths = "expected a length in m, cm, mm or \u00B5m";

INSTANTIATE_TEST_SUITE_P(
    Units, TypedUnits,
    ::testing::Values(
        // 600 °C = 873.15 K
        TypedCase{"CelsiusAsC", "600 C", TQuantityKind::Temperature, 873.15, &Units::Celsius, ""},
        TypedCase{"CelsiusAsCWithoutBlank", "600C", TQuantityKind::Temperature, 873.15, &Units::Celsius, ""},
        TypedCase{"CelsiusAsDegC", "600 degC", TQuantityKind::Temperature, 873.15, &Units::Celsius, ""},
        TypedCase{"CelsiusWithTheOrdinalSign", "600 \u00BAC", TQuantityKind::Temperature, 873.15, &Units::Celsius, ""},
        TypedCase{"CelsiusOneSign", "600 \u2103", TQuantityKind::Temperature, 873.15, &Units::Celsius, ""},
        TypedCase{"CelsiusDifferenceAsC", "0.5 C", TQuantityKind::TemperatureDifference, 0.5, &Units::CelsiusDifference,
                  ""},
        TypedCase{"KelvinStill", "600 K", TQuantityKind::Temperature, 600.0, &Units::Kelvin, ""},
        // 142 µm = 142e-6 m
        TypedCase{"MicrometresMicroSign", "142 \u00B5m", TQuantityKind::Length, 142e-6, &Units::Micrometre, ""},
        TypedCase{"MicrometresGreekMu", "142 \u03BCm", TQuantityKind::Length, 142e-6, &Units::Micrometre, ""},
        TypedCase{"MicrometresAsUm", "142 um", TQuantityKind::Length, 142e-6, &Units::Micrometre, ""},
        TypedCase{"MicrometresWithoutBlank", "142um", TQuantityKind::Length, 142e-6, &Units::Micrometre, ""},
        TypedCase{"CAloneIsNoLength", "600 C", TQuantityKind::Length, std::nullopt, nullptr,
                  Lengths + ", found \"\u00B0C\""},
        TypedCase{"UmIsNoSpeed", "2 um", TQuantityKind::Speed, std::nullopt, nullptr,
                  "expected a speed in m/s, m/min or cm/s, found \"\u00B5m\""},
        TypedCase{"DecimalComma", "0,142 mm", TQuantityKind::Length, std::nullopt, nullptr,
                  Lengths + ": the decimal symbol is a point, \"0.142 mm\", found \"0,142 mm\""},
        TypedCase{"DecimalCommaBare", " 0,5", TQuantityKind::Length, std::nullopt, nullptr,
                  Lengths + ": the decimal symbol is a point, \"0.5\", found \" 0,5\""},
        TypedCase{"DecimalCommaTemperature", "190,5 \u00B0C", TQuantityKind::Temperature, std::nullopt, nullptr,
                  "expected a temperature in K or \u00B0C: the decimal symbol is a point, \"190.5 \u00B0C\", found "
                  "\"190,5 \u00B0C\""},
        // A comma that separates no digits is no decimal symbol.
        TypedCase{"CommaAfterTheUnit", "2 mm,", TQuantityKind::Length, std::nullopt, nullptr,
                  Lengths + ", found \"mm,\""}),
    CaseName());

// A micrometre is written back in its unit and read again to the same value.
TEST(TypedUnitsShown, MicrometresShowAsTyped)
{
    const std::optional<TQuantity> diameter = QuantityOf(ReadQuantity("142 um", TQuantityKind::Length));
    // Stops before the dereference below if the text was refused.
    ASSERT_TRUE(diameter);
    // AsWritten keeps the micrometre the text named, while Si converts 142e-6 m to 0.000142 m
    // within the six digits asked.
    EXPECT_EQ(QuantityShownText(*diameter, TQuantityKind::Length, TUnitSystem::AsWritten, 6), "142 \u00B5m");
    EXPECT_EQ(QuantityShownText(*diameter, TQuantityKind::Length, TUnitSystem::Si, 6), "0.000142 m");
}

} // namespace
