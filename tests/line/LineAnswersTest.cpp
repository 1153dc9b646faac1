#include "line/LineAnswers.h"

#include <cmath>

#include <gtest/gtest.h>

#include "calc/ExactSolution.h"
#include "tests/support/LineTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// The window's defaults as a line in its units, with the exact series of the
// same conditions: the one-zone answers have closed forms there.
struct DefaultLine {
    TInputConditions conditions = DefaultConditions("unused");
    TLine line = WindowLine(conditions, TScheme::Accurate);
    TExactSolution exact{conditions};
};

// Where each quantity reaches 60 C, against the exact crossing: within the
// distance the tolerance allows at the curve's slope there, and in its zone.
TEST(LineCrossings, AgreeWithTheExactCrossing)
{
    DefaultLine d;
    const TLineResult result = MarchLine(d.line);
    ASSERT_EQ(result.Outcome, TLineOutcome::WithinTolerance);
    for (const TLineQuantity quantity : LineQuantities) {
        const TLineCrossing crossing = LineCrossing(d.line, result, quantity, 60.0);
        const TTargetCrossing exact = d.exact.Crossing(ExactQuantity(quantity), 60.0);
        ASSERT_TRUE(crossing.Reached && exact.Reached) << LineQuantityName(quantity);
        // The curves fall by about 3 C per cm near 60 C: 0.01 C is 0.0033 cm,
        // and the linear interpolation between steps adds less than that.
        EXPECT_NEAR(crossing.Z * 100.0, exact.Z, 0.01) << LineQuantityName(quantity);
        EXPECT_NEAR(crossing.Time, exact.Time, 0.01 / 110.0) << LineQuantityName(quantity);
        EXPECT_EQ(crossing.Zone, 0);
    }
}

TEST(LineCrossings, TargetsTheWireNeverReachesAreNotReached)
{
    DefaultLine d;
    const TLineResult result = MarchLine(d.line);
    EXPECT_FALSE(LineCrossing(d.line, result, TLineQuantity::Mean, 20.0).Reached);  // below the 28 C surroundings
    EXPECT_FALSE(LineCrossing(d.line, result, TLineQuantity::Mean, 200.0).Reached); // above the start
    const TLineCrossing start = LineCrossing(d.line, result, TLineQuantity::Axis, 190.0);
    EXPECT_TRUE(start.Reached);
    EXPECT_EQ(start.Z, 0.0);
}

// The fastest speed at which the mean reaches 60 C within 200 cm has a
// closed form from the exact crossing's Fourier number.
TEST(LineSolves, FastestSpeedAgreesWithTheExactSeries)
{
    DefaultLine d;
    const auto exact = d.exact.FastestSpeed(TargetQuantity::Mean, 60.0);
    ASSERT_TRUE(exact);
    const TLineSolve solve = SolveLine(d.line, {TLineUnknown::Speed, 0, TLineQuantity::Mean, 60.0, 0.001});
    ASSERT_EQ(solve.Outcome, TLineSolveOutcome::Found);
    EXPECT_NEAR(solve.Value * 60.0, *exact, *exact * 0.002);
    EXPECT_GT(solve.Other, solve.Value);
    EXPECT_GE(solve.Runs, 3);
    EXPECT_GE(solve.Marches, solve.Runs * 2);
}

// The zone length at which the mean reaches 60 C is where the exact
// crossing lies at the line's own speed.
TEST(LineSolves, ZoneLengthIsWhereTheExactCrossingLies)
{
    DefaultLine d;
    const TTargetCrossing exact = d.exact.Crossing(TargetQuantity::Mean, 60.0);
    ASSERT_TRUE(exact.Reached);
    const TLineSolve solve = SolveLine(d.line, {TLineUnknown::ZoneLength, 0, TLineQuantity::Mean, 60.0, 0.001});
    ASSERT_EQ(solve.Outcome, TLineSolveOutcome::Found);
    EXPECT_NEAR(solve.Value * 100.0, exact.Z, exact.Z * 0.002);
    EXPECT_LT(solve.Other, solve.Value);
}

// Two zones: the second zone's length cannot help when the first already
// reaches the target, and a target below the second zone's ambient is never
// reached however long it is.
TEST(LineSolves, ZoneLengthOutcomesBeyondTheBracket)
{
    DefaultLine d;
    TLine line = SplitZone(d.line, 0.5);
    const TLineSolve early = SolveLine(line, {TLineUnknown::ZoneLength, 1, TLineQuantity::Mean, 150.0, 0.001});
    EXPECT_EQ(early.Outcome, TLineSolveOutcome::AlwaysReached);
    const TLineSolve never = SolveLine(line, {TLineUnknown::ZoneLength, 1, TLineQuantity::Mean, 25.0, 0.001});
    EXPECT_EQ(never.Outcome, TLineSolveOutcome::NeverReached);
}

TEST(LineZoneEnds, AreTheRowsAtEachEnd)
{
    DefaultLine d;
    const TLine line = SplitZone(d.line, 0.25);
    const TLineResult result = MarchLine(line);
    const std::vector<TLineZoneEnd> ends = ZoneEndsOf(line, result);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_DOUBLE_EQ(ends[0].Z, 0.5);
    EXPECT_DOUBLE_EQ(ends[1].Z, 2.0);
    EXPECT_NEAR(ends[1].Time, 2.0 / 1.1, 1e-12);
    // Two identical zones: the ends are the exact one-zone values there.
    for (const TLineZoneEnd& end : ends) {
        const TExactValues exact = d.exact.At(end.Z * 100.0);
        EXPECT_NEAR(end.Row->Mean, exact.Mean, 0.01);
        EXPECT_NEAR(end.Row->Axis(), exact.Axis, 0.01);
        EXPECT_NEAR(end.Row->Surface(), exact.Surface, 0.01);
    }
}

} // namespace
