// A solve for a target that no speed or length can reach is refused before
// any march: every temperature of the section stays between the initial
// temperature and the ambient and surroundings temperatures of the zones it
// passes (the maximum principle of the heat equation with convection and
// radiation to fixed temperatures), so a target beyond those is never
// reached whatever the speed or the zone's length.

#include <atomic>
#include <optional>

#include <gtest/gtest.h>

#include "line/LineAnswers.h"
#include "line/LineMarch.h"
#include "tests/support/LineTestSupport.h"

namespace {

TQuantity Celsius(double value) { return In(value, TQuantityKind::Temperature, "\u00B0C"); }

// 400 C in; the first half of the zone at 50 C, the second at 20 C, whose
// surroundings, where given, lie at 5 C; a third zone at 600 C, where asked.
TLine TwoAmbients(bool coldSurroundings, bool hotThirdZone)
{
    TLine line = SplitZone(BiotFourierLine(1.0, 0.5, 0.01), 0.5);
    line.Zones[0].AmbientTemperature = Celsius(50.0);
    if (coldSurroundings) {
        line.Zones[1].Emissivity = QuantityFromSi(0.5, TQuantityKind::Emissivity);
        line.Zones[1].SurroundingsTemperature = Celsius(5.0);
    }
    if (hotThirdZone) {
        TZone hot = line.Zones[1];
        hot.Name = "hot";
        hot.AmbientTemperature = Celsius(600.0);
        hot.SurroundingsTemperature.reset();
        line.Zones.push_back(hot);
    }
    return line;
}

} // namespace

// With the cancel flag already set, a solve that is not refused stops at its
// first probe (Cancelled, no march); one that is refused never gets there.
TEST(SolveReach, TargetsBeyondEveryTemperatureAreRefusedBeforeAnyMarch)
{
    struct Case {
        const char* What;
        TLineUnknown Unknown;
        int Zone;
        double Target;
        bool ColdSurroundings;
        bool HotThirdZone;
        std::optional<double> Limit; // the bound the refusal names, none when not refused
    };
    const Case cases[] = {
        {"speed: below the lowest ambient", TLineUnknown::Speed, 0, 15.0, false, false, 20.0},
        {"speed: between the ambients", TLineUnknown::Speed, 0, 30.0, false, false, std::nullopt},
        {"speed: at the lowest ambient, only approached", TLineUnknown::Speed, 0, 20.0, false, false, std::nullopt},
        {"speed: above the start, no warmer zone", TLineUnknown::Speed, 0, 450.0, false, false, 400.0},
        {"speed: below the ambients, above the surroundings", TLineUnknown::Speed, 0, 15.0, true, false, std::nullopt},
        {"speed: below the surroundings too", TLineUnknown::Speed, 0, 3.0, true, false, 5.0},
        {"speed: above the start, below a hot zone", TLineUnknown::Speed, 0, 500.0, false, true, std::nullopt},
        {"speed: above the hot zone", TLineUnknown::Speed, 0, 650.0, false, true, 600.0},
        {"length: below the first zone's ambient", TLineUnknown::ZoneLength, 0, 30.0, false, false, 50.0},
        {"length: the second zone counts", TLineUnknown::ZoneLength, 1, 30.0, false, false, std::nullopt},
        {"length: below every zone up to it", TLineUnknown::ZoneLength, 1, 10.0, false, false, 20.0},
        {"length: the hot zone after it does not count", TLineUnknown::ZoneLength, 1, 500.0, false, true, 400.0},
        {"length: the hot zone itself", TLineUnknown::ZoneLength, 2, 500.0, false, true, std::nullopt},
    };
    const std::atomic<bool> cancel{true};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const TLine line = TwoAmbients(c.ColdSurroundings, c.HotThirdZone);
        const TLineSolve solve = SolveLine(line, {c.Unknown, c.Zone, TLineQuantity::Mean, c.Target, 0.001}, &cancel);
        EXPECT_EQ(solve.Runs, 0);
        if (c.Limit) {
            EXPECT_EQ(solve.Outcome, TLineSolveOutcome::NeverReached);
            ASSERT_TRUE(solve.Unreachable);
            EXPECT_DOUBLE_EQ(*solve.Unreachable, *c.Limit);
        } else {
            EXPECT_EQ(solve.Outcome, TLineSolveOutcome::Cancelled);
            EXPECT_FALSE(solve.Unreachable);
        }
    }
}

// Just short of the bound the solve still runs, and finds a speed: the
// refusal is no wider than the physics.
TEST(SolveReach, ATargetJustShortOfTheLowestAmbientIsSolved)
{
    const TLine line = BiotFourierLine(1.0, 0.5, 0.01); // 400 C into 20 C
    const TLineSolve solve = SolveLine(line, {TLineUnknown::Speed, 0, TLineQuantity::Mean, 21.0, 0.001});
    EXPECT_EQ(solve.Outcome, TLineSolveOutcome::Found);
    EXPECT_FALSE(solve.Unreachable);
    EXPECT_GT(solve.Runs, 0);
    EXPECT_LE(solve.Crossing.Z, line.Zones[0].Length.Si);
}
