/*
 * Tests RunSweep and its helpers, which run the march at every point of a grid of field texts. A
 * request holds base texts, one or more axes that each name a field and its texts, a target and a
 * thread count. RunSweep hands each line to a callback together with its grid index, can report
 * progress, and honours a stop flag. The tests compare lines with single runs bit for bit and
 * check thread-count independence, refusals and faults, stopping and progress. They then check the
 * grid indexing and how axis values and their texts are made.
 */
#include <atomic>
#include <memory>

#include "calc/March.h"
#include "run/AnswerText.h"
#include "run/Sweep.h"
#include "tests/support/TestSupport.h"
#include "tests/support/SameBits.h"

namespace {

// Builds an axis from numbers by formatting them with SweepFieldTexts and a point as the decimal
// symbol, so the sweep reads texts of the kind a user would type.
TSweepAxis Axis(int field, std::vector<double> values) { return {field, SweepFieldTexts(field, values, '.')}; }

class SweepTest : public CoreTest {
protected:
    // Records what RunSweep delivers: the indices in arrival order and the lines themselves, so a
    // test can check both the grid order and the contents.
    struct Delivered {
        std::vector<std::size_t> order;
        std::vector<TSweepLine> lines;
    };

    // Runs the sweep with no progress callback and an optional stop flag, collecting each
    // delivered index and line in the order they arrive.
    Delivered Sweep(const TSweepRequest& request, const std::atomic<bool>* stop = nullptr)
    {
        Delivered delivered;
        RunSweep(
            request,
            [&](std::size_t index, const TSweepLine& line) {
                delivered.order.push_back(index);
                delivered.lines.push_back(line);
            },
            {}, stop);
        return delivered;
    }
};

// 10 speeds by 10 layer counts, with one refused layer count among them:
// every line equals a single run of the same texts, bit for bit, in grid
// order, and the refused lines carry the check's message.
TEST_F(SweepTest, HundredRunsAgreeLineByLineWithSingleRuns)
{
    TSweepRequest request;
    request.Base = DefaultTexts("unused.txt");
    request.Axes = {Axis(SpeedField, SweepValues(20, 200, 10, false)),
                    Axis(LayersField, {2, 3, 4, 5, 6, 8, 10, 20, 50, 100})};
    request.Target = 60.0;
    request.Quantity = TargetQuantity::Axis;
    request.Threads = 4;
    ASSERT_EQ(SweepSize(request), 100u);
    const Delivered delivered = Sweep(request);
    ASSERT_EQ(delivered.lines.size(), 100u);
    // The fixture's sink must stay empty because refusals belong on their lines. front() is
    // reached only when the sink is not empty, since gtest evaluates the streamed message only on
    // failure.
    EXPECT_TRUE(sink.messages.empty()) << sink.messages.front();

    // One result table serves all the reference runs in turn.
    auto table = std::make_unique<TResultTable>();
    int refused = 0;
    for (std::size_t index = 0; index < 100; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(delivered.order[index], index);
        const TSweepLine& line = delivered.lines[index];
        // The texts of this line by hand: the speed of row index / 10, the
        // layers of column index % 10, the rest the defaults.
        TFieldTexts texts = request.Base;
        // Index 37, for example, is row 3 (the fourth speed) and column 7 (layers "20"); this is
        // the same last-axis-fastest order that SweepGrid checks.
        texts[SpeedField] = request.Axes[0].Texts[index / 10];
        texts[LayersField] = request.Axes[1].Texts[index % 10];
        TInputConditions single;
        // A fresh conditions object is checked for each line, so that this single check decides
        // whether the line should be refused and with what message.
        const TCheckResult check = CheckConditions(single, texts);
        if (!check.Passed()) {
            ++refused;
            EXPECT_TRUE(line.Refused);
            EXPECT_EQ(line.Message, check.Refusal->Message);
            continue;
        }
        ASSERT_FALSE(line.Refused) << line.Message;
        MarchTable(single, *table);
        // The last row holds the values at the end of the line: column 1 is the axis, column
        // Layers + 1 is the surface, and TAV is the mean.
        const int last = table->RowCount;
        EXPECT_TRUE(SameBits(line.Axis, table->T[last][1]));
        EXPECT_TRUE(SameBits(line.Surface, table->T[last][single.Layers + 1]));
        EXPECT_TRUE(SameBits(line.Mean, table->TAV[last]));
        const TTargetCrossing crossing = FindTargetCrossing(*table, single, TargetQuantity::Axis, 60.0);
        EXPECT_EQ(line.Crossing.Reached, crossing.Reached);
        EXPECT_TRUE(SameBits(line.Crossing.Z, crossing.Z));
    }
    EXPECT_EQ(refused, 10);
    EXPECT_EQ(delivered.lines[0].Message, "Value of Number of Layers is not correct");
}

// Six diameters by five coefficients make 30 lines; one thread and three must give the same mean
// for each line, bit for bit, with none refused.
TEST_F(SweepTest, OneThreadAndManyGiveTheSameLines)
{
    TSweepRequest request;
    request.Base = DefaultTexts("unused.txt");
    request.Axes = {Axis(DiameterField, SweepValues(0.005, 0.05, 6, true)),
                    Axis(HeatTransferCoeffField, SweepValues(0.001, 0.01, 5, false))};
    request.Threads = 1;
    const Delivered one = Sweep(request);
    request.Threads = 3;
    const Delivered three = Sweep(request);
    ASSERT_EQ(one.lines.size(), 30u);
    ASSERT_EQ(three.lines.size(), 30u);
    for (std::size_t k = 0; k < 30; ++k) {
        EXPECT_TRUE(SameBits(one.lines[k].Mean, three.lines[k].Mean)) << k;
        EXPECT_FALSE(one.lines[k].Refused) << k;
    }
}

// Faults and refusals stay on their lines; the message sink hears nothing.
TEST_F(SweepTest, RefusedAndFaultingLinesDoNotStopIt)
{
    TSweepRequest request;
    request.Base = DefaultTexts("unused.txt");
    // Raw texts bypass Axis so that bad values reach the checks: -1 fails the speed check, 1.7e308
    // yields a floating point overflow, and abc is not a number.
    request.Axes = {{SpeedField, {"66", "-1", "1.7e308", "abc", "80"}}};
    request.Threads = 2;
    const Delivered delivered = Sweep(request);
    ASSERT_EQ(delivered.lines.size(), 5u);
    EXPECT_FALSE(delivered.lines[0].Refused);
    EXPECT_EQ(delivered.lines[1].Message, "Value of Speed is not correct");
    EXPECT_EQ(delivered.lines[2].Message, "Floating point overflow");
    EXPECT_EQ(delivered.lines[3].Message, "Input value is not correct!");
    EXPECT_FALSE(delivered.lines[4].Refused);
    // Both good runs still produced results, and the faster one ends with the higher mean.
    EXPECT_LT(delivered.lines[0].Mean, delivered.lines[4].Mean);
    EXPECT_TRUE(sink.messages.empty());
    // Once the sweep is over the sink is the caller's again.
    ShowMessage("after");
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"after"});
}

