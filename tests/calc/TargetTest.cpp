/*
 * Checks how the first crossing of a target temperature is found and reported. FirstCrossing is
 * driven directly with hand-built series of z and values, covering cooling and heating, a hit
 * exactly on a row, interpolation between rows, and series that never reach the target.
 * TargetWithinRange and TargetRefusalText check which targets lie between the initial and
 * surrounding temperatures, and how a refusal reads with either decimal mark. The last tests march
 * the default conditions and recompute each crossing from the table's own columns, so
 * FindTargetCrossing is held to the same linear rule rather than to fixed numbers.
 */
#include <memory>
#include <vector>

#include "calc/Target.h"
#include "run/AnswerText.h"
#include "tests/support/TestSupport.h"
#include "tests/support/March.h"

namespace {

// A path of z and values, one entry per row.
struct Series {
    // Parallel with values: entry i of each describes the same row, so both must keep the same
    // length.
    std::vector<double> z;
    std::vector<double> values;
};

// Keeps the pairs in the order given, so that order is the row order.
Series MakeSeries(std::initializer_list<std::pair<double, double>> points)
{
    Series series;
    for (const auto& [z, value] : points) {
        series.z.push_back(z);
        series.values.push_back(value);
    }
    return series;
}

// Only when reached is true is z compared; the 0 given to unreached cases is never checked.
struct CrossingCase {
    std::string name;
    Series series;
    double initial;
    double outer;
    double target;
    bool reached;
    double z;
};

// Lets test output show a case by its name.
void PrintTo(const CrossingCase& c, std::ostream* out) { *out << c.name; }

class FirstCrossings : public ::testing::TestWithParam<CrossingCase> {};

// Worked example: HalfwayBetweenRows falls from 150 at z = 5 to 110 at z = 10. A target of 130
// lies half way down that 40-degree drop, so z = 5 + 0.5 * 5 = 7.5, and QuarterOfTheWay's 140
// gives 6.25.
TEST_P(FirstCrossings, InterpolateBetweenTheRowsAroundIt)
{
    const CrossingCase& c = GetParam();
    const TTargetCrossing crossing = FirstCrossing(c.series.z, c.series.values, c.initial, c.outer, c.target);
    EXPECT_EQ(crossing.Reached, c.reached);
    if (c.reached) {
        // DOUBLE_EQ allows the few units of rounding that the interpolation's division can leave.
        EXPECT_DOUBLE_EQ(crossing.Z, c.z);
    }
}

// HeatingUpwards rises from 60 at z = 2 to 100 at z = 4, and 90 is three quarters of the way,
// giving 3.5. FirstOfTwoCrossings drops from 190 to 90 over the first unit of z, so 100 is met at
// 0.9, before the values rise again. A target equal to the initial temperature counts as met at z
// = 0. A single row never reaches anything else.
INSTANTIATE_TEST_SUITE_P(
    Series, FirstCrossings,
    ::testing::Values(
        CrossingCase{"ExactlyAtARow", MakeSeries({{0, 190}, {5, 150}, {10, 120}, {15, 100}}), 190, 28, 120, true, 10},
        CrossingCase{"HalfwayBetweenRows", MakeSeries({{0, 190}, {5, 150}, {10, 110}}), 190, 28, 130, true, 7.5},
        CrossingCase{"QuarterOfTheWay", MakeSeries({{0, 190}, {5, 150}, {10, 110}}), 190, 28, 140, true, 6.25},
        CrossingCase{"NeverReached", MakeSeries({{0, 190}, {5, 150}, {10, 110}}), 190, 28, 100, false, 0},
        CrossingCase{"InitialTemperatureAtZeroDistance", MakeSeries({{0, 190}, {5, 150}}), 190, 28, 190, true, 0},
        CrossingCase{"HeatingUpwards", MakeSeries({{0, 20}, {2, 60}, {4, 100}}), 20, 200, 90, true, 3.5},
        CrossingCase{"HeatingNeverReached", MakeSeries({{0, 20}, {2, 60}, {4, 100}}), 20, 200, 150, false, 0},
        // An overshoot and return (as Crank-Nicolson gives at large steps):
        // the first time counts.
        CrossingCase{"FirstOfTwoCrossings", MakeSeries({{0, 190}, {1, 90}, {2, 130}, {3, 80}}), 190, 28, 100, true,
                     0.9},
        CrossingCase{"SingleRow", MakeSeries({{0, 190}}), 190, 28, 150, false, 0}),
    CaseName());

// within means the target lies between the two temperatures, whichever of them is higher.
struct RangeCase {
    std::string name;
    double initial;
    double outer;
    double target;
    bool within;
};

void PrintTo(const RangeCase& c, std::ostream* out) { *out << c.name; }

class TargetRanges : public ::testing::TestWithParam<RangeCase> {};

TEST_P(TargetRanges, OnlyBetweenInitialAndSurroundings)
{
    const RangeCase& c = GetParam();
    TInputConditions conditions = DefaultConditions("unused");
    conditions.InitialTemperature = c.initial;
    conditions.OuterTemperature = c.outer;
    EXPECT_EQ(TargetWithinRange(c.target, conditions), c.within);
}

// Both ends count as inside. When the initial and outer temperatures are equal, the range shrinks
// to that one temperature.
INSTANTIATE_TEST_SUITE_P(Targets, TargetRanges,
                         ::testing::Values(RangeCase{"CoolingInside", 190, 28, 60, true},
                                           RangeCase{"CoolingAtInitial", 190, 28, 190, true},
                                           RangeCase{"CoolingAtSurroundings", 190, 28, 28, true},
                                           RangeCase{"CoolingAboveInitial", 190, 28, 190.5, false},
                                           RangeCase{"CoolingBelowSurroundings", 190, 28, 27.9, false},
                                           RangeCase{"HeatingInside", 20, 200, 100, true},
                                           RangeCase{"HeatingBelowInitial", 20, 200, 10, false},
                                           RangeCase{"HeatingAboveSurroundings", 20, 200, 201, false},
                                           RangeCase{"NoDifferenceOnlyThatTemperature", 50, 50, 50, true},
                                           RangeCase{"NoDifferenceAnyOther", 50, 50, 49, false}),
                         CaseName());

// The lower end is named first either way, and the last argument sets the decimal mark, as 20,5
// shows.
TEST(TargetRefusal, NamesTheRangeAndWhichEndIsWhich)
{
    TInputConditions c = DefaultConditions("unused");
    EXPECT_EQ(TargetRefusalText(250, c, '.'),
              "Target temperature 250 C is outside the range from 28 C (surroundings) to 190 C (initial "
              "temperature): the bar never reaches it");
    c.InitialTemperature = 20.5;
    c.OuterTemperature = 200;
    EXPECT_EQ(TargetRefusalText(10, c, ','),
              "Target temperature 10 C is outside the range from 20,5 C (initial temperature) to 200 C "
              "(surroundings): the bar never reaches it");
}

class MarchCrossingTest : public CoreTest {};

// Each quantity reads its own column; the crossing lies between the last row
// above the target and the first at or below it, and its time is z / v.
TEST_F(MarchCrossingTest, EachQuantityReadsItsColumn)
{
    const TInputConditions c = DefaultConditions("unused");
    const auto table = March(c);
    // Each quantity gets its own trace, so a failure names the quantity that failed.
    for (const TargetQuantity quantity : TargetQuantities) {
        SCOPED_TRACE(TargetQuantityName(quantity));
        // The column read from the table here: the axis is node 1, the
        // surface node N + 1, the mean TAV.
        OneBasedArray<double, MaxRows> column{};
        // Rows run from 1 to RowCount, matching the table's one-based arrays.
        for (int i = 1; i <= table->RowCount; ++i)
            column[i] = quantity == TargetQuantity::Mean   ? table->TAV[i]
                        : quantity == TargetQuantity::Axis ? table->T[i][1]
                                                           : table->T[i][c.Layers + 1];
        const TTargetCrossing crossing = FindTargetCrossing(*table, c, quantity, 60.0);
        ASSERT_TRUE(crossing.Reached);
        // This scan ends inside the table only because the crossing was asserted above.
        int row = 1;
        while (column[row] > 60.0)
            ++row;
        EXPECT_GT(crossing.Z, table->Z[row - 1]);
        EXPECT_LE(crossing.Z, table->Z[row]);
        // Linear interpolation between rows row - 1 and row, with 5.0 used as the z step between
        // adjacent default rows.
        const double expected = table->Z[row - 1] + (60.0 - column[row - 1]) / (column[row] - column[row - 1]) * 5.0;
        EXPECT_NEAR(crossing.Z, expected, 1e-12);
        // Worked example: 66 m/min is 6600 cm per 60 s, which is 110 cm/s. The answer z = 68.75 cm
        // therefore gives t = 0.625 s.
        EXPECT_NEAR(crossing.Time, crossing.Z / 110.0, 1e-15);
    }
    // The surface leads the mean, the mean leads the axis.
    EXPECT_LT(FindTargetCrossing(*table, c, TargetQuantity::Surface, 60).Z,
              FindTargetCrossing(*table, c, TargetQuantity::Mean, 60).Z);
    // Together with the check above, this means the surface reaches 60 first, then the mean, then
    // the axis.
    EXPECT_LT(FindTargetCrossing(*table, c, TargetQuantity::Mean, 60).Z,
              FindTargetCrossing(*table, c, TargetQuantity::Axis, 60).Z);
}

TEST_F(MarchCrossingTest, HeatingBarReachesFromBelow)
{
    TInputConditions c = DefaultConditions("unused");
    c.InitialTemperature = 28.0;
    c.OuterTemperature = 190.0;
    const auto table = March(c);
    // Heating from 28 to 158 covers 130 of the 162 degrees, just as cooling from 190 to 60 does,
    // so the two crossings should agree.
    const TTargetCrossing heating = FindTargetCrossing(*table, c, TargetQuantity::Mean, 158.0);
    // The same model mirrored: 158 heating is 60 cooling.
    const auto cooled = March(DefaultConditions("unused"));
    const TTargetCrossing cooling =
        FindTargetCrossing(*cooled, DefaultConditions("unused"), TargetQuantity::Mean, 60.0);
    ASSERT_TRUE(heating.Reached);
    EXPECT_NEAR(heating.Z, cooling.Z, 1e-9);
}

} // namespace
