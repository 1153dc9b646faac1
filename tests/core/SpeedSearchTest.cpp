#include "calc/ExactSolution.h"
#include "calc/SpeedSearch.h"
#include "tests/core/TestSupport.h"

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

INSTANTIATE_TEST_SUITE_P(
    Targets, FastestSpeeds,
    ::testing::Values(SearchCase{"MeanFromTheDefaultSpeed", 190, 28, 60, TargetQuantity::Mean, 66},
                      SearchCase{"AxisSearchingDownwards", 190, 28, 60, TargetQuantity::Axis, 900},
                      SearchCase{"SurfaceSearchingUpwards", 190, 28, 60, TargetQuantity::Surface, 3},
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

} // namespace