TEST_F(SweepTest, TargetOutsideARunsRangeIsNotedOnItsLine)
{
    TSweepRequest request;
    request.Base = DefaultTexts("unused.txt");
    // Outer temperatures of 20 and 60 admit a crossing of the target 80, while 100 puts 80 outside
    // that run's range, so that line is marked both out of range and not reached.
    request.Axes = {Axis(OuterTemperatureField, {20, 60, 100})};
    request.Target = 80.0;
    const Delivered delivered = Sweep(request);
    ASSERT_EQ(delivered.lines.size(), 3u);
    EXPECT_TRUE(delivered.lines[0].TargetInRange);
    EXPECT_TRUE(delivered.lines[0].Crossing.Reached);
    EXPECT_TRUE(delivered.lines[1].TargetInRange);
    EXPECT_TRUE(delivered.lines[1].Crossing.Reached);
    EXPECT_FALSE(delivered.lines[2].TargetInRange);
    EXPECT_FALSE(delivered.lines[2].Crossing.Reached);
}

// A stop before the start runs nothing; a stop during the sweep delivers a
// prefix in grid order. The runs are the largest the checks admit (about
// 10 ms each), so the sweep is still far from done when the stop comes.
TEST_F(SweepTest, StopDeliversTheLinesDoneInOrder)
{
    TSweepRequest request;
    request.Base = DefaultTexts("unused.txt");
    request.Base[LayersField] = "100";
    request.Base[LengthField] = "100";
    request.Base[IncrementField] = "0.1";
    request.Axes = {Axis(SpeedField, SweepValues(10, 100, 200, false))};
    request.Threads = 2;
    // With the stop already set before the start, RunSweep must deliver no line at all.
    std::atomic<bool> stop{true};
    EXPECT_TRUE(Sweep(request, &stop).lines.empty());

    stop = false;
    std::vector<std::size_t> order;
    const std::size_t delivered = RunSweep(
        request,
        [&](std::size_t index, const TSweepLine&) {
            order.push_back(index);
            // The callback raises the stop after the fifth line. The test accepts more than five
            // lines but not all 200, and it requires the delivered indices to form a gapless
            // prefix.
            if (order.size() == 5)
                stop = true;
        },
        {}, &stop);
    // RunSweep returns the number of lines it delivered.
    EXPECT_EQ(delivered, order.size());
    EXPECT_GE(order.size(), 5u);
    EXPECT_LT(order.size(), 200u);
    for (std::size_t k = 0; k < order.size(); ++k)
        EXPECT_EQ(order[k], k);
}

TEST_F(SweepTest, ProgressCountsUpToTheTotal)
{
    TSweepRequest request;
    request.Base = DefaultTexts("unused.txt");
    request.Axes = {Axis(LayersField, {3, 4, 5, 6, 7, 8, 9, 10})};
    std::size_t last = 0;
    bool rising = true;
    RunSweep(
        request, [](std::size_t, const TSweepLine&) {},
        [&](std::size_t done, std::size_t total) {
            EXPECT_EQ(total, 8u);
            // Progress must never go down and must end at the total, 8, one for each layer count.
            rising = rising && done >= last;
            last = done;
        });
    EXPECT_TRUE(rising);
    EXPECT_EQ(last, 8u);
}

