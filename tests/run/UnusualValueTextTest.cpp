// A value far outside what lines take, with the bound of its key's row and,
// for a bare number, the unit it was read in.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "line/LineKeys.h"
#include "run/LineQuestion.h"
#include "tests/support/FibreLine.h"
#include "tests/support/LineTestSupport.h"

namespace {

// Looks up a key by its dotted name in one fibre line that is built once; the returned reference
// stays valid because that line is a function-local static.
const TLineKey& KeyNamed(const char* dotted)
{
    static const TLine fibre = FibreLine();
    return *FindLineKey(fibre, dotted)->Key;
}

} // namespace

TEST(UnusualValueText, SaysTheBoundAndTheUnitOfABareNumber)
{
    struct Case {
        const char* Key;
        TQuantity Value;
        std::string Text;
    };
    // Each text states the value in the unit it was given in. The note about bare numbers appears
    // only when that unit is the one a bare number is read in: m for a diameter, m/s for a speed.
    const Case cases[] = {
        {"wire.diameter", In(8.0, TQuantityKind::Length, "m"),
         "8 m: an unusual diameter (above 1 m); a bare number is read in m"},
        {"wire.diameter", In(150.0, TQuantityKind::Length, "cm"), "150 cm: an unusual diameter (above 1 m)"},
        {"wire.diameter", In(1.0, TQuantityKind::Length, "m"), ""}, // the bound itself is usual
        {"wire.diameter", In(8.0, TQuantityKind::Length, "mm"), ""},
        {"wire.speed", In(150.0, TQuantityKind::Speed, "m/s"),
         "150 m/s: an unusual speed (above 100 m/s); a bare number is read in m/s"},
        {"wire.speed", In(6001.0, TQuantityKind::Speed, "m/min"), "6001 m/min: an unusual speed (above 100 m/s)"},
        {"wire.speed", In(6000.0, TQuantityKind::Speed, "m/min"), ""},
        {"zone.1.length", In(12.5, TQuantityKind::Length, "m"), ""},
        {"zone.1.length", In(20000.0, TQuantityKind::Length, "m"),
         "20000 m: an unusual zone length (above 10000 m); a bare number is read in m"},
        {"wire.initial_temperature", In(5000.0, TQuantityKind::Temperature, "\u00B0C"), ""}, // no bound
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnusualValueText(KeyNamed(c.Key), c.Value, '.'), c.Text) << c.Key;
}

TEST(UnusualValueText, EveryUnusualValueOfALineWithItsZone)
{
    TLine line = FibreLine();
    // The fibre line as built has no unusual value, so the two values set below are all that the
    // list holds.
    EXPECT_TRUE(UnusualValueTexts(line, '.').empty());
    line.Wire.Diameter = In(2.5, TQuantityKind::Length, "m");
    // The text counts zones from 1, so Zones[1] appears as zone 2, prefixed with its name; the
    // wire's diameter gets no prefix.
    line.Zones[1].Length = In(12000.0, TQuantityKind::Length, "m");
    const std::vector<std::string> expected = {
        "2,5 m: an unusual diameter (above 1 m); a bare number is read in m",
        "zone 2 \"trough\": 12000 m: an unusual zone length (above 10000 m); a bare number is read in m"};
    // With a comma as the decimal symbol, 2.5 m is written as 2,5 m.
    EXPECT_EQ(UnusualValueTexts(line, ','), expected);
}
