#include "calc/ExactSolution.h"
#include "calc/SpeedSearch.h"

#include <cmath>

#include "platform/NumberText.h"
#include "tests/support/TestSupport.h"

namespace {

struct SearchCase {
    std::string name;
    double initial;
    double outer;
    double target;
    TargetQuantity quantity;
    double startSpeed;
};

void PrintTo(const SearchCase& c, std::ostream* out) { *out << c.name; }

class FastestSpeeds : public CoreTest, public ::testing::WithParamInterface<SearchCase> {};

// The speed found reaches the target within the length in a direct run, and
// 0.2 % faster does not.
TEST_P(FastestSpeeds, AgreeWithDirectRuns)
{
    const SearchCase& s = GetParam();
    TInputConditions c = DefaultConditions("unused");
    c.InitialTemperature = s.initial;
    c.OuterTemperature = s.outer;
    c.Speed = s.startSpeed;
    const TSpeedSearch search = FindFastestSpeed(c, s.quantity, s.target);
    ASSERT_EQ(search.Outcome, SpeedSearchOutcome::Found);
    EXPECT_LE(search.FasterSpeed - search.Speed, 0.001 * search.Speed);
    EXPECT_GT(search.FasterSpeed, search.Speed);
    EXPECT_LT(search.Runs, 30);

    TTargetCrossing crossing;
    EXPECT_TRUE(ReachesTargetAtSpeed(c, search.Speed, s.quantity, s.target, &crossing));
    EXPECT_EQ(crossing.Z, search.CrossingAtSpeed.Z);
    EXPECT_LE(crossing.Z, c.Length);
    EXPECT_FALSE(ReachesTargetAtSpeed(c, search.Speed * 1.002, s.quantity, s.target));

    // The exact model, a little slower (the march runs warm early on).
    TExactSolution exact(c);
    const std::optional<double> exactSpeed = exact.FastestSpeed(s.quantity, s.target);
    ASSERT_TRUE(exactSpeed);
    EXPECT_NEAR(*exactSpeed / search.Speed, 1.0, 0.06);
}

INSTANTIATE_TEST_SUITE_P(Targets, FastestSpeeds,
                         ::testing::Values(SearchCase{"MeanFromTheDefaultSpeed", 190, 28, 60, TargetQuantity::Mean, 66},
                                           SearchCase{"AxisSearchingDownwards", 190, 28, 60, TargetQuantity::Axis, 900},
                                           SearchCase{"SurfaceSearchingUpwards", 190, 28, 60, TargetQuantity::Surface,
                                                      3},
                                           SearchCase{"HeatingMean", 28, 190, 100, TargetQuantity::Mean, 66},
                                           SearchCase{"CloseToTheSurroundings", 190, 28, 30, TargetQuantity::Mean, 66}),
                         CaseName());

class SpeedSearchLimits : public CoreTest {};

TEST_F(SpeedSearchLimits, InitialTemperatureIsReachedAtEverySpeed)
{
    const TInputConditions c = DefaultConditions("unused");
    const TSpeedSearch search = FindFastestSpeed(c, TargetQuantity::Mean, 190.0);
    EXPECT_EQ(search.Outcome, SpeedSearchOutcome::ReachedAtEverySpeed);
    EXPECT_EQ(search.Runs, SpeedSearchDoublings + 1);
    EXPECT_EQ(search.Speed, 66.0 * 1099511627776.0);
}

// A path shorter than one increment has a single row: only the initial
// temperature is ever reached, at any speed.
TEST_F(SpeedSearchLimits, SingleRowNeverReachesAnythingElse)
{
    TInputConditions c = DefaultConditions("unused");
    c.Length = 0.05;
    c.Increment = 0.1;
    const TSpeedSearch search = FindFastestSpeed(c, TargetQuantity::Surface, 150.0);
    EXPECT_EQ(search.Outcome, SpeedSearchOutcome::NeverReached);
    EXPECT_EQ(search.Runs, SpeedSearchDoublings + 1);
}

// Halving the speed until the march faults (a and Fo overflow) ends the
// search downwards without an error escaping.
TEST_F(SpeedSearchLimits, FaultingProbesEndTheSearch)
{
    TInputConditions c = DefaultConditions("unused");
    c.Speed = 1e-300;
    c.Length = 0.05;
    c.Increment = 0.1;
    const TSpeedSearch search = FindFastestSpeed(c, TargetQuantity::Mean, 150.0);
    EXPECT_EQ(search.Outcome, SpeedSearchOutcome::NeverReached);
    EXPECT_LT(search.Runs, SpeedSearchDoublings + 1);
}

// The speed an answer shows is rounded down to four figures: a speed even a
// little faster than the one found may no longer reach the target. At the
// defaults the search finds 196.84 m/min (196.97 m/min misses); rounding up
// would show 196.9 m/min, at which the mean reaches 60 C only at z = 200 cm
// (196.95 m/min misses it).
class SpeedAnswer : public CoreTest {};

TEST_F(SpeedAnswer, TheFigureShownStillReachesTheTarget)
{
    const TInputConditions c = DefaultConditions("unused");
    const TSpeedSearch search = FindFastestSpeed(c, TargetQuantity::Mean, 60.0);
    ASSERT_EQ(search.Outcome, SpeedSearchOutcome::Found);
    const double shown = SpeedRoundedDown(search.Speed);
    EXPECT_EQ(SignificantText(shown, SpeedFigures, '.'), "196.8");
    EXPECT_LE(shown, search.Speed);
    EXPECT_TRUE(ReachesTargetAtSpeed(c, shown, TargetQuantity::Mean, 60.0));
    EXPECT_FALSE(ReachesTargetAtSpeed(c, 196.95, TargetQuantity::Mean, 60.0));
}

struct RoundingCase {
    std::string name;
    double speed;
    std::string shown; // at four figures
};

void PrintTo(const RoundingCase& c, std::ostream* out) { *out << c.name; }

class SpeedRoundings : public ::testing::TestWithParam<RoundingCase> {};

TEST_P(SpeedRoundings, NeverRoundUp)
{
    const RoundingCase& r = GetParam();
    const double shown = SpeedRoundedDown(r.speed);
    EXPECT_EQ(SignificantText(shown, SpeedFigures, '.'), r.shown);
    if (r.speed > 0 && std::isfinite(r.speed)) {
        EXPECT_LE(shown, r.speed * (1 + 1e-12));
        EXPECT_GT(shown, r.speed * (1 - 1e-3));
    }
}

INSTANTIATE_TEST_SUITE_P(Speeds, SpeedRoundings,
                         ::testing::Values(RoundingCase{"UpperHalfGoesDown", 196.96875, "196.9"},
                                           RoundingCase{"JustBelowAFigure", 9999.99, "9999"},
                                           RoundingCase{"SmallSpeed", 0.00123456, "0.001234"},
                                           RoundingCase{"LargeSpeed", 123456789.0, "1.234e+08"},
                                           // A speed that is four figures up to its last bit stays as it is.
                                           RoundingCase{"AlreadyFourFigures", 196.8, "196.8"},
                                           RoundingCase{"BelowAFigureByRounding", 0.7 * 3, "2.1"},
                                           RoundingCase{"Zero", 0.0, "0"}, RoundingCase{"Infinite", HUGE_VAL, "inf"}),
                         CaseName());

} // namespace