// With 2 speeds by 3 layer counts, index 4 is position {4 / 3, 4 % 3} = {1, 1}, which is speed "2"
// and layers "4"; fields that are not on an axis keep their base text.
TEST(SweepGrid, LastAxisVariesFastest)
{
    TSweepRequest request;
    request.Axes = {{SpeedField, {"1", "2"}}, {LayersField, {"3", "4", "5"}}};
    EXPECT_EQ(SweepSize(request), 6u);
    EXPECT_EQ(SweepPosition(request, 0), (std::vector<std::size_t>{0, 0}));
    EXPECT_EQ(SweepPosition(request, 2), (std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(SweepPosition(request, 3), (std::vector<std::size_t>{1, 0}));
    EXPECT_EQ(SweepPosition(request, 5), (std::vector<std::size_t>{1, 2}));
    request.Base = DefaultFieldTexts('.');
    const TFieldTexts texts = SweepTexts(request, 4);
    EXPECT_EQ(texts[SpeedField], "2");
    EXPECT_EQ(texts[LayersField], "4");
    EXPECT_EQ(texts[DensityField], "1.05");
    // A third axis of 100000 values makes 6 × 100000 = 600000 points, which is more than
    // MaxSweepRuns.
    request.Axes.push_back({DiameterField, std::vector<std::string>(100000, "0.01")});
    EXPECT_GT(SweepSize(request), MaxSweepRuns);
}

struct ValuesCase {
    std::string name;
    double from;
    double to;
    int count;
    bool logarithmic;
    std::vector<double> values;
};

// Names each parameterised case after its name field in gtest's output.
void PrintTo(const ValuesCase& c, std::ostream* out) { *out << c.name; }

class SweepSpacings : public ::testing::TestWithParam<ValuesCase> {};

TEST_P(SweepSpacings, EndsExactAndEvenSteps)
{
    const ValuesCase& c = GetParam();
    // Logarithmic spacing steps by an even ratio: from 0.1 to 1000 in 5 values, each value is ten
    // times the one before.
    const std::vector<double> values = SweepValues(c.from, c.to, c.count, c.logarithmic);
    ASSERT_EQ(values.size(), c.values.size());
    for (std::size_t k = 0; k < values.size(); ++k)
        EXPECT_NEAR(values[k], c.values[k], 1e-12 * c.values[k]) << k;
    if (!values.empty()) {
        // The ends must be exact, not merely near: the first value is from, and with two or more
        // values the last one is to.
        EXPECT_EQ(values.front(), c.from);
        if (c.count > 1) {
            EXPECT_EQ(values.back(), c.to);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Values, SweepSpacings,
                         ::testing::Values(ValuesCase{"Linear", 40, 100, 4, false, {40, 60, 80, 100}},
                                           ValuesCase{"Downwards", 1, 0, 3, false, {1, 0.5, 0}},
                                           ValuesCase{"Logarithmic", 0.1, 1000, 5, true, {0.1, 1, 10, 100, 1000}},
                                           ValuesCase{"OneValueIsFrom", 7, 9, 1, false, {7}},
                                           ValuesCase{"NoValues", 1, 2, 0, false, {}}),
                         CaseName());

TEST(SweepTexts, ShortAndDistinctWithTheDecimalSymbol)
{
    // 300 speeds from 10 to 100 step by 90 / 299, about 0.301, so the second text is 10,301,
    // written with the comma that was asked for.
    const std::vector<double> values = SweepValues(10, 100, 300, false);
    const std::vector<std::string> texts = SweepFieldTexts(SpeedField, values, ',');
    EXPECT_EQ(texts.front(), "10");
    EXPECT_EQ(texts[1], "10,301");
    EXPECT_EQ(texts.back(), "100");
    for (std::size_t k = 0; k < values.size(); ++k) {
        EXPECT_EQ(texts[k].find('.'), std::string::npos) << texts[k];
        // Each text reads back to within 5e-6 of its value, relative, which is what six
        // significant digits allow.
        EXPECT_NEAR(*TextToReal(texts[k], ','), values[k], 5e-6 * values[k]) << texts[k];
        if (k > 0) {
            EXPECT_NE(texts[k], texts[k - 1]);
        }
    }
    // Neighbours closer than six digits can tell get more.
    EXPECT_EQ(SweepFieldTexts(SpeedField, SweepValues(66, 66.0001, 3, false), '.'),
              (std::vector<std::string>{"66", "66.00005", "66.0001"}));
    // Layer counts are written as whole numbers: 2.6 becomes 3 and 99.5 becomes 100.
    EXPECT_EQ(SweepFieldTexts(LayersField, {2.6, 10, 99.5}, ','), (std::vector<std::string>{"3", "10", "100"}));
    // A value far below one is written in exponent form, 1e-05.
    EXPECT_EQ(SweepFieldTexts(SpeedField, {1e-5, 66}, '.'), (std::vector<std::string>{"1e-05", "66"}));
}

} // namespace
